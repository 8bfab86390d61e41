#pragma once
// A value or an English error message: the return type of every fallible
// operation in the native programs.
#include <string>
#include <utility>
#include <variant>

namespace korvan {

struct error {
  std::string message;
};

template <typename T> class result {
public:
  result(T value) : m_v(std::move(value)) {}           // NOLINT(google-explicit-constructor): a value converts implicitly
  result(error err) : m_v(std::move(err)) {}           // NOLINT(google-explicit-constructor)
  [[nodiscard]] bool ok() const noexcept { return m_v.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }
  T &value() & { return std::get<0>(m_v); }
  const T &value() const & { return std::get<0>(m_v); }
  T &&value() && { return std::get<0>(std::move(m_v)); }
  [[nodiscard]] const std::string &message() const { return std::get<1>(m_v).message; }

private:
  std::variant<T, error> m_v;
};

/** The result of an operation that yields nothing but may fail. */
struct noresult {};
using status = result<noresult>;

inline status ok_status() { return noresult{}; }
inline error fail(std::string message) { return error{std::move(message)}; }

} // namespace korvan
