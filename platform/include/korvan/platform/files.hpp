#pragma once
// Reading a whole file, for the programs and the platform's own stores.
#include <korvan/platform/os_error.hpp>

#include <string>

namespace korvan::platform {

/** The whole file at `path`; error ENOENT (2) when it does not exist. */
os_result<std::string> read_file(const std::string &path);

} // namespace korvan::platform
