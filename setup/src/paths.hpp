#pragma once
// The well-known places of an install, all per user, from the environment.
// Where a variable is missing the joins give relative paths, as the
// environment leaves nothing better.
#include <korvan/platform/known_folders.hpp>

#include <string>
#include <string_view>

namespace korvan::setup {

/** The variable's value; empty when it is not set or not valid UTF-8. */
std::string env_or_empty(const platform::environment &env, std::string_view name);

/** The local application-data folder (LOCALAPPDATA, else the XDG data
 *  folder) joined with "KORVAN"; the bare "KORVAN" when there is none. */
std::string default_install_dir(const platform::environment &env);

/** "<roaming app data>/Microsoft/Windows/Start Menu/Programs/KORVAN.lnk". */
std::string start_menu_shortcut_path(const platform::environment &env);
/** "<USERPROFILE, else HOME>/Desktop/KORVAN.lnk". */
std::string desktop_shortcut_path(const platform::environment &env);
/** The menu launcher a Linux desktop reads: "<XDG data>/applications/korvan.desktop". */
std::string menu_launcher_path(const platform::environment &env);
/** The launcher beside the Desktop shortcut: "<home>/Desktop/KORVAN.desktop". */
std::string desktop_launcher_path(const platform::environment &env);

/** Where the setup log and the clean-up script are made: the temporary folder
 *  the user set (TMP, TEMP, TMPDIR), else the user's runtime folder
 *  (XDG_RUNTIME_DIR, when absolute), else "/tmp". Both are made there with
 *  names of their own, so a shared folder is as safe as a private one. */
std::string scratch_folder(const platform::environment &env);

/** The stems of the two names: the log is "korvan-setup-XXXXXX.log", the
 *  script "korvan-cleanup-XXXXXX.sh". */
inline constexpr std::string_view setup_log_prefix = "korvan-setup-";
inline constexpr std::string_view setup_log_suffix = ".log";
inline constexpr std::string_view cleanup_script_prefix = "korvan-cleanup-";
inline constexpr std::string_view cleanup_script_suffix = ".sh";

/** The folder of `path`: "/" for a path right under the root, empty for a bare name. */
std::string folder_of(const std::string &path);

/** `folder` joined with `name` by one "/"; `name` alone when `folder` is empty. */
std::string join(std::string_view folder, std::string_view name);

/** Where a program file is written before it is moved over `path` whole. */
inline std::string partial_path(const std::string &path) { return path + ".partial"; }

} // namespace korvan::setup
