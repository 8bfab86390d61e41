// The end-to-end driver: the desktop program's own start-up and configuration,
// plus a control channel on stdin/stdout (korvan::testing::serve_stdio) through
// which tests run script in a window. Three test-only differences: a probe page
// without a page policy of its own is served next to the product's files, and
// documents may frame http://127.0.0.1 so tests can put a foreign page in one.
// The op "menu" {"item": id} chooses an item of the tray menu, as a click on it does.
// Most tests run without a tray, so the panel that shows when no tray takes
// the icon shows only where a test asks for it (KORVAN_E2E_TRAY_CHECK=1).
#include "start_anew.hpp"
#include "startup.hpp"
#include "tray.hpp"

#include <korvan/testing/script.hpp>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvan::e2e {
const korvan::asset_table &pages();
}

namespace {

const korvan::asset_table *product = nullptr;

const korvan::embedded_asset *find_either(std::string_view path) noexcept {
  if (const auto *hit = korvan::e2e::pages().find(path)) {
    return hit;
  }
  return product->find(path);
}

} // namespace

int main() {
  using namespace korvan;
  shell::start_claim claim = shell::claim_start();
  hold_stop_signals();
  builder b;
  shell::configure(b);
  b.setup([](app &a) {
    auto spec = shell::make_tray_spec(a.config().default_icon);
    if (const char *check = std::getenv("KORVAN_E2E_TRAY_CHECK"); check == nullptr || std::string_view(check) != "1")
      spec.unseen_after = {};
    auto s = a.add_tray(std::move(spec));
    testing::serve_stdio(
        a, [](app &on, const std::string &op, const nlohmann::json &req) -> std::optional<command_result> {
          if (op != "menu") return std::nullopt;
          // After the answer: an item may wait or ask, turning the loop meanwhile.
          on.dispatch([item = req.value("item", std::string())](app &later) { shell::handle_menu_event(later, item); });
          return nlohmann::json(nullptr);
        });
    std::printf("{\"ready\":true}\n");
    std::fflush(stdout);
    return s;
  });
  context ctx = shell::build_context_on_worker();
  product = ctx.assets;
  static const asset_table either{&find_either, product->entries, product->count};
  ctx.assets = &either;
  ctx.security_policy += "; frame-src 'self' http://127.0.0.1:*";
  auto application = b.build(std::move(ctx));
  if (!application) {
    stop("error while building KORVAN: " + application.message(), exit_build_failed);
  }
  shell::adopt_start(*application.value(), claim);
  const auto code = application.value()->run();
  if (claim.lock) claim.lock->stop_serving();
  if (!code) {
    stop("Failed to setup app: " + code.message(), exit_setup_failed);
  }
  // As the program does: the application goes first, then a start anew when one was asked.
  application.value().reset();
  if (shell::start_anew_asked()) {
    shell::start_anew(claim.lock);
    return 1;
  }
  return code.value();
}
