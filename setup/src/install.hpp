#pragma once
// The install routine: unpack, write the program, the uninstaller, the
// shortcuts and the uninstall entry, then verify; reported step by step.
#include "services.hpp"

#include <korvan/result.hpp>

#include <string>

namespace korvan::setup {

/** The install folder from the text the card sent: blanks, then double
 *  quotes, then blanks again trimmed from both ends. */
std::string install_folder_from(std::string_view dir);

/** Runs every install step, emitting progress, and ends with exactly one
 *  "setup:done" (the install folder) or one "setup:error" (the first
 *  failure's message, also logged after "install FAILED: "). Nothing done is
 *  rolled back: a failure leaves in place what the run wrote before it. Each
 *  program file is written under a name of its own and moved over the old one
 *  only whole and checked; what an interrupted run left so goes at the start. */
void install_worker(const setup_services &services, const std::string &dir, bool desktop);

/** The same steps, answering the install folder or the first failure. */
result<std::string> run_install(const setup_services &services, const std::string &dir, bool desktop);

} // namespace korvan::setup
