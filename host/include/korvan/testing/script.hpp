#pragma once
// Test-only hooks into the platform backend's web views, for end-to-end
// drivers. Linked from korvan_host_testing, which no product links.
#include <korvan/app.hpp>

#include <functional>
#include <optional>
#include <string>

namespace korvan::testing {

/**
 * Runs `body` as the body of an async function in the top document of `w` and
 * calls `done` with its JSON-converted answer or the thrown message.
 */
void evaluate(window &w, const std::string &body, std::function<void(command_result)> done);

/** The address of the window's current top document. */
std::string document_uri(window &w);

/**
 * Serves line-delimited JSON requests from stdin on the event loop and writes
 * one JSON answer line per request to stdout:
 *   {"id":1,"op":"eval","label":"main","body":"return 1"}  -> {"id":1,"ok":true,"value":1}
 *   {"id":2,"op":"windows"} -> {"id":2,"ok":true,"value":[{"label":..,"visible":..,"uri":..}]}
 *   {"id":3,"op":"quit","code":0}
 * End of input ends the program with code 0. A request of another op goes to
 * `more` (when given), whose answer is sent; none means the op is unknown.
 */
using more_ops = std::function<std::optional<command_result>(app &, const std::string &op, const nlohmann::json &req)>;
void serve_stdio(app &application, more_ops more = {});

} // namespace korvan::testing
