/*
 * Builds the JavaScript that ties a page to the host. Inserted values pass through dump(), whose
 * quoting keeps a quote or line break from ending the literal; body goes in as code, unescaped.
 */
#include "gtk_bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace korvan::detail::gtk {

std::string injected_script(std::string_view token, std::string_view body) {
  const std::string handler = nlohmann::json(message_handler).dump();
  std::string script =
      "(() => {\n"
      "const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[" +
      handler + "];\nif (!handler) return;\nconst token = " + nlohmann::json(token).dump() +
      ";\nconst send = (text) => handler.postMessage(token + text);\n";
  script.append(body);
  script.append("\n})();");
  return script;
}

std::string deliver_script(std::string_view message) {
  // The page receives a string, not an object: {"a":1} is written as "{\"a\":1}".
  return "window.__KORVAN__ && window.__KORVAN__.deliver(" + nlohmann::json(message).dump() + ");";
}

} // namespace korvan::detail::gtk
