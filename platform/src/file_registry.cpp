#include <korvan/platform/file_registry.hpp>
#include <korvan/platform/files.hpp>
#include <korvan/platform/known_folders.hpp>

#include "fs_util.hpp"
#include "registry_tree.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::platform {

namespace {

using json = nlohmann::ordered_json;

// ---- the stored form ----
// {"keys": {"Software": {"values": {"KORVAN": {"type": 1, "text": "..."}},
//                        "keys": {...}}}}
// Text and numbers are written readably when they convert back to the same
// bytes; anything else is kept as hex.

std::string to_hex(const std::vector<std::uint8_t> &bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

bool from_hex(const std::string &text, std::vector<std::uint8_t> &out) {
  if (text.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]);
    const int lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

json value_to_json(const reg_value &v) {
  json j = {{"type", static_cast<std::uint32_t>(v.type)}};
  if (auto text = value_text(v)) {
    if (auto back = string_value(text.value(), v.type); back && back.value().data == v.data) {
      j["text"] = text.value();
      return j;
    }
  }
  if (auto n = value_number(v)) {
    j["number"] = n.value();
    return j;
  }
  j["hex"] = to_hex(v.data);
  return j;
}

bool value_from_json(const json &j, reg_value &v) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_number_unsigned()) return false;
  v.type = static_cast<reg_type>(j["type"].get<std::uint32_t>());
  if (j.contains("text") && j["text"].is_string()) {
    auto made = string_value(j["text"].get<std::string>(), v.type);
    if (!made) return false;
    v.data = std::move(made.value().data);
    return true;
  }
  if (j.contains("number") && j["number"].is_number_unsigned()) {
    const auto n = j["number"].get<std::uint64_t>();
    if (v.type == reg_type::dword && n <= 0xFFFFFFFFu)
      v.data = dword_value(static_cast<std::uint32_t>(n)).data;
    else if (v.type == reg_type::qword)
      v.data = qword_value(n).data;
    else
      return false;
    return true;
  }
  if (j.contains("hex") && j["hex"].is_string()) return from_hex(j["hex"].get<std::string>(), v.data);
  return false;
}

json node_to_json(const reg_node &node) {
  json j = json::object();
  if (!node.values.empty()) {
    json values = json::object();
    for (const auto &v : node.values) values[v.name] = value_to_json(v.value);
    j["values"] = std::move(values);
  }
  if (!node.keys.empty()) {
    json keys = json::object();
    for (const auto &k : node.keys) keys[k.name] = node_to_json(k);
    j["keys"] = std::move(keys);
  }
  return j;
}

bool node_from_json(const json &j, reg_node &node) {
  if (!j.is_object()) return false;
  if (j.contains("values")) {
    if (!j["values"].is_object()) return false;
    for (const auto &[name, jv] : j["values"].items()) {
      reg_value v;
      if (!value_from_json(jv, v)) return false;
      if (node.find_value(name) == nullptr) node.values.push_back({name, std::move(v)});
    }
  }
  if (j.contains("keys")) {
    if (!j["keys"].is_object()) return false;
    for (const auto &[name, jk] : j["keys"].items()) {
      if (name.empty() || name.find('\\') != std::string::npos) return false;
      reg_node child{name, {}, {}};
      if (!node_from_json(jk, child)) return false;
      if (node.find_key(name) == nullptr) node.keys.push_back(std::move(child));
    }
  }
  return true;
}

os_error io_failure(const std::string &what, const os_error &cause) {
  os_error e = windows_error(win_error::registry_io_failed);
  e.text += " (" + what + ": " + cause.text + ")";
  return e;
}

/** An advisory lock on "<file>.lock", held for one operation. The lock file
 *  goes with an emptied store, so a lock is only good on the file that still
 *  bears its name: one taken on a file removed meanwhile is taken again. A
 *  reader never makes the file; without one there is nothing to lock. */
