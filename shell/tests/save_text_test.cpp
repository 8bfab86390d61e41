#include "save_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace korvan;
using namespace korvan::shell;
namespace fs = std::filesystem;

namespace {

struct home_dir {
  fs::path path;
  home_dir() {
    std::string pattern = (fs::temp_directory_path() / "korvan-home-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~home_dir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  platform::environment env() const { return platform::fixed_environment({{"HOME", path.string()}}); }
};

std::string slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(ReadingFileName, KeepsOnlyTheLastComponent) {
  struct row {
    const char *name;
    const char *file;
  };
  const row rows[] = {
      {"reading.txt", "reading.txt"},
      {"a/b/reading.txt", "reading.txt"},
      {"a\\b\\reading.txt", "reading.txt"},
      {"../../.bashrc", ".bashrc"},
      {"..\\..\\Windows\\win.ini", "win.ini"},
      {"C:\\Users\\x\\evil.txt", "evil.txt"},
      {"C:evil.txt", "evil.txt"},
      {"/etc/passwd", "passwd"},
      {"\\\\server\\share\\report.txt", "report.txt"},
      {"notes/", "notes"},
      {"notes\\\\", "notes"},
      {"notes/.", "notes"},
      {"a/./b", "b"},
      {"", "korvan-reading.txt"},
      {".", "korvan-reading.txt"},
      {"..", "korvan-reading.txt"},
      {"a/..", "korvan-reading.txt"},
      {"a\\..\\", "korvan-reading.txt"},
      {"/", "korvan-reading.txt"},
      {"\\", "korvan-reading.txt"},
      {"C:", "korvan-reading.txt"},
      {"C:\\", "korvan-reading.txt"},
      {"\\\\server\\share", "korvan-reading.txt"},
      {"...", "..."},
      {"kundli 2026-12-15 (Zoë).txt", "kundli 2026-12-15 (Zoë).txt"},
  };
  for (const auto &r : rows) EXPECT_EQ(reading_file_name(r.name), r.file) << '"' << r.name << '"';
}

TEST(SaveText, WritesTheBytesUnchangedIntoDownloads) {
  home_dir home;
  fs::create_directory(home.path / "Downloads");
  const std::string text = "line one\r\nline two\nकुंडली\n"; // line ends and script as given
  auto path = save_text(home.env(), "../elsewhere/reading.txt", text);
  ASSERT_TRUE(path) << path.message();
  EXPECT_EQ(path.value(), (home.path / "Downloads" / "reading.txt").string());
  EXPECT_EQ(slurp(path.value()), text);

  auto again = save_text(home.env(), "reading.txt", "shorter");
  ASSERT_TRUE(again);
  EXPECT_EQ(slurp(again.value()), "shorter") << "an existing file is replaced whole";
}

TEST(SaveText, WithoutDownloadsTheHomeFolderItself) {
  home_dir home;
  auto path = save_text(home.env(), "", "x");
  ASSERT_TRUE(path);
  EXPECT_EQ(path.value(), (home.path / "korvan-reading.txt").string());
}

TEST(SaveText, UserProfileComesBeforeHome) {
  home_dir profile;
  home_dir home;
  auto env = platform::fixed_environment({{"USERPROFILE", profile.path.string()}, {"HOME", home.path.string()}});
  auto path = save_text(env, "a.txt", "x");
  ASSERT_TRUE(path);
  EXPECT_EQ(path.value(), (profile.path / "a.txt").string());
}

TEST(SaveText, Failures) {
  auto none = save_text(platform::fixed_environment({}), "a.txt", "x");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.message(), "cannot find a home folder");

  home_dir home;
  fs::create_directory(home.path / "a.txt"); // a folder where the file should go
  auto blocked = save_text(home.env(), "a.txt", "x");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.message(), "cannot write " + (home.path / "a.txt").string() + ": Is a directory (os error 21)");

  auto nul = save_text(home.env(), std::string("b\0c.txt", 7), "x");
  ASSERT_FALSE(nul);
  EXPECT_NE(nul.message().find("(os error 22)"), std::string::npos);
  EXPECT_FALSE(fs::exists(home.path / "b"));
}
