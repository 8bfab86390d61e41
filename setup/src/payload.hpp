#pragma once
// The desktop program carried inside the setup program: one gzip stream and
// its unpacked size as decimal text, both made at build time.
#include <korvan/result.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvan::setup {

struct payload_blob {
  const unsigned char *data = nullptr;
  std::size_t size = 0;
  std::string_view size_text; // "3705344"
};

/** The payload embedded into this program. */
payload_blob embedded_payload();

/** An unsigned decimal: an optional leading "+", then digits only, no
 *  overflow; none otherwise. */
std::optional<std::uint64_t> parse_size_text(std::string_view text) noexcept;

/** Decodes the whole gzip stream, reserving `size_text` bytes up front and
 *  reading through a 32 KiB buffer. Fails with the decoder's description. */
result<std::vector<std::uint8_t>> unpack(const payload_blob &payload);

} // namespace korvan::setup
