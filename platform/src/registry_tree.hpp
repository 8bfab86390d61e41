#pragma once
// The stored form of a registry: nested keys with named values. Shared by the
// in-memory and the file-backed store.
#include <korvan/platform/registry.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace korvan::platform {

struct reg_named_value {
  std::string name;
  reg_value value;
};

struct reg_node {
  std::string name;
  std::vector<reg_named_value> values; // in the order they were first set
  std::vector<reg_node> keys;          // in the order they were created

  reg_node *find_key(std::string_view part);
  reg_named_value *find_value(std::string_view value_name);
};

class registry::tree {
public:
  reg_node root;
};

namespace detail {
/** Names compare as Windows compares them for ASCII: case-insensitively. */
bool same_name(std::string_view a, std::string_view b) noexcept;
/** Splits "a\b\c"; false for an empty part ("a\\b", "\a", "a\"). */
bool split_key_path(std::string_view path, std::vector<std::string_view> &parts);
} // namespace detail

} // namespace korvan::platform
