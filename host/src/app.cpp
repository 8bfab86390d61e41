/*
 * Joins a platform backend, the windows it makes and the program's hooks into one running
 * application. run queues start on the event loop, which creates the configured windows and then
 * calls the setup hook; once the loop ends, settle_pages lets the pages finish. Page requests
 * enter at on_page_message and branch by kind to commands, events, window operations or settle
 * answers. Native events enter at on_window_event, which consults the program's handler before
 * acting. m_windows owns the windows, while m_unsettled and m_settle_round tie settle requests to
 * their answers.
 */
#include <korvan/app.hpp>

#include <korvan/log.hpp>

#include <algorithm>
#include <iterator>

namespace korvan {
namespace {

using nlohmann::json;

command_result from_status(const status &s) {
  if (!s) {
    return fail(s.message());
  }
  return json(nullptr);
}

// The object and key tests come first because at throws without them. Integers and fractions both
// pass; the text "5" does not.
bool is_number_pair(const json &args, const char *a, const char *b) {
  return args.is_object() && args.contains(a) && args.contains(b) && args.at(a).is_number() && args.at(b).is_number();
}

} // namespace

/**
 * The window operations a page may ask for: each with the permission it needs
 * (queries need "window:default", the others "window:<operation>") and its
 * body, run on the window the request names (its own when it names none).
 */
const app::page_window_op app::page_window_ops[] = {
    {"list", "window:default", false,
     [](app &a, window &, const json &) -> command_result {
       json labels = json::array();
       for (const window *w : a.windows()) {
         labels.push_back(w->label());
       }
       return labels;
     }},
    {"is_visible", "window:default", true,
     [](app &, window &w, const json &) -> command_result {
       auto v = w.is_visible();
       return v ? command_result(json(v.value())) : command_result(fail(v.message()));
     }},
    {"outer_position", "window:default", true,
     [](app &, window &w, const json &) -> command_result {
       auto p = w.outer_position();
       return p ? command_result(json{{"x", p.value().x}, {"y", p.value().y}}) : command_result(fail(p.message()));
     }},
    {"inner_size", "window:default", true,
     [](app &, window &w, const json &) -> command_result {
       auto s = w.inner_size();
       return s ? command_result(json{{"width", s.value().width}, {"height", s.value().height}})
                : command_result(fail(s.message()));
     }},
    {"show", "window:show", true, [](app &, window &w, const json &) { return from_status(w.show()); }},
    {"hide", "window:hide", true, [](app &, window &w, const json &) { return from_status(w.hide()); }},
    {"set_focus", "window:set_focus", true, [](app &, window &w, const json &) { return from_status(w.set_focus()); }},
    {"minimize", "window:minimize", true, [](app &, window &w, const json &) { return from_status(w.minimize()); }},
    {"close", "window:close", true,
     [](app &a, window &w, const json &) -> command_result {
       // Takes the same path as a native close request, so the program's handler can keep the
       // window; the page gets null either way. If nothing prevents the close, w is destroyed
       // inside the call and must not be used afterwards.
       window_event close(window_event_kind::close_requested);
       a.on_window_event(w, close);
       return json(nullptr);
     }},
    {"set_position", "window:set_position", true,
     [](app &, window &w, const json &args) -> command_result {
       if (!is_number_pair(args, "x", "y")) {
         return fail("set_position needs the numbers x and y");
       }
       return from_status(w.set_position({to_pixel(args.at("x").get<double>()), to_pixel(args.at("y").get<double>())}));
     }},
    {"set_size", "window:set_size", true,
     [](app &, window &w, const json &args) -> command_result {
       if (!is_number_pair(args, "width", "height")) {
         return fail("set_size needs the numbers width and height");
       }
       return from_status(
           w.set_size({to_extent(args.at("width").get<double>()), to_extent(args.at("height").get<double>())}));
     }},
    {"start_dragging", "window:start_dragging", true,
     [](app &, window &w, const json &) { return from_status(w.start_dragging()); }},
};

app::app(context ctx, detail::state_store state, std::vector<command_spec> commands, command_handler handler,
         setup_hook setup, window_event_handler on_event, stop_signal_handler on_stop,
         std::unique_ptr<detail::backend> backend)
    : m_context(std::move(ctx)), m_state(std::move(state)), m_commands(std::move(commands)),
      m_handler(std::move(handler)), m_setup(std::move(setup)), m_on_event(std::move(on_event)),
      m_on_stop(std::move(on_stop)), m_backend(std::move(backend)) {}

app::~app() {
  // Windows go before the backend that made them.
  m_windows.clear();
  // Reset in the destructor's body so that the backend goes before the state, handlers and
  // context, which are destroyed with the members afterwards.
  m_backend.reset();
}

// The application keeps owning the result, which is null for an unknown label and dangles once the
// window closes. The first match is enough because builder::build refuses duplicate labels.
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

bool app::run_until(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  return m_backend->run_until(done, limit);
}

// The queued closure holds a bare this, so the application must outlive work still waiting in the
// backend.
void app::dispatch(std::function<void(app &)> work) {
  m_backend->dispatch([this, work = std::move(work)] { work(*this); });
}

// Wraps the event in the envelope that the bridge's deliver function recognises by its type.
// Strings must be valid UTF-8, since dump throws otherwise.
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

// Calls the handler after the name is found among the declared commands and the arguments pass
// their check. A command the handler knows but m_commands lacks is therefore answered as not
// found.
command_result app::invoke(std::string_view name, const json &args) {
  const auto spec =
      std::find_if(m_commands.begin(), m_commands.end(), [&](const command_spec &c) { return c.name == name; });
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

// Creates the windows in configuration order and then runs the setup hook, which can therefore
// find them with get_window. The first window that fails ends the start-up; those made earlier
// stay in m_windows.
status app::start() {
  if (m_started) {
    return ok_status();
  }
  // Set before the work, so a repeated call returns success at once, even from inside the setup
  // hook or after a failed attempt.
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
  if (m_on_stop) m_backend->watch_stop_signals();
  bool failed = false;
  // Queued rather than called, so windows and setup run on the event loop. Capturing failed by
  // reference works because run_loop below keeps this frame alive while the closure runs.
  m_backend->dispatch([this, &failed] {
    const auto started = start();
    if (!started) {
      failed = true;
      m_start_error = started.message();
      log_if_failed(m_backend->quit(1), "ending the loop after a failed start-up");
    }
  });
  const int code = m_backend->run_loop();
  if (failed) {
    return fail(m_start_error);
  }
  settle_pages();
  return code;
}

// Sends a settle request to the pages and waits up to page_settle_limit for the answers. The main
// loop has already returned, so run_until has to process messages again: on_page_message and
// on_page_gone empty m_unsettled while it waits. A timeout is logged and does not change the exit
// code.
void app::settle_pages() {
  // The windows go at once; their pages keep running until they are destroyed.
  for (const auto &w : m_windows) {
    log_if_failed(w->hide(), "quitting: hiding the window " + w->label());
  }
  // A new number makes late answers to an earlier round miss the comparison in on_page_message.
  // With round 2 running, an answer carrying id 1 removes nothing.
  ++m_settle_round;
  m_unsettled.clear();
  const std::string request = json{{"type", "settle"}, {"id", m_settle_round}}.dump();
  for (const auto &w : m_windows) {
    // A page that is gone (its process ended with the display, say) has nothing left to settle.
    if (m_backend->deliver(*w, request)) m_unsettled.push_back(w->label());
  }
  if (!m_backend->run_until([this] { return m_unsettled.empty(); }, page_settle_limit)) {
    std::string labels;
    for (const auto &label : m_unsettled) {
      labels += (labels.empty() ? "" : ", ") + label;
    }
    log_failure("quitting", "no answer within " + std::to_string(page_settle_limit.count()) + " ms from the pages of " +
                                labels + "; their last writes may be lost");
  }
}

// Entry point for requests that pages post through the bridge. The origin is tested before the
// text is parsed, and the fields a branch relies on are tested before they are read, so malformed
// input comes back as a failure message.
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
    // Missing args become an empty object, while an explicit null stays null and is refused below.
    const json args = msg.value("args", json::object());
    if (!args.is_object()) {
      return fail("command " + msg.at("cmd").get<std::string>() + ": the arguments must be an object");
    }
    return invoke(msg.at("cmd").get<std::string>(), args);
  }
  if (kind == "emit") {
    // The permission is that of the sending window, whichever window the event is for.
    if (!permits(m_context, from.label(), "event:default")) {
      return fail("events are not allowed for the window " + from.label());
    }
    if (!msg.contains("event") || !msg.at("event").is_string()) {
      return fail("an event needs a name");
    }
    const auto event = msg.at("event").get<std::string>();
    const json payload = msg.value("payload", json(nullptr));
    const json target = msg.value("target", json(nullptr));
    // A string target reaches one window. A missing target, null or a value such as 7 sends the
    // event to all windows, the sender included.
    if (target.is_string()) {
      return from_status(emit_to(target.get<std::string>(), event, payload));
    }
    emit(event, payload);
    return json(nullptr);
  }
  if (kind == "window") {
    return run_window_op(from, msg);
  }
  if (kind == "settled") {
    // The answer to this round's settle request (see settle_pages).
    if (msg.contains("id") && msg.at("id").is_number_unsigned() &&
        msg.at("id").get<std::uint64_t>() == m_settle_round) {
      std::erase(m_unsettled, from.label());
    }
    return json(nullptr);
  }
  return fail("the bridge does not know the request " + kind);
}

