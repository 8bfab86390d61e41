#pragma once
// The desktop commands: their argument schemas and their bodies.
#include "autostart.hpp"

#include <korvan/app.hpp>
#include <korvan/command.hpp>
#include <korvan/platform/known_folders.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace korvan::shell {

/** The commands with the keys and JSON types of their arguments, for the
 *  bridge to check before a body runs. */
std::vector<command_spec> desktop_commands();

/** What the command bodies read of the outside world. */
struct command_services {
  platform::environment environment;   // save_text's home folder
  const autostart_services *autostart; // set_autostart, autostart_enabled
};

/** This process's environment, registry store and login entry. */
const command_services &process_command_services();

/** `handle_command`: runs the named command's body; declines (std::nullopt)
 *  any other name. */
std::optional<command_result> handle_command(app &application, std::string_view name, const nlohmann::json &args,
                                             const command_services &services);
std::optional<command_result> handle_command(app &application, std::string_view name, const nlohmann::json &args);

} // namespace korvan::shell
