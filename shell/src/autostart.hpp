#pragma once
// The bodies of `set_autostart` and `autostart_enabled`: the Run value of the
// per-user registry store, mirrored to the session's login entry.
#include <korvan/platform/autostart.hpp>
#include <korvan/platform/registry.hpp>
#include <korvan/result.hpp>

#include <functional>
#include <string>

namespace korvan::shell {

/** What the two commands work on. */
struct autostart_services {
  platform::registry *registry = nullptr; // none: no home folder to keep a store in
  platform::login_entry *entry = nullptr; // none: nothing to mirror to
  std::function<platform::os_result<std::string>()> program_path;
  std::string entry_file;  // where the login entry is written, for the page to show
  std::string record_file; // where the choice is recorded
};

/** The current user's store and login entry, made on first use. */
autostart_services &process_autostart_services();

/** `open_run_key`: the existing Run key with `access` (read 0x20019, write 0x20006). */
platform::os_result<platform::reg_key> open_run_key(const autostart_services &services, std::uint32_t access);

/** `set_autostart`: answers `on`, or the system error. */
result<bool> set_autostart(const autostart_services &services, bool on);

/** `autostart_enabled`: the login entry's state (present and not hidden)
 *  where there is one, else the Run value's; false on every failure. */
bool autostart_enabled(const autostart_services &services);

} // namespace korvan::shell
