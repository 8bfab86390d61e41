#pragma once
// Internal to the GTK backend: how the host's bridge script reaches a WebKit
// page, and how a message reaches the bridge (see bridge_script.cpp).
#include <string>
#include <string_view>

namespace korvan::detail::gtk {

/** The script message handler that the bridge posts to. */
inline constexpr const char *message_handler = "korvan";

/**
 * The document-start script: `body` (the host's bridge statements) inside a
 * scope where `send(text)` posts `token` + text to the message handler and
 * answers a promise of the reply. Pages without the handler get nothing.
 */
std::string injected_script(std::string_view token, std::string_view body);

/** The statement that hands `message` (JSON text) to the page's bridge object. */
std::string deliver_script(std::string_view message);

} // namespace korvan::detail::gtk
