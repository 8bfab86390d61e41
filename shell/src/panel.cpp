#include "panel.hpp"

#include "placement.hpp"

#include <korvan/log.hpp>

#include <cstdint>

namespace korvan::shell {

bool answers_visible(const window &w) {
  auto visible = w.is_visible();
  // An error in asking counts as not visible.
  return log_if_failed(visible, "asking whether the window " + w.label() + " is visible") && visible.value();
}

namespace {

/** The panel's size as the window table defines it, in the physical pixels of `m`. */
std::optional<physical_size> defined_size(const app &application, const monitor &m) {
  for (const auto &def : application.config().windows)
    if (def.label == "panel")
      return physical_size{to_extent(def.width * m.scale_factor), to_extent(def.height * m.scale_factor)};
  return std::nullopt;
}

/** Gives the panel the outer size `fitted` where it differs from `outer`;
 *  answers the outer size it has then. */
physical_size resize_outer(window &panel, physical_size outer, physical_size fitted) {
  if (fitted == outer) return outer;
  // set_size takes the inner size: the frame, if any, comes off the fitted outer size.
  auto inner = panel.inner_size();
  if (!log_if_failed(inner, "sizing the panel: reading its inner size")) return outer;
  const auto less_frame = [](std::uint32_t fit, std::uint32_t out, std::uint32_t in) {
    const std::uint32_t frame = out > in ? out - in : 0;
    return fit > frame ? fit - frame : 1U;
  };
  const physical_size want{less_frame(fitted.width, outer.width, inner.value().width),
                           less_frame(fitted.height, outer.height, inner.value().height)};
  return log_if_failed(panel.set_size(want), "sizing the panel") ? fitted : outer;
}

/** Sizes the panel to fit beside `anchor` (none: the bottom-right fallback), places it and shows it with the focus. */
void place_and_show(const app &application, window &panel, const std::optional<rect> &anchor) {
  // Without its monitor or its size the panel shows where it last was.
  auto current = panel.current_monitor();
  auto size = panel.outer_size();
  if (log_if_failed(current, "placing the panel: finding its monitor") &
          log_if_failed(size, "placing the panel: reading its size") &&
      current.value()) {
    const monitor &m = *current.value();
    // Fitted afresh from the defined size each time, so a panel shrunk for a
    // small screen grows back on a larger one.
    const physical_size outer =
        resize_outer(panel, size.value(), fit_panel(m, defined_size(application, m).value_or(size.value()), anchor));
    log_if_failed(panel.set_position(place_panel(m, outer, anchor)), "placing the panel");
  }

  log_if_failed(panel.show(), "showing the panel");
  log_if_failed(panel.set_focus(), "focusing the panel");
}

/** Shows a widget with the focus, lifted above other windows, at its place
 *  when it was hidden (the window manager would put it where it likes). */
void lift_widget(window &panel, const PanelState &state) {
  log_if_failed(panel.set_always_on_bottom(false), "lifting the widget: leaving the bottom layer");
  if (!answers_visible(panel))
    if (const auto place = state.widget_place.peek())
      log_if_failed(panel.set_position(*place), "lifting the widget: putting it back where it was left");
  log_if_failed(panel.show(), "lifting the widget: showing it");
  log_if_failed(panel.set_focus(), "lifting the widget: focusing it");
}

} // namespace

void toggle_panel(app &application, const std::optional<rect> &anchor, instant now) {
  window *panel = application.get_window("panel");
  if (panel == nullptr) return;
  PanelState *state = application.state<PanelState>();

  if (state != nullptr && state->widget_mode.load()) {
    // Losing the focus drops it back below (handle_window_event).
    lift_widget(*panel, *state);
    return;
  }

  if (answers_visible(*panel)) {
    log_if_failed(panel->hide(), "hiding the panel from the tray");
    return;
  }

  if (state != nullptr && state->hidden_at.consume_recent(now)) return;
  place_and_show(application, *panel, anchor);
}

void show_panel(app &application) {
  window *panel = application.get_window("panel");
  if (panel == nullptr) return;
  const PanelState *state = application.state<PanelState>();
  if (state != nullptr && state->widget_mode.load()) {
    lift_widget(*panel, *state);
    return;
  }
  if (answers_visible(*panel)) {
    log_if_failed(panel->show(), "showing the panel");
    log_if_failed(panel->set_focus(), "focusing the panel");
    return;
  }
  place_and_show(application, *panel, std::nullopt);
}

void toggle_panel(app &application, const std::optional<rect> &anchor) {
  toggle_panel(application, anchor, std::chrono::steady_clock::now());
}

void open_main_window(app &application) {
  if (window *main = application.get_window("main")) {
    log_if_failed(main->show(), "opening the full window: showing it");
    log_if_failed(main->unminimize(), "opening the full window: unminimizing it");
    log_if_failed(main->set_focus(), "opening the full window: focusing it");
  }
  if (window *panel = application.get_window("panel"))
    log_if_failed(panel->hide(), "opening the full window: hiding the panel");
}

/** Fits the widget to `m` in its pixels and answers its corner for `at`:
 *  pulled in from the right and bottom edges (see place_widget). */
physical_position widget_place_on(const app &application, window &panel, const monitor &m, physical_position at) {
  auto size = panel.outer_size();
  if (!log_if_failed(size, "placing the widget: reading its size")) return at;
  const physical_size wanted = defined_size(application, m).value_or(size.value());
  return place_widget(m, resize_outer(panel, size.value(), fit_widget(m, wanted)), at);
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
  log_if_failed(panel->set_skip_taskbar(true), "widget mode: keeping the panel off the taskbar");
  if (on) {
    // Pinned where it stands, a widget too large for its screen (a higher scale) is fitted in too.
    auto current = panel->current_monitor();
    auto where = panel->outer_position();
    if (log_if_failed(current, "pinning the widget: finding its monitor") &
            log_if_failed(where, "pinning the widget: reading its place") &&
        current.value()) {
      if (const auto at = widget_place_on(application, *panel, *current.value(), where.value()); at != where.value())
        log_if_failed(panel->set_position(at), "pinning the widget: keeping it on its screen");
    }
    if (auto s = panel->show_without_focus(); !s) return s;
  }
  return ok_status();
}

status set_widget_position(app &application, double x, double y) {
  window *panel = application.get_window("panel");
  if (panel == nullptr) return fail(panel_text::no_panel);
  auto monitors = panel->available_monitors();
  if (!monitors) return fail(monitors.message());
  const auto m = widget_monitor(monitors.value(), x, y);
  if (!m) return fail(panel_text::off_monitor);
  // A place stored at another scale, or a panel larger than this monitor in
  // its pixels, would leave the widget partly off the screen: it is fitted in.
  const physical_position at = widget_place_on(application, *panel, *m, {to_pixel(x), to_pixel(y)});
  if (auto s = panel->set_position(at); !s) return s;
  if (PanelState *state = application.state<PanelState>()) state->widget_place.record(at);
  return ok_status();
}

} // namespace korvan::shell
