/*
 * Checks how database files under "localstorage" are tested, set aside, read and brought back,
 * using real SQLite files in a temporary folder. A damaged store is renamed together with its
 * journal, and a held store returns to its place once it reads, taking in what was stored
 * meanwhile. Other tests cover the probes for writing, the choice of the store folder and the
 * comparison with values kept as UTF-16. Several cases depend on file modes, which do not bind
 * root.
 */
#include "store_check.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace korvan::shell;

namespace {

// A temporary data folder with the "localstorage" subfolder the checks look in, removed with all
// its contents at the end of the scope.
struct store_dir {
  store_dir() {
    std::string pattern = (fs::temp_directory_path() / "korvan-store-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    fs::create_directories(path + "/localstorage");
  }
  ~store_dir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  [[nodiscard]] std::string file(const std::string &name) const { return path + "/localstorage/" + name; }
  std::string path;
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, and
// the calling test goes on.
void write_database(const std::string &file) {
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE ItemTable (key TEXT UNIQUE, value BLOB); INSERT INTO ItemTable VALUES ('k', 'v');",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
}

const std::string store_name = "korvan_localhost_0.localstorage";

} // namespace

TEST(StoreCheck, AReadableDatabaseStaysAndEachDamagedKindIsMovedAsideUnchanged) {
  struct damage {
    const char *what;
    void (*make)(const std::string &file);
  };
  // Neither case can be opened as a database: 8192 bytes of 0x5a lack the SQLite header, and a
  // folder is no file at all. The folder has a child, so it has to be renamed whole.
  const damage cases[] = {
      {"random bytes", [](const std::string &f) { std::ofstream(f, std::ios::binary) << std::string(8192, '\x5a'); }},
      {"a folder in its place", [](const std::string &f) { fs::create_directories(f + "/inside"); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    store_dir dir;
    // A sound database beside the damaged one, which has to stay where it is.
    write_database(dir.file("other.localstorage"));
    const auto damaged = dir.file(store_name);
    c.make(damaged);
    { std::ofstream(damaged + "-wal") << "the notes"; }

    // The second argument ends up in the new name: 1765900000 gives ".unreadable-1765900000". The
    // "-wal" ending comes after that, so the journal still matches its database by name.
    const auto check = check_stores(dir.path, 1765900000);
    ASSERT_EQ(check.moved.size(), 1u);
    EXPECT_TRUE(check.stuck.empty());
    const std::string aside = damaged + ".unreadable-1765900000";
    EXPECT_EQ(check.moved[0].to, aside);
    EXPECT_FALSE(fs::exists(damaged));
    EXPECT_TRUE(fs::exists(aside));
    std::ifstream wal(aside + "-wal");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(wal), {}), "the notes");
    EXPECT_TRUE(fs::exists(dir.file("other.localstorage")));
    // The note has to carry the full new path, so that the reader can find the file.
    EXPECT_NE(store_check_note(check).find(aside), std::string::npos);

    // What was set aside is not checked again at the next start.
    EXPECT_TRUE(check_stores(dir.path, 1765900001).moved.empty());
  }
}

TEST(StoreCheck, AFileThatCannotBeReadIsMovedNeverDeleted) {
  // Mode bits do not stop root, so the file would be readable and nothing would be moved.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  store_dir dir;
  const auto file = dir.file(store_name);
  write_database(file);
  ::chmod(file.c_str(), 0);
  const auto check = check_stores(dir.path, 7);
  ASSERT_EQ(check.moved.size(), 1u);
  EXPECT_TRUE(fs::exists(file + ".unreadable-7"));
}

TEST(StoreCheck, ProbeTellsAFolderThatCannotBeWritten) {
  store_dir dir;
  EXPECT_FALSE(probe_writes(dir.path + "/fresh").failure); // made when missing
  { std::ofstream(dir.path + "/plain") << "x"; }
  // A plain file stands where the folder should be, so no file can be made inside it.
  const auto blocked = probe_writes(dir.path + "/plain");
  ASSERT_TRUE(blocked.failure);
  EXPECT_EQ(*blocked.failure, store_failure::unavailable);
  EXPECT_NE(blocked.reason.find("(os error"), std::string::npos);
}

TEST(StoreCheck, StoreFolderFollowsTheDataHome) {
  using korvan::platform::fixed_environment;
  // XDG_DATA_HOME is used only when absolute: "rel" falls back to the folder under HOME, and
  // without either there is no folder.
  EXPECT_EQ(store_folder(fixed_environment({{"HOME", "/h"}})), "/h/.local/share/korvan");
  EXPECT_EQ(store_folder(fixed_environment({{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}})), "/d/korvan");
  EXPECT_EQ(store_folder(fixed_environment({{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}})), "/h/.local/share/korvan");
  EXPECT_FALSE(store_folder(fixed_environment({})));
}

TEST(StoreCheck, StoredOnDiskReadsTheWebViewsUtf16Values) {
  const store_dir dir;
  const std::string file = dir.file(store_name);
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE ItemTable (key TEXT UNIQUE, value BLOB)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // "{"t":"ā😀"}" as the web view keeps it: UTF-16, little-endian, a surrogate pair for the emoji.
  const std::u16string text = u"{\"t\":\"\u0101\U0001F600\"}";
  sqlite3_stmt *stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO ItemTable VALUES ('korvan.journal.v1', ?)", -1, &stmt, nullptr),
            SQLITE_OK);
  // The length is in bytes, two for each UTF-16 unit: 11 units here, the emoji counting as two,
  // make 22 bytes. Bound as a blob, the bytes are stored as they are, without a text conversion.
  sqlite3_bind_blob(stmt, 1, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  // The value is asked for in UTF-8, where \xc4\x81 is the letter and the four bytes after it are
  // the emoji, so it matches only once the encodings are brought together.
  EXPECT_TRUE(stored_on_disk(dir.path, "korvan.journal.v1", "{\"t\":\"\xc4\x81\xf0\x9f\x98\x80\"}"));
  EXPECT_FALSE(stored_on_disk(dir.path, "korvan.journal.v1", "{\"t\":\"\xc4\x81\"}")) << "another value";
  EXPECT_FALSE(stored_on_disk(dir.path, "korvan.settings.v1", "{\"t\":\"\xc4\x81\xf0\x9f\x98\x80\"}")) << "another key";
}

namespace {

/** The items of the database at `file`, "key=value" in key order. */
std::vector<std::string> items_of(const std::string &file) {
  // A database that cannot be opened or lacks the table gives an empty list. Opening it read-only
  // also keeps a missing file from being created by the look.
  std::vector<std::string> out;
  sqlite3 *db = nullptr;
  sqlite3_stmt *stmt = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT key || '=' || value FROM ItemTable ORDER BY key", -1, &stmt, nullptr) == SQLITE_OK)
    while (sqlite3_step(stmt) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
  // Reached on failure too: finalizing a null statement does nothing, and a handle from a failed
  // open still has to be closed.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

} // namespace

TEST(StoreCheck, AHeldStoreComesBackWithWhatWasStoredMeanwhileAddedUnderTheKeysItLacks) {
  store_dir dir;
  const auto file = dir.file(store_name);
  write_database(file + ".held"); // holds k=v
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Key "k" is in both databases with different values, and "log" only in this one. The held value
  // "v" has to win, and "log" has to be added.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; CREATE TABLE ItemTable (key TEXT UNIQUE, value BLOB); "
                         "INSERT INTO ItemTable VALUES ('k', 'empty'), ('log', 'meanwhile');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Left open: what it holds is in its journal, as the web view leaves it.
  ASSERT_EQ(held_stores(dir.path), std::vector<std::string>{file + ".held"});

  std::vector<std::string> failed;
  const auto back = restore_held_stores(dir.path, failed);
  // Closed only after the restore: closing the last connection writes the journal into the
  // database and removes it, and the case under test would be gone.
  sqlite3_close(db);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(failed.empty()) << failed.front();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_FALSE(fs::exists(file + ".held"));
  EXPECT_FALSE(fs::exists(file + "-wal")) << "the journal of the meanwhile database never meets the held one";
  EXPECT_EQ(items_of(file), (std::vector<std::string>{"k=v", "log=meanwhile"}));
  EXPECT_TRUE(held_stores(dir.path).empty());
}

// The unreadable held file is reported in `failed` and left alone, and the database in use keeps
// its items.
TEST(StoreCheck, AHeldStoreThatDoesNotReadStaysHeld) {
  store_dir dir;
  const auto file = dir.file(store_name);
  { std::ofstream(file + ".held", std::ios::binary) << std::string(8192, '\x5a'); }
  write_database(file);
  std::vector<std::string> failed;
  EXPECT_TRUE(restore_held_stores(dir.path, failed).empty());
  EXPECT_EQ(failed.size(), 1u);
  EXPECT_TRUE(fs::exists(file + ".held"));
  EXPECT_EQ(items_of(file), std::vector<std::string>{"k=v"});
}

TEST(StoreCheck, ProbeOfTheStoreTellsADatabaseThatCannotBeWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every file";
  store_dir dir;
  const auto file = dir.file(store_name);
  write_database(file);
  // Shows that the store takes writes before any mode is changed, so the failures below come from
  // the modes.
  EXPECT_FALSE(probe_store_writes(dir.path).failure);
  ::chmod(file.c_str(), 0444);
  const auto file_ro = probe_store_writes(dir.path);
  ASSERT_TRUE(file_ro.failure);
  EXPECT_EQ(*file_ro.failure, store_failure::unavailable);
  ::chmod(file.c_str(), 0644);
  ::chmod((dir.path + "/localstorage").c_str(), 0555);
  // The file itself is writable again, but SQLite has to create a journal beside it, which the
  // folder refuses. The mode is put back afterwards so that store_dir can remove the contents.
  EXPECT_TRUE(probe_store_writes(dir.path).failure) << "its folder read-only";
  ::chmod((dir.path + "/localstorage").c_str(), 0755);
}
