#pragma once
// The embedded web application: brotli-compressed files in a static table
// generated at build time, and the lookup the asset protocol serves from.
#include <korvan/result.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct embedded_asset {
  std::string_view path; // from the web root, with a leading "/"
  const unsigned char *data;
  std::size_t size; // compressed bytes
};

struct asset_table {
  /** Finds a path without allocating or scanning; nullptr when absent. */
  const embedded_asset *(*find)(std::string_view path) noexcept;
  const embedded_asset *entries;
  std::size_t count;
};

struct served_asset {
  std::string path; // the table path that answered
  std::string mime;
  std::vector<unsigned char> body; // decoded
};

/**
 * Serves a request path: tries it as given, then with ".html", then with
 * "/index.html", then "/index.html" itself, so unknown paths get the page.
 * Decodes the stored bytes on each call. Fails with "not found" when no
 * candidate exists or the stored data does not decode.
 */
result<served_asset> serve_asset(const asset_table &table, std::string_view request_path);

/** Brotli-decodes one stored entry. */
result<std::vector<unsigned char>> decode_asset(const embedded_asset &asset);

/** The media type for a path by its extension. */
std::string_view mime_for(std::string_view path) noexcept;

} // namespace korvan
