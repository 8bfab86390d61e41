#pragma once
// The setup log: plain lines appended to a file of its own in the scratch
// folder, made once at start, each line with its own open and close; never
// read back.
#include "files.hpp"

#include <korvan/platform/known_folders.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace korvan::setup {

/** The log of this run, or why there is none. */
struct setup_log {
  /** Empty when the log could not be made. */
  std::string path;
  /** "cannot create the setup log in <folder>: <error>", or empty. */
  std::string problem;
};

/** Makes this run's log, "korvan-setup-XXXXXX.log" with mode 0600, in the
 *  scratch folder. */
setup_log create_setup_log(file_system &files, const platform::environment &env);

/** Appends `text` and a line feed to the log at `log_path` (the file made by
 *  create_setup_log; none when empty); every failure is ignored (the line is
 *  lost). */
void log_line(const std::string &log_path, std::string_view text);

/** "  " + `pct` in five places with one decimal + "%  " + `step`. */
std::string progress_line(double pct, std::string_view step);

/** The start line: "--- korvan-setup <version>  args " and the arguments as
 *  a quoted list ("[]" when there are none). */
std::string start_line(const std::vector<std::string> &args);

/** ["a", "b\"c"]: each argument in double quotes, backslash and double
 *  quote escaped by a backslash, separated by ", ". */
std::string quoted_list(const std::vector<std::string> &args);

} // namespace korvan::setup
