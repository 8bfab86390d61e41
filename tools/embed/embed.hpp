#pragma once
// Embeds a folder of files into C++ source: each file brotli-compressed, keyed
// by its path from the folder with a leading "/", found through a perfect hash.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::tools {

struct input_file {
  std::string key; // "/assets/x.js"
  std::vector<unsigned char> bytes;
};

/** Every regular file under `root`, sorted by key. Throws std::runtime_error on a read failure. */
std::vector<input_file> collect(const std::filesystem::path &root);

/** Brotli at its best quality. Throws std::runtime_error when the encoder fails. */
std::vector<unsigned char> compress(const std::vector<unsigned char> &bytes);

/** The hash the generated lookup uses; the same code is written into the output. */
constexpr std::uint64_t path_hash(std::string_view s, std::uint64_t seed) noexcept {
  std::uint64_t h = 14695981039346656037ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (const char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h ^= h >> 29;
  return h;
}

struct perfect_hash {
  std::uint64_t seed = 0;
  std::size_t slots = 0;           // a power of two
  std::vector<std::int32_t> table; // slot -> index into the keys, or -1
};

/** A seed and slot table under which no two keys share a slot. */
perfect_hash find_perfect_hash(const std::vector<std::string> &keys);

/** `compress`, through a folder of earlier results keyed by the bytes' hash and size (none when `cache` is empty):
 *  a rebuild that changed one file compresses only that one. */
std::vector<unsigned char> compress_cached(const std::vector<unsigned char> &bytes, const std::filesystem::path &cache);

/** The C++ source of the table; `qualified_function` like "ns::assets"; `cache` as for `compress_cached`. */
std::string emit_source(const std::vector<input_file> &files, std::string_view qualified_function,
                        const std::filesystem::path &cache = {});

/** Replaces the file at `path` with `text` only when its text differs, so an
 *  unchanged build recompiles nothing. Throws std::runtime_error when it
 *  cannot be written. */
void write_if_changed(const std::filesystem::path &path, const std::string &text);

} // namespace korvan::tools
