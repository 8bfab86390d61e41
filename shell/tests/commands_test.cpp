/*
 * Runs commands by name with JSON arguments through the fixture's invoke handler, then checks the
 * JSON answer or error message and the change behind it. Autostart works on an in-memory registry
 * and saved text is aimed at a temporary home folder, both reached through the fixture's services.
 * The remaining effects are read from the fake windows and the shared PanelState.
 */
#include "commands.hpp"

#include "panel_fixture.hpp"

#include <korvan/platform/memory_registry.hpp>

#include <filesystem>

using namespace korvan;
using namespace korvan::shell;
using korvan::shell::testing::ShellFixture;
using nlohmann::json;

namespace {

struct Commands : ShellFixture {
  platform::memory_registry reg;
  autostart_services autostart{&reg, nullptr, [] { return platform::os_result<std::string>("/opt/korvan"); }, {}, {}};
  void SetUp() override {
    ShellFixture::SetUp();
    // The fixture's handler reads services at each call, so a pointer set after the application
    // has started still reaches the commands.
    services.autostart = &autostart;
    (void)reg.create_key(platform::run_key_path, platform::reg_access::all);
  }
  command_result call(const char *name, json args = json::object()) { return application().invoke(name, args); }
};

} // namespace

TEST_F(Commands, SchemasAreCheckedBeforeAnyBodyRuns) {
  auto bad = call("set_widget_mode", {{"on", "yes"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.message(), bridge_text::wrong_type("set_widget_mode", "on", arg_type::boolean));
  // Still at its initial false: the refused call did not get as far as switching the mode.
  EXPECT_FALSE(state()->widget_mode.load());

  EXPECT_EQ(call("save_text", {{"name", "a.txt"}}).message(), bridge_text::missing_argument("save_text", "text"));
  // The string "2" is not converted to a number, and a valid x does not rescue the call.
  EXPECT_EQ(call("set_widget_position", {{"x", 1}, {"y", "2"}}).message(),
            bridge_text::wrong_type("set_widget_position", "y", arg_type::number));
  EXPECT_EQ(call("Open_Main_Window").message(), bridge_text::not_found("Open_Main_Window"));
  EXPECT_EQ(call("quit").message(), bridge_text::not_found("quit"));
  // Names match by case, so Open_Main_Window did not run open_main_window.
  EXPECT_FALSE(win("main").state.visible);
}

TEST_F(Commands, WindowCommandsAnswerNull) {
  // An argument the command does not know, here extra, is no reason to refuse the call.
  auto mode = call("set_widget_mode", {{"on", true}, {"extra", 1}});
  ASSERT_TRUE(mode) << mode.message();
  EXPECT_EQ(mode.value(), json(nullptr));
  EXPECT_TRUE(win("panel").state.visible);

  EXPECT_EQ(call("set_widget_position", {{"x", 100}, {"y", 200.6}}).value(), json(nullptr));
  // The fraction is rounded, not cut off: 200.6 becomes 201.
  EXPECT_EQ(win("panel").state.position, (physical_position{100, 201}));
  EXPECT_EQ(call("set_widget_position", {{"x", 99999}, {"y", 0}}).message(),
            "that position is not on any connected monitor");

  EXPECT_EQ(call("dock_learn").value(), json(nullptr));
  EXPECT_EQ(win("learn").state.position, (physical_position{100 + 400 + 6, 201})) << "right of the visible panel";
  EXPECT_EQ(call("dock_profiles").value(), json(nullptr));
  // On the left, x would be 100 - 300 - 6 = -206, so the window flips to the right of the panel.
  EXPECT_EQ(win("profiles").state.position, (physical_position{100 + 400 + 6, 201}))
      << "the left side would leave the monitor";
  EXPECT_EQ(call("open_main_window").value(), json(nullptr));
  EXPECT_TRUE(win("main").state.visible);
}

TEST_F(Commands, Autostart) {
  EXPECT_EQ(call("autostart_enabled").value(), json(false));
  // The answer is the state after the change, not a null as for the window commands.
  EXPECT_EQ(call("set_autostart", {{"on", true}}).value(), json(true));
  EXPECT_EQ(call("autostart_enabled").value(), json(true));
  EXPECT_EQ(call("set_autostart", {{"on", false}}).value(), json(false));
  EXPECT_EQ(call("set_autostart", {{"on", false}}).value(), json(false)) << "nothing to delete is no error";
  reg.deny_changes(true);
  EXPECT_EQ(call("set_autostart", {{"on", true}}).message(), "Access is denied. (os error 5)");
}

TEST_F(Commands, SaveText) {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvan-home-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
  const std::string home = ::mkdtemp(pattern.data());
  std::filesystem::create_directory(home + "/Downloads");
  services.environment = platform::fixed_environment({{"HOME", home}});
  auto path = call("save_text", {{"name", "x/../reading.txt"}, {"text", "hello"}});
  ASSERT_TRUE(path) << path.message();
  // The folder parts of the name are dropped; the file lands directly in Downloads.
  EXPECT_EQ(path.value(), json(home + "/Downloads/reading.txt"));
  std::filesystem::remove_all(home);

  services.environment = platform::fixed_environment({});
  EXPECT_EQ(call("save_text", {{"name", "a"}, {"text", "b"}}).message(), "cannot find a home folder");
}
