#pragma once
// The names and the one version text of the setup program.
#include <string_view>

#include "setup_version.hpp"

namespace korvan::setup {

inline constexpr std::string_view product_name = "KORVAN";
inline constexpr std::string_view publisher = "BRENVALE";
inline constexpr std::string_view app_file_name = "korvan.exe";
inline constexpr std::string_view uninstaller_file_name = "uninstall.exe";
inline constexpr std::string_view uninstall_argument = "--uninstall";

} // namespace korvan::setup