// Finds the operation, checks the permission, then resolves the target. The permission is that of
// the asking window even when the label names another: main needs window:hide to hide settings.
command_result app::run_window_op(window &from, const json &msg) {
  const std::string op = msg.contains("op") && msg.at("op").is_string() ? msg.at("op").get<std::string>() : "";
  const auto known = std::find_if(std::begin(page_window_ops), std::end(page_window_ops),
                                  [&](const page_window_op &o) { return o.name == op; });
  if (known == std::end(page_window_ops)) {
    return fail("the window operation " + op + " is unknown");
  }
  if (!permits(m_context, from.label(), known->permission)) {
    return fail("the window operation " + op + " is not allowed for the window " + from.label());
  }
  window *target = &from;
  if (known->needs_target) {
    const json label = msg.value("label", json(nullptr));
    if (label.is_string()) {
      target = get_window(label.get<std::string>());
      if (target == nullptr) {
        return fail("no window labelled " + label.get<std::string>());
      }
    }
  }
  return known->run(*this, *target, msg.value("args", json::object()));
}

// The program's handler runs first, so it can call prevent_close before the switch reads the flag.
// After a close that was not prevented, from refers to a destroyed window and callers must not
// touch it.
void app::on_window_event(window &from, window_event &event) {
  if (m_on_event) {
    m_on_event(*this, from, event);
  }
  switch (event.kind()) {
  case window_event_kind::close_requested:
    if (!event.close_prevented()) {
      // The backend is told while the object still exists; erasing the owning pointer afterwards
      // frees it. The search goes by address, and a window no longer in the list is skipped.
      m_backend->destroy_window(from);
      const auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto &w) { return w.get() == &from; });
      if (it != m_windows.end()) {
        m_windows.erase(it);
      }
      // With no window left the program has nothing to show: the loop ends.
      if (m_windows.empty()) {
        log_if_failed(m_backend->quit(0), "ending the loop after the last window closed");
      }
    }
    break;
  case window_event_kind::moved:
    // Reaches the page's onWindow listeners registered under the name in what; a frame at 10, 20
    // arrives as x 10 and y 20.
    m_backend->deliver(
        from,
        json{{"type", "window"}, {"what", "moved"}, {"payload", {{"x", event.position().x}, {"y", event.position().y}}}}
            .dump());
    break;
  case window_event_kind::focused:
    m_backend->deliver(from, json{{"type", "window"}, {"what", "focus"}, {"payload", event.has_focus()}}.dump());
    break;
  case window_event_kind::resized: break;
  }
}

// Lets a running settle_pages stop waiting for this page; a label that is not in the list changes
// nothing.
void app::on_page_gone(window &from) {
  // A page loaded again knows nothing of the settle round sent to the one that went.
  std::erase(m_unsettled, from.label());
}

void app::on_stop_signal(int signo) {
  if (m_on_stop) m_on_stop(*this, signo);
}

result<served_asset> app::on_asset_request(std::string_view path) {
  if (m_context.assets == nullptr) {
    return fail("not found");
  }
  return serve_asset(*m_context.assets, path);
}

bool app::allows_navigation(std::string_view uri) const { return is_asset_origin(uri); }

} // namespace korvan
