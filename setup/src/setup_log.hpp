#pragma once
// The setup log: plain lines appended to korvan-setup.log in the temporary
// folder, each with its own open and close; never read back.
#include <string>
#include <string_view>
#include <vector>

namespace korvan::setup {

/** Appends `text` and a line feed to the log at `log_path`; every failure is
 *  ignored (the line is lost). */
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