class file_lock {
public:
  file_lock(const std::string &file, bool exclusive) : m_path(file + ".lock") {
    for (;;) {
      m_fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC | (exclusive ? O_CREAT : 0), 0600);
      if (m_fd < 0) {
        if (errno != ENOENT) m_error = errno;
        return;
      }
      int locked = 0;
      while ((locked = ::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
      }
      if (locked != 0) {
        m_error = errno;
        return;
      }
      struct stat held {};
      struct stat named {};
      if (::fstat(m_fd, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino)
        return;
      ::close(m_fd);
      m_fd = -1;
    }
  }
  file_lock(const file_lock &) = delete;
  file_lock &operator=(const file_lock &) = delete;
  ~file_lock() {
    if (m_fd >= 0) ::close(m_fd); // closing releases the lock
  }
  [[nodiscard]] int error() const noexcept { return m_error; }
  /** Removes the lock file while it is held (exclusively): a later lock is a new file's. */
  void remove_file() const noexcept {
    if (m_fd >= 0) ::unlink(m_path.c_str());
  }

private:
  std::string m_path;
  int m_fd = -1;
  int m_error = 0;
};

std::size_t count_values(const reg_node &node) {
  std::size_t n = node.values.size();
  for (const auto &k : node.keys) n += count_values(k);
  return n;
}

bool holds_key(const reg_node &root, const std::string &path) {
  std::vector<std::string_view> parts;
  if (!detail::split_key_path(path, parts)) return true;
  const reg_node *node = &root;
  for (auto part : parts) {
    const auto it = std::find_if(node->keys.begin(), node->keys.end(),
                                 [&](const reg_node &k) { return detail::same_name(k.name, part); });
    if (it == node->keys.end()) return false;
    node = &*it;
  }
  return true;
}

} // namespace

file_registry::file_registry(std::string file, std::vector<std::string> seed_keys)
    : m_file(std::move(file)), m_seed_keys(std::move(seed_keys)) {}

os_status file_registry::with_tree(bool write, const std::function<os_status(tree &)> &change) {
  const std::string folder = detail::parent_folder(m_file);
  if (write) {
    if (auto made = detail::make_folders(folder); !made) return io_failure("cannot create " + folder, made.error());
  }
  // Without the folder there is no file: reading finds the fresh hive.
  const bool have_folder = ::access(folder.c_str(), F_OK) == 0;
  std::optional<file_lock> lock;
  if (have_folder) {
    lock.emplace(m_file, write);
    if (lock->error() != 0) return io_failure("cannot lock " + m_file, errno_error(lock->error()));
  }

  tree t;
  bool fresh = true;
  if (have_folder) {
    auto text = read_file(m_file);
    if (text) {
      fresh = false;
      json j = json::parse(text.value(), nullptr, false);
      if (j.is_discarded() || !j.is_object() || !node_from_json(j, t.root)) {
        // Keep the unreadable file for whoever wants to look into it, and go
        // on with a fresh hive rather than refuse every change for ever.
        const std::string aside = m_file + ".unreadable-" + std::to_string(std::time(nullptr));
        if (::rename(m_file.c_str(), aside.c_str()) != 0)
          return io_failure("cannot set aside " + m_file, errno_error(errno));
        t = tree{};
        fresh = true;
      }
    } else if (text.error().code != ENOENT) {
      return io_failure("cannot read " + m_file, text.error());
    }
  }
  if (fresh) {
    for (const auto &path : m_seed_keys) {
      std::vector<std::string_view> parts;
      if (!detail::split_key_path(path, parts)) continue;
      reg_node *node = &t.root;
      for (auto part : parts) {
        reg_node *next = node->find_key(part);
        if (next == nullptr) {
          node->keys.push_back(reg_node{std::string(part), {}, {}});
          next = &node->keys.back();
        }
        node = next;
      }
    }
  }

  const std::size_t values_before = count_values(t.root);
  os_status done = change(t);
  if (!done || !write) return done;
  // A change that took the last value leaves a store a fresh one equals
  // (empty keys and the seeded ones): it goes, with its lock and its folder
  // when nothing else is in it, rather than stay behind an uninstall.
  if (values_before > 0 && count_values(t.root) == 0 && lock &&
      std::all_of(m_seed_keys.begin(), m_seed_keys.end(), [&](const auto &k) { return holds_key(t.root, k); })) {
    if (::unlink(m_file.c_str()) != 0 && errno != ENOENT)
      return io_failure("cannot remove " + m_file, errno_error(errno));
    lock->remove_file();
    lock.reset();
    (void)::rmdir(folder.c_str());
    return os_ok();
  }
  const std::string bytes = node_to_json(t.root).dump(2) + "\n";
  if (auto saved = detail::replace_file(m_file, bytes, 0600); !saved)
    return io_failure("cannot write " + m_file, saved.error());
  return os_ok();
}

std::vector<std::string> standard_user_keys() { return {"Software\\Microsoft\\Windows\\CurrentVersion\\Run"}; }

std::optional<std::string> user_registry_file() {
  auto folder = app_data_folder(process_environment());
  if (!folder) return std::nullopt;
  return join_path(join_path(*folder, "korvan"), "registry.json");
}

std::unique_ptr<registry> open_user_registry() {
  auto file = user_registry_file();
  if (!file) return nullptr;
  return std::make_unique<file_registry>(*file, standard_user_keys());
}

} // namespace korvan::platform
