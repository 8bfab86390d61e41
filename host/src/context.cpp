/*
 * Decides whether a URI belongs to the asset origin and whether a window label holds a permission.
 */
#include <korvan/context.hpp>

#include <algorithm>

namespace korvan {

bool is_asset_origin(std::string_view uri) noexcept {
  if (!uri.starts_with(asset_origin)) {
    return false;
  }
  const auto rest = uri.substr(asset_origin.size());
  // The origin must end where the prefix ends: with "x" or ":80" straight after it, the URI is
  // refused.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool permits(const context &ctx, std::string_view label, std::string_view permission) {
  return std::any_of(ctx.capabilities.begin(), ctx.capabilities.end(), [&](const capability &c) {
    const bool applies = std::find(c.windows.begin(), c.windows.end(), label) != c.windows.end();
    // Label and permission must both be in the same capability.
    return applies && std::find(c.permissions.begin(), c.permissions.end(), permission) != c.permissions.end();
  });
}

} // namespace korvan
