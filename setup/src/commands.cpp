/*
 * Answers the card's commands and builds the services they work on. probe and pick_dir answer with
 * data; install and uninstall hand their work to a worker thread and answer null at once, with
 * anything they report following later as events. A shared busy flag lets one such run through at
 * a time. The worker's events are dispatched to the application's loop, which passes them to the
 * card.
 */
#include "commands.hpp"

#include "identity.hpp"
#include "install.hpp"
#include "paths.hpp"
#include "setup_log.hpp"
#include "uninstall.hpp"
#include "uninstall_entry.hpp"

#include <korvan/dialog.hpp>
#include <korvan/platform/process.hpp>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace korvan::setup {

std::vector<command_spec> setup_commands() {
  return {
      {"probe", {}},
      {"pick_dir", {{"current", arg_type::string}}},
      {"install", {{"dir", arg_type::string}, {"desktop", arg_type::boolean}}},
      {"launch", {{"dir", arg_type::string}}},
      {"uninstall", {}},
      {"quit", {}},
  };
}

std::string mode_of(const std::vector<std::string> &arguments) {
  for (const auto &a : arguments) {
    // The whole argument must match: "--uninstall=1" still gives "install".
    if (a == uninstall_argument) return "uninstall";
  }
  return "install";
}

nlohmann::json probe_result(const command_services &c) {
  const setup_services &s = c.run;
  uninstall_entry entry;
  if (s.registry != nullptr) entry = read_uninstall_entry(*s.registry);
  const auto or_null = [](const std::optional<std::string> &v) { return v ? nlohmann::json(*v) : nlohmann::json(); };
  return {
      {"version", setup_version},
      {"default_dir", default_install_dir(s.env)},
      {"installed_at", or_null(entry.install_location)},
      {"installed_version", or_null(entry.display_version)},
      {"payload_bytes", parse_size_text(s.payload.size_text).value_or(0)},
      {"mode", mode_of(c.arguments)},
      {"log_problem", s.log_problem.empty() ? nlohmann::json() : nlohmann::json(s.log_problem)},
  };
}

namespace {

/** Starts `work` as the one run, unless a run is under way (then it is logged and dropped). */
void start_run(const command_services &c, const std::string &log, std::function<void()> work) {
  // The exchange reads and sets the flag in one step, so two requests close together cannot both
  // find it clear.
  if (c.busy->exchange(true)) {
    log_line(log, "  ignored: another run is under way");
    return;
  }
  c.start_worker([busy = c.busy, work = std::move(work)] {
    work();
    busy->store(false);
  });
}

} // namespace

std::optional<command_result> handle_setup_command(app &application, std::string_view name, const nlohmann::json &args,
                                                   const command_services &c) {
  // The bridge has checked every listed argument's presence and JSON type.
  const std::string &log = c.run.log_path;
  if (name == "probe") {
    log_line(log, "probe: the card is up");
    return command_result(probe_result(c));
  }
  if (name == "pick_dir") {
    std::optional<std::string> chosen;
    if (c.pick_folder) chosen = c.pick_folder(args.at("current").get<std::string>());
    // No dialog, a cancelled one and an empty choice all answer null.
    return command_result(chosen && !chosen->empty() ? nlohmann::json(*chosen) : nlohmann::json());
  }
  if (name == "install") {
    const auto dir = args.at("dir").get<std::string>();
    const bool desktop = args.at("desktop").get<bool>();
    log_line(log, "install requested: dir=" + dir + " desktop=" + (desktop ? "true" : "false"));
    // The worker owns copies, because this call and its arguments are gone while the install still
    // runs.
    start_run(c, log, [run = c.run, dir, desktop] { install_worker(run, dir, desktop); });
    return command_result(nlohmann::json());
  }
  if (name == "launch") {
    // An empty dir leaves the bare file name, which this process's start_program then resolves
    // against the current folder.
    if (c.start_program) c.start_program(join(args.at("dir").get<std::string>(), app_file_name));
    return command_result(nlohmann::json());
  }
  if (name == "uninstall") {
    start_run(c, log, [run = c.run] { uninstall_worker(run); });
    return command_result(nlohmann::json());
  }
  if (name == "quit") {
    if (!application.exit(0) && c.end_process) c.end_process(0);
    return command_result(nlohmann::json());
  }
  return std::nullopt;
}

namespace {

/** `path` made absolute against the current folder, as a process start reads it. */
std::string absolute(const std::string &path) {
  if (!path.empty() && path.front() == '/') return path;
  char here[4096];
  // getcwd fails when the current folder was deleted or its path exceeds the buffer; the relative
  // path is then used as it is.
  if (::getcwd(here, sizeof here) == nullptr) return path;
  return join(here, path);
}

} // namespace

// The pointer is captured by reference, so it may be set after this call, but the caller's
// variable must outlive every emit. Events sent while it is null are dropped.
command_services process_command_services(app *&application, std::vector<std::string> arguments) {
  command_services c;
  c.run = process_services();
  // Workers run beside the loop; every event goes through it to the card.
  c.run.emit = [&application](std::string_view event, const nlohmann::json &payload) {
    if (application == nullptr) return;
    // The event name is copied because the view may have ended by the time the loop runs this.
    application->dispatch([event = std::string(event), payload](app &a) { a.emit(event, payload); });
  };
  c.arguments = std::move(arguments);
  c.pick_folder = [](const std::string &current) { return choose_folder("Choose the install folder", current); };
  c.start_program = [](const std::string &program) {
    platform::detached_options keep;
    keep.inherit_stdio = true;
    (void)platform::start_detached(absolute(program), {}, keep);
  };
  c.start_worker = [log = c.run.log_path](std::function<void()> work) {
    try {
      // std::thread throws when no thread can be started. start_run has set busy by then and
      // nothing would clear it, so the process ends instead of refusing every later run.
      std::thread(std::move(work)).detach();
    } catch (const std::exception &e) {
      log_line(log, std::string("cannot start a worker: ") + e.what());
      std::_Exit(75);
    }
  };
  c.end_process = [](int code) { std::_Exit(code); };
  return c;
}

} // namespace korvan::setup
