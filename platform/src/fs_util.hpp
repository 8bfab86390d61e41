#pragma once
// Small file helpers on POSIX calls, answering errno-based errors.
#include <korvan/platform/os_error.hpp>

#include <string>
#include <string_view>

namespace korvan::platform::detail {

/** Creates `folder` and the folders above it (mode 0700 for new ones). */
os_status make_folders(const std::string &folder);
/** The parent folder of `path` ("." when it has none). */
std::string parent_folder(std::string_view path);
/** Writes `bytes` to a temporary file beside `path`, flushes it to disk and
 *  renames it over `path`, so a reader sees the old or the new file whole. */
os_status replace_file(const std::string &path, std::string_view bytes, unsigned mode);

} // namespace korvan::platform::detail
