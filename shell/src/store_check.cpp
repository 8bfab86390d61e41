/*
 * Keeps the web view's local-storage databases from being lost when they cannot be read. A walk of
 * the data folder finds them by name, SQLite checks each one read-only, and the result is either
 * damage, which renames the database for good, or a refusal, which leaves it in place or holds it
 * aside. restore_held_stores undoes a hold later and merges in what was stored meanwhile. The
 * marks in the file names are the only record kept between starts, so finding and renaming must
 * agree on them. The functions that rename must run before the web view opens the files.
 */
#include "store_check.hpp"

#include <korvan/log.hpp>
#include <korvan/platform/os_error.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korvan::shell {
namespace {

/** How deep below the data folder the web view keeps its databases. */
constexpr int search_depth = 6;
// The time of the check follows it, as in "localstorage.sqlite3.unreadable-1700000000".
constexpr std::string_view aside_mark = ".unreadable-";
// Stands at the very end of a name, so cutting its five characters gives back the original path.
constexpr std::string_view held_mark = ".held";
// SQLite finds these by the database's name plus the suffix. The "-wal" file can hold commits the
// main file does not have yet, so leaving it behind could lose data.
constexpr std::array<const char *, 3> side_files{"-wal", "-shm", "-journal"};

// Strict about the length: a name that is nothing but the suffix does not match, so a file called
// just ".localstorage" is no store.
bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The aside mark rules a name out wherever it stands. Journal files and ".held" names match
// neither form, so they are not taken for databases of their own.
bool is_store_name(std::string_view name) {
  if (name.find(aside_mark) != std::string_view::npos) return false;
  return name == "localstorage.sqlite3" || ends_with(name, ".localstorage");
}

// "localstorage.sqlite3.held" counts, because a store name is left without the mark; "notes.held"
// does not.
bool is_held_name(std::string_view name) {
  return ends_with(name, held_mark) && is_store_name(name.substr(0, name.size() - held_mark.size()));
}

// Starting with depth 6, it looks into folders up to six levels below `folder`. lstat does not
// follow symbolic links, so links found on the way are neither reported nor entered and cannot
// lead the walk in circles. A folder whose own name is wanted is reported, not entered. A folder
// that cannot be opened adds nothing and raises no error.
void find_files(const std::string &folder, int depth, bool (*wanted)(std::string_view), std::vector<std::string> &out) {
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent *e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (wanted(name) && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
      out.push_back(path);
    } else if (S_ISDIR(st.st_mode) && depth > 0) {
      find_files(path, depth - 1, wanted, out);
    }
  }
  ::closedir(dir);
}

void find_stores(const std::string &folder, int depth, std::vector<std::string> &out) {
  find_files(folder, depth, &is_store_name, out);
}

/** Renames a database with its journal files; false (nothing moved) when the database itself cannot be. */
bool move_database(const std::string &from, const std::string &to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // Its journal files travel with it, so it opens as it was.
  for (const char *side : side_files) {
    // The suffix goes after the whole new name: "localstorage.sqlite3-wal" becomes
    // "localstorage.sqlite3.held-wal", where SQLite looks for it when it opens the held database.
    const std::string from_side = from + side;
    if (::access(from_side.c_str(), F_OK) == 0) ::rename(from_side.c_str(), (to + side).c_str());
  }
  return true;
}

