#include "install.hpp"

#include "identity.hpp"
#include "paths.hpp"
#include "setup_log.hpp"
#include "shortcuts.hpp"
#include "uninstall_entry.hpp"

#include <algorithm>

namespace korvan::setup {

namespace {

constexpr std::size_t chunk_bytes = 65536;
constexpr int release_pause_ms = 400;

std::string_view trim_blanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string intact_message(std::uint64_t on_disk, std::uint64_t expected) {
  return "the app did not land intact \u2014 " + std::to_string(on_disk) + " bytes on disk, " +
         std::to_string(expected) + " expected";
}

/** Writes the program beside its place, checks the copy, then moves it over
 *  the old one in one step: an interrupted or failed write never leaves a
 *  broken program where a working one was. */
status write_program(const setup_services &s, const std::string &app, const std::vector<std::uint8_t> &bytes) {
  file_system &files = *s.files;
  const std::string beside = partial_path(app);
  auto cannot = [&](const platform::os_error &e) { return fail("cannot write " + app + ": " + e.message()); };
  (void)files.remove_file(beside);
  auto fd = files.create(beside, 0755);
  if (!fd) return cannot(fd.error());
  const double total = static_cast<double>(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += chunk_bytes) {
    const std::size_t n = std::min(chunk_bytes, bytes.size() - at);
    if (auto w = files.write(fd.value(), {bytes.data() + at, n}); !w) {
      files.abandon(fd.value());
      (void)files.remove_file(beside);
      return cannot(w.error());
    }
    emit_progress(s, 10 + 58 * static_cast<double>(at + n) / total, "Writing KORVAN");
  }
  if (auto done = files.finish(fd.value()); !done) {
    (void)files.remove_file(beside);
    return cannot(done.error());
  }
  auto size = files.file_size(beside);
  if (!size) {
    (void)files.remove_file(beside);
    return cannot(size.error());
  }
  if (size.value() != bytes.size()) {
    (void)files.remove_file(beside);
    return fail(intact_message(size.value(), bytes.size()));
  }
  if (auto moved = files.rename(beside, app); !moved) {
    (void)files.remove_file(beside);
    return cannot(moved.error());
  }
  return ok_status();
}

/** Copies the running setup program to the uninstaller, the same way. */
status write_uninstaller(const setup_services &s, const std::string &target) {
  if (!s.self_path) return fail("cannot locate setup: the program's own path is unknown");
  auto self = s.self_path();
  if (!self) return fail("cannot locate setup: " + self.error().message());
  file_system &files = *s.files;
  auto bytes = files.read_all(self.value());
  if (!bytes) return fail("cannot write the uninstaller: " + bytes.error().message());
  const std::string beside = partial_path(target);
  (void)files.remove_file(beside);
  auto fd = files.create(beside, 0755);
  if (!fd) return fail("cannot write the uninstaller: " + fd.error().message());
  const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.value().data());
  if (auto w = files.write(fd.value(), {p, bytes.value().size()}); !w) {
    files.abandon(fd.value());
    (void)files.remove_file(beside);
    return fail("cannot write the uninstaller: " + w.error().message());
  }
  platform::os_status done = files.finish(fd.value());
  if (done) done = files.rename(beside, target);
  if (!done) {
    (void)files.remove_file(beside);
    return fail("cannot write the uninstaller: " + done.error().message());
  }
  return ok_status();
}

/** Adds `folder` and each missing folder above it to `made`, outermost first:
 *  the folders the installs made are the uninstall's to remove once empty. */
void note_missing_folders(file_system &files, std::string folder, std::vector<std::string> &made) {
  std::vector<std::string> missing;
  while (!folder.empty() && folder != "/" && folder != "." && !files.exists(folder)) {
    missing.insert(missing.begin(), folder);
    const auto slash = folder.find_last_of('/');
    if (slash == std::string::npos) break;
    folder.resize(slash);
  }
  for (auto &f : missing)
    if (std::find(made.begin(), made.end(), f) == made.end()) made.push_back(std::move(f));
}

} // namespace

std::string install_folder_from(std::string_view dir) {
  std::string_view s = trim_blanks(dir);
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return std::string(trim_blanks(s));
}

