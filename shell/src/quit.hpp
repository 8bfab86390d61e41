#pragma once
// Quit, from the tray menu or the panel's notice: it ends the program, but
// never drops unsaid the changes that the pages could not store yet.
#include "store_check.hpp"

#include <korvan/app.hpp>

#include <chrono>
#include <string>

namespace korvan::shell {

/** How long a Quit waits for pages that are storing what they held. */
inline constexpr std::chrono::milliseconds held_store_limit{20000};

/** What a Quit while changes are held says, for the store folder's state now. */
std::string held_quit_text(const write_state &writes, const std::string &folder);

/**
 * Ends the program with 0. While pages hold changes they could not store:
 * when the store folder takes writes again, tells the pages and waits (at
 * most held_store_limit) until they have stored them; when they still hold
 * some, asks whether to keep running (the default) or quit anyway.
 */
void request_quit(app &application);

/** Whether a Quit waits or asks, or a stop signal is ending the program. */
bool quit_under_way();

/**
 * SIGTERM, SIGINT or SIGHUP (a logout, Ctrl+C, a closed terminal): ends the
 * program with 0 as Quit does, so the pages settle their writes first, but
 * without asking or waiting for a full disk: nobody may be there to answer.
 * Changes the pages hold unstored are said on the error output.
 */
void quit_on_signal(app &application, int signo);

} // namespace korvan::shell