/** Whether `path` can be opened for writing (nothing is written): none, or the errno of the refusal. */
int write_refusal(const std::string &path) {
  // Without O_CREAT and O_TRUNC the file is neither made nor emptied. O_NONBLOCK keeps the open
  // from waiting on a pipe without a reader, and O_NOFOLLOW turns a symbolic link into a refusal.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

bool is_full(int err) { return err == ENOSPC || err == EDQUOT; }

write_state refused(int err) {
  return {is_full(err) ? store_failure::full : store_failure::unavailable, platform::errno_error(err).message()};
}

/** Why SQLite cannot read a database: damage, or a refusal that says nothing of its content. */
struct read_failure {
  std::optional<std::string> damage;
  // Set only when there is no damage, so a caller can test `damage` first.
  std::optional<std::string> refusal;
};

/** Why SQLite cannot read the database at `path`; both empty when it can. */
read_failure unreadable_database(const std::string &path) {
  // A file that does not open for reading counts as damage, with the system's own words as the
  // reason; SQLite is not asked about it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {platform::errno_error(errno).message(), std::nullopt};
  ::close(fd);
  sqlite3 *db = nullptr;
  // SQLite reads little of the file at this point, so a damaged one often opens well and fails in
  // the prepare or the step below.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::optional<std::string> why;
  sqlite3_stmt *stmt = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
      const std::string answer = text != nullptr ? text : "";
      if (answer != "ok") why = "the database check answered: " + answer;
      // The row is the answer of the check, not an error. Left at SQLITE_ROW, a sound database
      // would fall into the refusal branch below.
      rc = SQLITE_OK;
    }
  }
  // The low byte is the primary code. SQLITE_CORRUPT_INDEX, for example, is 779, and 779 & 0xff is
  // 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  std::optional<std::string> refusal;
  if (!why && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)) {
    why = std::string("the file is not a readable database (") + sqlite3_errstr(rc) + ")";
  } else if (!why && rc != SQLITE_OK && rc != SQLITE_DONE) {
    // Busy, locked, no room for its shared memory, denied: not proof of damage, so it stays.
    refusal = sqlite3_errstr(rc);
    log_failure("checking the stored pages' data", path + ": " + *refusal);
  }
  // The statement goes first, since sqlite3_close refuses a connection with an open statement.
  // Both calls accept null, so the failed paths end here as well.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return {why, refusal};
}