result<std::string> run_install(const setup_services &s, const std::string &dir, bool desktop) {
  file_system &files = *s.files;
  const std::string folder = install_folder_from(dir);
  const std::string app = join(folder, app_file_name);

  emit_progress(s, 2, "Unpacking");
  auto unpacked = unpack(s.payload);
  if (!unpacked) return fail("the embedded payload is unreadable: " + unpacked.message());
  const std::vector<std::uint8_t> &bytes = unpacked.value();

  // Nothing done is undone when a later step fails: what a run made stays for
  // the next install or the uninstall, and the card says what failed.
  std::vector<std::string> made;
  emit_progress(s, 6, "Preparing the folder");
  note_missing_folders(files, folder, made);
  // The shortcuts' folders this run will make, noted before anything is made.
  std::vector<std::string> links{start_menu_shortcut_path(s.env), menu_launcher_path(s.env)};
  if (desktop) links.insert(links.end(), {desktop_shortcut_path(s.env), desktop_launcher_path(s.env)});
  for (const auto &path : links) note_missing_folders(files, folder_of(path), made);
  if (auto made_folder = files.make_folders(folder); !made_folder) {
    return fail("cannot create " + folder + ": " + made_folder.error().message());
  }
  // Two setups into one folder would take each other's files from under them.
  const folder_lock held = hold_folder(s, folder, 7);
  // An earlier install's folders stay the installs' own for the uninstall to remove.
  std::vector<std::string> recorded;
  if (s.registry != nullptr) recorded = read_uninstall_entry(*s.registry).made_folders;
  for (const auto &f : made) {
    if (std::find(recorded.begin(), recorded.end(), f) == recorded.end()) recorded.push_back(f);
  }
  // Before any file lands: a run ended on the way is then still known, to the
  // next card and to the uninstall. The entry's own failure is told at its step.
  if (s.registry != nullptr) (void)record_install_place(*s.registry, folder, recorded);
  // What an interrupted run left half-written goes now.
  for (const auto name : {app_file_name, uninstaller_file_name})
    (void)files.remove_file(partial_path(join(folder, name)));

  if (files.exists(app)) {
    emit_progress(s, 8, "Closing the running copy");
    if (s.stop_image) s.stop_image(app_file_name);
    if (s.pause) s.pause(release_pause_ms);
  }

  if (auto written = write_program(s, app, bytes); !written) return fail(written.message());

  emit_progress(s, 72, "Installing the uninstaller");
  if (auto copied = write_uninstaller(s, join(folder, uninstaller_file_name)); !copied) return fail(copied.message());

  emit_progress(s, 82, "Start Menu shortcut");
  if (auto link = make_shortcut(files, app, start_menu_shortcut_path(s.env)); !link) return fail(link.message());
  if (auto link = make_launcher(files, app, menu_launcher_path(s.env)); !link) return fail(link.message());

  if (desktop) {
    emit_progress(s, 88, "Desktop shortcut");
    if (auto link = make_shortcut(files, app, desktop_shortcut_path(s.env)); !link) return fail(link.message());
    if (auto link = make_launcher(files, app, desktop_launcher_path(s.env)); !link) return fail(link.message());
  }

  emit_progress(s, 93, "Registering with Windows");
  std::uint64_t self_size = 0;
  if (s.self_path) {
    if (auto self = s.self_path()) {
      if (auto size = files.file_size(self.value())) self_size = size.value();
    }
  }
  const auto kib = static_cast<std::uint32_t>((self_size + bytes.size()) >> 10);
  if (s.registry == nullptr) {
    return fail("cannot open the uninstall key: " +
                platform::windows_error(platform::win_error::path_not_found).message());
  }
  if (auto entry = write_uninstall_entry(*s.registry, folder, kib, recorded); !entry) return fail(entry.message());

  emit_progress(s, 97, "Verifying");
  auto on_disk = files.file_size(app);
  if (!on_disk) return fail("cannot stat the app: " + on_disk.error().message());
  if (on_disk.value() != bytes.size()) return fail(intact_message(on_disk.value(), bytes.size()));

  emit_progress(s, 100, "Done");
  return folder;
}

void install_worker(const setup_services &s, const std::string &dir, bool desktop) {
  // The card waits for one final event: even a run that ran out of memory sends it.
  result<std::string> done = fail("the install stopped");
  try {
    done = run_install(s, dir, desktop);
  } catch (const std::exception &e) {
    done = fail(std::string("the install stopped: ") + e.what());
  }
  const std::string &log = s.log_path;
  if (!done) {
    log_line(log, "install FAILED: " + done.message());
    if (s.emit) s.emit("setup:error", nlohmann::json(done.message()));
    return;
  }
  log_line(log, "install: done");
  if (s.emit) s.emit("setup:done", nlohmann::json(done.value()));
}

} // namespace korvan::setup
