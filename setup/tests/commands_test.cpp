/*
 * Drives the setup card's commands through the app's own invoke path, and checks the log's line
 * formats, the size parser and the embedded payload beside them. A command test builds a card,
 * which puts recording callbacks into the command services and starts an app on a fake backend;
 * the app's handler passes each call on to handle_setup_command. Work given to start_worker is
 * only queued, so a test can look at the state between the answer and the run, and then start the
 * run itself. The handler hands over the card's services at the time of the call, so a test may
 * change them after the card is built.
 */
#include "commands.hpp"
#include "fake_platform.hpp"
#include "package_version.hpp"
#include "setup_log.hpp"
#include "uninstall_entry.hpp"

#include <korvan/testing/fake_backend.hpp>

#include <gtest/gtest.h>

using namespace korvan;
using namespace korvan::setup;
using namespace korvan::setup::testing;
using korvan::platform::fixed_environment;

namespace {

// The callbacks and the handler capture this, so a card must stay where it was built; the fake
// platform's deleted copy keeps it from being copied or moved. The app is declared after the
// platform and the services and is therefore destroyed before them.
struct card {
  fake_platform platform;
  command_services services;
  std::vector<std::function<void()>> workers;
  std::vector<std::string> started;
  // What the next folder dialog answers; nullopt stands for a cancelled one.
  std::optional<std::string> pick_answer;
  std::vector<std::string> picked_from;
  std::unique_ptr<app> application;
  korvan::testing::fake_backend *backend = nullptr;

  explicit card(std::vector<std::string> args = {"/opt/korvan_setup"}) {
    // This is a copy: its callbacks still record into the platform, but a later change to
    // platform.services no longer reaches the commands. Tests change services.run instead.
    services.run = platform.services;
    services.arguments = std::move(args);
    services.pick_folder = [this](const std::string &current) {
      picked_from.push_back(current);
      return pick_answer;
    };
    services.start_program = [this](const std::string &program) { started.push_back(program); };
    // Nothing runs here. A test that wants the install to happen calls workers[i]() on its own
    // thread, which keeps the order of events fixed.
    services.start_worker = [this](std::function<void()> work) { workers.push_back(std::move(work)); };
    builder b;
    b.invoke_handler(setup_commands(), [this](app &a, std::string_view name, const nlohmann::json &call_args) {
      return handle_setup_command(a, name, call_args, services);
    });
    context ctx;
    // The lookup finds nothing, whatever the path, and the dummy entry is there because an array
    // needs at least one element. Both objects are static because the context carries the table's
    // address out of this constructor.
    static const embedded_asset none[] = {{"", nullptr, 0}};
    static const asset_table table{[](std::string_view) noexcept -> const embedded_asset * { return nullptr; }, none,
                                   0};
    ctx.assets = &table;
    auto started_app = korvan::testing::start_fake(b, std::move(ctx));
    application = std::move(started_app.value().application);
    backend = started_app.value().backend;
  }

  // Goes through the app, not straight to handle_setup_command, so the schema check applies as
  // well. A command without arguments gets an empty object, not null.
  command_result call(std::string_view name, const nlohmann::json &args = nlohmann::json::object()) {
    return application->invoke(name, args);
  }
};

} // namespace

// Compares the whole answer, so a key that is added or dropped fails the test too. What is unknown
// without an installation comes as null and is not left out.
TEST(Commands, ProbeWithoutAnInstallation) {
  card c;
  auto answer = c.call("probe");
  ASSERT_TRUE(answer) << answer.message();
  EXPECT_EQ(answer.value(), (nlohmann::json{{"version", package_version()},
                                            {"default_dir", c.platform.default_dir()},
                                            {"installed_at", nullptr},
                                            {"installed_version", nullptr},
                                            {"payload_bytes", std::stoull(std::string(embedded_payload().size_text))},
                                            {"mode", "install"},
                                            {"log_problem", nullptr}}));
  EXPECT_NE(c.platform.log().find("probe: the card is up\n"), std::string::npos);
}

