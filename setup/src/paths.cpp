/*
 * Works out where the install folder, shortcuts, launchers and scratch files belong, from the
 * environment the caller hands in and without touching the disk. A base folder that is not known
 * counts as empty text, and joining onto empty text yields the bare name, so a path can come out
 * relative instead of failing.
 */
#include "paths.hpp"

#include "identity.hpp"

namespace korvan::setup {

std::string env_or_empty(const platform::environment &env, std::string_view name) {
  auto v = env(name);
  // Text that is not valid UTF-8 counts as unset.
  if (!v || !platform::valid_utf8(*v)) return {};
  return *v;
}

std::string join(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return platform::join_path(folder, name);
}

std::string folder_of(const std::string &path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // "/a/b" gives "/a", "/a" gives "/", and a bare "a" has given empty text above.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

namespace {

std::string or_empty(const std::optional<std::string> &v) { return v ? *v : std::string(); }

std::string shortcut_file() { return std::string(product_name) + ".lnk"; }

} // namespace

std::string default_install_dir(const platform::environment &env) {
  return join(or_empty(platform::local_app_data_folder(env)), product_name);
}

std::string start_menu_shortcut_path(const platform::environment &env) {
  return join(join(or_empty(platform::app_data_folder(env)), "Microsoft/Windows/Start Menu/Programs"), shortcut_file());
}

std::string desktop_shortcut_path(const platform::environment &env) {
  return join(join(or_empty(platform::home_folder(env)), "Desktop"), shortcut_file());
}

std::string menu_launcher_path(const platform::environment &env) {
  return join(join(or_empty(platform::local_app_data_folder(env)), "applications"), "korvan.desktop");
}

std::string desktop_launcher_path(const platform::environment &env) {
  return join(join(or_empty(platform::home_folder(env)), "Desktop"), std::string(product_name) + ".desktop");
}

std::string scratch_folder(const platform::environment &env) {
  // The first non-empty variable wins, even a relative one; XDG_RUNTIME_DIR counts only when
  // absolute, and /tmp is the last resort.
  for (const char *name : {"TMP", "TEMP", "TMPDIR"}) {
    if (auto v = env_or_empty(env, name); !v.empty()) return v;
  }
  if (auto v = env_or_empty(env, "XDG_RUNTIME_DIR"); v.starts_with('/')) return v;
  return "/tmp";
}

} // namespace korvan::setup
