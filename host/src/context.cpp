#include <korvan/context.hpp>

#include <algorithm>

namespace korvan {

bool is_asset_origin(std::string_view uri) noexcept {
  if (!uri.starts_with(asset_origin)) {
    return false;
  }
  const auto rest = uri.substr(asset_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

const std::vector<page_window_op> &page_window_ops() {
  static const std::vector<page_window_op> ops = {
      {"list", "window:default"},          {"is_visible", "window:default"},
      {"outer_position", "window:default"}, {"inner_size", "window:default"},
      {"show", "window:show"},             {"hide", "window:hide"},
      {"set_focus", "window:set_focus"},   {"close", "window:close"},
      {"minimize", "window:minimize"},
      {"set_position", "window:set_position"}, {"set_size", "window:set_size"},
      {"start_dragging", "window:start_dragging"},
  };
  return ops;
}

bool permits(const context &ctx, std::string_view label, std::string_view permission) {
  return std::any_of(ctx.capabilities.begin(), ctx.capabilities.end(), [&](const capability &c) {
    const bool applies = std::find(c.windows.begin(), c.windows.end(), label) != c.windows.end();
    return applies && std::find(c.permissions.begin(), c.permissions.end(), permission) != c.permissions.end();
  });
}

} // namespace korvan
