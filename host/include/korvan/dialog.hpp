#pragma once
// The system's own dialogs.
#include <optional>
#include <string>

namespace korvan {

/**
 * Shows the system's folder chooser over the active window, preset to
 * `current`, and waits for it (the loop keeps turning meanwhile). Answers the
 * chosen folder, or none when the dialog was cancelled or cannot be shown.
 * Call on the event-loop thread.
 */
std::optional<std::string> choose_folder(const std::string &title, const std::string &current);

} // namespace korvan
