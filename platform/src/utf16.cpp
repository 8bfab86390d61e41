/*
 * Converts between UTF-8 and UTF-16 without failing: what cannot be decoded becomes U+FFFD and the
 * conversion carries on.
 */
#include <korvan/platform/utf16.hpp>

#include "utf8.hpp"

namespace korvan::platform {

std::u16string utf16_lossy(std::string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::uint32_t cp = 0;
    // The decoder leaves `i` in place on failure, so one byte is skipped by hand. A cut-off
    // sequence E2 82 therefore gives two U+FFFD.
    if (!detail::next_code_point(text, i, cp)) {
      cp = 0xFFFD;
      ++i;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf8_lossy(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    // Only a high half directly followed by a low half is joined; any other surrogate falls to the
    // branch below.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    detail::append_code_point(out, cp);
  }
  return out;
}

std::string utf8_from_utf16le(const std::vector<std::uint8_t> &bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    // The text ends at the first zero unit, or at the last whole pair of bytes.
    if (u == 0) break;
    units.push_back(u);
  }
  return utf8_lossy(units);
}

} // namespace korvan::platform
