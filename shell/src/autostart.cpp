/*
 * Turns "start with the system" on and off and reads it back, through a per-user registry store
 * and, where there is one, a login entry file. The functions work only on the services passed in;
 * process_autostart_services builds the real ones once.
 */
#include "autostart.hpp"

#include <korvan/platform/file_registry.hpp>
#include <korvan/platform/known_folders.hpp>

#include <memory>

namespace korvan::shell {

autostart_services &process_autostart_services() {
  // The order of these statics matters: the entry needs its file name, and the services hold plain
  // pointers into both owners, which are destroyed after them.
  static std::unique_ptr<platform::registry> store = platform::open_user_registry();
  static const std::string entry_file = [] {
    // Without a config folder the name is empty, and then no login entry is made.
    auto config = platform::xdg_config_folder(platform::process_environment());
    return config ? platform::join_path(platform::join_path(*config, "autostart"), "korvan.desktop") : std::string();
  }();
  static std::unique_ptr<platform::login_entry> entry =
      entry_file.empty() ? nullptr : std::make_unique<platform::desktop_file_login_entry>(entry_file);
  static autostart_services services{store.get(), entry.get(), &platform::current_program_path, entry_file,
                                     platform::user_registry_file().value_or("")};
  return services;
}

platform::os_result<platform::reg_key> open_run_key(const autostart_services &services, std::uint32_t access) {
  if (services.registry == nullptr) return platform::windows_error(platform::win_error::path_not_found);
  return platform::open_run_key(*services.registry, access);
}

result<bool> set_autostart(const autostart_services &services, bool on) {
  if (services.registry == nullptr) return fail(platform::windows_error(platform::win_error::path_not_found).message());
  std::string program;
  if (services.program_path) {
    auto path = services.program_path();
    if (path)
      program = std::move(path).value();
    else if (on)
      return fail(path.error().message());
    // Switching off needs no path: it only serves to put a login entry back
    // should the Run value refuse to go.
  } else if (on) {
    return fail(platform::windows_error(platform::win_error::file_not_found).message());
  }
  auto done = platform::write_autostart(*services.registry, on, program, services.entry);
  if (!done) return fail(done.error().message());
  return done.value();
}

bool autostart_enabled(const autostart_services &services) {
  // The login entry decides alone when present, even if the Run value says otherwise.
  if (services.entry != nullptr) return services.entry->enabled();
  return services.registry != nullptr && platform::read_autostart(*services.registry);
}

} // namespace korvan::shell
