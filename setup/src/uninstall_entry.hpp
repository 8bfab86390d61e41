#pragma once
// The per-user uninstall entry: nine values under
// Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVAN, and the
// folders the installs made, for the uninstall to remove again.
#include <korvan/platform/registry.hpp>
#include <korvan/result.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::setup {

inline constexpr std::string_view uninstall_key_parent = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr std::string_view uninstall_key_path =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KORVAN";

/** The value that lists the folders the installs made (REG_MULTI_SZ). */
inline constexpr std::string_view made_folders_value = "MadeFolders";

/** Creates or opens the entry and writes its nine values in order, the paths
 *  derived from `install_dir`; `estimated_kib` is EstimatedSize; then
 *  MadeFolders with `made_folders`. Fails with "cannot open the uninstall
 *  key: " or "cannot write the uninstall entry: " and the system's error. */
status write_uninstall_entry(platform::registry &store, const std::string &install_dir, std::uint32_t estimated_kib,
                             const std::vector<std::string> &made_folders);

/** Creates or opens the entry and writes InstallLocation and MadeFolders
 *  alone, leaving its other values as they are: what an install that has not
 *  finished has put on the computer, and where. */
status record_install_place(platform::registry &store, const std::string &install_dir,
                            const std::vector<std::string> &made_folders);

struct uninstall_entry {
  std::optional<std::string> install_location;
  std::optional<std::string> display_version;
  /** MadeFolders; empty when it is missing or not a REG_MULTI_SZ. */
  std::vector<std::string> made_folders;
};

/** InstallLocation and DisplayVersion, each absent when it cannot be read as
 *  text (REG_SZ, REG_EXPAND_SZ unexpanded, or REG_MULTI_SZ), and MadeFolders. */
uninstall_entry read_uninstall_entry(platform::registry &store);

/** Deletes the entry's key with everything in it; errors are ignored. */
void delete_uninstall_entry(platform::registry &store);

} // namespace korvan::setup
