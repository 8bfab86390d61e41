#pragma once
// The uninstall routine and the clean-up script it leaves behind to remove
// the install folder once the setup program has ended.
#include "files.hpp"
#include "services.hpp"

#include <string>

namespace korvan::setup {

/** Ends every running copy, removes the shortcuts, the uninstall entry and
 *  the program files (those an interrupted install left half-written too),
 *  starts the clean-up script for the folder, and ends with "Done" and
 *  "setup:done" with what_stays (empty when everything goes). Every step goes
 *  on past its own failure, but the run ends with "setup:error" instead when
 *  the program file is still there or the clean-up script cannot be made or
 *  started (the uninstaller and the folder would stay). */
void uninstall_worker(const setup_services &services);

/** What of the install `folder` stays once the clean-up script has removed
 *  the uninstaller: a sentence naming the folder and the files of others it
 *  holds; empty when the folder goes. */
std::string what_stays(file_system &files, const std::string &folder);

/** The clean-up script for /bin/sh. It takes the install folder as its first
 *  argument, so the folder's text is never part of the script: up to 30
 *  rounds a second apart it deletes the program's two files and removes the
 *  folder once it is empty, then removes each further argument's folder when
 *  it is empty (the folders above it that the install made), then it deletes
 *  itself. */
std::string cleanup_script();

} // namespace korvan::setup
