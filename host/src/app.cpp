#include <korvan/app.hpp>
#include <korvan/builder.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvan {
namespace {

using nlohmann::json;

std::int32_t to_pixel(double v) {
  const double r = std::round(v);
  return static_cast<std::int32_t>(std::clamp(r, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

std::uint32_t to_extent(double v) {
  const double r = std::round(v);
  return static_cast<std::uint32_t>(std::clamp(r, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

command_result from_status(const status &s) {
  if (!s) {
    return fail(s.message());
  }
  return json(nullptr);
}

bool is_number_pair(const json &args, const char *a, const char *b) {
  return args.is_object() && args.contains(a) && args.contains(b) && args.at(a).is_number() && args.at(b).is_number();
}

} // namespace

app::app(context ctx, detail::state_store state, std::vector<command_spec> commands, command_handler handler,
         setup_hook setup, window_event_handler on_event, std::unique_ptr<detail::backend> backend)
    : m_context(std::move(ctx)), m_state(std::move(state)), m_commands(std::move(commands)),
      m_handler(std::move(handler)), m_setup(std::move(setup)), m_on_event(std::move(on_event)),
      m_backend(std::move(backend)) {}

app::~app() {
  // Windows go before the backend that made them.
  m_windows.clear();
  m_backend.reset();
}

window *app::get_window(std::string_view label) const noexcept {
  for (const auto &w : m_windows) {
    if (w->label() == label) {
      return w.get();
    }
  }
  return nullptr;
}

std::vector<window *> app::windows() const {
  std::vector<window *> out;
  out.reserve(m_windows.size());
  for (const auto &w : m_windows) {
    out.push_back(w.get());
  }
  return out;
}

status app::add_tray(tray_spec spec) { return m_backend->add_tray(*this, std::move(spec)); }

status app::exit(int code) { return m_backend->quit(code); }

void app::dispatch(std::function<void(app &)> work) {
  m_backend->dispatch([this, work = std::move(work)] { work(*this); });
}

void app::deliver_event(window &to, std::string_view event, const json &payload) {
  m_backend->deliver(to, json{{"type", "event"}, {"event", event}, {"payload", payload}}.dump());
}

void app::emit(std::string_view event, const json &payload) {
  for (const auto &w : m_windows) {
    deliver_event(*w, event, payload);
  }
}

status app::emit_to(std::string_view label, std::string_view event, const json &payload) {
  window *w = get_window(label);
  if (w == nullptr) {
    return fail("no window labelled " + std::string(label));
  }
  deliver_event(*w, event, payload);
  return ok_status();
}

command_result app::invoke(std::string_view name, const json &args) {
  const auto spec = std::find_if(m_commands.begin(), m_commands.end(),
                                 [&](const command_spec &c) { return c.name == name; });
  if (spec == m_commands.end() || !m_handler) {
    return fail(bridge_text::not_found(name));
  }
  if (auto refusal = check_arguments(*spec, args)) {
    return fail(*refusal);
  }
  auto answer = m_handler(*this, name, args);
  if (!answer) {
    return fail(bridge_text::not_found(name));
  }
  return std::move(*answer);
}

status app::start() {
  if (m_started) {
    return ok_status();
  }
  m_started = true;
  for (const auto &def : m_context.windows) {
    auto made = m_backend->create_window(def);
    if (!made) {
      return fail("cannot create the window " + def.label + ": " + made.message());
    }
    m_windows.push_back(std::move(made).value());
  }
  if (m_setup) {
    return m_setup(*this);
  }
  return ok_status();
}

result<int> app::run() {
  bool failed = false;
  m_backend->dispatch([this, &failed] {
    const auto started = start();
    if (!started) {
      failed = true;
      m_start_error = started.message();
      (void)m_backend->quit(1);
    }
  });
  const int code = m_backend->run_loop();
  if (failed) {
    return fail(m_start_error);
  }
  return code;
}

command_result app::on_page_message(window &from, std::string_view document_uri, std::string_view message) {
  if (!is_asset_origin(document_uri)) {
    return fail("the bridge answers only pages of this application");
  }
  json msg = json::parse(message, nullptr, false);
  if (msg.is_discarded() || !msg.is_object() || !msg.contains("kind") || !msg.at("kind").is_string()) {
    return fail("the bridge received a malformed request");
  }
  const auto kind = msg.at("kind").get<std::string>();
  if (kind == "invoke") {
    if (!msg.contains("cmd") || !msg.at("cmd").is_string()) {
      return fail("the bridge received a malformed request");
    }
    const json args = msg.value("args", json::object());
    if (!args.is_object()) {
      return fail("command " + msg.at("cmd").get<std::string>() + ": the arguments must be an object");
    }
    return invoke(msg.at("cmd").get<std::string>(), args);
  }
  if (kind == "emit") {
    if (!permits(m_context, from.label(), "event:default")) {
      return fail("events are not allowed for the window " + from.label());
    }
    if (!msg.contains("event") || !msg.at("event").is_string()) {
      return fail("an event needs a name");
    }
    const auto event = msg.at("event").get<std::string>();
    const json payload = msg.value("payload", json(nullptr));
    const json target = msg.value("target", json(nullptr));
    if (target.is_string()) {
      return from_status(emit_to(target.get<std::string>(), event, payload));
    }
    emit(event, payload);
    return json(nullptr);
  }
  if (kind == "window") {
    return run_window_op(from, msg);
  }
  return fail("the bridge does not know the request " + kind);
}

command_result app::run_window_op(window &from, const json &msg) {
  const std::string op = msg.contains("op") && msg.at("op").is_string() ? msg.at("op").get<std::string>() : "";
  const auto &ops = page_window_ops();
  const auto known = std::find_if(ops.begin(), ops.end(), [&](const page_window_op &o) { return o.name == op; });
  if (known == ops.end()) {
    return fail("the window operation " + op + " is unknown");
  }
  if (!permits(m_context, from.label(), known->permission)) {
    return fail("the window operation " + op + " is not allowed for the window " + from.label());
  }
  if (op == "list") {
    json labels = json::array();
    for (const auto &w : m_windows) {
      labels.push_back(w->label());
    }
    return labels;
  }
  const json label = msg.value("label", json(nullptr));
  window *target = label.is_string() ? get_window(label.get<std::string>()) : &from;
  if (target == nullptr) {
    return fail("no window labelled " + label.get<std::string>());
  }
  const json args = msg.value("args", json::object());
  if (op == "is_visible") {
    auto v = target->is_visible();
    return v ? command_result(json(v.value())) : command_result(fail(v.message()));
  }
  if (op == "outer_position") {
    auto p = target->outer_position();
    return p ? command_result(json{{"x", p.value().x}, {"y", p.value().y}}) : command_result(fail(p.message()));
  }
  if (op == "inner_size") {
    auto s = target->inner_size();
    return s ? command_result(json{{"width", s.value().width}, {"height", s.value().height}})
             : command_result(fail(s.message()));
  }
  if (op == "show") {
    return from_status(target->show());
  }
  if (op == "hide") {
    return from_status(target->hide());
  }
  if (op == "set_focus") {
    return from_status(target->set_focus());
  }
  if (op == "minimize") {
    return from_status(target->minimize());
  }
  if (op == "start_dragging") {
    return from_status(target->start_dragging());
  }
  if (op == "close") {
    window_event close(window_event_kind::close_requested);
    on_window_event(*target, close);
    return json(nullptr);
  }
  if (op == "set_position") {
    if (!is_number_pair(args, "x", "y")) {
      return fail("set_position needs the numbers x and y");
    }
    return from_status(target->set_position({to_pixel(args.at("x").get<double>()), to_pixel(args.at("y").get<double>())}));
  }
  if (op == "set_size") {
    if (!is_number_pair(args, "width", "height")) {
      return fail("set_size needs the numbers width and height");
    }
    return from_status(
        target->set_size({to_extent(args.at("width").get<double>()), to_extent(args.at("height").get<double>())}));
  }
  return fail("the window operation " + op + " is unknown");
}

void app::on_window_event(window &from, window_event &event) {
  if (m_on_event) {
    m_on_event(*this, from, event);
  }
  switch (event.kind()) {
  case window_event_kind::close_requested:
    if (!event.close_prevented()) {
      m_backend->destroy_window(from);
      const auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto &w) { return w.get() == &from; });
      if (it != m_windows.end()) {
        m_windows.erase(it);
      }
      // With no window left the program has nothing to show: the loop ends.
      if (m_windows.empty()) {
        (void)m_backend->quit(0);
      }
    }
    break;
  case window_event_kind::moved:
    m_backend->deliver(from, json{{"type", "window"},
                                  {"what", "moved"},
                                  {"payload", {{"x", event.position().x}, {"y", event.position().y}}}}
                                 .dump());
    break;
  case window_event_kind::focused:
    m_backend->deliver(from, json{{"type", "window"}, {"what", "focus"}, {"payload", event.has_focus()}}.dump());
    break;
  case window_event_kind::resized:
    break;
  }
}

result<served_asset> app::on_asset_request(std::string_view path) {
  if (m_context.assets == nullptr) {
    return fail("not found");
  }
  return serve_asset(*m_context.assets, path);
}

bool app::allows_navigation(std::string_view uri) const { return is_asset_origin(uri); }

builder &builder::invoke_handler(std::vector<command_spec> commands, command_handler handler) {
  m_commands = std::move(commands);
  m_handler = std::move(handler);
  return *this;
}

builder &builder::setup(setup_hook hook) {
  m_setup = std::move(hook);
  return *this;
}

builder &builder::on_window_event(window_event_handler handler) {
  m_on_event = std::move(handler);
  return *this;
}

result<std::unique_ptr<app>> builder::build(context ctx, std::unique_ptr<detail::backend> backend) {
  if (!backend) {
    return fail("no window backend for this platform");
  }
  for (std::size_t i = 0; i < ctx.windows.size(); ++i) {
    if (ctx.windows[i].label.empty()) {
      return fail("a window has no label");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (ctx.windows[j].label == ctx.windows[i].label) {
        return fail("two windows are labelled " + ctx.windows[i].label);
      }
    }
  }
  if (ctx.assets == nullptr) {
    return fail("the configuration carries no assets");
  }
  std::unique_ptr<app> built(new app(std::move(ctx), std::move(m_state), std::move(m_commands), std::move(m_handler),
                                     std::move(m_setup), std::move(m_on_event), std::move(backend)));
  if (auto s = built->m_backend->init(*built, built->m_context); !s) {
    return fail(s.message());
  }
  m_state = {};
  return built;
}

} // namespace korvan
