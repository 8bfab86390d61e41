// korvan_payload PROGRAM OUT.cpp NAMESPACE
// Writes PROGRAM as one gzip stream into C++ source (see payload.hpp). The
// output is replaced only when its text changes.
#include "embed.hpp"
#include "payload.hpp"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvan_payload PROGRAM OUT.cpp NAMESPACE\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "korvan_payload: cannot read %s\n", argv[1]);
      return 1;
    }
    const std::vector<unsigned char> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string source = korvan::tools::emit_payload_source(original, korvan::tools::gzip(original), argv[3]);
    korvan::tools::write_if_changed(argv[2], source);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "korvan_payload: %s\n", e.what());
    return 1;
  }
  return 0;
}
