/*
 * Finds embedded files by request path, unpacks them with brotli and pairs them with a MIME type.
 * serve_asset picks the table entry, has decode_asset unpack it and takes the type from the path
 * that matched. The body is unpacked anew for each request.
 */
#include <korvan/assets.hpp>

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace korvan {

result<std::vector<unsigned char>> decode_asset(const embedded_asset &asset) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) {
    return fail("cannot start the brotli decoder");
  }
  std::vector<unsigned char> out;
  std::array<unsigned char, 64 * 1024> chunk{};
  std::size_t avail_in = asset.size;
  const std::uint8_t *next_in = asset.data;
  for (;;) {
    // The output window starts over on each turn, while next_in and avail_in carry on where the
    // decoder stopped. An asset of 150 KiB can thus arrive as 65536, 65536 and 22528 bytes.
    std::size_t avail_out = chunk.size();
    std::uint8_t *next_out = chunk.data();
    const auto rc = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
    if (rc == BROTLI_DECODER_RESULT_SUCCESS) {
      // The decoder stops at the end of its stream, so leftover input has to be looked for here.
      if (avail_in != 0) {
        return fail("stored data of " + std::string(asset.path) + " has trailing bytes");
      }
      return out;
    }
    if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      continue;
    }
    // An error, or input that ends before the stream does.
    return fail("stored data of " + std::string(asset.path) + " does not decode");
  }
}

result<served_asset> serve_asset(const asset_table &table, std::string_view request_path) {
  // Query and fragment are not part of the path.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  const std::string path(request_path);
  // For /about?x=1 the tries are /about, /about.html, /about/index.html and then /index.html, so
  // an unknown path gets the start page.
  const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html", "/index.html"};
  for (const auto &candidate : candidates) {
    const embedded_asset *hit = table.find ? table.find(candidate) : nullptr;
    if (hit == nullptr) {
      continue;
    }
    auto body = decode_asset(*hit);
    // An entry that does not decode ends the search; later candidates are not tried.
    if (!body) {
      return fail("not found");
    }
    return served_asset{candidate, std::string(mime_for(candidate)), std::move(body).value()};
  }
  return fail("not found");
}

// Compares case-sensitively with the end of the path: /a.js.map gives application/json, /A.PNG the
// fallback. The returned views point at literals and stay valid.
std::string_view mime_for(std::string_view path) noexcept {
  struct entry {
    std::string_view ext;
    std::string_view mime;
  };
  static constexpr std::array<entry, 13> types = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".woff2", "font/woff2"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
      {".map", "application/json"},
  }};
  for (const auto &t : types) {
    if (path.ends_with(t.ext)) {
      return t.mime;
    }
  }
  return "application/octet-stream";
}

} // namespace korvan
