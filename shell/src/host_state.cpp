#include "host_state.hpp"

#include "autostart.hpp"
#include "panel.hpp"

namespace korvan::shell {

nlohmann::json host_state_answer(const HostState &state) {
  using nlohmann::json;
  json out = {{"writes", nullptr}, {"reason", nullptr}, {"folder", nullptr}, {"note", nullptr}, {"tray", nullptr}};
  if (state.store_folder) {
    out["folder"] = *state.store_folder;
    const auto probed = probe_writes(*state.store_folder);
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

void on_tray_unseen(app &application) {
  if (auto *state = application.state<HostState>()) state->tray_missing = true;
  show_panel(application);
  application.emit(host_state_event, nullptr);
}

} // namespace korvan::shell
