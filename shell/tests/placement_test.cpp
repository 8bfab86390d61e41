#include "placement.hpp"

#include <korvan/testing/fake_backend.hpp>

#include <gtest/gtest.h>

using namespace korvan;
using namespace korvan::shell;
using korvan::testing::fake_monitor;

namespace {
const monitor full_hd = fake_monitor("a", {0, 0}, {1920, 1080});
const physical_size panel{400, 640};
} // namespace

TEST(PanelPlacement, BesideTheTrayIcon) {
  // Taskbar at the bottom: centred on the icon, clamped to the right margin, 8 px above.
  EXPECT_EQ(place_panel(full_hd, panel, rect{1700, 1048, 24, 32}), (physical_position{1512, 400}));
  // Taskbar at the top: 8 px below the icon.
  EXPECT_EQ(place_panel(full_hd, panel, rect{1000, 0, 24, 32}), (physical_position{812, 40}));
  // Left of the monitor: the left margin holds.
  EXPECT_EQ(place_panel(full_hd, panel, rect{0, 1048, 24, 32}), (physical_position{8, 400}));
}

TEST(PanelPlacement, MenuFallbackNearTheBottomRightCorner) {
  EXPECT_EQ(fallback_anchor(full_hd), (rect{1880, 1040, 32, 32}));
  EXPECT_EQ(place_panel(full_hd, panel, std::nullopt), (physical_position{1512, 392}));
}

TEST(PanelPlacement, StaysOnThePanelsOwnMonitor) {
  // The tray lies on the left monitor, the panel on the right one.
  const monitor right = fake_monitor("b", {1920, 0}, {1280, 1024});
  EXPECT_EQ(place_panel(right, panel, rect{1700, 1048, 24, 32}), (physical_position{1928, 376}));
}

TEST(PanelPlacement, AMonitorTooSmallKeepsTheTopLeftMarginsOnScreen) {
  const monitor tiny = fake_monitor("t", {100, 50}, {410, 600});
  EXPECT_EQ(place_panel(tiny, panel, rect{450, 620, 24, 32}), (physical_position{108, 58}));
}

TEST(PanelPlacement, RoundsHalvesAwayFromZero) {
  // An odd icon width puts the centre on a half pixel.
  EXPECT_EQ(place_panel(full_hd, panel, rect{1000, 1048, 25, 32}).x, 813);
}

/** A monitor whose work area leaves out a dock. */
monitor with_work_area(monitor m, rect work) {
  m.work_area = work;
  return m;
}

