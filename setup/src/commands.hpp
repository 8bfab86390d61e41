#pragma once
// The card's six commands: probe, pick_dir, install, launch, uninstall, quit.
#include "services.hpp"

#include <korvan/host.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvan::setup {

/** The commands with their argument schema, for the bridge. */
std::vector<command_spec> setup_commands();

/** What the commands work on beyond the install and uninstall services. */
struct command_services {
  setup_services run;
  /** Every command-line argument, the program's own path first. */
  std::vector<std::string> arguments;
  /** Shows the folder dialog preset to `current`; the chosen folder or none. */
  std::function<std::optional<std::string>(const std::string &current)> pick_folder;
  /** Starts the installed program, not waited for; failures are ignored. */
  std::function<void(const std::string &program)> start_program;
  /** Starts `work` on a thread of its own. */
  std::function<void(std::function<void()> work)> start_worker;
  /** Ends the program with `code` at once, for when the loop cannot be asked. */
  std::function<void(int code)> end_process;
  /** Set while an install or uninstall runs: one run at a time. */
  std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);
};

/** "uninstall" when any argument equals "--uninstall" exactly, else "install". */
std::string mode_of(const std::vector<std::string> &arguments);

/** The probe's answer: version, default_dir, installed_at, installed_version,
 *  payload_bytes, mode, and log_problem (why there is no setup log, or null). */
nlohmann::json probe_result(const command_services &services);

/** The command handler; std::nullopt for a name that is not one of the six. */
std::optional<command_result> handle_setup_command(app &application, std::string_view name, const nlohmann::json &args,
                                                   const command_services &services);

/** The services of this process, its arguments and the host's folder dialog;
 *  events reach the card through `application`. */
command_services process_command_services(app *&application, std::vector<std::string> arguments);

} // namespace korvan::setup
