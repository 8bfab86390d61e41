#pragma once
// package.json's version, read from the file itself: the one place it is written.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

inline std::string package_version() {
  std::ifstream in(KORVAN_PACKAGE_JSON);
  return nlohmann::json::parse(in).at("version").get<std::string>();
}
