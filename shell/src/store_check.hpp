#pragma once
// What the desktop program checks of the folder where the web view keeps the
// pages' local storage: that its databases can be read before the web view
// opens them, and that the folder can take writes.
#include <korvan/platform/known_folders.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::shell {

/** The web view's data folder: XDG_DATA_HOME, else HOME/.local/share, joined with "korvan". */
std::optional<std::string> store_folder(const platform::environment &env);

/** Why the store folder cannot keep the pages' writes. */
enum class store_failure { full, unavailable };

/** "full" or "unavailable", as the page names the failures. */
std::string_view failure_name(store_failure f);

struct write_state {
  std::optional<store_failure> failure; // none: writes are kept
  std::string reason;                   // the system's words for a failure
};

/** Below this many free bytes for the user a folder counts as full. */
inline constexpr unsigned long long store_reserve_bytes = 1024 * 1024;

/**
 * Whether `folder` can take writes now: it is made when missing, its free
 * space is at least store_reserve_bytes, and a small file can be written,
 * flushed and removed in it. A full disk or quota is `full`; anything else
 * that refuses (read-only, denied, not a folder) is `unavailable`.
 */
write_state probe_writes(const std::string &folder);

/** One database of the local storage that could not be read, now moved aside. */
struct moved_store {
  std::string from;
  std::string to;
  std::string why;
};

struct store_check {
  std::vector<moved_store> moved;
  /** Databases that could not be read nor moved: "path: reason". */
  std::vector<std::string> stuck;
};

/**
 * Finds the local-storage databases under `folder` (files named
 * "localstorage.sqlite3" or ending in ".localstorage", at most a few folders
 * deep) and checks each before the web view opens it: a folder in a file's
 * place, a file that cannot be opened for reading, or a database that SQLite
 * opened read-only cannot read or whose quick check fails is renamed,
 * unchanged and with its "-wal" and "-shm" files, to
 * "<name>.unreadable-<seconds since 1970>" beside it. Nothing is ever deleted.
 */
store_check check_stores(const std::string &folder, long long now_seconds);

/**
 * Whether one of the local-storage databases under `folder` holds `value`
 * under `key` in what it has committed: what the web view has written to
 * disk, not only taken from the page (the web view keeps values as UTF-16).
 */
bool stored_on_disk(const std::string &folder, const std::string &key, const std::string &value);

/** The sentence the page shows for what check_stores moved or could not move; empty when nothing. */
std::string store_check_note(const store_check &check);

} // namespace korvan::shell
