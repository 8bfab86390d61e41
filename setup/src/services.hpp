#pragma once
// Everything an install or uninstall run works on, gathered so that tests can
// run both routines on a fake platform: environment, registry store, files,
// processes, the clock, the card's events and the payload.
#include "files.hpp"
#include "payload.hpp"

#include <korvan/platform/known_folders.hpp>
#include <korvan/platform/registry.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace korvan::setup {

struct setup_services {
  platform::environment env;
  platform::registry *registry = nullptr; // none: there is no home folder to keep a store in
  file_system *files = nullptr;
  payload_blob payload;
  /** The full path of the running setup program. */
  std::function<platform::os_result<std::string>()> self_path;
  /** Ends every running copy of the program with that file name. */
  std::function<void(std::string_view image)> stop_image;
  std::function<void(int ms)> pause;
  /** Starts the clean-up script `script` for `folder` and the folders `above`
   *  it to remove once empty, not waited for. */
  std::function<platform::os_status(const std::string &script, const std::string &folder,
                                    const std::vector<std::string> &above)>
      start_cleanup;
  /** The setup log of this run (see create_setup_log). */
  std::string log_path;
  /** Why this run has no log, for the card; empty when it has one. */
  std::string log_problem;
  /** Sends a named event to the card; failures are ignored. */
  std::function<void(std::string_view event, const nlohmann::json &payload)> emit;
};

/** The services of this process; `emit` is left to the caller. */
setup_services process_services();

/** Appends the progress line to the setup log, then emits "setup:progress"
 *  with {pct, step}. */
void emit_progress(const setup_services &services, double pct, std::string_view step);

/** This run's hold on `folder`, taken before any file in it is touched: a run
 *  of another setup there is waited for, said on the card at `pct` as
 *  "Waiting for another setup". A folder that takes no lock is logged and
 *  worked on all the same. */
folder_lock hold_folder(const setup_services &services, const std::string &folder, double pct);

} // namespace korvan::setup
