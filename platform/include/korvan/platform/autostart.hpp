#pragma once
// Start at login: the value "KORVAN" under the user's Run key holds the
// quoted program path. Where the session does not read the Run key (here), a
// login entry mirrors it so that the program really starts at login.
#include <korvan/platform/os_error.hpp>
#include <korvan/platform/registry.hpp>

#include <string>
#include <string_view>

namespace korvan::platform {

inline constexpr std::string_view run_key_path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view autostart_value_name = "KORVAN";

/** The login entry that mirrors the Run value for the desktop session. */
class login_entry {
public:
  virtual ~login_entry() = default;
  /** Makes the session start `program` at login. */
  virtual os_status install(const std::string &program) = 0;
  /** Removes the entry; an entry that is not there counts as removed. */
  virtual os_status remove() = 0;
  /** Whether the session starts the program at login now: what the user
   *  or the desktop's own tools left, not what this program last wrote. */
  [[nodiscard]] virtual bool enabled() const = 0;
};

/** A login entry as an XDG autostart desktop file. */
class desktop_file_login_entry final : public login_entry {
public:
  explicit desktop_file_login_entry(std::string file) : m_file(std::move(file)) {}
  os_status install(const std::string &program) override;
  os_status remove() override;
  /** The file is there, a regular file, and neither Hidden=true nor
   *  X-GNOME-Autostart-enabled=false in its [Desktop Entry] group. */
  [[nodiscard]] bool enabled() const override;
  [[nodiscard]] const std::string &file() const noexcept { return m_file; }

private:
  std::string m_file;
};

/** The text of the autostart desktop file for `program`. */
std::string login_desktop_entry(const std::string &program);

/** Opens the existing Run key (never creates it) with `access`
 *  (reg_access::read or reg_access::write). */
os_result<reg_key> open_run_key(registry &store, std::uint32_t access);

/** Writes the Run value (a double quote, `program`, a double quote) when
 *  `on`, deletes it otherwise (a value or key that is not there counts as
 *  deleted), and brings the login entry (when given) in line with it. The
 *  two are changed so that a failure of either leaves them agreeing: the
 *  Run value never claims a start at login that does not happen, nor the
 *  reverse. Answers `on`, or the first system error. */
os_result<bool> write_autostart(registry &store, bool on, const std::string &program, login_entry *entry);

/** Whether the Run value exists as text of any kind (REG_SZ, REG_EXPAND_SZ,
 *  REG_MULTI_SZ), whatever it holds; false on every failure. */
bool read_autostart(registry &store);

/** Whether a failed delete means "there was nothing to delete". */
bool is_missing_error(const os_error &error) noexcept;

/** The full path of the running program. */
os_result<std::string> current_program_path();

} // namespace korvan::platform