TEST(PanelPlacement, FitsTheWorkAreaBesideTheIconAtAnyScale) {
  // 1920 × 1080 device pixels at scale 2 is 960 × 540 logical: the 400 × 640
  // panel (800 × 1280 device) cannot keep its height there.
  const monitor hd_dock_bottom = with_work_area(fake_monitor("s", {0, 0}, {1920, 1080}, 2), {0, 0, 1920, 1048});
  const monitor hd_dock_top = with_work_area(fake_monitor("s", {0, 0}, {1920, 1080}, 2), {0, 32, 1920, 1048});
  const monitor hd_scale1 = with_work_area(full_hd, {0, 0, 1920, 1048});
  struct row {
    const char *what;
    monitor m;
    physical_size wanted;
    std::optional<rect> anchor;
    physical_size size;
    physical_position at;
  };
  const row rows[] = {
      {"scale 2, dock below", hd_dock_bottom, {800, 1280}, rect{1880, 1048, 32, 32}, {800, 1032}, {1112, 8}},
      {"scale 2, dock above", hd_dock_top, {800, 1280}, rect{1000, 0, 32, 32}, {800, 1032}, {616, 40}},
      {"scale 2, menu fallback", hd_dock_bottom, {800, 1280}, std::nullopt, {800, 1024}, {1112, 8}},
      {"scale 1 keeps its size", hd_scale1, {400, 640}, rect{1700, 1048, 24, 32}, {400, 640}, {1512, 400}},
      {"narrow monitor",
       fake_monitor("n", {0, 0}, {300, 1080}),
       {400, 640},
       rect{200, 1048, 24, 32},
       {284, 640},
       {8, 400}},
      {"icon on another monitor",
       fake_monitor("o", {1920, 0}, {1280, 600}),
       {400, 640},
       rect{1700, 1048, 24, 32},
       {400, 584},
       {1928, 8}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    const physical_size size = fit_panel(r.m, r.wanted, r.anchor);
    EXPECT_EQ(size, r.size);
    const physical_position at = place_panel(r.m, size, r.anchor);
    EXPECT_EQ(at, r.at);
    // Inside the bounds by the gap, and clear of the icon on its monitor.
    const rect b = panel_bounds(r.m);
    EXPECT_GE(at.x, b.x + panel_gap_px);
    EXPECT_GE(at.y, b.y + panel_gap_px);
    EXPECT_LE(at.x + size.width, b.x + b.width - panel_gap_px);
    EXPECT_LE(at.y + size.height, b.y + b.height - panel_gap_px);
    if (r.anchor && r.anchor->y < r.m.position.y + r.m.size.height && r.anchor->y + r.anchor->height > r.m.position.y) {
      EXPECT_TRUE(at.y + size.height <= r.anchor->y || at.y >= r.anchor->y + r.anchor->height);
    }
  }
}

TEST(PanelPlacement, AnEmptyWorkAreaFallsBackToTheMonitor) {
  const monitor m = with_work_area(full_hd, {0, 0, 0, 0});
  EXPECT_EQ(panel_bounds(m), (rect{0, 0, 1920, 1080}));
  EXPECT_EQ(fit_panel(m, panel, rect{1700, 1048, 24, 32}), panel);
}

TEST(WidgetMonitor, MarginsAroundEachMonitor) {
  const monitor m = fake_monitor("m", {1000, 200}, {800, 600});
  struct row {
    double x, y;
    bool accepted;
  };
  const row rows[] = {
      {1000 - 79, 200 - 23, true},   // up to 80 px left and 24 px above
      {1000 - 80, 300, false},       //
      {1200, 200 - 24, false},       //
      {1000 + 800 - 41, 300, true},  // at least 40 px inside the right edge
      {1000 + 800 - 40, 300, false}, //
      {1200, 200 + 600 - 25, true},  // at least 24 px inside the bottom edge
      {1200, 200 + 600 - 24, false}, //
  };
  for (const auto &r : rows) EXPECT_EQ(widget_monitor({m}, r.x, r.y).has_value(), r.accepted) << r.x << "," << r.y;
}

TEST(WidgetMonitor, TheFirstAcceptingMonitorInListOrder) {
  const monitor left = fake_monitor("left", {0, 0}, {1920, 1080});
  const monitor right = fake_monitor("right", {1920, 0}, {1920, 1080});
  EXPECT_EQ(widget_monitor({left, right}, 2500, 10)->name, "right");
  // (1870, 10) lies on both by the margins; the list order decides.
  EXPECT_EQ(widget_monitor({right, left}, 1870, 10)->name, "right");
  EXPECT_EQ(widget_monitor({left, right}, 1870, 10)->name, "left");
  EXPECT_FALSE(widget_monitor({left, right}, 5000, 10));
  EXPECT_FALSE(widget_monitor({}, 0, 0));
}

TEST(WidgetPlacement, AStoredPlaceIsPulledInsideAtEveryScale) {
  monitor hidpi = fake_monitor("hidpi", {0, 0}, {1920, 1080}, 2);
  hidpi.work_area = rect{0, 0, 1920, 1048};
  const monitor right = fake_monitor("b", {1920, 0}, {1280, 1024});
  struct row {
    const char *what;
    const monitor &m;
    physical_size wanted;
    physical_position at;
    physical_size size;
    physical_position placed;
  };
  const row rows[] = {
      {"inside stays", full_hd, panel, {1480, 440}, panel, {1480, 440}},
      {"past the right and bottom edges", full_hd, panel, {1860, 1050}, panel, {1520, 440}},
      {"left of and above the monitor, as accepted", full_hd, panel, {-79, -23}, panel, {-79, -23}},
      {"at scale 2, taller than the work area", hidpi, {800, 1280}, {1480, 440}, {800, 1048}, {1120, 0}},
      {"on a second monitor", right, panel, {3100, 900}, panel, {2800, 384}},
  };
  for (const auto &r : rows) {
    const physical_size size = fit_widget(r.m, r.wanted);
    EXPECT_EQ(size, r.size) << r.what;
    EXPECT_EQ(place_widget(r.m, size, r.at), r.placed) << r.what;
  }
}
