#pragma once
// Writing a reading to a text file in the user's Downloads folder.
#include <korvan/platform/known_folders.hpp>
#include <korvan/result.hpp>

#include <string>
#include <string_view>

namespace korvan::shell {

inline constexpr std::string_view default_reading_name = "korvan-reading.txt";

/**
 * The file name to write for a proposed `name`: its last component, where
 * "\" and "/" both separate components, a trailing separator is ignored and
 * "." steps are dropped; a leading drive ("C:") or share ("\\server\share")
 * is no component. "korvan-reading.txt" when nothing is left, or the last
 * component is "..". Whatever folders `name` names, only this is used.
 */
std::string reading_file_name(std::string_view name);

/**
 * `save_text`: writes `text` unchanged (its UTF-8 bytes, no byte-order
 * mark) into "Downloads" of the home folder (USERPROFILE, else HOME), or the
 * home folder itself when it has no such folder, replacing a file of the
 * same name. Answers the written file's full path, or "cannot find a home
 * folder", or "cannot write <path>: <system error> (os error N)".
 */
result<std::string> save_text(const platform::environment &env, std::string_view name, std::string_view text);

} // namespace korvan::shell
