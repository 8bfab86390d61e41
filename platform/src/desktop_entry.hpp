#pragma once
// Values of freedesktop.org desktop entry files.
#include <string>

namespace korvan::platform::detail {

/** `program` as one quoted argument of an Exec line, escaped first for the
 *  quoting and then for the desktop file's string syntax. */
std::string exec_argument(const std::string &program);

/** `text` as a string value: backslash and control characters escaped. */
std::string desktop_string(const std::string &text);

} // namespace korvan::platform::detail
