// The process entry of the desktop program.
#include "startup.hpp"

namespace {
[[noreturn]] void desktop_main() { korvan::shell::run(); }
} // namespace

int main() { desktop_main(); }
