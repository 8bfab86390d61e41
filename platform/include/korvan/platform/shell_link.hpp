#pragma once
// Shell links (.lnk files) in the published Shell Link binary format
// (MS-SHLLINK), written and read by pure code, and the launcher files that a
// Linux desktop reads in their place.
#include <korvan/platform/os_error.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvan::platform {

/** What a link carries. Texts are UTF-8. */
struct shell_link {
  /** The target's canonical full path: "C:\dir\file.exe", or a POSIX path
   *  "/dir/file", which the ID list names under the drive "Z:\" (the drive
   *  through which Windows programs on this system see "/"). */
  std::string target;
  std::string name;                     // NAME_STRING
  std::string relative_path;            // RELATIVE_PATH
  std::string working_dir;              // WORKING_DIR
  std::string icon_location;            // ICON_LOCATION
  std::uint32_t file_attributes = 0x20; // FILE_ATTRIBUTE_ARCHIVE
  std::uint32_t file_size = 0;          // the target's size, kept to 32 bits
  /** The target's write time as a FILETIME (100 ns since 1601-01-01 UTC). */
  std::uint64_t write_time = 0;
  bool operator==(const shell_link &) const = default;
};

/** The link's bytes: the header with the flags HasLinkTargetIDList, HasName,
 *  HasRelativePath, HasWorkingDir, HasIconLocation and IsUnicode (0xDD), the
 *  target ID list (the computer, the drive, one file entry per folder and one
 *  for the file), the four strings and the terminal block. */
std::vector<std::uint8_t> write_shell_link(const shell_link &link);

/** Reads a link written in this form (and links of other writers with the
 *  same parts); the target comes back from the ID list's long names. Fails
 *  with error 1630 ("not supported") for anything it cannot read. */
os_result<shell_link> read_shell_link(const std::vector<std::uint8_t> &bytes);

/** FILETIME of a time in seconds since 1970. */
std::uint64_t filetime_from_unix(std::int64_t seconds) noexcept;

/** The text of a launcher (.desktop) file that starts `program` in
 *  `working_dir`, named `name`. */
std::string launcher_desktop_entry(const std::string &name, const std::string &program, const std::string &working_dir);

} // namespace korvan::platform
