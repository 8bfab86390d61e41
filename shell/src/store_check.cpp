#include "store_check.hpp"

#include <korvan/log.hpp>
#include <korvan/platform/os_error.hpp>

#include <sqlite3.h>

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
constexpr std::string_view aside_mark = ".unreadable-";

bool is_store_name(std::string_view name) {
  if (name.find(aside_mark) != std::string_view::npos) return false;
  constexpr std::string_view suffix = ".localstorage";
  return name == "localstorage.sqlite3" ||
         (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix);
}

void find_stores(const std::string &folder, int depth, std::vector<std::string> &out) {
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent *e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (is_store_name(name) && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
      out.push_back(path);
    } else if (S_ISDIR(st.st_mode) && depth > 0) {
      find_stores(path, depth - 1, out);
    }
  }
  ::closedir(dir);
}

bool is_full(int err) { return err == ENOSPC || err == EDQUOT; }

write_state refused(int err) {
  return {is_full(err) ? store_failure::full : store_failure::unavailable, platform::errno_error(err).message()};
}

/** Why SQLite cannot read the database at `path`, or none when it can (or when it cannot tell). */
std::optional<std::string> unreadable_database(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return platform::errno_error(errno).message();
  ::close(fd);
  sqlite3 *db = nullptr;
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
      rc = SQLITE_OK;
    }
  }
  const int primary = rc & 0xff;
  if (!why && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT))
    why = std::string("the file is not a readable database (") + sqlite3_errstr(rc) + ")";
  else if (!why && rc != SQLITE_OK && rc != SQLITE_DONE)
    // Busy, locked or refused for another reason: not proof of damage, so it stays.
    log_failure("checking the stored pages' data", path + ": " + sqlite3_errstr(rc));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return why;
}

/** A value as the web view stores it (UTF-16, little-endian) in UTF-8; none when it is not well formed. */
std::optional<std::string> stored_text(const void *bytes, std::size_t size) {
  if (size % 2 != 0) return std::nullopt;
  const auto *b = static_cast<const unsigned char *>(bytes);
  const auto unit = [b](std::size_t i) -> char32_t { return b[2 * i] | (b[2 * i + 1] << 8); };
  std::string out;
  for (std::size_t i = 0; i < size / 2; ++i) {
    char32_t c = unit(i);
    if (c >= 0xdc00 && c < 0xe000) return std::nullopt;
    if (c >= 0xd800 && c < 0xdc00) {
      const char32_t low = i + 1 < size / 2 ? unit(i + 1) : 0;
      if (low < 0xdc00 || low >= 0xe000) return std::nullopt;
      c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xe0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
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
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT value FROM ItemTable WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK) {
    while (!found && sqlite3_step(stmt) == SQLITE_ROW) {
      const void *bytes = sqlite3_column_blob(stmt, 0);
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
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
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return refused(errno);
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) == 0 &&
      static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize < store_reserve_bytes)
    return refused(ENOSPC);
  const std::string probe = folder + "/.write-probe-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return refused(errno);
  const std::string block(4096, '\0');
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

store_check check_stores(const std::string &folder, long long now_seconds) {
  std::vector<std::string> found;
  find_stores(folder, search_depth, found);
  store_check out;
  for (const auto &path : found) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::optional<std::string> why;
    if (S_ISDIR(st.st_mode))
      why = "a folder stands where the database should be";
    else
      why = unreadable_database(path);
    if (!why) continue;
    const std::string to = path + std::string(aside_mark) + std::to_string(now_seconds);
    if (::rename(path.c_str(), to.c_str()) != 0) {
      out.stuck.push_back(path + ": " + *why + "; it cannot be moved aside: " + platform::errno_error(errno).message());
      continue;
    }
    // Its journal files travel with it, so the set aside opens as it was.
    for (const char *side : {"-wal", "-shm", "-journal"}) {
      const std::string from_side = path + side;
      if (::access(from_side.c_str(), F_OK) == 0) ::rename(from_side.c_str(), (to + side).c_str());
    }
    out.moved.push_back({path, to, *why});
  }
  return out;
}

bool stored_on_disk(const std::string &folder, const std::string &key, const std::string &value) {
  std::vector<std::string> found;
  find_stores(folder, search_depth, found);
  for (const auto &path : found)
    if (database_holds(path, key, value)) return true;
  return false;
}

std::string store_check_note(const store_check &check) {
  std::string note;
  for (const auto &m : check.moved) {
    if (!note.empty()) note += ' ';
    note += "The stored data could not be read (" + m.why +
            "), so this start began with an empty store; the old file is kept unchanged at " + m.to + ".";
  }
  for (const auto &s : check.stuck) {
    if (!note.empty()) note += ' ';
    note += "The stored data could not be read: " + s + ".";
  }
  return note;
}

} // namespace korvan::shell
