#pragma once
// The generated application configuration a program hands to the builder.
#include <korvan/assets.hpp>
#include <korvan/tray.hpp>
#include <korvan/window_def.hpp>

#include <string>
#include <vector>

namespace korvan {

struct identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string description;
  std::string authors;
};

/**
 * Rights of the pages in the windows it names. Permissions are
 * "<module>:default" for a module's default set, or "window:<operation>" for
 * one window operation beyond the defaults ("window:show", "window:set_position", ...).
 */
struct capability {
  std::string identifier;
  std::vector<std::string> windows; // labels
  std::vector<std::string> permissions;
};

struct context {
  korvan::identity identity;
  std::vector<WindowDef> windows; // created in this order
  /** Sent with every served document as its Content-Security-Policy header. */
  std::string security_policy;
  std::vector<capability> capabilities;
  const asset_table *assets = nullptr;
  rgba_image default_icon;
  /** Keeps the pages' web data (storage, caches) in memory only: nothing is
   *  written under the home folder, and it goes with the process. */
  bool ephemeral_web_data = false;
};

/** The scheme and origin the asset protocol serves the windows from. */
inline constexpr std::string_view asset_scheme = "korvan";
inline constexpr std::string_view asset_origin = "korvan://localhost";

/** True when `uri` is a document of the asset origin (scheme, host, then a path or nothing). */
bool is_asset_origin(std::string_view uri) noexcept;

/** True when `permission` is granted to the window `label` by any capability. */
bool permits(const context &ctx, std::string_view label, std::string_view permission);

} // namespace korvan
