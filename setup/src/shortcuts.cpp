/*
 * Writes the two kinds of shortcut file through the file_system interface. Both makers create the
 * folder first, then resolve the target to its canonical path, so the target has to exist before
 * they are called, and hand the finished bytes to write_small_file. Errors come back as text
 * naming the path concerned; nothing is retried, and a folder made on the way stays.
 */
#include "shortcuts.hpp"

#include "identity.hpp"
#include "paths.hpp"

#include <korvan/platform/shell_link.hpp>

#include <algorithm>

namespace korvan::setup {

namespace {

std::string file_of(const std::string &path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/** Creates the folder of `path` with its missing parents. */
status make_folders_for(file_system &files, const std::string &path) {
  const std::string folder = folder_of(path);
  if (folder.empty()) return ok_status();
  if (auto made = files.make_folders(folder); !made)
    return fail("cannot create " + folder + ": " + made.error().message());
  return ok_status();
}

} // namespace

status write_small_file(file_system &files, const std::string &path, std::string_view bytes, unsigned mode) {
  auto fd = files.create(path, mode);
  if (!fd) return fail("cannot create " + path + ": " + fd.error().message());
  constexpr std::size_t buffer_bytes = 8 * 1024;
  const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += buffer_bytes) {
    // The last piece may be short: 20000 bytes go out as 8192, 8192 and 3616. Empty `bytes` skip
    // the loop and still leave an empty file.
    const std::size_t n = std::min(buffer_bytes, bytes.size() - at);
    if (auto w = files.write(fd.value(), {p + at, n}); !w) {
      // The descriptor is given up once on each path: here after a failed write, otherwise by
      // finish below, whose own failure counts as a failed write too.
      files.abandon(fd.value());
      return fail("cannot create " + path + ": " + w.error().message());
    }
  }
  if (auto done = files.finish(fd.value()); !done) return fail("cannot create " + path + ": " + done.error().message());
  return ok_status();
}

status make_shortcut(file_system &files, const std::string &target, const std::string &link_path) {
  // The folder's own failure tells why; the link's would only say the folder is missing.
  if (auto made = make_folders_for(files, link_path); !made) return made;
  auto full = files.canonical(target);
  if (!full) return fail("cannot build a shortcut for " + target + ": " + full.error().message());
  auto size = files.file_size(full.value());
  auto when = files.write_time(full.value());
  if (!size || !when) {
    return fail("cannot build a shortcut for " + target + ": " + (!size ? size.error() : when.error()).message());
  }
  platform::shell_link link;
  link.target = full.value();
  link.name = std::string(product_name);
  // For /opt/KORVAN/korvan.exe this is "./korvan.exe", and the working folder is /opt/KORVAN.
  link.relative_path = "./" + file_of(full.value());
  link.working_dir = folder_of(full.value());
  link.icon_location = target;
  // The link format has 32 bits for the size, so a target of 4 GiB or more keeps its low 32 bits:
  // 4294967297 is stored as 1.
  link.file_size = static_cast<std::uint32_t>(size.value());
  link.write_time = platform::filetime_from_unix(when.value());
  const auto bytes = platform::write_shell_link(link);
  return write_small_file(files, link_path,
                          std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), 0644);
}

status make_launcher(file_system &files, const std::string &target, const std::string &path) {
  if (auto made = make_folders_for(files, path); !made) return made;
  auto full = files.canonical(target);
  if (!full) return fail("cannot build a shortcut for " + target + ": " + full.error().message());
  // Desktops start only launchers marked executable from the Desktop folder.
  return write_small_file(
      files, path, platform::launcher_desktop_entry(std::string(product_name), full.value(), folder_of(full.value())),
      0755);
}

} // namespace korvan::setup
