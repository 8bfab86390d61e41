#pragma once
// Operating-system errors as numbers with their system message, and a result
// type that carries one. Registry errors use the Windows error numbers (so
// callers can test for 2 = "not found" the same way on every system); file
// errors on this system carry errno and its message.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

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

template <typename T> class os_result {
public:
  os_result(T value) : m_v(std::move(value)) {} // NOLINT(google-explicit-constructor): values convert implicitly
  os_result(os_error err) : m_v(std::move(err)) {} // NOLINT(google-explicit-constructor)
  [[nodiscard]] bool ok() const noexcept { return m_v.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }
  T &value() & { return std::get<0>(m_v); }
  const T &value() const & { return std::get<0>(m_v); }
  T &&value() && { return std::get<0>(std::move(m_v)); }
  [[nodiscard]] const os_error &error() const { return std::get<1>(m_v); }

private:
  std::variant<T, os_error> m_v;
};

struct done {};
using os_status = os_result<done>;

inline os_status os_ok() { return done{}; }

} // namespace korvan::platform
