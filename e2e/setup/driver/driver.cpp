// The setup program's end-to-end driver: the setup program's own start-up,
// configuration and card, plus a control channel on stdin/stdout
// (korvan::testing::serve_stdio) through which tests read and script the card.
#include "startup.hpp"

#include <korvan/testing/script.hpp>

#include <cstdio>

int main() {
  korvan::setup::run_setup([](korvan::app &a) {
    korvan::testing::serve_stdio(a);
    std::printf("{\"ready\":true}\n");
    std::fflush(stdout);
  });
}
