/*
 * Holds the table of desktop commands and runs them by name. desktop_commands gives out each name
 * with its argument schema, and handle_command looks the name up in the same table and calls the
 * body, so one new row is enough for both. Bodies answer JSON or a failure message. Work that may
 * turn the event loop or change the held data is dispatched, so that it runs after the command has
 * answered.
 */
#include "commands.hpp"

#include "dock.hpp"
#include "host_state.hpp"
#include "panel.hpp"
#include "quit.hpp"
#include "save_text.hpp"
#include "start_anew.hpp"

#include <algorithm>
#include <iterator>

namespace korvan::shell {

namespace {

using nlohmann::json;

// For commands with nothing to report: success becomes JSON null, failure keeps its message.
command_result answer_null(const status &s) {
  if (!s) return fail(s.message());
  return json(nullptr);
}

/** One desktop command: its name, the keys and JSON types of its arguments,
 *  and its body, which runs only on arguments that passed that schema. */
struct desktop_command {
  // A view, not a copy: the text must outlive the table, as the string literals below do.
  std::string_view name;
  std::vector<arg_spec> args;
  // A plain function pointer, so a body can't capture anything; all it works on comes through
  // these three parameters.
  command_result (*run)(app &, const json &args, const command_services &services);
};

// Built on the first call and kept for the life of the process. The bodies read arguments with
// at() and get(), which throw on a missing key or a wrong type, so the arguments have to match the
// row's schema before the body runs.
const std::vector<desktop_command> &command_table() {
  static const std::vector<desktop_command> table = {
      {"save_text",
       {{"name", arg_type::string}, {"text", arg_type::string}},
       [](app &, const json &args, const command_services &services) -> command_result {
         auto path = save_text(services.environment, args.at("name").get_ref<const std::string &>(),
                               args.at("text").get_ref<const std::string &>());
         if (!path) return fail(path.message());
         return json(path.value());
       }},
      {"dock_learn",
       {},
       [](app &a, const json &, const command_services &) -> command_result {
         dock_window(a, "learn", dock_side::right);
         return json(nullptr);
       }},
      {"dock_profiles",
       {},
       [](app &a, const json &, const command_services &) -> command_result {
         dock_window(a, "profiles", dock_side::left);
         return json(nullptr);
       }},
      {"set_autostart",
       {{"on", arg_type::boolean}},
       [](app &, const json &args, const command_services &services) -> command_result {
         auto on = set_autostart(*services.autostart, args.at("on").get<bool>());
         if (!on) return fail(on.message());
         return json(on.value());
       }},
      {"autostart_enabled",
       {},
       [](app &, const json &, const command_services &services) -> command_result {
         return json(autostart_enabled(*services.autostart));
       }},
      {"set_widget_mode",
       {{"on", arg_type::boolean}},
       [](app &a, const json &args, const command_services &) {
         return answer_null(set_widget_mode(a, args.at("on").get<bool>()));
       }},
      {"set_widget_position",
       {{"x", arg_type::number}, {"y", arg_type::number}},
       [](app &a, const json &args, const command_services &) {
         return answer_null(set_widget_position(a, args.at("x").get<double>(), args.at("y").get<double>()));
       }},
      {"host_state",
       {},
       [](app &a, const json &, const command_services &) -> command_result {
         const auto *state = a.state<HostState>();
         // No state is answered with null and not as an error, so the page has to expect it.
         if (state == nullptr) return json(nullptr);
         // After the answer: a page that hears the disk takes writes again settles first.
         if (state->held_aside) a.dispatch([](app &later) { consider_start_anew(later); });
         return host_state_answer(*state);
       }},
      {"hold_changes",
       {{"window", arg_type::string}, {"records", arg_type::number}},
       [](app &a, const json &args, const command_services &) -> command_result {
         const double records = args.at("records").get<double>();
         // Written as a negated range so that NaN, for which both comparisons are false, is
         // refused too. The bounds also keep the cast to int below within range; it cuts a
         // fraction, so 2.5 is noted as 2.
         if (!(records >= 0 && records <= 1000)) return fail("records must be a count from 0 to 1000");
         if (!note_held(a, args.at("window").get<std::string>(), static_cast<int>(records)))
           return fail("no window labelled " + args.at("window").get<std::string>());
         // A page that has its changes on the disk again may let the held data come back.
         if (records == 0) a.dispatch([](app &later) { consider_start_anew(later); });
         return json(nullptr);
       }},
      {"stored_on_disk",
       {{"key", arg_type::string}, {"value", arg_type::string}},
       [](app &a, const json &args, const command_services &) -> command_result {
         const auto *state = a.state<HostState>();
         // Without a store folder nothing can be on the disk, so the answer is a plain false, not
         // a failure.
         if (state == nullptr || !state->store_folder) return json(false);
         return json(stored_on_disk(*state->store_folder, args.at("key").get<std::string>(),
                                    args.at("value").get<std::string>()));
       }},
      {"quit_program",
       {},
       [](app &a, const json &, const command_services &) -> command_result {
         // After the answer: a Quit may wait or ask, turning the loop meanwhile.
         a.dispatch([](app &later) { request_quit(later); });
         return json(nullptr);
       }},
      {"open_main_window",
       {},
       [](app &a, const json &, const command_services &) -> command_result {
         open_main_window(a);
         return json(nullptr);
       }},
  };
  return table;
}

} // namespace

std::vector<command_spec> desktop_commands() {
  std::vector<command_spec> specs;
  for (const auto &c : command_table()) specs.push_back({std::string(c.name), c.args});
  return specs;
}

const command_services &process_command_services() {
  // The first call also builds the autostart services; only a pointer to them is kept, which holds
  // because they are static as well.
  static const command_services services{platform::process_environment(), &process_autostart_services()};
  return services;
}

std::optional<command_result> handle_command(app &application, std::string_view name, const nlohmann::json &args,
                                             const command_services &services) {
  const auto &table = command_table();
  const auto it = std::find_if(table.begin(), table.end(), [&](const desktop_command &c) { return c.name == name; });
  // An unknown name gives no result at all, which the caller can tell apart from a known command
  // that failed.
  if (it == table.end()) return std::nullopt;
  return it->run(application, args, services);
}

// The same lookup with the process's own services; the overload above lets a caller supply others.
std::optional<command_result> handle_command(app &application, std::string_view name, const nlohmann::json &args) {
  return handle_command(application, name, args, process_command_services());
}

} // namespace korvan::shell