// The card's own log was created without trouble, so the failed result is put into services.run by
// hand. An empty path goes with a filled problem, and probe passes that text on unchanged.
TEST(SetupLog, AFolderThatTakesNoLogIsToldToTheCard) {
  card c;
  const auto missing = c.platform.root + "/gone";
  const setup_log log = create_setup_log(c.platform.files, fixed_environment({{"TMPDIR", missing}}));
  EXPECT_EQ(log.path, "");
  EXPECT_EQ(log.problem, "cannot create the setup log in " + missing + ": No such file or directory (os error 2)");
  c.services.run.log_path = log.path;
  c.services.run.log_problem = log.problem;
  auto answer = c.call("probe");
  ASSERT_TRUE(answer) << answer.message();
  EXPECT_EQ(answer.value().at("log_problem"), log.problem);
}

// One value of the wrong type must not spoil the others: InstallLocation as a number reads as null
// while DisplayVersion still comes through. Written again as REG_EXPAND_SZ, it counts as text.
TEST(Commands, ProbeReadsTheEntryValueByValue) {
  card c;
  auto key = c.platform.registry.create_key(uninstall_key_path, platform::reg_access::all);
  ASSERT_TRUE(c.platform.registry.set_value(key.value(), "DisplayVersion", platform::string_value("1.5.2").value()));
  ASSERT_TRUE(c.platform.registry.set_value(key.value(), "InstallLocation", platform::dword_value(7)));
  auto answer = c.call("probe").value();
  EXPECT_TRUE(answer.at("installed_at").is_null()) << "a number is no folder";
  EXPECT_EQ(answer.at("installed_version"), "1.5.2");
  ASSERT_TRUE(c.platform.registry.set_value(
      key.value(), "InstallLocation", platform::string_value("/x/KORVAN", platform::reg_type::expand_sz).value()));
  EXPECT_EQ(c.call("probe").value().at("installed_at"), "/x/KORVAN");
}

TEST(Commands, ModeAndSizeTextAndTheDefaultFolderWithoutAnyEnvironment) {
  // The flag must match exactly, case and blanks included, and it counts in whatever position it
  // stands, even as the first argument.
  for (const auto &[args, mode] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"/opt/setup"}, "install"},
           {{"/opt/KORVAN/uninstall.exe", "--uninstall"}, "uninstall"},
           {{"--uninstall"}, "uninstall"},
           {{"/opt/setup", "--UNINSTALL"}, "install"},
           {{"/opt/setup", "--uninstall=yes"}, "install"},
           {{"/opt/setup", " --uninstall"}, "install"}}) {
    EXPECT_EQ(mode_of(args), mode) << args.back();
  }
  // One leading plus is allowed; a minus, a blank or a trailing letter is not. The largest value
  // is 2^64 - 1, and one more gives nullopt instead of wrapping to 0.
  for (const auto &[text, value] : std::vector<std::pair<std::string, std::optional<std::uint64_t>>>{
           {"3705344", 3705344},
           {"+12", 12},
           {"", std::nullopt},
           {"+", std::nullopt},
           {"-1", std::nullopt},
           {"12a", std::nullopt},
           {" 12", std::nullopt},
           {"18446744073709551615", 18446744073709551615ull},
           {"18446744073709551616", std::nullopt}}) {
    EXPECT_EQ(parse_size_text(text), value) << text;
  }
  card c;
  // With neither HOME nor any other variable the default folder shrinks to the bare relative name,
  // and an unreadable size text is reported as 0 bytes. The probe still answers in both cases.
  c.services.run.env = fixed_environment({});
  c.services.run.payload.size_text = "lots";
  auto answer = c.call("probe").value();
  EXPECT_EQ(answer.at("default_dir"), "KORVAN");
  EXPECT_EQ(answer.at("payload_bytes"), 0);
}

TEST(Commands, InstallAndUninstallAnswerAtOnceAndRunOnTheirOwnThread) {
  card c;
  const std::string dir = c.platform.home + "/somewhere else";
  // The folder arrives with blanks and quotes around it. The log keeps that raw text, while the
  // closing event further down carries the trimmed folder.
  auto answer = c.call("install", {{"dir", "  \"" + dir + "\" "}, {"desktop", false}});
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer.value().is_null());
  EXPECT_TRUE(c.platform.events.empty()) << "no progress before the answer";
  ASSERT_EQ(c.workers.size(), 1u);
  EXPECT_NE(c.platform.log().find("install requested: dir=  \"" + dir + "\"  desktop=false\n"), std::string::npos)
      << c.platform.log();
  // A refused run gets the same null answer as an accepted one; only the log line and the
  // unchanged worker count tell them apart.
  EXPECT_TRUE(c.call("uninstall").value().is_null());
  EXPECT_EQ(c.workers.size(), 1u) << "one run at a time";
  EXPECT_NE(c.platform.log().find("  ignored: another run is under way\n"), std::string::npos);
  // Runs the queued install here on the test's thread. Its end is what lets the next request be
  // queued; that second worker is never run.
  c.workers[0]();
  EXPECT_EQ(c.platform.events.back().payload, dir) << "the install ran";
  EXPECT_TRUE(c.call("uninstall").value().is_null());
  EXPECT_EQ(c.workers.size(), 2u) << "the next run may start once the first has ended";
}

