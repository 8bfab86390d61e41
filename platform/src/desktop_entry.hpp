#pragma once
// Values of freedesktop.org desktop entry files.
#include <string>

namespace korvan::platform::detail {

/** `program` as one quoted argument of an Exec line, escaped first for the
 *  quoting and then for the desktop file's string syntax. */
std::string exec_argument(const std::string &program);

/** An Exec value that starts `program` with no arguments in every reader of
 *  desktop entries: the quoted path, or, for a path that holds "%", the path
 *  as the argument of a shell that runs it. */
std::string exec_value(const std::string &program);

/** `text` as a string value: backslash and control characters escaped. */
std::string desktop_string(const std::string &text);

} // namespace korvan::platform::detail
