#pragma once
// Processes as the setup program needs them: run a program to its end, start
// one that outlives the caller, and end every copy of a program by its file
// name. Programs are always named by their absolute path, never looked up.
#include <korvan/platform/os_error.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace korvan::platform {

/** Runs `program` (an absolute path) with `args`, its output discarded, and
 *  waits for it; answers its exit status (128 + the signal when a signal
 *  ended it), or the error that kept it from starting. */
os_result<int> run_and_wait(const std::string &program, const std::vector<std::string> &args);

/** How a detached process is started. */
struct detached_options {
  /** Keep the caller's standard input, output and error; otherwise all
   *  three are /dev/null. */
  bool inherit_stdio = false;
};

/** Starts `program` (an absolute path) with `args` in a session of its own,
 *  not waited for and not a child of the caller (so it neither dies with it
 *  nor stays behind as a zombie). Fails when the program cannot be run. */
os_status start_detached(const std::string &program, const std::vector<std::string> &args,
                         detached_options options = {});

/** The command line of this process, its own path first (empty when the
 *  system does not tell). */
std::vector<std::string> current_arguments();

/** Ends at once (SIGKILL) every process of this user, but the caller, whose
 *  executable file is named `image` (the last part of its path), wherever it
 *  was started from; answers how many were ended. */
os_result<int> stop_by_image_name(std::string_view image);

} // namespace korvan::platform
