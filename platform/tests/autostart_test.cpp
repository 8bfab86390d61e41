/*
 * Exercises the switch that starts the program at login, using an in-memory registry and a
 * scripted login entry so that the real session stays untouched. write_autostart is given both
 * stores and must leave them agreeing, while read_autostart is asked about the registry alone.
 * Later tests cover the desktop entry text, the file-backed entry inside a temporary folder, and
 * the path of the running program. The fixture creates the Run key before each of its tests; the
 * missing-key test avoids the fixture for that reason.
 */
#include <korvan/platform/autostart.hpp>
#include <korvan/platform/memory_registry.hpp>

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

using namespace korvan::platform;

namespace {

/** A login entry that records what it was asked and can be made to fail. */
class fake_entry final : public login_entry {
public:
  std::optional<std::string> installed;
  bool fail_install = false;
  bool fail_remove = false;
  os_status install(const std::string &program) override {
    // The error goes out before installed changes, so a failed install keeps the earlier state; 28
    // is the code the test later expects back unchanged.
    if (fail_install) return errno_error(28);
    installed = program;
    return os_ok();
  }
  [[nodiscard]] bool enabled() const override { return installed.has_value(); }
  os_status remove() override {
    if (fail_remove) return errno_error(13);
    installed.reset();
    return os_ok();
  }
};

struct AutostartTest : ::testing::Test {
  memory_registry reg;
  fake_entry entry;
  // The key has to exist first, because write_autostart reports a missing Run key instead of
  // making one. The returned handle is dropped at once, so it does not weigh on open_key_count.
  void SetUp() override { (void)reg.create_key(run_key_path, reg_access::all); }
  // Looks at the raw value through its own handle rather than through read_autostart, so a test
  // can compare what is stored with what is reported. Any query error reads as nullopt.
  std::optional<reg_value> stored() {
    auto key = reg.open_key(run_key_path, reg_access::read).value();
    auto v = reg.query_value(key, autostart_value_name);
    if (!v) return std::nullopt;
    return v.value();
  }
  // A failed ASSERT_TRUE in here leaves only this helper; the calling test runs on.
  void put(const reg_value &v) {
    auto key = reg.open_key(run_key_path, reg_access::write).value();
    ASSERT_TRUE(reg.set_value(key, autostart_value_name, v));
  }
};

} // namespace

TEST_F(AutostartTest, OnWritesTheQuotedPathAndTheLoginEntry) {
  auto answer = write_autostart(reg, true, "/opt/KORVAN/korvan", &entry);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer.value());
  auto v = stored();
  ASSERT_TRUE(v);
  // The registry gets the path inside double quotes, while the login entry below is handed the
  // bare path.
  EXPECT_EQ(*v, string_value("\"/opt/KORVAN/korvan\"").value());
  EXPECT_EQ(entry.installed, "/opt/KORVAN/korvan");
  EXPECT_TRUE(read_autostart(reg));

  answer = write_autostart(reg, false, "/opt/KORVAN/korvan", &entry);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer.value());
  EXPECT_FALSE(stored());
  EXPECT_FALSE(entry.installed);
  EXPECT_FALSE(read_autostart(reg));
  // The handles opened by the calls above, including those in stored(), must all have been closed
  // by now.
  EXPECT_EQ(reg.open_key_count(), 0U);
}

TEST_F(AutostartTest, OffWithNothingToDeleteIsNoError) {
  // Nothing was ever switched on, so the value to delete is missing; that counts as success and
  // off can be asked for repeatedly.
  auto answer = write_autostart(reg, false, "/x", &entry);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer.value());
}

TEST(Autostart, AMissingRunKeyIsReportedAndNotCreated) {
  memory_registry reg;
  auto answer = write_autostart(reg, true, "/x", nullptr);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(), "The system cannot find the file specified. (os error 2)");
  EXPECT_FALSE(reg.open_key(run_key_path, reg_access::read));
  EXPECT_FALSE(read_autostart(reg));
}

TEST_F(AutostartTest, ARefusedWriteAnswersTheSystemError) {
  reg.deny_changes(true);
  auto answer = write_autostart(reg, true, "/x", &entry);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(), "Access is denied. (os error 5)");
  // A refused registry write must not leave a login entry behind, or the two stores would
  // disagree.
  EXPECT_FALSE(entry.installed);
  // No value is stored at this point, yet the refusal still wins over the "nothing to delete" case
  // and comes back as an error.
  answer = write_autostart(reg, false, "/x", &entry);
  EXPECT_EQ(answer.error().code, win_error::access_denied);
}

