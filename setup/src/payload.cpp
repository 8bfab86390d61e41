/*
 * Inflates the gzip stream linked into the program into one block of memory. embedded_payload
 * pairs the bytes with their size text; unpack parses that text for a first reservation and lets
 * zlib decide the real length. A stream that is cut short, damaged or followed by more bytes gives
 * an error and no partial output.
 */
#include "payload.hpp"

#include <zlib.h>

#include <array>
#include <limits>
#include <string>

namespace korvan::setup {

namespace generated {
const unsigned char *gzip_data() noexcept;
std::size_t gzip_size() noexcept;
std::string_view unpacked_size_text() noexcept;
} // namespace generated

payload_blob embedded_payload() {
  return {generated::gzip_data(), generated::gzip_size(), generated::unpacked_size_text()};
}

std::optional<std::uint64_t> parse_size_text(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned arithmetic would wrap unseen: with n =
    // 1844674407370955161 a last digit 5 still fits, a 6 does not.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

result<std::vector<std::uint8_t>> unpack(const payload_blob &payload) {
  std::vector<std::uint8_t> out;
  // The stored size is only a capacity hint: a wrong one must not cost a huge reservation.
  if (auto hint = parse_size_text(payload.size_text); hint && *hint <= (std::uint64_t{1} << 30)) {
    out.reserve(static_cast<std::size_t>(*hint));
  }
  z_stream z{};
  // 15 is the largest window; adding 16 makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return fail("the gzip decoder could not start");
  z.next_in = const_cast<unsigned char *>(payload.data);
  z.avail_in = static_cast<uInt>(payload.size);
  std::array<std::uint8_t, 32 * 1024> buffer{};
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      std::string why = z.msg != nullptr ? z.msg : (rc == Z_BUF_ERROR ? "the stream ends early" : zError(rc));
      inflateEnd(&z);
      return fail(why);
    }
    out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    // With output room left and no input, the stream was cut; a full buffer may still have bytes
    // pending, so that case goes round again.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      return fail("the stream ends early");
    }
  }
  const bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (trailing) return fail("data follows the end of the stream");
  return out;
}

} // namespace korvan::setup
