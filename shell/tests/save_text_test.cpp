/*
 * Checks the route from a suggested file name and an environment to a saved text file. The name
 * cleaning, the numbering and the parsing of user-dirs text are tested as plain string functions.
 * The folder lookups and save_text then run against temporary home folders, because their results
 * depend on links, existing files and the errors of the system. Each environment is built by its
 * test, and what a test puts on the disk before a call decides which folder and which numbered
 * name come back.
 */
#include "save_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

using namespace korvan;
using namespace korvan::shell;
namespace fs = std::filesystem;

namespace {

// Owns one fresh folder and removes it with its contents at the end of the scope. Keep a single
// owner: a copy would remove the same path a second time, perhaps while the other still uses it.
struct home_dir {
  fs::path path;
  home_dir() {
    // mkdtemp writes the chosen letters over the six X's in place, so it needs a writable string
    // of its own rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "korvan-home-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~home_dir() {
    // The error_code overload keeps a failed clean-up from throwing out of the destructor, which
    // would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  platform::environment env() const { return platform::fixed_environment({{"HOME", path.string()}}); }
};

// Reads in binary mode so that "\r\n" is compared byte for byte. A file that cannot be opened
// gives an empty string, so compare with a text that is not empty.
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
  // Both slashes separate on every platform, and a drive such as "C:" is dropped. Trailing
  // separators and "." parts are skipped, so "notes/." gives "notes", while a final ".." leaves no
  // name and gives the default. Leading dots are stripped, so "..hidden.txt" becomes "hidden.txt"
  // and "..." has nothing left. A server and share with nothing after them are a root, not a file
  // name.
  const row rows[] = {
      {"reading.txt", "reading.txt"},
      {"a/b/reading.txt", "reading.txt"},
      {"a\\b\\reading.txt", "reading.txt"},
      {"../../.bashrc", "bashrc"},
      {"..hidden.txt", "hidden.txt"},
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
      {"...", "korvan-reading.txt"},
      {"a/.", "a"},
      {"kundli 2026-12-15 (Zoë).txt", "kundli 2026-12-15 (Zoë).txt"},
  };
  // The quotes make an empty name visible in a failure message.
  for (const auto &r : rows) EXPECT_EQ(reading_file_name(r.name), r.file) << '"' << r.name << '"';
}

TEST(ReadingFileName, ReplacesControlCharacters) {
  using namespace std::string_literals;
  // One control character becomes one underscore, even when it takes two bytes: \xc2\x85 is U+0085
  // in UTF-8 and turns into a single "_". The no-break space \xc2\xa0 starts with the same byte
  // but is no control character, so it stays. The row with the NUL needs the s suffix, since a
  // plain literal would end there.
  const std::pair<std::string, std::string> rows[] = {
      {"two\nlines.txt", "two_lines.txt"},
      {"cr\r.txt", "cr_.txt"},
      {"\x1b[31mred.txt", "_[31mred.txt"},
      {"cut\0here.txt"s, "cut_here.txt"},
      {"del\x7f c1\xc2\x85.txt", "del_ c1_.txt"},
      {"tab\there/ok\x01.txt", "ok_.txt"},
      {"Zoë \xc2\xa0nbsp.txt", "Zoë \xc2\xa0nbsp.txt"},
  };
  for (const auto &[name, file] : rows) EXPECT_EQ(reading_file_name(name), file) << name;
}

// Number 1 stands for the first try and leaves the name alone. From 2 on the number goes before
// the last dot, or at the end when there is no dot.
TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(numbered_name("reading.txt", 1), "reading.txt");
  EXPECT_EQ(numbered_name("reading.txt", 2), "reading (2).txt");
  EXPECT_EQ(numbered_name("notes", 3), "notes (3)");
  EXPECT_EQ(numbered_name("a.b.txt", 2), "a.b (2).txt");
}

