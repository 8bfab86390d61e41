#pragma once
// Shortcuts to the installed program: a shell link, and on this system the
// launcher file that the desktop reads in its place.
#include "files.hpp"

#include <korvan/result.hpp>

#include <string>

namespace korvan::setup {

/** Writes a shell link at `link_path` to `target` (creating the link's folder
 *  first). Fails with "cannot create <folder>: <error>" when the folder cannot
 *  be made, "cannot build a shortcut for <target>: <error>" when the target
 *  cannot be read, "cannot create <link_path>: <error>" when the link cannot
 *  be written. */
status make_shortcut(file_system &files, const std::string &target, const std::string &link_path);

/** Writes a launcher (.desktop) file at `path` that starts `target` in its
 *  folder (made first); fails with "cannot create <folder or path>: <error>". */
status make_launcher(file_system &files, const std::string &target, const std::string &path);

/** Writes `bytes` to `path` (created or truncated) through an 8 KiB buffer;
 *  fails with "cannot create <path>: <error>". */
status write_small_file(file_system &files, const std::string &path, std::string_view bytes, unsigned mode);

} // namespace korvan::setup
