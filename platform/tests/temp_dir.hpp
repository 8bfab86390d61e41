/*
 * Gives each test files of its own, with paths built by the "/" operator as plain strings.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

class temp_dir {
public:
  temp_dir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan-test-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  // A copy would remove the same folder a second time.
  temp_dir(const temp_dir &) = delete;
  temp_dir &operator=(const temp_dir &) = delete;
  ~temp_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  [[nodiscard]] const std::string &path() const { return m_path; }
  [[nodiscard]] std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};
