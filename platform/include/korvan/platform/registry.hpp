#pragma once
// The per-user registry store: a tree of keys under the current user's hive,
// each with named, typed values. Key and value names compare without regard
// to ASCII case and keep the case they were created with; "\" separates the
// parts of a key path, and the empty path is the hive itself.
//
// Two stores share this interface: memory_registry (deterministic, for
// tests) and file_registry (this system's stand-in for the Windows hive).
#include <korvan/platform/os_error.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::platform {

enum class reg_type : std::uint32_t {
  none = 0,
  sz = 1,
  expand_sz = 2,
  binary = 3,
  dword = 4,
  multi_sz = 7,
  qword = 11,
};

struct reg_value {
  reg_type type = reg_type::none;
  std::vector<std::uint8_t> data; // raw bytes as stored, strings in UTF-16LE
  bool operator==(const reg_value &) const = default;
};

/** Access rights, with the values Windows gives them. */
namespace reg_access {
inline constexpr std::uint32_t query_value = 0x0001;
inline constexpr std::uint32_t set_value = 0x0002;
inline constexpr std::uint32_t create_sub_key = 0x0004;
inline constexpr std::uint32_t enumerate_sub_keys = 0x0008;
inline constexpr std::uint32_t notify = 0x0010;
inline constexpr std::uint32_t del = 0x10000;
inline constexpr std::uint32_t read_control = 0x20000;
inline constexpr std::uint32_t read = 0x20019;  // read_control | query | enumerate | notify
inline constexpr std::uint32_t write = 0x20006; // read_control | set_value | create_sub_key
inline constexpr std::uint32_t all = 0xF003F;
} // namespace reg_access

class registry;
struct reg_node;

/** An open key. Move-only; closing happens when it is destroyed. */
class reg_key {
public:
  reg_key() = default;
  reg_key(const reg_key &) = delete;
  reg_key &operator=(const reg_key &) = delete;
  reg_key(reg_key &&other) noexcept;
  reg_key &operator=(reg_key &&other) noexcept;
  ~reg_key();

  [[nodiscard]] const std::string &path() const noexcept { return m_path; }
  [[nodiscard]] std::uint32_t access() const noexcept { return m_access; }
  [[nodiscard]] bool is_open() const noexcept { return m_store != nullptr; }
  void close() noexcept;

private:
  friend class registry;
  reg_key(registry *store, std::string path, std::uint32_t access) noexcept;
  registry *m_store = nullptr;
  std::string m_path;
  std::uint32_t m_access = 0;
};

class registry {
public:
  registry() = default;
  registry(const registry &) = delete;
  registry &operator=(const registry &) = delete;
  virtual ~registry() = default;

  /** Opens an existing key; error 2 when it (or a key above it) is missing. */
  os_result<reg_key> open_key(std::string_view path, std::uint32_t access);
  /** Opens a key, creating it and every missing key above it. */
  os_result<reg_key> create_key(std::string_view path, std::uint32_t access);

  os_status set_value(const reg_key &key, std::string_view name, const reg_value &value);
  /** Error 2 when the key holds no value of that name. */
  os_result<reg_value> query_value(const reg_key &key, std::string_view name);
  /** Error 2 when the key holds no value of that name. */
  os_status delete_value(const reg_key &key, std::string_view name);
  /** Deletes the subkey with everything below it; with an empty subkey,
   *  every value and subkey of `key` (the key itself stays). */
  os_status delete_tree(const reg_key &key, std::string_view subkey);

  /** How many keys are open now; a leak shows as a count that stays up. */
  [[nodiscard]] std::size_t open_key_count() const noexcept { return m_open; }

  class tree; // the stored keys and values, defined in the implementation

protected:
  /** Runs `change` on the current tree; with `write` the changed tree is
   *  kept. Stores that live outside the process load and save around it. */
  virtual os_status with_tree(bool write, const std::function<os_status(tree &)> &change) = 0;

private:
  friend class reg_key;
  os_result<reg_key> open(std::string_view path, std::uint32_t access, bool create);
  /** Checks the handle and its rights, then runs `body` on the key's node. */
  os_status on_key(const reg_key &key, std::uint32_t needed, bool write,
                   const std::function<os_status(reg_node &)> &body);
  std::size_t m_open = 0;
};

/** Value helpers: REG_SZ-style text is UTF-16LE with a terminating NUL;
 *  error 1113 when `utf8` is not UTF-8. */
os_result<reg_value> string_value(std::string_view utf8, reg_type type = reg_type::sz);
reg_value dword_value(std::uint32_t number);
reg_value qword_value(std::uint64_t number);
/** The text of an sz or expand_sz value (trailing NULs dropped); error 1630
 *  for other types, 1113 for data that is not UTF-16. */
os_result<std::string> value_text(const reg_value &value);
/** The number of a dword or qword value; error 1630 for other types. */
os_result<std::uint64_t> value_number(const reg_value &value);

/** UTF-8 to UTF-16LE bytes with a terminating NUL; none for invalid UTF-8. */
bool utf8_to_utf16le(std::string_view utf8, std::vector<std::uint8_t> &out);

} // namespace korvan::platform
