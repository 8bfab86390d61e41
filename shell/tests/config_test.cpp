/*
 * Pins down the text of the security policy and the built context: its windows, icon, assets and
 * the rights granted to each window label. The expected values are spelled out in full, so a
 * change to the configuration has to be made here as well.
 */
#include "config.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Config, PolicyTextIsExact) {
  const std::vector<std::string> origins = {"https://korvan.example", "https://api.korvan.example",
                                            "https://raw.codehost.example", "https://gist.codehost.example",
                                            "https://photon.komoot.io"};
  // The origins follow 'self' in connect-src in the order given; the other directives do not take
  // them up.
  EXPECT_EQ(korvan::shell::security_policy(origins),
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: korvan: korvan://localhost; "
            "font-src 'self'; connect-src 'self' https://korvan.example https://api.korvan.example "
            "https://raw.codehost.example https://gist.codehost.example https://photon.komoot.io");
}

TEST(Config, FourHiddenWindowsInTableOrderAndNoResizeRight) {
  const auto built = korvan::shell::build_context();
  ASSERT_TRUE(built.ok()) << built.message();
  const auto &ctx = built.value();
  std::vector<std::string> labels;
  for (const auto &w : ctx.windows) {
    labels.push_back(w.label);
    EXPECT_FALSE(w.visible) << w.label;
    // Only main has a frame and a taskbar entry; the other windows have neither.
    EXPECT_EQ(w.decorations, w.label == "main") << w.label;
    EXPECT_EQ(w.skip_taskbar, w.label != "main") << w.label;
  }
  // The order matters below, where windows are picked by index: 2 is learn and 3 is profiles.
  EXPECT_EQ(labels, (std::vector<std::string>{"panel", "main", "learn", "profiles"}));
  EXPECT_EQ(ctx.windows[2].title, "KORVAN \u2014 Learn");
  EXPECT_EQ(ctx.windows[3].url, "index.html#profiles");
  EXPECT_EQ(ctx.default_icon.pixels.size(), 4096u);
  EXPECT_NE(ctx.assets->find("/index.html"), nullptr);

  for (const auto &label : labels) {
    for (const char *granted : {"window:show", "window:hide", "window:set_focus", "window:set_position",
                                "window:start_dragging", "window:default", "event:default"}) {
      EXPECT_TRUE(korvan::permits(ctx, label, granted)) << label << " " << granted;
    }
    // A right that is not granted is refused, even next to other window rights.
    EXPECT_FALSE(korvan::permits(ctx, label, "window:set_size")) << label;
  }
  // A label outside the table gets nothing, not even a right that the known windows share.
  EXPECT_FALSE(korvan::permits(ctx, "elsewhere", "window:show"));
}

} // namespace
