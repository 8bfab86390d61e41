#pragma once
// `HostState`: what the desktop program found that the pages must tell the
// user: whether the store folder keeps their writes, what the start-up check
// of the stored data moved aside, and whether a notification area shows the
// tray icon. The pages ask for it with `host_state`; "host:state" tells every
// window that it changed.
#include "store_check.hpp"

#include <korvan/app.hpp>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace korvan::shell {

inline constexpr std::string_view host_state_event = "host:state";

struct HostState {
  /** Where the web view keeps the pages' data; none without a home folder. */
  std::optional<std::string> store_folder;
  /** What the start-up check of the stored data moved aside (or could not). */
  std::string store_note;
  /** Why this start could not read what is stored (held aside, or left unread); empty when it could. */
  std::string unread_note;
  /** A store is held aside unread at this start: it can come back with a start anew once the disk takes writes. */
  bool held_aside = false;
  /** This process is such a start anew: it never starts anew again. */
  bool started_anew = false;
  std::atomic<bool> tray_missing{false};
  /** Per window label: how many records its page holds with changes that could not be stored. */
  std::map<std::string, int, std::less<>> held;

  /** How many records all pages hold unsaved. */
  [[nodiscard]] int held_records() const;
};

/** Records what the page of `label` says it holds unsaved (0: nothing); false for a label of no window. */
bool note_held(app &application, const std::string &label, int records);

/** The sentence shown when no notification area shows the icon. */
inline constexpr const char *no_tray_note =
    "No notification area (system tray) is running, so KORVAN has no tray icon and shows this panel instead. Start "
    "KORVAN again to bring the panel back; the icon appears once a tray is running.";

/**
 * The answer of `host_state`, with the store folder probed now:
 * {"writes": null | "full" | "unavailable", "reason": the system's words or
 * null, "folder": the store folder or null, "note": the start-up check's
 * sentence or null, "unread": why the stored data was not read at start, or
 * null, "tray": the no-tray sentence or null}.
 */
nlohmann::json host_state_answer(const HostState &state);

/** The tray's `on_unseen`: records it, shows the panel and tells the pages. */
void on_tray_unseen(app &application);

/** The tray's `on_seen_late`: a tray took the icon after all; tells the pages (the panel stays as it is). */
void on_tray_seen_late(app &application);

} // namespace korvan::shell