/** A value as the web view stores it (UTF-16, little-endian) in UTF-8; none when it is not well formed. */
std::optional<std::string> stored_text(const void *bytes, std::size_t size) {
  if (size % 2 != 0) return std::nullopt;
  const auto *b = static_cast<const unsigned char *>(bytes);
  // The low byte comes first: 0x41 0x00 is the unit 0x0041.
  const auto unit = [b](std::size_t i) -> char32_t { return b[2 * i] | (b[2 * i + 1] << 8); };
  std::string out;
  for (std::size_t i = 0; i < size / 2; ++i) {
    char32_t c = unit(i);
    // A low surrogate here has no high one before it, because a valid pair is consumed as a whole
    // below.
    if (c >= 0xdc00 && c < 0xe000) return std::nullopt;
    if (c >= 0xd800 && c < 0xdc00) {
      // At the end of the text the missing partner reads as 0, which fails the range check, so a
      // lone high surrogate is refused.
      const char32_t low = i + 1 < size / 2 ? unit(i + 1) : 0;
      if (low < 0xdc00 || low >= 0xe000) return std::nullopt;
      // The pair 0xd83d 0xde00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
      c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      // U+20AC becomes 0xe2 0x82 0xac.
      out += static_cast<char>(0xe0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      // U+1F600 becomes 0xf0 0x9f 0x98 0x80.
      out += static_cast<char>(0xf0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

/** Whether the database at `path` holds `wanted` under `key`. */
bool database_holds(const std::string &path, const std::string &key, const std::string &wanted) {
  sqlite3 *db = nullptr;
  bool found = false;
  sqlite3_stmt *stmt = nullptr;
  // A database that does not open, or has no ItemTable, answers false just like one without the
  // key.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT value FROM ItemTable WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK) {
    while (!found && sqlite3_step(stmt) == SQLITE_ROW) {
      const void *bytes = sqlite3_column_blob(stmt, 0);
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
      // SQLite answers null for a blob of no bytes, so null with size 0 is compared as an empty
      // text. A value that is not well-formed UTF-16 gives none, which equals no wanted text.
      found = (bytes != nullptr || size == 0) && stored_text(bytes, size) == wanted;
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return found;
}

} // namespace

std::optional<std::string> store_folder(const platform::environment &env) {
  std::optional<std::string> base;
  // A relative or badly encoded XDG_DATA_HOME is treated as unset, and HOME is tried next. With
  // HOME=/home/u the folder is /home/u/.local/share/korvan.
  if (auto v = env("XDG_DATA_HOME"); v && !v->empty() && v->front() == '/' && platform::valid_utf8(*v)) {
    base = *v;
  } else if (auto home = env("HOME"); home && !home->empty() && platform::valid_utf8(*home)) {
    base = platform::join_path(*home, ".local/share");
  }
  if (!base) return std::nullopt;
  return platform::join_path(*base, "korvan");
}

std::string_view failure_name(store_failure f) { return f == store_failure::full ? "full" : "unavailable"; }

write_state probe_writes(const std::string &folder) {
  // One level is made, so a missing parent is a failure. A plain file in the folder's place passes
  // here with EEXIST and fails when the probe file is opened inside it.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return refused(errno);
  // f_bavail counts the blocks left to ordinary users. With 200 free blocks of 4096 bytes there
  // are 819200 bytes, less than the reserve of 1048576, so the folder counts as full. When statvfs
  // itself fails, the written probe decides alone.
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) == 0 &&
      static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize < store_reserve_bytes)
    return refused(ENOSPC);
  // The process id keeps the probes of two running copies apart.
  const std::string probe = folder + "/.write-probe-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return refused(errno);
  const std::string block(4096, '\0');
  // Holds the first error until the probe is closed and removed, as those calls may change errno.
  // The flush matters because some file systems report a lack of room only then.
  int err = 0;
  if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
    err = errno != 0 ? errno : ENOSPC;
  else if (::fsync(fd) != 0)
    err = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  if (err != 0) return refused(err);
  return {};
}

write_state probe_store_writes(const std::string &folder) {
  if (auto writes = probe_writes(folder); writes.failure) return writes;
  std::vector<std::string> found;
  find_stores(folder, search_depth, found);
  std::vector<std::string> folders;
  // Probed even when no database is in it yet, since the first one may still have to be made
  // there.
  if (struct stat st{}; ::stat((folder + "/localstorage").c_str(), &st) == 0)
    folders.push_back(folder + "/localstorage");
  for (const auto &path : found) {
    const std::string parent = path.substr(0, path.rfind('/'));
    if (std::find(folders.begin(), folders.end(), parent) == folders.end()) folders.push_back(parent);
    for (const char *side : {"", "-wal", "-shm"}) {
      const std::string file = path + side;
      if (::access(file.c_str(), F_OK) != 0) continue;
      // One refused file is enough: the pages' writes need the database and its journal files
      // together.
      if (const int err = write_refusal(file); err != 0) return refused(err);
    }
  }
  for (const auto &f : folders)
    if (auto writes = probe_writes(f); writes.failure) return writes;
  return {};
}

store_check check_stores(const std::string &folder, long long now_seconds, bool hold_unreadable) {
  // The list is complete before the first rename, so the walk does not meet names that this check
  // makes.
  std::vector<std::string> found;
  find_stores(folder, search_depth, found);
  store_check out;
  for (const auto &path : found) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    read_failure failure;
    if (S_ISDIR(st.st_mode))
      failure.damage = "a folder stands where the database should be";
    else
      failure = unreadable_database(path);
    if (!failure.damage && failure.refusal && hold_unreadable) {
      // The web view would read it as empty, and drop an empty store: it waits aside, as it is, for room.
      const std::string to = path + std::string(held_mark);
      // An existing ".held" file is not replaced, as it may be the only copy of older data. The
      // store then stays in its place and is reported as unread, with the same path in both
      // fields.
      if (::access(to.c_str(), F_OK) != 0 && move_database(path, to))
        out.held.push_back({path, to, *failure.refusal});
      else
        out.unread.push_back({path, path, *failure.refusal});
      continue;
    }
    // Readable stores stop here, and so do refused ones while the disk takes writes: they stay in
    // place and do not appear in the result.
    if (!failure.damage) continue;
    const std::string &why = *failure.damage;
    const std::string to = path + std::string(aside_mark) + std::to_string(now_seconds);
    if (!move_database(path, to)) {
      out.stuck.push_back(path + ": " + why + "; it cannot be moved aside: " + platform::errno_error(errno).message());
      continue;
    }
    out.moved.push_back({path, to, why});
  }
  return out;
}

namespace {

/** Whether the database `schema` of `db` has the web view's table of items. */
bool has_items(sqlite3 *db, const char *schema) {
  // A schema name cannot be bound as a parameter, so it is joined into the text; the callers pass
  // the fixed names "main" and "meanwhile".
  const std::string sql =
      std::string("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'table' AND name = 'ItemTable'";
  sqlite3_stmt *stmt = nullptr;
  const bool found =
      sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  return found;
}

/**
 * Adds to the held database at `held` every item of the database at `path`
 * whose key it does not hold: what was written while it waited (the pages'
 * logs of what they did meanwhile). The held one's items win.
 */
std::optional<std::string> merge_into_held(const std::string &held, const std::string &path) {
  sqlite3 *db = nullptr;
  std::optional<std::string> why;
  // %Q puts the path in quotes and doubles the apostrophes in it, so a folder name with one does
  // not break the statement.
  char *attach = sqlite3_mprintf("ATTACH DATABASE %Q AS meanwhile", path.c_str());
  // The held database is opened as "main" and so receives the rows. If the other one has no table
  // of items, there is nothing to merge and the answer is none, which counts as success.
  if (sqlite3_open_v2(held.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, attach, nullptr, nullptr, nullptr) != SQLITE_OK) {
    why = db != nullptr ? sqlite3_errmsg(db) : "cannot open it";
  } else if (has_items(db, "meanwhile")) {
    // Another connection may hold a lock for a moment; SQLite retries for up to two seconds before
    // the merge fails.
    sqlite3_busy_timeout(db, 2000);
    char *err = nullptr;
    // INSERT OR IGNORE skips a row that would break the table's uniqueness rule, which is how the
    // held item wins over a newer one with the same key.
    if (!has_items(db, "main")) {
      why = "it has no table of items to take what was stored meanwhile";
    } else if (sqlite3_exec(db,
                            "BEGIN IMMEDIATE; INSERT OR IGNORE INTO main.ItemTable (key, value) SELECT key, value FROM "
                            "meanwhile.ItemTable; COMMIT;",
                            nullptr, nullptr, &err) != SQLITE_OK) {
      why = err != nullptr ? err : "the merge failed";
      // sqlite3_exec stops at the first statement that fails, so the transaction may still be
      // open, and nothing of a half-done merge may stay.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_free(err);
  }
  sqlite3_free(attach);
  sqlite3_close(db);
  return why;
}

} // namespace

std::vector<std::string> held_stores(const std::string &folder) {
  std::vector<std::string> held;
  find_files(folder, search_depth, &is_held_name, held);
  return held;
}

std::vector<moved_store> restore_held_stores(const std::string &folder, std::vector<std::string> &failed) {
  std::vector<moved_store> out;
  for (const auto &from : held_stores(folder)) {
    // Brought back only once it reads again: until then the web view would take it as empty.
    const auto failure = unreadable_database(from);
    if (failure.damage || failure.refusal) {
      failed.push_back(from + ": " + failure.damage.value_or(failure.refusal.value_or("")));
      continue;
    }
    const std::string path = from.substr(0, from.size() - held_mark.size());
    // The other database is removed only after its items are merged. If the merge fails, both
    // files stay where they are and a later start can try again.
    if (::access(path.c_str(), F_OK) == 0) {
      if (auto why = merge_into_held(from, path)) {
        failed.push_back(from + ": " + *why);
        continue;
      }
    }
    // What the database made meanwhile held is in the held one now; its journal must not meet the held one.
    for (const char *side : {"", "-wal", "-shm", "-journal"}) ::unlink((path + side).c_str());
    if (!move_database(from, path)) {
      failed.push_back(from + ": " + platform::errno_error(errno).message());
      continue;
    }
    out.push_back({from, path, ""});
  }
  return out;
}

// Databases held or moved aside are not searched, because their names are not store names.
bool stored_on_disk(const std::string &folder, const std::string &key, const std::string &value) {
  std::vector<std::string> found;
  find_stores(folder, search_depth, found);
  for (const auto &path : found)
    if (database_holds(path, key, value)) return true;
  return false;
}

// Names the new path for a held store and the old path for one left in place, so the user is told
// where the data lies now. Without entries the text stays empty, which callers take as nothing to
// show.
std::string store_unread_note(const store_check &check) {
  std::string note;
  for (const auto &h : check.held) {
    if (!note.empty()) note += ' ';
    note += "What KORVAN stored could not be read (" + h.why +
            "), so this start shows none of it. It is kept unchanged at " + h.to +
            " and nothing is written over it; it comes back once the disk takes writes, with what you change now "
            "added to it.";
  }
  for (const auto &u : check.unread) {
    if (!note.empty()) note += ' ';
    note += "What KORVAN stored in " + u.from + " could not be read (" + u.why +
            "), so this start shows none of it; it is left as it is and nothing is written over it.";
  }
  return note;
}

std::string store_check_note(const store_check &check) {
  std::string note;
  for (const auto &m : check.moved) {
    if (!note.empty()) note += ' ';
    note += "The stored data could not be read (" + m.why +
            "), so this start began with an empty store; the old file is kept unchanged at " + m.to + ".";
  }
  // These entries already carry the path and the reason, so the sentence just frames them.
  for (const auto &s : check.stuck) {
    if (!note.empty()) note += ' ';
    note += "The stored data could not be read: " + s + ".";
  }
  return note;
}

} // namespace korvan::shell
