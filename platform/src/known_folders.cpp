/*
 * Works out the user's folders from environment variables, read through a function the caller
 * passes in, so the same rules run on the real environment or a fixed map. A variable that is
 * unset, empty or not valid UTF-8 counts as absent and the next choice is tried: Windows names
 * first, then XDG ones, then a path under HOME. Nothing here checks that a folder exists.
 */
#include <korvan/platform/known_folders.hpp>

#include "utf8.hpp"

#include <cstdlib>
#include <initializer_list>

namespace korvan::platform {

environment process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view doesn't promise, hence the copy.
    const char *v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

environment fixed_environment(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

bool valid_utf8(std::string_view text) noexcept {
  std::size_t i = 0;
  std::uint32_t cp = 0;
  while (i < text.size())
    if (!detail::next_code_point(text, i, cp)) return false;
  return true;
}

// "/a" and "/a/" joined with "b" both give "/a/b"; an empty folder gives "/b", an absolute path.
std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

namespace {

std::optional<std::string> usable(const environment &env, std::string_view name) {
  auto v = env(name);
  if (!v || v->empty() || !valid_utf8(*v)) return std::nullopt;
  return v;
}

std::optional<std::string> usable_xdg(const environment &env, std::string_view name) {
  auto v = usable(env, name);
  // A relative XDG path is ignored, as the XDG specification asks. front() has a character to read
  // because usable turns empty values away.
  if (v && v->front() != '/') return std::nullopt;
  return v;
}

// The order of the names is their precedence.
std::optional<std::string> first_of(const environment &env, std::initializer_list<std::string_view> names) {
  for (auto name : names)
    if (auto v = usable(env, name)) return v;
  return std::nullopt;
}

// Only HOME counts here, while home_folder prefers USERPROFILE.
std::optional<std::string> under_home(const environment &env, std::string_view rest) {
  auto home = usable(env, "HOME");
  if (!home) return std::nullopt;
  return join_path(*home, rest);
}

} // namespace

std::optional<std::string> home_folder(const environment &env) { return first_of(env, {"USERPROFILE", "HOME"}); }

// With only HOME=/home/u set, this gives /home/u/.local/share.
std::optional<std::string> local_app_data_folder(const environment &env) {
  if (auto v = usable(env, "LOCALAPPDATA")) return v;
  if (auto v = usable_xdg(env, "XDG_DATA_HOME")) return v;
  return under_home(env, ".local/share");
}

std::optional<std::string> app_data_folder(const environment &env) {
  if (auto v = usable(env, "APPDATA")) return v;
  return xdg_config_folder(env);
}

std::optional<std::string> xdg_config_folder(const environment &env) {
  if (auto v = usable_xdg(env, "XDG_CONFIG_HOME")) return v;
  return under_home(env, ".config");
}

// Unlike the other lookups this one has a fixed fallback, so callers get a path in every case.
std::string temp_folder(const environment &env) {
  if (auto v = first_of(env, {"TMP", "TEMP", "TMPDIR"})) return *v;
  return "/tmp";
}

} // namespace korvan::platform
