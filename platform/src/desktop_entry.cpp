#include "desktop_entry.hpp"

namespace korvan::platform::detail {

std::string desktop_string(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default: out += c;
    }
  }
  return out;
}

std::string exec_argument(const std::string &program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : desktop_string(quoted)) {
    out += c;
    if (c == '%') out += '%'; // field codes start with %
  }
  return out;
}

std::string exec_value(const std::string &program) {
  if (program.find('%') == std::string::npos) return exec_argument(program);
  // GLib looks up the Exec line's program before it expands "%%", so it never finds
  // a path that holds "%": the shell starts it from an argument instead, where
  // every reader expands "%%" before the program sees it.
  return "/bin/sh -c " + exec_argument("exec \"$0\"") + " " + exec_argument(program);
}

} // namespace korvan::platform::detail
