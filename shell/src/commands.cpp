#include "commands.hpp"

#include "dock.hpp"
#include "panel.hpp"
#include "save_text.hpp"

namespace korvan::shell {

std::vector<command_spec> desktop_commands() {
  return {
      {"save_text", {{"name", arg_type::string}, {"text", arg_type::string}}},
      {"dock_learn", {}},
      {"dock_profiles", {}},
      {"set_autostart", {{"on", arg_type::boolean}}},
      {"autostart_enabled", {}},
      {"set_widget_mode", {{"on", arg_type::boolean}}},
      {"set_widget_position", {{"x", arg_type::number}, {"y", arg_type::number}}},
      {"open_main_window", {}},
  };
}

const command_services &process_command_services() {
  static const command_services services{platform::process_environment(), &process_autostart_services()};
  return services;
}

namespace {

command_result answer_null(const status &s) {
  if (!s) return fail(s.message());
  return nlohmann::json(nullptr);
}

} // namespace

std::optional<command_result> handle_command(app &application, std::string_view name, const nlohmann::json &args,
                                             const command_services &services) {
  // The bridge has checked every listed argument's presence and JSON type.
  if (name == "save_text") {
    auto path = save_text(services.environment, args.at("name").get_ref<const std::string &>(),
                          args.at("text").get_ref<const std::string &>());
    if (!path) return command_result(fail(path.message()));
    return command_result(nlohmann::json(path.value()));
  }
  if (name == "dock_learn") {
    dock_window(application, "learn", dock_side::right);
    return command_result(nlohmann::json(nullptr));
  }
  if (name == "dock_profiles") {
    dock_window(application, "profiles", dock_side::left);
    return command_result(nlohmann::json(nullptr));
  }
  if (name == "set_autostart") {
    auto on = set_autostart(*services.autostart, args.at("on").get<bool>());
    if (!on) return command_result(fail(on.message()));
    return command_result(nlohmann::json(on.value()));
  }
  if (name == "autostart_enabled") return command_result(nlohmann::json(autostart_enabled(*services.autostart)));
  if (name == "set_widget_mode") return answer_null(set_widget_mode(application, args.at("on").get<bool>()));
  if (name == "set_widget_position")
    return answer_null(set_widget_position(application, args.at("x").get<double>(), args.at("y").get<double>()));
  if (name == "open_main_window") {
    open_main_window(application);
    return command_result(nlohmann::json(nullptr));
  }
  return std::nullopt;
}

std::optional<command_result> handle_command(app &application, std::string_view name, const nlohmann::json &args) {
  return handle_command(application, name, args, process_command_services());
}

} // namespace korvan::shell
