#include "events.hpp"

#include "panel.hpp"

#include <korvan/log.hpp>

namespace korvan::shell {

void handle_window_event(app &application, window &w, window_event &event, instant now) {
  if (event.kind() == window_event_kind::close_requested) {
    event.prevent_close();
    log_if_failed(w.hide(), "hiding the window " + w.label() + " on a close request");
    return;
  }
  if (w.label() != "panel") return;
  PanelState *state = application.state<PanelState>();
  if (event.kind() == window_event_kind::moved) {
    // Where the user leaves the widget is where it comes back (toggle_panel).
    if (state != nullptr && state->widget_mode.load() && answers_visible(w))
      state->widget_place.record(event.position());
    return;
  }
  if (event.kind() != window_event_kind::focused || event.has_focus()) return;

  if (state != nullptr && state->widget_mode.load()) {
    // A widget only drops back below other windows: it stays shown, so its
    // page keeps running even though a widget hardly ever holds the focus.
    log_if_failed(w.set_always_on_bottom(true), "dropping the widget below other windows");
    return;
  }
  // The learn window docked beside the panel may take the focus; the
  // profiles window gets no such pass.
  if (window *learn = application.get_window("learn"); learn != nullptr && answers_visible(*learn)) return;
  log_if_failed(w.hide(), "hiding the panel on losing the focus");
  if (state != nullptr) state->hidden_at.record(now);
}

void handle_window_event(app &application, window &w, window_event &event) {
  handle_window_event(application, w, event, std::chrono::steady_clock::now());
}

} // namespace korvan::shell
