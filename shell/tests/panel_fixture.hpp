#pragma once
// An application on the host's fake backend with the four windows of the
// desktop program and a registered PanelState, for the shell's handlers.
#include "commands.hpp"
#include "panel_state.hpp"

#include <korvan/builder.hpp>
#include <korvan/testing/fake_backend.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace korvan::shell::testing {

inline WindowDef hidden_window(const char *label, double w, double h, bool decorations) {
  return {.label = label,
          .url = "index.html",
          .title = "KORVAN",
          .width = w,
          .height = h,
          .decorations = decorations,
          .visible = false};
}

inline const embedded_asset *no_asset(std::string_view) noexcept { return nullptr; }
inline const asset_table empty_assets{&no_asset, nullptr, 0};

/** The fake clock: instants are offsets from an arbitrary start. */
inline instant at_ms(long long ms) { return instant{} + std::chrono::milliseconds(ms + 1'000'000); }

struct ShellFixture : ::testing::Test {
  korvan::testing::fake_app fake;
  /** What the commands see; tests point it at their own folders and stores. */
  command_services services{platform::fixed_environment({}), nullptr};
  monitor screen = korvan::testing::fake_monitor("screen", {0, 0}, {1920, 1080});

  void SetUp() override { start(true); }

  void start(bool with_state, std::vector<const char *> skip = {}) {
    builder b;
    if (with_state) b.manage<PanelState>();
    b.invoke_handler(desktop_commands(), [this](app &a, std::string_view name, const nlohmann::json &args) {
      return handle_command(a, name, args, services);
    });
    b.on_window_event([](app &, window &, window_event &) {});
    context ctx;
    ctx.assets = &empty_assets;
    for (auto d : {hidden_window("panel", 400, 640, false), hidden_window("main", 1080, 780, true),
                   hidden_window("learn", 360, 640, false), hidden_window("profiles", 300, 640, false)}) {
      if (std::find_if(skip.begin(), skip.end(), [&](const char *s) { return d.label == s; }) == skip.end())
        ctx.windows.push_back(d);
    }
    auto started = korvan::testing::start_fake(b, std::move(ctx));
    ASSERT_TRUE(started) << started.message();
    fake = std::move(started).value();
    for (auto *w : fake.backend->windows) {
      w->state.current = screen;
      w->state.monitors = {screen};
    }
  }

  app &application() { return *fake.application; }
  korvan::testing::fake_window &win(const char *label) {
    for (auto *w : fake.backend->windows)
      if (w->label() == label) return *w;
    throw std::runtime_error(label);
  }
  PanelState *state() { return application().state<PanelState>(); }
};

} // namespace korvan::shell::testing
