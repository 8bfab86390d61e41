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

/**
 * Whether the pages' writes can reach the disk: probe_writes of `folder`, of
 * the folders that hold its local-storage databases, and each database with
 * its journal files opened for writing (nothing is written to them).
 */
write_state probe_store_writes(const std::string &folder);

/** One database of the local storage that could not be read, now moved aside. */
struct moved_store {
  std::string from;
  std::string to;
  std::string why;
};

struct store_check {
  std::vector<moved_store> moved;
  /** Databases that could not be read now, not for damage, held aside as "<name>.held" until the disk takes writes. */
  std::vector<moved_store> held;
  /** Such databases that could not be held aside: left as they are, unread. */
  std::vector<moved_store> unread;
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
 * "<name>.unreadable-<seconds since 1970>" beside it. With `hold_unreadable`
 * (the disk takes no writes), one that SQLite cannot read for another reason
 * (no room for its shared memory, denied) is held aside as "<name>.held",
 * unchanged: the web view would take it as empty and drop it. Nothing is ever
 * deleted.
 */
store_check check_stores(const std::string &folder, long long now_seconds, bool hold_unreadable = false);

/**
 * Brings back every database held aside under `folder` that SQLite reads
 * again: the items of the database the web view made meanwhile in its place
 * are added where the held one has none of their keys (the held one wins),
 * then the held one takes its place with its journal files. Answers what came back; `failed` gets
 * "path: reason" for each that stays held.
 */
/** The databases held aside under `folder` ("<name>.held"). */
std::vector<std::string> held_stores(const std::string &folder);

std::vector<moved_store> restore_held_stores(const std::string &folder, std::vector<std::string> &failed);

/**
 * Whether one of the local-storage databases under `folder` holds `value`
 * under `key` in what it has committed: what the web view has written to
 * disk, not only taken from the page (the web view keeps values as UTF-16).
 */
bool stored_on_disk(const std::string &folder, const std::string &key, const std::string &value);

/** The sentence the page shows for what check_stores moved or could not move; empty when nothing. */
std::string store_check_note(const store_check &check);

/** The sentence the page shows for the databases check_stores held aside or left unread; empty when none. */
std::string store_unread_note(const store_check &check);

} // namespace korvan::shell
