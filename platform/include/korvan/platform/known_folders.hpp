#pragma once
// The user's known folders, found through the environment: the Windows names
// first, then their XDG counterparts and HOME. A variable counts only when it
// is set, not empty and valid UTF-8; XDG variables must also hold an
// absolute path (as the XDG rules ask).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::platform {

/** Looks up one environment variable; none when it is not set. */
using environment = std::function<std::optional<std::string>(std::string_view)>;

/** The environment of this process. */
environment process_environment();
/** A fixed environment, for tests. */
environment fixed_environment(std::map<std::string, std::string, std::less<>> vars);

/** USERPROFILE, else HOME. */
std::optional<std::string> home_folder(const environment &env);
/** LOCALAPPDATA, else XDG_DATA_HOME, else HOME/.local/share. */
std::optional<std::string> local_app_data_folder(const environment &env);
/** APPDATA, else XDG_CONFIG_HOME, else HOME/.config. */
std::optional<std::string> app_data_folder(const environment &env);
/** XDG_CONFIG_HOME, else HOME/.config: where desktop sessions look for
 *  login entries. */
std::optional<std::string> xdg_config_folder(const environment &env);
/** TMP, else TEMP (the order Windows reads them), else TMPDIR, else /tmp. */
std::string temp_folder(const environment &env);

/** `folder` and `name` joined by one "/". */
std::string join_path(std::string_view folder, std::string_view name);

/** Whether `text` is well-formed UTF-8. */
bool valid_utf8(std::string_view text) noexcept;

} // namespace korvan::platform
