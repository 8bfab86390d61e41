#pragma once
// UTF-8 and UTF-16 text, converted the way Windows shows paths: anything that
// is not well-formed becomes U+FFFD instead of failing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::platform {

/** UTF-8 to UTF-16 code units; a byte that starts no well-formed sequence becomes U+FFFD. */
std::u16string utf16_lossy(std::string_view utf8);

/** UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD. */
std::string utf8_lossy(std::u16string_view units);

/** UTF-16LE bytes to UTF-8 as utf8_lossy, up to the first NUL unit. */
std::string utf8_from_utf16le(const std::vector<std::uint8_t> &bytes);

} // namespace korvan::platform