TEST(UserDirs, ReadsTheDownloadLine) {
  struct row {
    const char *text;
    std::optional<std::string> folder;
  };
  // The last matching line wins, blanks before it are allowed and \" is unescaped. $HOME counts
  // only as a whole word before a slash, so "$HOMEX/dl" gives nothing, as do relative, unclosed
  // and commented values. "$HOME/" passes here as "/h/"; refusing the home folder itself is left
  // to download_folder.
  const row rows[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n",
       "/h/Telechargements"},
      {"  XDG_DOWNLOAD_DIR=\"/data/dl\"", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\n", "/h/My \"Files\""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/h/b"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/h/"},
      {"XDG_DOWNLOAD_DIR=\"relative/dl\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/unclosed\n", std::nullopt},
      {"#XDG_DOWNLOAD_DIR=\"/commented\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &r : rows) EXPECT_EQ(download_dir_from_user_dirs(r.text, "/h"), r.folder) << r.text;
}

TEST(DownloadFolder, UserDirsThenTheVariableThenDownloads) {
  home_dir home;
  const std::string h = home.path.string();
  // Takes the map by value because it adds HOME and then moves the map away.
  auto env = [&](std::map<std::string, std::string, std::less<>> extra) {
    extra.emplace("HOME", h);
    return platform::fixed_environment(std::move(extra));
  };
  EXPECT_EQ(download_folder(env({})), h + "/Downloads");
  // The trailing slash is dropped, so the result can be compared and joined like the others.
  EXPECT_EQ(download_folder(env({{"XDG_DOWNLOAD_DIR", "/var/dl/"}})), "/var/dl");
  EXPECT_EQ(download_folder(env({{"XDG_DOWNLOAD_DIR", "dl"}})), h + "/Downloads") << "a relative folder counts as none";
  EXPECT_EQ(download_folder(env({{"XDG_DOWNLOAD_DIR", h}})), h + "/Downloads") << "never the home folder itself";
  fs::create_directories(home.path / ".config");
  // The unnamed stream closes at the end of the statement, so the line is on the disk before the
  // next call reads it. Opening it again below truncates the file and replaces the line.
  std::ofstream(home.path / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Saved\"\n";
  // Both sources name a folder here, and the file wins over the variable.
  EXPECT_EQ(download_folder(env({{"XDG_DOWNLOAD_DIR", "/var/dl"}})), h + "/Saved");
  std::ofstream(home.path / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/\"\n";
  EXPECT_EQ(download_folder(env({})), h + "/Downloads");
  fs::create_directories(home.path / "conf");
  std::ofstream(home.path / "conf" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"/elsewhere\"\n";
  // XDG_CONFIG_HOME moves the place where user-dirs.dirs is looked for; the file under .config
  // still names the home folder and would give Downloads.
  EXPECT_EQ(download_folder(env({{"XDG_CONFIG_HOME", h + "/conf"}})), "/elsewhere");
  EXPECT_EQ(download_folder(platform::fixed_environment({})), std::nullopt);
}

TEST(ReadingFolder, DownloadsWhenItIsAFolderElseTheHomeFolderNeverAFolderMade) {
  // Looks at the entry itself without following a link, so a dangling link counts as present.
  // fs::exists would call it absent.
  const auto present = [](const fs::path &p) { return fs::symlink_status(p).type() != fs::file_type::not_found; };
  struct row {
    const char *what;
    std::function<void(const fs::path &home)> make;
    const char *folder; // under the home folder; "" for the home folder itself
    // Variables set beside HOME; the default lets most rows leave them out.
    std::map<std::string, std::string, std::less<>> extra = {};
  };
  const std::vector<row> rows = {
      {"no Downloads", [](const fs::path &) {}, ""},
      {"Downloads a folder", [](const fs::path &h) { fs::create_directory(h / "Downloads"); }, "Downloads"},
      {"Downloads a file", [](const fs::path &h) { std::ofstream(h / "Downloads") << "the user's"; }, ""},
      {"Downloads a link to a folder",
       [](const fs::path &h) {
         fs::create_directory(h / "elsewhere");
         fs::create_directory_symlink(h / "elsewhere", h / "Downloads");
       },
       "Downloads"},
      {"Downloads a dangling link", [](const fs::path &h) { fs::create_symlink(h / "gone", h / "Downloads"); }, ""},
      {"a download folder named but missing", [](const fs::path &) {}, "", {{"XDG_DOWNLOAD_DIR", "/nonexistent/dl"}}},
  };
  for (const auto &r : rows) {
    // A new home for each row, since a file left by an earlier row would turn the expected name
    // into "reading (2).txt".
    home_dir home;
    r.make(home.path);
    // Noted before the save, so that the comparison afterwards shows whether save_text made or
    // removed the entry.
    const bool had_downloads = present(home.path / "Downloads");
    auto extra = r.extra;
    extra.emplace("HOME", home.path.string());
    const auto env = platform::fixed_environment(std::move(extra));
    const std::string want = *r.folder == '\0' ? home.path.string() : (home.path / r.folder).string();
    EXPECT_EQ(reading_folder(env), want) << r.what;
    auto saved = save_text(env, "reading.txt", "text");
    ASSERT_TRUE(saved) << r.what << ": " << saved.message();
    EXPECT_EQ(saved.value(), (fs::path(want) / "reading.txt").string()) << r.what;
    EXPECT_EQ(slurp(saved.value()), "text") << r.what;
    EXPECT_EQ(present(home.path / "Downloads"), had_downloads) << r.what << ": no Downloads folder is made";
    if (std::string(r.what) == "Downloads a file") {
      EXPECT_EQ(slurp(home.path / "Downloads"), "the user's");
    }
  }
  EXPECT_EQ(reading_folder(platform::fixed_environment({})), std::nullopt);
}

TEST(SaveText, WritesTheBytesUnchangedIntoANewFileOfDownloads) {
  home_dir home;
  fs::create_directory(home.path / "Downloads");
  const std::string text = "line one\r\nline two\nकुंडली\n"; // line ends and script as given
  // The folder part of the name is dropped, so "../elsewhere/" cannot lead out of Downloads.
  auto path = save_text(home.env(), "../elsewhere/reading.txt", text);
  ASSERT_TRUE(path) << path.message();
  EXPECT_EQ(path.value(), (home.path / "Downloads" / "reading.txt").string());
  EXPECT_EQ(slurp(path.value()), text);

  // The name is taken now, so the second save moves on to number 2 instead of replacing the first.
  auto again = save_text(home.env(), "reading.txt", "second");
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), (home.path / "Downloads" / "reading (2).txt").string());
  EXPECT_EQ(slurp(path.value()), text) << "the first file is untouched";
  EXPECT_EQ(slurp(again.value()), "second");
}

TEST(SaveText, NeverOverADotfileAnExistingFileOrThroughALink) {
  home_dir home;
  const fs::path dl = home.path / "Downloads";
  fs::create_directory(dl);
  std::ofstream(home.path / ".bashrc") << "the user's own";
  std::ofstream(dl / "a.txt") << "older";
  // With "a.txt" and "a (2).txt" both taken, the save of "a.txt" below has to reach number 3.
  fs::create_directory(dl / "a (2).txt"); // a folder where a file would go
  std::ofstream(home.path / "target.txt") << "link target";
  fs::create_symlink(home.path / "target.txt", dl / "b.txt");
  fs::create_symlink(home.path / "missing.txt", dl / "c.txt"); // a dangling link

  // The leading dot goes, so the text lands in Downloads as "bashrc" and the file in the home
  // folder keeps its content.
  auto dot = save_text(home.env(), ".bashrc", "x");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot.value(), (dl / "bashrc").string());
  EXPECT_EQ(slurp(home.path / ".bashrc"), "the user's own");

  auto a = save_text(home.env(), "a.txt", "new a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.value(), (dl / "a (3).txt").string());
  EXPECT_EQ(slurp(dl / "a.txt"), "older");

  auto b = save_text(home.env(), "b.txt", "new b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b.value(), (dl / "b (2).txt").string());
  EXPECT_EQ(slurp(home.path / "target.txt"), "link target");

  auto c = save_text(home.env(), "c.txt", "new c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c.value(), (dl / "c (2).txt").string());
  // Opening "c.txt" for writing in the ordinary way would follow the link and create its target.
  EXPECT_FALSE(fs::exists(home.path / "missing.txt")) << "nothing is written through a dangling link";
}

// Neither home has a Downloads folder, so the file lands directly in the home that was chosen,
// which shows which variable won.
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

  // Relies on no folder of this name being in the temporary folder. The message names the folder,
  // not the file, and carries the system's text for error 2.
  const std::string gone = (fs::temp_directory_path() / "korvan-no-such-home").string();
  auto missing = save_text(platform::fixed_environment({{"HOME", gone}}), "a.txt", "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message(), "cannot write " + gone + ": No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(gone)) << "no folder is made";

  // This home has no Downloads folder, so the file is expected in the home itself. The explicit
  // length 7 below counts the NUL; without it the string would end after "b".
  home_dir home;
  // A NUL no longer cuts the name (or a message) short: it is replaced.
  auto nul = save_text(home.env(), std::string("b\0c.txt", 7), "x");
  ASSERT_TRUE(nul) << nul.message();
  EXPECT_EQ(nul.value(), (home.path / "b_c.txt").string());
}
