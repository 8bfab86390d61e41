// korvan_embed ROOT OUT.cpp QUALIFIED_FUNCTION
// Writes the files under ROOT as a brotli-compressed C++ table. The output is
// replaced only when its text changes, so an unchanged build recompiles nothing.
#include "embed.hpp"

#include <cstdio>
#include <exception>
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
    const std::string source = korvan::tools::emit_source(files, argv[3]);
    korvan::tools::write_if_changed(argv[2], source);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "korvan_embed: %s\n", e.what());
    return 1;
  }
  return 0;
}
