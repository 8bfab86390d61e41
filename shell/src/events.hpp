#pragma once
// The shell's answer to window events: nothing closes, and the panel hides
// itself when it loses the focus (unless it is a widget or the learn window
// docked beside it took the focus).
#include "panel_state.hpp"

#include <korvan/app.hpp>
#include <korvan/window_event.hpp>

namespace korvan::shell {

/** `handle_window_event`, at `now` (the instant recorded for a focus-loss hide). */
void handle_window_event(app &application, window &w, window_event &event, instant now);
void handle_window_event(app &application, window &w, window_event &event);

} // namespace korvan::shell
