/*
 * Checks how a window is docked beside another one, first as plain arithmetic and then on fake
 * windows. The DockPlan tests feed positions and sizes to plan_dock and compare the resulting
 * position and inner size. The DockWindow tests call dock_window, which picks the anchor, reads
 * the sizes and applies the result. They also cover window calls that fail, by naming the
 * operation in the fake window's failing list.
 */
#include "dock.hpp"

#include "panel_fixture.hpp"

#include <korvan/log.hpp>

using namespace korvan;
using namespace korvan::shell;
using korvan::shell::testing::ShellFixture;
using korvan::testing::fake_monitor;

namespace {
const monitor screen = fake_monitor("s", {0, 0}, {1920, 1080});
}

TEST(DockPlan, SidesFlipAndClampOnTheAnchorsMonitor) {
  const physical_size panel{400, 640};
  const physical_size learn{360, 640};
  struct row {
    const char *what;
    dock_side side;
    physical_position anchor;
    std::optional<monitor> m;
    std::int32_t x;
  };
  // With a 6 px gap, right means anchor x + 400 + 6 and left means anchor x - 360 - 6. From 1512
  // the right side gives 1918, whose far edge 2278 is past 1920, so the window flips to 1146. On
  // the 800 px monitor, 706 is too far right and the flipped -66 is clamped to 0. At the offset
  // monitor, 1564 lies left of 1920, so the result is 1930 + 406 = 2336.
  const row rows[] = {
      {"room on the right", dock_side::right, {100, 50}, screen, 506},
      {"room on the left", dock_side::left, {800, 50}, screen, 434},
      {"right edge flips left", dock_side::right, {1512, 400}, screen, 1146},
      {"left edge flips right", dock_side::left, {10, 400}, screen, 416},
      {"no monitor: no flip", dock_side::right, {1512, 400}, std::nullopt, 1918},
      // Neither side fits on an 800 px monitor: the clamp keeps it inside.
      {"flipped then clamped", dock_side::right, {300, 0}, fake_monitor("n", {0, 0}, {800, 600}), 0},
      {"on a monitor at an offset", dock_side::left, {1930, 0}, fake_monitor("r", {1920, 0}, {1920, 1080}), 2336},
  };
  for (const auto &r : rows) {
    const dock_plan plan = plan_dock(r.side, r.anchor, panel, learn, learn, r.m);
    EXPECT_EQ(plan.position.x, r.x) << r.what;
    EXPECT_EQ(plan.position.y, r.anchor.y) << r.what << ": the tops align";
  }
}

TEST(DockPlan, HeightFollowsTheAnchorLessTheFrame) {
  struct row {
    std::uint32_t anchor_h, outer_h, inner_h, expected;
  };
  // The outer height is the anchor's, but at least 360; the frame, outer less inner, is then taken
  // off. In the third row 640 - (680 - 640) = 600. In the fourth, 360 less a frame of 400 would
  // fall below zero, and 200 is used.
  const row rows[] = {
      {640, 640, 640, 640}, // frameless: as high as the anchor
      {300, 640, 640, 360}, // never lower than 360 outer
      {640, 680, 640, 600}, // a 40 px frame comes off
      {300, 800, 400, 200}, // frame larger than 360: the inner floor of 200 holds
      {640, 600, 640, 640}, // an inner size above the outer counts as no frame
  };
  for (const auto &r : rows) {
    const dock_plan plan =
        plan_dock(dock_side::right, {0, 0}, {400, r.anchor_h}, {360, r.outer_h}, {350, r.inner_h}, std::nullopt);
    // The width is not adapted to the anchor: the inner 350 passes through unchanged.
    EXPECT_EQ(plan.inner, (physical_size{350, r.expected})) << r.anchor_h << "/" << r.outer_h << "/" << r.inner_h;
  }
}

struct DockWindow : ShellFixture {};

TEST_F(DockWindow, LearnGoesLeftOfAVisiblePanelAtTheRightEdge) {
  win("panel").state.visible = true;
  win("panel").state.position = {1512, 400};
  dock_window(application(), "learn", dock_side::right);
  // The right side would start at 1512 + 400 + 6 = 1918 and leave the monitor, hence the flip.
  EXPECT_EQ(win("learn").state.position, (physical_position{1512 - 360 - 6, 400}));
  EXPECT_EQ(win("learn").state.inner, (physical_size{360, 640}));
  EXPECT_FALSE(win("learn").state.visible) << "the page shows it afterwards";
}

TEST_F(DockWindow, ProfilesGoLeftOfMainWhenThePanelIsHidden) {
  win("panel").state.position = {1512, 400};
  win("main").state.position = {600, 100};
  win("main").state.frame = {0, 30};
  win("main").state.inner = {1080, 780};
  // The main window becomes the anchor although it is hidden too. Its outer height, 780 + 30 =
  // 810, is what the frameless profiles window takes over.
  dock_window(application(), "profiles", dock_side::left);
  EXPECT_EQ(win("profiles").state.position, (physical_position{600 - 300 - 6, 100}));
  EXPECT_EQ(win("profiles").state.inner, (physical_size{300, 810}));
}

TEST_F(DockWindow, APanelThatCannotSayIfItIsVisibleIsNoAnchor) {
  win("panel").state.visible = true;
  // A failed visibility query counts as hidden, so the main window is used instead.
  win("panel").state.failing = {"is_visible"};
  win("main").state.position = {100, 100};
  dock_window(application(), "learn", dock_side::right);
  EXPECT_EQ(win("learn").state.position, (physical_position{100 + 1080 + 6, 100}));
}

TEST_F(DockWindow, NothingMovesWithoutTheSizes) {
  win("learn").state.position = {5, 5};
  win("learn").state.failing = {"inner_size"};
  dock_window(application(), "learn", dock_side::right);
  EXPECT_EQ(win("learn").state.position, (physical_position{5, 5}));
  dock_window(application(), "missing", dock_side::right); // no such window: nothing happens
}

TEST_F(DockWindow, DroppedWindowErrorsAreLoggedWithWhatWasBeingDone) {
  std::vector<std::string> lines;
  set_log_sink([&](const std::string &line) { lines.push_back(line); });
  win("learn").state.failing = {"set_position", "set_size"};
  win("panel").state.failing = {"is_visible"};
  dock_window(application(), "learn", dock_side::right);
  // The sink holds a reference to the local lines, so it has to be replaced before the test
  // returns.
  set_log_sink({});
  // A refused move does not stop the sizing; each failure gets its own line, in the order of the
  // calls.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "asking whether the window panel is visible: the window layer refused",
                       "docking the window learn: moving it: the window layer refused",
                       "docking the window learn: sizing it: the window layer refused",
                   }));
}
