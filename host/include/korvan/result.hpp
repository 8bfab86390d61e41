#pragma once
// A value or an error: the return type of every fallible operation in the
// native programs. The host's errors are English messages; the platform
// layer carries operating-system errors in the same template.
#include <concepts>
#include <string>
#include <utility>
#include <variant>

namespace korvan {

struct error {
  std::string message;
};

template <typename T, typename E = korvan::error> class result {
public:
  result(T value)
      : m_v(std::in_place_index<0>, std::move(value)) {
  } // NOLINT(google-explicit-constructor): a value converts implicitly
  result(E err) : m_v(std::in_place_index<1>, std::move(err)) {} // NOLINT(google-explicit-constructor)
  [[nodiscard]] bool ok() const noexcept { return m_v.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }
  T &value() & { return std::get<0>(m_v); }
  const T &value() const & { return std::get<0>(m_v); }
  T &&value() && { return std::get<0>(std::move(m_v)); }
  [[nodiscard]] const E &error() const { return std::get<1>(m_v); }
  /** The English message of a host error. */
  [[nodiscard]] const std::string &message() const requires std::same_as<E, korvan::error> { return error().message; }

private:
  std::variant<T, E> m_v;
};

/** The result of an operation that yields nothing but may fail. */
struct noresult {};
using status = result<noresult>;

inline status ok_status() { return noresult{}; }
inline error fail(std::string message) { return error{std::move(message)}; }

} // namespace korvan
