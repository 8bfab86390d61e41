#pragma once
// Commands that pages call by name with a JSON object of arguments.
// Each command is registered with the keys and JSON types it needs, so the
// bridge refuses a missing or mistyped argument before any command body runs.
#include <korvan/result.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

class app;

enum class arg_type { string, boolean, number };

struct arg_spec {
  std::string key;
  arg_type type;
};

struct command_spec {
  std::string name;
  std::vector<arg_spec> args; // keys a command does not list are ignored
};

/** A command's JSON answer, or the error string the page's call is rejected with. */
using command_result = result<nlohmann::json>;

/**
 * Runs the body of `name` with arguments that already passed the schema.
 * Answers std::nullopt to decline a name, which the bridge turns into its own
 * not-found answer.
 */
using command_handler =
    std::function<std::optional<command_result>(app &, std::string_view name, const nlohmann::json &args)>;

namespace bridge_text {
/** The bridge's answer for a name that no command carries. */
std::string not_found(std::string_view name);
/** The bridge's refusal of an argument object (missing key or wrong JSON type). */
std::string missing_argument(std::string_view command, std::string_view key);
std::string wrong_type(std::string_view command, std::string_view key, arg_type expected);
} // namespace bridge_text

/**
 * Checks `args` against `spec`: answers the bridge's refusal text for the first
 * missing or mistyped key, or nothing when the arguments pass.
 */
std::optional<std::string> check_arguments(const command_spec &spec, const nlohmann::json &args);

} // namespace korvan
