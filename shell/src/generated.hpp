#pragma once
// Symbols written at build time: the embedded web application (from dist/),
// the network origins of config/hosts.json and the version of package.json.
#include <korvan/assets.hpp>

#include <string>
#include <vector>

namespace korvan::shell::generated {

const asset_table &assets();
/** connect-src origins in policy order: web, api, raw, gist, geocoder. */
std::vector<std::string> connect_origins();
/** The product's version text. */
std::string version();

} // namespace korvan::shell::generated
