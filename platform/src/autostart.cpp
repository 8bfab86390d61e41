/*
 * Keeps "start at login" in two records, a registry value and, when the caller passes a login
 * entry, a desktop file. Turning it on writes the value and then the entry; turning it off goes
 * the other way round, and a failure in the second step puts the first one back as far as it can.
 * The registry value and the desktop file are read separately, so neither answer vouches for the
 * other.
 */
#include <korvan/platform/autostart.hpp>

#include "desktop_entry.hpp"
#include "fs_util.hpp"

#include <cerrno>
#include <climits>
#include <korvan/platform/files.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace korvan::platform {

bool is_missing_error(const os_error &error) noexcept {
  switch (error.code) {
  case win_error::file_not_found:
  case win_error::path_not_found:
  case win_error::invalid_drive:
  case win_error::bad_netpath:
  case win_error::bad_net_name: return true;
  default: return false;
  }
}

os_result<reg_key> open_run_key(registry &store, std::uint32_t access) { return store.open_key(run_key_path, access); }

namespace {

// A value that is already gone counts as deleted, so turning autostart off twice succeeds both
// times.
os_status delete_run_value(registry &store, const reg_key &key) {
  os_status gone = store.delete_value(key, autostart_value_name);
  if (!gone && !is_missing_error(gone.error())) return gone;
  return os_ok();
}

} // namespace

// On success the result holds the state now written, true for on and false for off.
os_result<bool> write_autostart(registry &store, bool on, const std::string &program, login_entry *entry) {
  auto key = open_run_key(store, reg_access::write);
  if (!key) return key.error();
  if (on) {
    // The quotes keep a path with spaces in one piece: /opt/my app/korvan is stored as "/opt/my
    // app/korvan". A conversion failure returns before anything is written.
    auto data = string_value("\"" + program + "\"", reg_type::sz);
    if (!data) return data.error();
    if (auto set = store.set_value(key.value(), autostart_value_name, data.value()); !set) return set.error();
    if (entry != nullptr) {
      if (auto installed = entry->install(program); !installed) {
        (void)delete_run_value(store, key.value());
        // The caller gets the reason the install failed; the outcome of the undo is dropped.
        return installed.error();
      }
    }
    return true;
  }
  // The entry goes first: if it can't be removed, the value is still untouched and both records go
  // on saying "on".
  if (entry != nullptr) {
    if (auto removed = entry->remove(); !removed) return removed.error();
  }
  if (auto gone = delete_run_value(store, key.value()); !gone) {
    // The value stays, so the login entry must come back with it.
    if (entry != nullptr && !program.empty()) (void)entry->install(program);
    return gone.error();
  }
  return false;
}

// A key or value that can't be read counts as off. Only the type is checked, so a value naming
// another program still reads as on.
bool read_autostart(registry &store) {
  auto key = open_run_key(store, reg_access::read);
  if (!key) return false;
  auto value = store.query_value(key.value(), autostart_value_name);
  if (!value) return false;
  const reg_type t = value.value().type;
  return t == reg_type::sz || t == reg_type::expand_sz || t == reg_type::multi_sz;
}

// ---- the desktop file ----

std::string login_desktop_entry(const std::string &program) {
  // Only the Exec value varies, and it has to be escaped: /opt/a$b comes out as "/opt/a\\$b", one
  // backslash for the quoting and one for the string syntax.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=KORVAN\n"
         "Exec=" +
         detail::exec_value(program) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

os_status desktop_file_login_entry::install(const std::string &program) {
  if (auto made = detail::make_folders(detail::parent_folder(m_file)); !made) return made;
  return detail::replace_file(m_file, login_desktop_entry(program), 0644);
}

bool desktop_file_login_entry::enabled() const {
  struct stat st {};
  // stat follows links, so a link to a regular file passes.
  if (::stat(m_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64 * 1024) return false;
  auto text = read_file(m_file);
  if (!text) return false;
  bool in_group = false;
  std::size_t pos = 0;
  const std::string &t = text.value();
  while (pos < t.size()) {
    auto end = t.find('\n', pos);
    // A last line without a line feed still counts; pos then lands past the end and the loop
    // stops.
    if (end == std::string::npos) end = t.size();
    std::string line = t.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // Keys in other groups are ignored, and a later header switches the reading off again.
      in_group = line == "[Desktop Entry]";
    } else if (in_group) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      std::string value = line.substr(eq + 1);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      // For a value of blanks only, find_first_not_of gives npos and the erase empties it.
      value.erase(0, value.find_first_not_of(' '));
      if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
        return false;
    }
  }
  // Without an explicit "off" key the file counts as on, even when it is empty.
  return true;
}

os_status desktop_file_login_entry::remove() {
  if (::unlink(m_file.c_str()) != 0 && errno != ENOENT) return errno_error(errno);
  return os_ok();
}

os_result<std::string> current_program_path() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n < 0) return errno_error(errno);
  // readlink cuts a long path without an error, so a completely filled buffer is refused as
  // possibly incomplete.
  if (static_cast<std::size_t>(n) >= sizeof buf) return errno_error(ENAMETOOLONG);
  return std::string(buf, static_cast<std::size_t>(n));
}

} // namespace korvan::platform
