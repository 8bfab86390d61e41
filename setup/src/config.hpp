#pragma once
// The setup program's generated configuration: identity, its one window, the
// content security policy, the permissions and the card's embedded files.
#include <korvan/host.hpp>

#include <string_view>

namespace korvan::setup {

inline constexpr std::string_view setup_security_policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";

korvan::identity setup_identity();
/** The card's window "main": 560 x 360, centred, frameless, fixed size, shown at once. */
WindowDef setup_window();
/** The one capability, granted to "main". */
capability setup_capability();

/** Assembles and checks the configuration over the card's embedded files. */
result<context> build_setup_context();

} // namespace korvan::setup