// A cancelled dialog becomes JSON null, a chosen folder a string, and the current folder reaches
// the dialog unaltered, apostrophe included. launch appends the program's name to the folder it is
// given.
TEST(Commands, PickDirLaunchAndQuit) {
  card c;
  EXPECT_TRUE(c.call("pick_dir", {{"current", "/a/it's"}}).value().is_null()) << "cancelled";
  c.pick_answer = "/chosen";
  EXPECT_EQ(c.call("pick_dir", {{"current", "/a/it's"}}).value(), "/chosen");
  EXPECT_EQ(c.picked_from, (std::vector<std::string>{"/a/it's", "/a/it's"}));

  EXPECT_TRUE(c.call("launch", {{"dir", "/nowhere"}}).value().is_null());
  EXPECT_EQ(c.started, std::vector<std::string>{"/nowhere/korvan.exe"});

  EXPECT_TRUE(c.call("quit").value().is_null());
  EXPECT_EQ(c.backend->exit_code, 0);
}

// The cases are a missing field, a string where a boolean belongs, a call without its required
// argument and an unknown command. They are turned away before the install code sees them, so no
// worker is queued and no request is logged.
TEST(Commands, TheBridgeRefusesWhatTheSchemaDoesNotAllow) {
  card c;
  EXPECT_FALSE(c.call("install", {{"dir", "/x"}}));
  EXPECT_FALSE(c.call("install", {{"dir", "/x"}, {"desktop", "yes"}}));
  EXPECT_FALSE(c.call("pick_dir"));
  EXPECT_FALSE(c.call("format_disk"));
  EXPECT_TRUE(c.workers.empty());
  EXPECT_EQ(c.platform.log().find("install requested"), std::string::npos) << "nothing is logged";
}

// The percentage has one decimal and is right-aligned to seven characters, so 10.9042 becomes
// three blanks and 10.9. In a quoted list, backslashes and double quotes inside an item get a
// backslash in front.
TEST(SetupLog, LineFormats) {
  EXPECT_EQ(start_line({}), "--- korvan-setup " + package_version() + "  args []");
  EXPECT_EQ(start_line({"--uninstall"}), "--- korvan-setup " + package_version() + "  args [\"--uninstall\"]");
  EXPECT_EQ(quoted_list({"C:\\a b", "say \"hi\""}), "[\"C:\\\\a b\", \"say \\\"hi\\\"\"]");
  EXPECT_EQ(progress_line(2, "Unpacking"), "    2.0%  Unpacking");
  EXPECT_EQ(progress_line(10.9042, "Writing KORVAN"), "   10.9%  Writing KORVAN");
  EXPECT_EQ(progress_line(100, "Done"), "  100.0%  Done");
}

TEST(Payload, TheEmbeddedStreamUnpacksToTheBuiltProgram) {
  const auto payload = embedded_payload();
  auto bytes = unpack(payload);
  ASSERT_TRUE(bytes) << bytes.message();
  const std::string built = read_text(KORVAN_PAYLOAD_FILE);
  EXPECT_EQ(std::string(bytes.value().begin(), bytes.value().end()), built);
  EXPECT_EQ(payload.size_text, std::to_string(built.size()));
  EXPECT_LT(payload.size, built.size());
  // Works on a copy with one zero byte appended. Even a zero counts as data after the stream, so
  // padding the payload would make it unreadable.
  std::vector<unsigned char> trailing(payload.data, payload.data + payload.size);
  trailing.push_back(0);
  auto extra = unpack({trailing.data(), trailing.size(), payload.size_text});
  ASSERT_FALSE(extra);
  EXPECT_EQ(extra.message(), "data follows the end of the stream");
}
