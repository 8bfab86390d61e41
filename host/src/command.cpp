/*
 * Checks a command's JSON arguments against those its spec declares and words the errors.
 * check_arguments goes through the spec in order and answers the text for the first problem it
 * meets, or nullopt when there is none. Keys that the spec does not declare are not looked at.
 */
#include <korvan/command.hpp>

namespace korvan {
namespace {

std::string_view type_name(arg_type t) noexcept {
  switch (t) {
  case arg_type::string: return "a string";
  case arg_type::boolean: return "a boolean";
  case arg_type::number: return "a number";
  }
  return "a value";
}

bool has_type(const nlohmann::json &v, arg_type t) noexcept {
  switch (t) {
  case arg_type::string: return v.is_string();
  case arg_type::boolean: return v.is_boolean();
  case arg_type::number: return v.is_number();
  }
  return false;
}

} // namespace

namespace bridge_text {
std::string not_found(std::string_view name) { return "command " + std::string(name) + " not found"; }
std::string missing_argument(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " needs the argument " + std::string(key);
}
std::string wrong_type(std::string_view command, std::string_view key, arg_type expected) {
  return "command " + std::string(command) + ": the argument " + std::string(key) + " must be " +
         std::string(type_name(expected));
}
} // namespace bridge_text

std::optional<std::string> check_arguments(const command_spec &spec, const nlohmann::json &args) {
  for (const auto &arg : spec.args) {
    // The tests run in this order because at() throws on a non-object or an absent key. A null
    // counts as missing, so it gets the missing text and not the wrong-type one.
    if (!args.is_object() || !args.contains(arg.key) || args.at(arg.key).is_null()) {
      return bridge_text::missing_argument(spec.name, arg.key);
    }
    if (!has_type(args.at(arg.key), arg.type)) {
      return bridge_text::wrong_type(spec.name, arg.key, arg.type);
    }
  }
  return std::nullopt;
}

} // namespace korvan
