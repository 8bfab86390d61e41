/*
 * Keeps and reports what the pages must tell the user about storage and the tray.
 * host_state_answer turns the state into JSON on request, while the tray handlers change the flag
 * first and then emit the event, so a page that asks again on the event reads the new value.
 * note_held keeps the count of unsaved records per window, which held_records adds up.
 */
#include "host_state.hpp"

#include "autostart.hpp"
#include "panel.hpp"

namespace korvan::shell {

nlohmann::json host_state_answer(const HostState &state) {
  using nlohmann::json;
  // These keys are in the answer even when there is nothing to report; null stands for that.
  json out = {{"writes", nullptr}, {"reason", nullptr}, {"folder", nullptr},
              {"note", nullptr},   {"unread", nullptr}, {"tray", nullptr}};
  if (!state.unread_note.empty()) out["unread"] = state.unread_note;
  if (state.store_folder) {
    out["folder"] = *state.store_folder;
    // Probed on each call, so the answer follows a disk that fills up or recovers while the
    // program runs.
    const auto probed = probe_store_writes(*state.store_folder);
    if (probed.failure) {
      out["writes"] = std::string(failure_name(*probed.failure));
      out["reason"] = probed.reason;
    }
  } else {
    out["writes"] = "unavailable";
    out["reason"] = "cannot find a home folder";
  }
  if (!state.store_note.empty()) out["note"] = state.store_note;
  if (state.tray_missing.load()) out["tray"] = no_tray_note;
  const auto &autostart = process_autostart_services();
  out["autostart_entry"] = autostart.entry_file.empty() ? json(nullptr) : json(autostart.entry_file);
  out["autostart_record"] = autostart.record_file.empty() ? json(nullptr) : json(autostart.record_file);
  return out;
}

int HostState::held_records() const {
  int n = 0;
  for (const auto &[label, records] : held) n += records;
  return n;
}

bool note_held(app &application, const std::string &label, int records) {
  auto *state = application.state<HostState>();
  if (state == nullptr || application.get_window(label) == nullptr) return false;
  // A count of zero or less removes the entry, so held lists just the windows with unsaved
  // records.
  if (records > 0)
    state->held[label] = records;
  else
    state->held.erase(label);
  return true;
}

void on_tray_unseen(app &application) {
  if (auto *state = application.state<HostState>()) state->tray_missing = true;
  show_panel(application);
  application.emit(host_state_event, nullptr);
}

void on_tray_seen_late(app &application) {
  if (auto *state = application.state<HostState>()) state->tray_missing = false;
  application.emit(host_state_event, nullptr);
}

} // namespace korvan::shell
