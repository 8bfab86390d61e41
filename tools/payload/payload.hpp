#pragma once
// Embeds one file (the built desktop program) into C++ source as a single
// gzip stream, with its unpacked size as decimal text beside it.
#include <string>
#include <string_view>
#include <vector>

namespace korvan::tools {

/** One gzip member (RFC 1952) of `bytes` at zlib's best level. Throws
 *  std::runtime_error when the encoder fails. */
std::vector<unsigned char> gzip(const std::vector<unsigned char> &bytes);

/** The C++ source that defines, in namespace `ns`, `gzip_data()` (the
 *  stream), `gzip_size()` (its length in bytes) and `unpacked_size_text()`
 *  (the size of `original` as decimal text). */
std::string emit_payload_source(const std::vector<unsigned char> &original, const std::vector<unsigned char> &packed,
                                std::string_view ns);

} // namespace korvan::tools
