#pragma once
// Writing a reading to a new text file in the user's download folder, or in
// the home folder when there is none.
#include <korvan/platform/known_folders.hpp>
#include <korvan/result.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace korvan::shell {

inline constexpr std::string_view default_reading_name = "korvan-reading.txt";

/** What stands for each control character of a proposed name. */
inline constexpr char control_replacement = '_';

/** `name` with each control character (C0, DEL and C1) replaced by control_replacement:
 *  a line break, an escape or a NUL never reaches a file name or a message. */
std::string without_control_characters(std::string_view name);

/**
 * The file name to write for a proposed `name`: its last component, where
 * "\" and "/" both separate components, a trailing separator is ignored and
 * "." steps are dropped; a leading drive ("C:") or share ("\\server\share")
 * is no component. Leading dots are dropped, so the file is never hidden.
 * "korvan-reading.txt" when nothing is left, or the last component is "..".
 * Whatever folders `name` names, only this is used; its control characters
 * are replaced (without_control_characters).
 */
std::string reading_file_name(std::string_view name);

/**
 * The n-th candidate for a file name (n from 1): the name itself, then
 * "stem (n).ext" ("reading (2).txt", "notes (2)").
 */
std::string numbered_name(std::string_view file, int n);

/**
 * The download folder named in the text of a user-dirs.dirs file: the last
 * XDG_DOWNLOAD_DIR line, "$HOME/..." (read against `home`) or an absolute
 * path, in double quotes; none when there is no such line or it is neither.
 */
std::optional<std::string> download_dir_from_user_dirs(std::string_view text, std::string_view home);

/**
 * The user's download folder: the XDG_DOWNLOAD_DIR of user-dirs.dirs in the
 * XDG configuration folder, else the XDG_DOWNLOAD_DIR variable, else
 * "Downloads" in the home folder (USERPROFILE, else HOME); a folder that is
 * the home folder itself (how user-dirs.dirs turns a folder off) counts as
 * none. None without a home folder.
 */
std::optional<std::string> download_folder(const platform::environment &env);

/**
 * Where a reading is saved: the download folder when it is an existing
 * folder (through a link too), else the home folder itself; no folder is
 * ever made. None without a home folder.
 */
std::optional<std::string> reading_folder(const platform::environment &env);

/**
 * `save_text`: writes `text` unchanged (its UTF-8 bytes, no byte-order mark)
 * into a new file of the reading folder (reading_folder). The
 * file is created exclusively and never through a symbolic link, so no
 * existing file or link is touched: when the name is taken, the first free
 * "name (2).txt", "name (3).txt", ... is used. Answers the written file's
 * full path, or "cannot find a home folder", or "cannot write <path>:
 * <system error> (os error N)" (a file begun is removed again).
 */
result<std::string> save_text(const platform::environment &env, std::string_view name, std::string_view text);

} // namespace korvan::shell
