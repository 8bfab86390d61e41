/*
 * Binds the setup routines to the real platform and gives them their shared progress and locking
 * steps. process_services fills one setup_services with the registry, files, log, payload and
 * process calls. The routines then report through emit_progress, which writes the log before it
 * tells the card, and take a folder through hold_folder before they work in it.
 */
#include "services.hpp"

#include "paths.hpp"
#include "setup_log.hpp"

#include <korvan/platform/autostart.hpp>
#include <korvan/platform/file_registry.hpp>
#include <korvan/platform/process.hpp>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

namespace korvan::setup {

setup_services process_services() {
  // Static because the struct carries a bare pointer: the store has to outlive the copies of the
  // services, and a later call shares it.
  static std::unique_ptr<platform::registry> store = platform::open_user_registry();
  setup_services s;
  s.env = platform::process_environment();
  s.registry = store.get();
  s.files = &real_files();
  const setup_log log = create_setup_log(*s.files, s.env);
  s.log_path = log.path;
  s.log_problem = log.problem;
  s.payload = embedded_payload();
  s.self_path = &platform::current_program_path;
  s.stop_image = [](std::string_view image) { (void)platform::stop_by_image_name(image); };
  s.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  s.start_cleanup = [](const std::string &script, const std::string &folder, const std::vector<std::string> &above) {
    // The folders travel as arguments: the script never holds their text.
    std::vector<std::string> args{script, folder};
    args.insert(args.end(), above.begin(), above.end());
    return platform::start_detached("/bin/sh", args);
  };
  return s;
}

void emit_progress(const setup_services &services, double pct, std::string_view step) {
  log_line(services.log_path, progress_line(pct, step));
  if (services.emit) services.emit("setup:progress", nlohmann::json{{"pct", pct}, {"step", step}});
}

folder_lock hold_folder(const setup_services &services, const std::string &folder, double pct) {
  auto held = services.files->lock_folder(folder, false);
  // The first try does not wait, so the message shows just when another holder is there; the
  // second waits until it lets go.
  if (!held && held.error().code == EWOULDBLOCK) {
    emit_progress(services, pct, "Waiting for another setup");
    held = services.files->lock_folder(folder, true);
  }
  if (!held) {
    log_line(services.log_path, "  cannot lock " + folder + ": " + held.error().message());
    return {};
  }
  return std::move(held.value());
}

} // namespace korvan::setup
