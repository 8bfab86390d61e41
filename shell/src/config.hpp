#pragma once
// The generated application configuration: identity, window table, security
// policy, permissions, the embedded asset set and the default window icon.
#include <korvan/host.hpp>

#include <string>
#include <vector>

namespace korvan::shell {

korvan::identity app_identity();
/** The four windows in creation order: panel, main, learn, profiles. */
std::vector<window_def> window_table();
/** The documents' Content-Security-Policy for the given connect-src origins. */
std::string security_policy(const std::vector<std::string> &connect_origins);
/** The one capability of the pages. */
capability page_capability();
/** The default window icon, which is the tray icon: 32 x 32 RGBA. */
rgba_image default_icon();

/** Assembles and checks the whole configuration. */
result<context> build_context();

} // namespace korvan::shell
