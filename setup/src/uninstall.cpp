#include "uninstall.hpp"

#include "identity.hpp"
#include "paths.hpp"
#include "shortcuts.hpp"
#include "uninstall_entry.hpp"

namespace korvan::setup {

std::string cleanup_script() {
  return "#!/bin/sh\n"
         "# Removes the KORVAN folder given as the first argument once the setup\n"
         "# program that ran the uninstall has let go of it, then this script.\n"
         "dir=$1\n"
         "i=0\n"
         "while [ \"$i\" -lt 30 ]; do\n"
         "  i=$((i + 1))\n"
         "  sleep 1\n"
         "  rm -f -- \"$dir/korvan.exe\" \"$dir/uninstall.exe\" 2>/dev/null\n"
         "  rmdir -- \"$dir\" 2>/dev/null\n"
         "  [ -d \"$dir\" ] || break\n"
         "done\n"
         "rm -f -- \"$0\"\n";
}

std::string cleanup_script_batch() {
  return "@echo off\r\n"
         "setlocal DisableDelayedExpansion\r\n"
         "set \"dir=%KORVAN_CLEANUP_DIR%\"\r\n"
         "if not defined dir goto end\r\n"
         "for /L %%i in (1,1,30) do (\r\n"
         "  ping -n 2 127.0.0.1 >nul\r\n"
         "  del /F /Q \"%dir%\\korvan.exe\" \"%dir%\\uninstall.exe\" 2>nul\r\n"
         "  rmdir \"%dir%\" 2>nul\r\n"
         "  if not exist \"%dir%\\\" goto end\r\n"
         ")\r\n"
         ":end\r\n"
         "(goto) 2>nul & del \"%~f0\"\r\n";
}

namespace {

/** Writes the script afresh: a file or link that someone else left under
 *  that name in a shared temporary folder is never written through. */
bool write_script(file_system &files, const std::string &path) {
  (void)files.remove_file(path);
  auto fd = files.create_new(path, 0700);
  if (!fd) return false;
  const std::string text = cleanup_script();
  if (!files.write(fd.value(), {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()})) {
    files.abandon(fd.value());
    return false;
  }
  return static_cast<bool>(files.finish(fd.value()));
}

/** The install folder of the running uninstaller: its own folder when it is
 *  `uninstall.exe` there; empty when it is a setup program started elsewhere. */
std::string own_install_folder(const setup_services &s) {
  if (!s.self_path) return {};
  auto self = s.self_path();
  if (!self) return {};
  const std::string &path = self.value();
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos || path.substr(slash + 1) != uninstaller_file_name) return {};
  return path.substr(0, slash);
}

bool same_folder(file_system &files, const std::string &a, const std::string &b) {
  if (a == b) return true;
  auto ca = files.canonical(a);
  auto cb = files.canonical(b);
  return ca && cb && ca.value() == cb.value();
}

} // namespace

void uninstall_worker(const setup_services &s) {
  file_system &files = *s.files;
  // The uninstaller removes the install it belongs to, whatever the entry
  // says: an entry that cannot be read, or one that names another install,
  // must neither leave this program in place nor remove the other one.
  std::string entry;
  if (s.registry != nullptr) entry = read_uninstall_entry(*s.registry).install_location.value_or("");
  std::string folder = own_install_folder(s);
  if (folder.empty()) folder = entry;
  if (folder.empty()) folder = default_install_dir(s.env);
  const bool entry_is_ours = entry.empty() || same_folder(files, entry, folder);

  emit_progress(s, 10, "Closing KORVAN");
  if (s.stop_image) s.stop_image(app_file_name);
  if (s.pause) s.pause(400);

  emit_progress(s, 30, "Removing shortcuts");
  for (const auto &path : {start_menu_shortcut_path(s.env), menu_launcher_path(s.env), desktop_shortcut_path(s.env),
                           desktop_launcher_path(s.env)}) {
    (void)files.remove_file(path);
  }

  emit_progress(s, 55, "Removing the registry entry");
  if (s.registry != nullptr && entry_is_ours) delete_uninstall_entry(*s.registry);

  emit_progress(s, 75, "Removing files");
  const std::string app = join(folder, app_file_name);
  const auto removed = files.remove_file(app);

  emit_progress(s, 95, "Cleaning up");
  if (files.folder_exists(folder)) {
    const std::string script = cleanup_script_path(s.env);
    if (write_script(files, script) && s.start_cleanup) (void)s.start_cleanup(script, folder);
  }

  // Never "removed" while the program is still there.
  if (files.exists(app)) {
    const std::string why = removed ? std::string("it came back") : removed.error().message();
    if (s.emit) s.emit("setup:error", nlohmann::json("KORVAN is still installed: cannot remove " + app + ": " + why));
    return;
  }
  emit_progress(s, 100, "Done");
  if (s.emit) s.emit("setup:done", nlohmann::json(""));
}

} // namespace korvan::setup
