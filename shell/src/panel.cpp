#include "panel.hpp"

#include "placement.hpp"

namespace korvan::shell {

namespace {

bool answers_visible(const window &w) {
  auto visible = w.is_visible();
  return visible && visible.value(); // an error in asking counts as not visible
}

} // namespace

void toggle_panel(app &application, const std::optional<rect> &anchor, instant now) {
  window *panel = application.get_window("panel");
  if (panel == nullptr) return;
  PanelState *state = application.state<PanelState>();

  if (state != nullptr && state->widget_mode.load()) {
    // Lift the widget; losing the focus drops it back below (handle_window_event).
    (void)panel->set_always_on_bottom(false);
    (void)panel->show();
    (void)panel->set_focus();
    return;
  }

  if (answers_visible(*panel)) {
    (void)panel->hide();
    return;
  }

  if (state != nullptr && state->hidden_at.consume_recent(now)) return;

  auto current = panel->current_monitor();
  auto size = panel->outer_size();
  if (current && current.value() && size)
    (void)panel->set_position(place_panel(*current.value(), size.value(), anchor));

  (void)panel->show();
  (void)panel->set_focus();
}

void toggle_panel(app &application, const std::optional<rect> &anchor) {
  toggle_panel(application, anchor, std::chrono::steady_clock::now());
}

void open_main_window(app &application) {
  if (window *main = application.get_window("main")) {
    (void)main->show();
    (void)main->unminimize();
    (void)main->set_focus();
  }
  if (window *panel = application.get_window("panel")) (void)panel->hide();
}

status set_widget_mode(app &application, bool on) {
  window *panel = application.get_window("panel");
  if (panel == nullptr) return fail(panel_text::no_panel);
  if (PanelState *state = application.state<PanelState>()) {
    state->widget_mode.store(on);
    state->hidden_at.clear();
  }
  if (auto s = panel->set_always_on_top(!on); !s) return s;
  if (auto s = panel->set_always_on_bottom(on); !s) return s;
  (void)panel->set_skip_taskbar(true);
  if (on) {
    if (auto s = panel->show_without_focus(); !s) return s;
  }
  return ok_status();
}

status set_widget_position(app &application, double x, double y) {
  window *panel = application.get_window("panel");
  if (panel == nullptr) return fail(panel_text::no_panel);
  auto monitors = panel->available_monitors();
  if (!monitors) return fail(monitors.message());
  if (!widget_monitor(monitors.value(), x, y)) return fail(panel_text::off_monitor);
  if (auto s = panel->set_position(physical_position{to_pixel(x), to_pixel(y)}); !s) return s;
  return ok_status();
}

} // namespace korvan::shell
