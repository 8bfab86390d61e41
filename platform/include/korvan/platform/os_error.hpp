#pragma once
// Operating-system errors as numbers with their system message, and a result
// type that carries one. Registry errors use the Windows error numbers (so
// callers can test for 2 = "not found" the same way on every system); file
// errors on this system carry errno and its message.
#include <korvan/result.hpp>

#include <cstdint>
#include <string>

namespace korvan::platform {

/** Windows error numbers used by the registry store. */
namespace win_error {
inline constexpr std::uint32_t file_not_found = 2;
inline constexpr std::uint32_t path_not_found = 3;
inline constexpr std::uint32_t access_denied = 5;
inline constexpr std::uint32_t invalid_handle = 6;
inline constexpr std::uint32_t invalid_drive = 15;
inline constexpr std::uint32_t bad_netpath = 53;
inline constexpr std::uint32_t bad_net_name = 67;
inline constexpr std::uint32_t invalid_parameter = 87;
inline constexpr std::uint32_t bad_pathname = 161;
inline constexpr std::uint32_t registry_io_failed = 1016;
inline constexpr std::uint32_t key_deleted = 1018;
inline constexpr std::uint32_t no_unicode_translation = 1113;
inline constexpr std::uint32_t unsupported_type = 1630;
} // namespace win_error

struct os_error {
  std::uint32_t code = 0;
  std::string text; // the system's message, without the number

  /** "<text> (os error <code>)": the form in which errors reach a page. */
  [[nodiscard]] std::string message() const;
};

/** An error with the Windows message for `code` (see win_error). */
os_error windows_error(std::uint32_t code);

/** An error for errno `code` with the C library's message for it. */
os_error errno_error(int code);

/** A value or an operating-system error. */
template <typename T> using os_result = korvan::result<T, os_error>;

struct done {};
using os_status = os_result<done>;

inline os_status os_ok() { return done{}; }

} // namespace korvan::platform
