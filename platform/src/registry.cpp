/*
 * Implements a registry of nested keys and named values over a tree that `with_tree` hands to a
 * callback, along with a flag that is true for creating, setting and deleting. A handle keeps no
 * node pointer, just its store, path and access mask. Operations on an open key go through
 * `on_key`, which checks the handle and its rights and then walks the path afresh, so a handle
 * survives nodes moving inside their vectors. The helpers at the end turn text and numbers into
 * little-endian value bytes and back.
 */
#include "registry_tree.hpp"
#include "utf8.hpp"

#include <algorithm>

namespace korvan::platform {

namespace detail {

// The sizes are compared first because std::equal reads as many bytes from `b` as `a` has. Bytes
// outside A-Z must match exactly, so accented letters that differ in case are different names.
bool same_name(std::string_view a, std::string_view b) noexcept {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// The parts are views into `path`, which must outlive them. An empty path is valid and has no
// parts, so it stands for the root.
bool split_key_path(std::string_view path, std::vector<std::string_view> &parts) {
  parts.clear();
  if (path.empty()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty()) return false;
    parts.push_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

} // namespace detail

// The result points into `keys`, so adding or erasing a key in that vector can leave it dangling.
reg_node *reg_node::find_key(std::string_view part) {
  auto it = std::find_if(keys.begin(), keys.end(), [&](const reg_node &k) { return detail::same_name(k.name, part); });
  return it == keys.end() ? nullptr : &*it;
}

reg_named_value *reg_node::find_value(std::string_view value_name) {
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const reg_named_value &v) { return detail::same_name(v.name, value_name); });
  return it == values.end() ? nullptr : &*it;
}

// ---- reg_key ----

reg_key::reg_key(registry *store, std::string path, std::uint32_t access) noexcept
    : m_store(store), m_path(std::move(path)), m_access(access) {
  // The store counts its open handles: this adds one and close() takes one off. A move leaves the
  // count as it is, because the source gives up its store pointer.
  ++m_store->m_open;
}

reg_key::reg_key(reg_key &&other) noexcept
    : m_store(other.m_store), m_path(std::move(other.m_path)), m_access(other.m_access) {
  other.m_store = nullptr;
}

reg_key &reg_key::operator=(reg_key &&other) noexcept {
  if (this != &other) {
    // The handle held so far has to be counted off before its store pointer is overwritten.
    close();
    m_store = other.m_store;
    m_path = std::move(other.m_path);
    m_access = other.m_access;
    other.m_store = nullptr;
  }
  return *this;
}

reg_key::~reg_key() { close(); }

void reg_key::close() noexcept {
  // A null store marks a closed or moved-from handle, so closing twice, or destroying after a
  // close, counts down once.
  if (m_store != nullptr) --m_store->m_open;
  m_store = nullptr;
}

// ---- registry ----

namespace {

/** The node at `path`, or null when a part of it is missing. */
reg_node *walk(reg_node &root, std::string_view path) {
  std::vector<std::string_view> parts;
  // A malformed path gives null too, while an empty one gives the root.
  if (!detail::split_key_path(path, parts)) return nullptr;
  reg_node *node = &root;
  for (auto part : parts) {
    node = node->find_key(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

} // namespace

os_result<reg_key> registry::open_key(std::string_view path, std::uint32_t access) { return open(path, access, false); }

os_result<reg_key> registry::create_key(std::string_view path, std::uint32_t access) {
  return open(path, access, true);
}

// The path is split before the tree is touched, so a malformed one creates nothing. With `create`,
// each missing part along the way is added, not just the last.
os_result<reg_key> registry::open(std::string_view path, std::uint32_t access, bool create) {
  std::vector<std::string_view> parts;
  if (!detail::split_key_path(path, parts)) return windows_error(win_error::bad_pathname);
  std::string stored_path;
  os_status found = with_tree(create, [&](tree &t) -> os_status {
    reg_node *node = &t.root;
    for (auto part : parts) {
      reg_node *next = node->find_key(part);
      if (next == nullptr) {
        if (!create) return windows_error(win_error::file_not_found);
        // push_back may move the sibling nodes, so `next` is taken from the vector afterwards.
        // `node` itself lives in another vector and stays valid.
        node->keys.push_back(reg_node{std::string(part), {}, {}});
        next = &node->keys.back();
      }
      if (!stored_path.empty()) stored_path += '\\';
      // Collects the names as stored, not as asked for: opening "software\app" where the tree has
      // "Software\App" gives a handle with the second spelling.
      stored_path += next->name;
      node = next;
    }
    return os_ok();
  });
  if (!found) return found.error();
  return reg_key(this, std::move(stored_path), access);
}

os_status registry::on_key(const reg_key &key, std::uint32_t needed, bool write,
                           const std::function<os_status(reg_node &)> &body) {
  // Also refuses a handle from another store, whose path could happen to exist in this tree.
  if (!key.is_open() || key.m_store != this) return windows_error(win_error::invalid_handle);
  // All the needed bits must be present; having some of them is not enough.
  if ((key.access() & needed) != needed) return windows_error(win_error::access_denied);
  return with_tree(write, [&](tree &t) -> os_status {
    reg_node *node = walk(t.root, key.path());
    // The key existed when the handle was opened, so it has been deleted since. If a key is
    // created again at the same path, the handle finds it.
    if (node == nullptr) return windows_error(win_error::key_deleted);
    return body(*node);
  });
}

os_status registry::set_value(const reg_key &key, std::string_view name, const reg_value &value) {
  return on_key(key, reg_access::set_value, true, [&](reg_node &node) -> os_status {
    // An existing value keeps its place and the spelling of its name; its type and data are
    // replaced.
    if (reg_named_value *v = node.find_value(name))
      v->value = value;
    else
      node.values.push_back(reg_named_value{std::string(name), value});
    return os_ok();
  });
}

os_result<reg_value> registry::query_value(const reg_key &key, std::string_view name) {
  reg_value out;
  os_status got = on_key(key, reg_access::query_value, false, [&](reg_node &node) -> os_status {
    reg_named_value *v = node.find_value(name);
    // A missing value is file_not_found, which callers can tell from key_deleted for a missing
    // key.
    if (v == nullptr) return windows_error(win_error::file_not_found);
    out = v->value;
    return os_ok();
  });
  if (!got) return got.error();
  return out;
}

os_status registry::delete_value(const reg_key &key, std::string_view name) {
  // Deleting a value needs the same right as setting one.
  return on_key(key, reg_access::set_value, true, [&](reg_node &node) -> os_status {
    auto it = std::find_if(node.values.begin(), node.values.end(),
                           [&](const reg_named_value &v) { return detail::same_name(v.name, name); });
    if (it == node.values.end()) return windows_error(win_error::file_not_found);
    node.values.erase(it);
    return os_ok();
  });
}

// An empty `subkey` clears the key's values and subkeys but keeps the key, so the handle stays
// usable. Otherwise the named subkey goes, with everything below it.
os_status registry::delete_tree(const reg_key &key, std::string_view subkey) {
  constexpr std::uint32_t needed = reg_access::del | reg_access::enumerate_sub_keys | reg_access::query_value;
  return on_key(key, needed, true, [&](reg_node &node) -> os_status {
    if (subkey.empty()) {
      node.values.clear();
      node.keys.clear();
      return os_ok();
    }
    std::vector<std::string_view> parts;
    if (!detail::split_key_path(subkey, parts)) return windows_error(win_error::bad_pathname);
    reg_node *parent = &node;
    // Stops at the parent, since erasing needs the vector that holds the node: for "a\b\c" it
    // walks a and b, then looks for c among b's keys.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      parent = parent->find_key(parts[i]);
      if (parent == nullptr) return windows_error(win_error::file_not_found);
    }
    auto &keys = parent->keys;
    auto it = std::find_if(keys.begin(), keys.end(),
                           [&](const reg_node &k) { return detail::same_name(k.name, parts.back()); });
    if (it == keys.end()) return windows_error(win_error::file_not_found);
    keys.erase(it);
    return os_ok();
  });
}

// ---- value helpers ----

bool utf8_to_utf16le(std::string_view utf8, std::vector<std::uint8_t> &out) {
  out.clear();
  auto put = [&](std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  std::size_t i = 0;
  std::uint32_t cp = 0;
  while (i < utf8.size()) {
    if (!detail::next_code_point(utf8, i, cp)) return false;
    if (cp >= 0x10000) {
      // Splits a code point above U+FFFF into a surrogate pair. U+1F600 less 0x10000 is 0xF600;
      // its upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  // The terminator is part of the data, so an empty string is stored as two zero bytes.
  put(0);
  return true;
}

os_result<reg_value> string_value(std::string_view utf8, reg_type type) {
  reg_value v{type, {}};
  if (!utf8_to_utf16le(utf8, v.data)) return windows_error(win_error::no_unicode_translation);
  return v;
}

reg_value dword_value(std::uint32_t number) {
  reg_value v{reg_type::dword, {}};
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  return v;
}

reg_value qword_value(std::uint64_t number) {
  reg_value v{reg_type::qword, {}};
  for (int i = 0; i < 8; ++i) v.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  return v;
}

os_result<std::string> value_text(const reg_value &value) {
  if (value.type != reg_type::sz && value.type != reg_type::expand_sz)
    return windows_error(win_error::unsupported_type);
  std::vector<std::uint16_t> units;
  // An odd last byte is ignored. The zero units at the end are dropped next, however many there
  // are, but a zero inside the text is kept.
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
    units.push_back(static_cast<std::uint16_t>(value.data[i] | (value.data[i + 1] << 8)));
  while (!units.empty() && units.back() == 0) units.pop_back();
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
        return windows_error(win_error::no_unicode_translation);
      // The increment consumes the low half as well. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return windows_error(win_error::no_unicode_translation);
    }
    detail::append_code_point(out, cp);
  }
  return out;
}

os_result<std::uint64_t> value_number(const reg_value &value) {
  std::size_t width = 0;
  if (value.type == reg_type::dword)
    width = 4;
  else if (value.type == reg_type::qword)
    width = 8;
  // The data must be exactly as wide as its type; a short dword is refused, not padded with zeros.
  if (width == 0 || value.data.size() != width) return windows_error(win_error::unsupported_type);
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < width; ++i) n |= static_cast<std::uint64_t>(value.data[i]) << (8 * i);
  return n;
}

} // namespace korvan::platform
