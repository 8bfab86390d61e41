// korvan_embed ROOT OUT.cpp QUALIFIED_FUNCTION
// Writes the files under ROOT as a brotli-compressed C++ table. The output is
// replaced only when its text changes, so an unchanged build recompiles nothing;
// each file's compressed bytes are kept beside it, in OUT.cpp's name with
// ".cache", so an unchanged file is not compressed again.
#include "embed.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvan_embed ROOT OUT.cpp QUALIFIED_FUNCTION\n");
    return 2;
  }
  try {
    const auto files = korvan::tools::collect(argv[1]);
    if (files.empty()) {
      std::fprintf(stderr, "korvan_embed: %s holds no files\n", argv[1]);
      return 1;
    }
    const std::filesystem::path out = argv[2];
    const std::string source = korvan::tools::emit_source(files, argv[3], out.string() + ".cache");
    korvan::tools::write_if_changed(argv[2], source);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "korvan_embed: %s\n", e.what());
    return 1;
  }
  return 0;
}
