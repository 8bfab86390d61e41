/*
 * Checks the Windows shortcut writer and reader against each other, against a stored fixture, and
 * against the external lnkinfo tool when it is installed. sample() feeds most of the tests, so its
 * fields, the fixture and the strings expected from lnkinfo have to agree. The last test covers
 * the desktop launcher text instead.
 */
#include <korvan/platform/shell_link.hpp>

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace korvan::platform;

namespace {

// Each value is fixed, the time included, because the written bytes are compared with the fixture
// one for one. Changing a field here calls for a new fixture.
shell_link sample() {
  shell_link link;
  link.target = "/home/user/.local/share/KORVAN/korvan.exe";
  link.name = "KORVAN";
  link.relative_path = "./korvan.exe";
  link.working_dir = "/home/user/.local/share/KORVAN";
  link.icon_location = "/home/user/.local/share/KORVAN/korvan.exe";
  link.file_size = 3705344;
  link.write_time = filetime_from_unix(1765843200); // 2025-12-16 00:00:00 UTC
  return link;
}

// A missing file gives an empty vector, not an error, so the caller has to check for that.
std::vector<std::uint8_t> read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command goes through the shell, and its exit status is dropped. If it cannot be started the
// result is empty. Lines longer than the buffer arrive in pieces and are joined again.
std::string run_capture(const std::string &command) {
  std::string out;
  if (FILE *p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
  }
  return out;
}

} // namespace

TEST(ShellLink, WritesTheGoldenBytesAndReadsThemBack) {
  const auto golden = read_bytes(std::string(KORVAN_PLATFORM_FIXTURES) + "/korvan.lnk");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(write_shell_link(sample()), golden);
  // The fixed parts of the format, checked apart from the writer.
  ASSERT_GE(golden.size(), 0x4Cu);
  EXPECT_EQ(golden[0], 0x4C);
  EXPECT_EQ(golden[4], 0x01);
  EXPECT_EQ(golden[5], 0x14);
  EXPECT_EQ(golden[6], 0x02);
  EXPECT_EQ(golden[19], 0x46);
  // The flags add up bit by bit: 0x01 + 0x04 + 0x08 + 0x10 + 0x40 + 0x80 = 0xDD, in the order of
  // the names below.
  EXPECT_EQ(golden[20], 0xDD)
      << "HasLinkTargetIDList, HasName, HasRelativePath, HasWorkingDir, HasIconLocation, IsUnicode";
  // Four zero bytes must close the file.
  EXPECT_EQ(std::vector<std::uint8_t>(golden.end() - 4, golden.end()), std::vector<std::uint8_t>(4, 0));
  auto back = read_shell_link(golden);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back.value(), sample());
}

TEST(ShellLink, RoundTripsWindowsPathsAndNamesBeyondAscii) {
  shell_link link = sample();
  link.target = "C:\\Users\\Zo\xc3\xab\\AppData\\Local\\KORVAN \xe2\x9c\xa6 & 100%\\korvan.exe";
  link.working_dir = "C:\\Users\\Zo\xc3\xab\\AppData\\Local\\KORVAN \xe2\x9c\xa6 & 100%";
  link.icon_location = link.target;
  // The name needs a surrogate pair in UTF-16, so a writer that counted characters instead of
  // units would get its length wrong.
  link.name = "KORVAN \xf0\x9f\x8c\x99"; // beyond the basic plane
  auto back = read_shell_link(write_shell_link(link));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back.value(), link);
}

TEST(ShellLink, RefusesWhatIsNoLink) {
  EXPECT_FALSE(read_shell_link({}));
  auto bytes = write_shell_link(sample());
  auto wrong_clsid = bytes;
  // Byte 10 lies within the class identifier, bytes 4 to 19, so the rest of the link stays intact
  // and only the identifier can be the cause.
  wrong_clsid[10] ^= 0xFF;
  EXPECT_FALSE(read_shell_link(wrong_clsid));
  // The first cut leaves the 0x4C byte header alone, though its flags promise more; the second
  // stops 20 bytes later; the third takes the four closing zeros and six bytes before them.
  for (std::size_t cut : {std::size_t{0x4C}, std::size_t{0x60}, bytes.size() - 10}) {
    EXPECT_FALSE(read_shell_link(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))))
        << "cut at " << cut;
  }
}

TEST(ShellLink, AnIndependentReaderSeesTheSameLink) {
  if (!std::filesystem::exists("/usr/bin/lnkinfo")) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  temp_dir dir;
  const std::string file = dir / "KORVAN.lnk";
  const auto bytes = write_shell_link(sample());
  // The temporary stream closes at the end of the statement, so the file is complete before
  // lnkinfo opens it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Error output is captured too, so a failing check prints it. The single quotes hold as long as
  // the temporary path contains none itself.
  const std::string info = run_capture("/usr/bin/lnkinfo '" + file + "' 2>&1");
  EXPECT_NE(info.find("Description\t\t\t: KORVAN"), std::string::npos) << info;
  EXPECT_NE(info.find("Relative path\t\t\t: ./korvan.exe"), std::string::npos) << info;
  EXPECT_NE(info.find("Working directory\t\t: /home/user/.local/share/KORVAN"), std::string::npos) << info;
  EXPECT_NE(info.find("3705344"), std::string::npos) << info;
  EXPECT_NE(info.find("korvan.exe"), std::string::npos) << info;
}

TEST(ShellLink, LauncherEntryQuotesTheProgram) {
  // The "%" brings in the shell form, where the program's path is passed as $0. It is doubled in
  // Exec, where "%" starts a field code, but stays single in Path.
  const std::string text = launcher_desktop_entry("KORVAN", "/home/a b/100%/korvan.exe", "/home/a b/100%");
  EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nName=KORVAN\n"
                  R"(Exec=/bin/sh -c "exec \\"\\$0\\"" "/home/a b/100%%/korvan.exe")"
                  "\n"
                  "Path=/home/a b/100%\nTerminal=false\nCategories=Utility;\n");
}
