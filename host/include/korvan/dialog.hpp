#pragma once
// The system's own dialogs.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

/**
 * Shows the system's folder chooser over the active window, preset to
 * `current`, and waits for it (the loop keeps turning meanwhile). Answers the
 * chosen folder, or none when the dialog was cancelled or cannot be shown.
 * Call on the event-loop thread.
 */
std::optional<std::string> choose_folder(const std::string &title, const std::string &current);

/**
 * Asks a question in a small dialog of its own (above every window) and waits
 * for the answer; the loop keeps turning meanwhile. `buttons` are the choices,
 * the first the default (a "_" marks a mnemonic). Answers the index of the
 * one chosen, or none when the dialog was closed or cannot be shown. Works
 * before the loop runs too: the toolkit is started when it has not been.
 * `settled`, when given, is asked on the loop every 100 ms: once it answers
 * true the question no longer stands, and the dialog closes by itself.
 */
std::optional<std::size_t> ask(const std::string &title, const std::string &text,
                               const std::vector<std::string> &buttons, std::function<bool()> settled = {});

/**
 * Closes every question of ask() still waiting, each answering none, and
 * makes later ones answer none at once: for an end that nobody may be there
 * to answer (a stop signal, the display gone). Call on the event-loop thread.
 */
void dismiss_questions();

} // namespace korvan
