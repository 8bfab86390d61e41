#pragma once
// The per-user uninstall entry: nine values under
// Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVAN.
#include <korvan/platform/registry.hpp>
#include <korvan/result.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::setup {

inline constexpr std::string_view uninstall_key_parent = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr std::string_view uninstall_key_path =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KORVAN";

/** Creates or opens the entry and writes its nine values in order, the paths
 *  derived from `install_dir`; `estimated_kib` is EstimatedSize. Fails with
 *  "cannot open the uninstall key: " or "cannot write the uninstall entry: "
 *  and the system's error. */
status write_uninstall_entry(platform::registry &store, const std::string &install_dir, std::uint32_t estimated_kib);

struct uninstall_entry {
  std::optional<std::string> install_location;
  std::optional<std::string> display_version;
};

/** InstallLocation and DisplayVersion, each absent when it cannot be read as
 *  text (REG_SZ, REG_EXPAND_SZ unexpanded, or REG_MULTI_SZ). */
uninstall_entry read_uninstall_entry(platform::registry &store);

/** Deletes the entry's key with everything in it; errors are ignored. */
void delete_uninstall_entry(platform::registry &store);

} // namespace korvan::setup
