/*
 * Builds one error type from two sets of numbers, Windows codes and errno values. The code is
 * stored as it came, without a mark of its origin, so whoever compares it must know which kind of
 * call failed.
 */
#include <korvan/platform/os_error.hpp>

#include <cstring>

namespace korvan::platform {

// In the C locale on Linux, errno_error(ENOENT) reads "No such file or directory (os error 2)".
std::string os_error::message() const { return text + " (os error " + std::to_string(code) + ")"; }

os_error windows_error(std::uint32_t code) {
  // The system's own texts for the numbers the registry store can answer.
  const char *text = nullptr;
  // Each case must set text before its break, because a std::string can't be built from the null
  // pointer it starts as. Unlisted codes keep their number under a general text.
  switch (code) {
  case win_error::file_not_found: text = "The system cannot find the file specified."; break;
  case win_error::path_not_found: text = "The system cannot find the path specified."; break;
  case win_error::access_denied: text = "Access is denied."; break;
  case win_error::invalid_handle: text = "The handle is invalid."; break;
  case win_error::invalid_drive: text = "The system cannot find the drive specified."; break;
  case win_error::bad_netpath: text = "The network path was not found."; break;
  case win_error::bad_net_name: text = "The network name cannot be found."; break;
  case win_error::invalid_parameter: text = "The parameter is incorrect."; break;
  case win_error::bad_pathname: text = "The specified path is invalid."; break;
  case win_error::registry_io_failed: text = "An I/O operation initiated by the registry failed unrecoverably."; break;
  case win_error::key_deleted:
    text = "Illegal operation attempted on a registry key that has been marked for deletion.";
    break;
  case win_error::no_unicode_translation:
    text = "No mapping for the Unicode character exists in the target multi-byte code page.";
    break;
  case win_error::unsupported_type: text = "Data of this type is not supported."; break;
  default: return os_error{code, "Unknown error"};
  }
  return os_error{code, text};
}

os_error errno_error(int code) {
  char buf[256] = {};
  // GNU strerror_r may answer a static string instead of filling buf.
  const char *text = strerror_r(code, buf, sizeof buf);
  // text may point into buf, so it has to be copied into the result before this function returns.
  return os_error{static_cast<std::uint32_t>(code), text != nullptr ? text : "Unknown error"};
}

} // namespace korvan::platform
