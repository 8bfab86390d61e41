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
    std::ifstream old(argv[2], std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (before != source) {
      std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
      out << source;
      if (!out) {
        std::fprintf(stderr, "korvan_embed: cannot write %s\n", argv[2]);
        return 1;
      }
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "korvan_embed: %s\n", e.what());
    return 1;
  }
  return 0;
}
