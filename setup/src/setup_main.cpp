// The process entry of the setup program.
#include "startup.hpp"

int main() { korvan::setup::setup_main(); }
