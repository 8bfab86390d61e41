#include "uninstall.hpp"

#include "identity.hpp"
#include "paths.hpp"
#include "shortcuts.hpp"
#include "uninstall_entry.hpp"

#include <algorithm>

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
         "[ \"$#\" -gt 0 ] && shift\n"
         "# Then the folders above it that the install made, when they are empty.\n"
         "for up in \"$@\"; do rmdir -- \"$up\" 2>/dev/null; done\n"
         "rm -f -- \"$0\"\n";
}

namespace {

/** Writes the script to a new file of its own in the scratch folder (so no
 *  file that anyone else left there is touched) and answers its path, or
 *  what kept it from being written. */
result<std::string> write_script(const setup_services &s) {
  file_system &files = *s.files;
  const std::string folder = scratch_folder(s.env);
  const auto cannot = [&](const platform::os_error &e) {
    return fail("cannot create the clean-up script in " + folder + ": " + e.message());
  };
  auto made = files.create_unique(folder, cleanup_script_prefix, cleanup_script_suffix, 0700);
  if (!made) return cannot(made.error());
  const auto &[fd, path] = made.value();
  const std::string text = cleanup_script();
  platform::os_status written = files.write(fd, {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
  if (!written) files.abandon(fd);
  if (written) written = files.finish(fd);
  if (!written) {
    (void)files.remove_file(path);
    return cannot(written.error());
  }
  return path;
}

/** Writes and starts the clean-up script for `folder` and the empty folders
 *  `above` it; answers what went wrong, or nothing. */
std::string start_cleanup(const setup_services &s, const std::string &folder, const std::vector<std::string> &above) {
  auto script = write_script(s);
  if (!script) return script.message();
  if (!s.start_cleanup) return {};
  if (auto started = s.start_cleanup(script.value(), folder, above); !started) {
    (void)s.files->remove_file(script.value());
    return "cannot start the clean-up script: " + started.error().message();
  }
  return {};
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

/** Removes the empty ones of the folders the installs made, deepest first, but
 *  the install folder and those above it, which hold the uninstaller until the
 *  script has run: those are answered, deepest first, for the script. */
std::vector<std::string> remove_made_folders(file_system &files, std::vector<std::string> made,
                                             const std::string &folder) {
  std::sort(made.begin(), made.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
  std::vector<std::string> above;
  for (const auto &f : made) {
    if (f == folder) continue;
    if (folder.starts_with(f + "/")) {
      above.push_back(f);
      continue;
    }
    (void)files.remove_empty_folder(f);
  }
  return above;
}

/** Names of `names` as a list: "a", "a and b", "a, b, c and 2 more". */
std::string name_list(const std::vector<std::string> &names) {
  constexpr std::size_t shown = 3;
  std::string out;
  const std::size_t n = std::min(names.size(), shown);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += i + 1 == n && names.size() <= shown ? " and " : ", ";
    out += names[i];
  }
  if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
  return out;
}

} // namespace

std::string what_stays(file_system &files, const std::string &folder) {
  if (!files.folder_exists(folder)) return {};
  auto names = files.folder_entries(folder);
  if (!names)
    return "KORVAN is uninstalled, but its folder " + folder + " stays: it cannot be read (" + names.error().message() +
           ").";
  // The uninstaller itself goes with the clean-up script, once this program has ended.
  std::erase(names.value(), std::string(uninstaller_file_name));
  if (names.value().empty()) return {};
  return "KORVAN is uninstalled, but its folder " + folder + " stays: it holds files that are not KORVAN's (" +
         name_list(names.value()) + ").";
}

void uninstall_worker(const setup_services &s) {
  file_system &files = *s.files;
  // The uninstaller removes the install it belongs to, whatever the entry
  // says: an entry that cannot be read, or one that names another install,
  // must neither leave this program in place nor remove the other one.
  uninstall_entry recorded;
  if (s.registry != nullptr) recorded = read_uninstall_entry(*s.registry);
  const std::string entry = recorded.install_location.value_or("");
  std::string folder = own_install_folder(s);
  if (folder.empty()) folder = entry;
  if (folder.empty()) folder = default_install_dir(s.env);
  const bool entry_is_ours = entry.empty() || same_folder(files, entry, folder);

  // An install running there ends first: its files are then whole and the program's to remove.
  folder_lock held;
  if (files.folder_exists(folder)) held = hold_folder(s, folder, 5);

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
  // What an interrupted install left half-written is the program's too.
  for (const auto name : {app_file_name, uninstaller_file_name})
    (void)files.remove_file(partial_path(join(folder, name)));

  emit_progress(s, 95, "Cleaning up");
  // Another install's folders are that install's to remove.
  const std::vector<std::string> above =
      remove_made_folders(files, entry_is_ours ? recorded.made_folders : std::vector<std::string>{}, folder);
  std::string left;
  if (files.folder_exists(folder)) left = start_cleanup(s, folder, above);

  // Never "removed" while the program is still there.
  if (files.exists(app)) {
    const std::string why = removed ? std::string("it came back") : removed.error().message();
    if (s.emit) s.emit("setup:error", nlohmann::json("KORVAN is still installed: cannot remove " + app + ": " + why));
    return;
  }
  // The program is gone, but its uninstaller and folder would stay for good unsaid.
  if (!left.empty()) {
    if (s.emit) {
      s.emit("setup:error", nlohmann::json("KORVAN is removed, but " + join(folder, uninstaller_file_name) +
                                           " and its folder stay: " + left));
    }
    return;
  }
  emit_progress(s, 100, "Done");
  if (s.emit) s.emit("setup:done", nlohmann::json(what_stays(files, folder)));
}

} // namespace korvan::setup