TEST_F(AutostartTest, TheValueAndTheLoginEntryStayInStep) {
  entry.fail_install = true;
  auto answer = write_autostart(reg, true, "/x", &entry);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, 28U);
  EXPECT_FALSE(stored()) << "the Run value must not claim a login start that will not happen";

  entry.fail_install = false;
  // Switching on must succeed after the earlier failure, and it gives the failing removal below
  // something to keep.
  ASSERT_TRUE(write_autostart(reg, true, "/x", &entry));
  entry.fail_remove = true;
  answer = write_autostart(reg, false, "/x", &entry);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(stored()) << "the entry still starts the program, so the value stays";
  EXPECT_TRUE(read_autostart(reg));
}

TEST_F(AutostartTest, AnyTextValueCountsAsEnabled) {
  struct row {
    reg_value value;
    bool enabled;
  };
  // The type decides, not the content: sz, expand_sz and multi_sz count as enabled even when empty
  // or naming another program, while a dword of 1 and a binary value do not.
  const row rows[] = {
      {string_value("\"C:\\Other\\korvan.exe\"").value(), true},
      {string_value("").value(), true},
      {string_value("%LOCALAPPDATA%\\KORVAN\\korvan.exe", reg_type::expand_sz).value(), true},
      {reg_value{reg_type::multi_sz, {0, 0, 0, 0}}, true},
      {dword_value(1), false},
      {reg_value{reg_type::binary, {1}}, false},
  };
  for (const auto &r : rows) {
    put(r.value);
    EXPECT_EQ(read_autostart(reg), r.enabled) << static_cast<int>(r.value.type);
  }
}

TEST(LoginDesktopEntry, QuotesThePathForTheExecLine) {
  // Characters are escaped twice, once for the quoted argument and once for the entry's string
  // value: "$" becomes "\$" and then "\\$", and a single backslash ends up as four. A "%" is
  // doubled instead.
  const std::pair<const char *, const char *> rows[] = {
      {"/home/a b/\"x\"/$k\\orvan", R"(Exec="/home/a b/\\"x\\"/\\$k\\\\orvan")"},
      // A "%" in the path: the shell is the program, the path its argument.
      {"/home/100% \"x\"/$k", R"(Exec=/bin/sh -c "exec \\"\\$0\\"" "/home/100%% \\"x\\"/\\$k")"},
  };
  for (const auto &[program, exec] : rows) {
    const std::string text = login_desktop_entry(program);
    // The added newline makes the match reach the end of the line, so anything trailing after the
    // command fails the test.
    EXPECT_NE(text.find(std::string(exec) + "\n"), std::string::npos) << text;
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\nName=KORVAN\n", 0), 0U);
  }
}

TEST(LoginDesktopEntry, InstallsAndRemovesTheFile) {
  temp_dir dir;
  // The autostart folder does not exist yet, so install has to create it as well as the file.
  desktop_file_login_entry entry(dir / "autostart/korvan.desktop");
  ASSERT_TRUE(entry.remove()); // nothing there yet
  ASSERT_TRUE(entry.install("/opt/korvan"));
  std::ifstream in(entry.file());
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), login_desktop_entry("/opt/korvan"));
  ASSERT_TRUE(entry.remove());
  EXPECT_FALSE(std::filesystem::exists(entry.file()));
}

TEST(ProgramPath, IsTheRunningTest) {
  auto path = current_program_path();
  ASSERT_TRUE(path);
  // Holds only while the test executable's path contains "platform_tests"; renaming the binary
  // means changing this too.
  EXPECT_NE(path.value().find("platform_tests"), std::string::npos);
}

TEST(DesktopFileLoginEntry, EnabledIsTheEntryAsTheSessionReadsIt) {
  temp_dir dir;
  desktop_file_login_entry entry(dir / "autostart/korvan.desktop");
  EXPECT_FALSE(entry.enabled()) << "no file";
  ASSERT_TRUE(entry.install("/opt/k/korvan").ok());
  EXPECT_TRUE(entry.enabled());
  // The rows pin the parsing: spaces around "=" and a trailing carriage return are tolerated, a
  // Hidden key in another group is ignored, and an entry without an Exec line still counts as
  // enabled.
  const std::pair<const char *, bool> rows[] = {
      {"[Desktop Entry]\nExec=k\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=k\nX-GNOME-Autostart-enabled = false\r\n", false},
      {"[Desktop Entry]\nExec=k\n[Desktop Action x]\nHidden=true\n", true},
      {"[Desktop Entry]\nHidden=false\n", true},
  };
  for (const auto &[text, enabled] : rows) {
    // The temporary stream closes at the end of this statement, so the text is on file before
    // enabled() reads it.
    std::ofstream(dir / "autostart/korvan.desktop", std::ios::trunc) << text;
    EXPECT_EQ(entry.enabled(), enabled) << text;
  }
  ASSERT_TRUE(entry.remove().ok());
  EXPECT_FALSE(entry.enabled());
}
