/*
 * Plays tray clicks, focus losses and widget commands against the panel window and checks where it
 * ends up, whether it shows and how it is stacked. toggle_panel and handle_window_event share the
 * PanelState: a focus loss leaves a time mark in it that the next click reads, and its widget flag
 * changes what both of them do. Times are passed in, so the limit between one click and the next
 * is tested to the millisecond. Later tests take away the monitor, the state or the panel itself.
 */
#include "panel.hpp"

#include "events.hpp"
#include "panel_fixture.hpp"

#include <algorithm>
#include <functional>

using namespace korvan;
using namespace korvan::shell;
using korvan::shell::testing::at_ms;
using korvan::shell::testing::ShellFixture;

namespace {

// Sits at the bottom edge of the 1920 × 1080 screen, since 1048 + 32 = 1080, with its centre at x
// 1712.
const rect icon{1700, 1048, 24, 32};

struct TogglePanel : ShellFixture {
  // Passes the time on to the handler, so a test decides how old the mark is at the next click.
  void lose_focus(const char *label, long long ms) {
    window_event e = window_event::focus(false);
    handle_window_event(application(), win(label), e, at_ms(ms));
  }
};

} // namespace

TEST_F(TogglePanel, ShowsThePanelPlacedBesideTheIconWithTheFocus) {
  toggle_panel(application(), icon, at_ms(0));
  auto &panel = win("panel");
  EXPECT_TRUE(panel.state.visible);
  EXPECT_TRUE(panel.state.focused);
  // x is the icon's centre less half the panel, 1712 - 200; y is 1048 - 8 - 640, which leaves a
  // gap of 8 px above the icon.
  EXPECT_EQ(panel.state.position, (physical_position{1512, 400}));

  toggle_panel(application(), icon, at_ms(5000));
  EXPECT_FALSE(panel.state.visible) << "a click on a shown panel hides it";
  EXPECT_FALSE(state()->hidden_at.peek()) << "and leaves no mark";
}

TEST_F(TogglePanel, FitsThePanelToASmallMonitorAndGrowsItBackOnALargeOne) {
  auto &panel = win("panel");
  // 960 × 540 logical at scale 2, a dock along the bottom; the frame comes off the inner size.
  monitor hidpi = korvan::testing::fake_monitor("hidpi", {0, 0}, {1920, 1080}, 2);
  hidpi.work_area = rect{0, 0, 1920, 1048};
  panel.state.current = hidpi;
  panel.state.inner = {800, 1280};
  panel.state.frame = {2, 20};
  toggle_panel(application(), rect{1880, 1048, 32, 32}, at_ms(0));
  // The defined 400 × 640 is 800 × 1280 at scale 2. The height is cut to 1048 - 8 - 8 = 1032, and
  // the frame of 2 × 20 then leaves 798 × 1012.
  EXPECT_EQ(panel.state.inner, (physical_size{798, 1012}));
  // Centred on the icon, x would be 1896 - 400 = 1496; the right margin pulls it back to 1920 -
  // 800 - 8 = 1112.
  EXPECT_EQ(panel.state.position, (physical_position{1112, 8}));

  // This click only hides the panel; the one at 10000 fits it again.
  toggle_panel(application(), icon, at_ms(5000));
  panel.state.current = screen;
  panel.state.frame = {};
  toggle_panel(application(), icon, at_ms(10000));
  // Fitting starts from the defined size, not from the current one, or the panel would stay shrunk
  // after one visit to a small monitor.
  EXPECT_EQ(panel.state.inner, (physical_size{400, 640})) << "the defined size, at scale 1";
  EXPECT_EQ(panel.state.position, (physical_position{1512, 400}));
}

TEST_F(TogglePanel, AClickRightAfterAFocusLossHideOnlyClearsTheMark) {
  // The click on the tray icon takes the focus first: the panel hides itself...
  toggle_panel(application(), icon, at_ms(0));
  lose_focus("panel", 1000);
  EXPECT_FALSE(win("panel").state.visible);
  // ...and the click itself, 299 ms later, must not open it again.
  toggle_panel(application(), icon, at_ms(1299));
  EXPECT_FALSE(win("panel").state.visible);
  // The click uses up the mark, so it can swallow one click at most.
  EXPECT_FALSE(state()->hidden_at.peek());
  // The next click opens it.
  toggle_panel(application(), icon, at_ms(1350));
  EXPECT_TRUE(win("panel").state.visible);
}

TEST_F(TogglePanel, AMarkOf300MsOrMoreIsNoLongerTheSameClick) {
  toggle_panel(application(), icon, at_ms(0));
  lose_focus("panel", 1000);
  // Exactly 300 ms after the mark: the limit itself already counts as a new click.
  toggle_panel(application(), icon, at_ms(1300));
  EXPECT_TRUE(win("panel").state.visible);
}

TEST_F(TogglePanel, AFocusLossAfterTheClickFindsThePanelHidden) {
  toggle_panel(application(), icon, at_ms(0));
  toggle_panel(application(), icon, at_ms(1000)); // the click hides it
  lose_focus("panel", 1010);                      // the focus loss arrives late
  EXPECT_FALSE(win("panel").state.visible);
  // The click comes 390 ms after the late focus loss, so it opens the panel whether or not that
  // loss left a mark.
  toggle_panel(application(), icon, at_ms(1400)); // more than 300 ms on: shown again
  EXPECT_TRUE(win("panel").state.visible);
}

TEST_F(TogglePanel, WithoutMonitorOrSizeThePanelShowsWhereItWas) {
  auto &panel = win("panel");
  panel.state.position = {33, 44};
  // Without a current monitor there is nothing to place the panel on, but the click must still
  // show it.
  panel.state.current.reset();
  toggle_panel(application(), icon, at_ms(0));
  EXPECT_TRUE(panel.state.visible);
  EXPECT_EQ(panel.state.position, (physical_position{33, 44}));

  toggle_panel(application(), icon, at_ms(1000));
  panel.state.current = screen;
  // The monitor is back, but now the size cannot be read; placement is skipped again and the panel
  // still appears.
  panel.state.failing = {"outer_size"};
  toggle_panel(application(), icon, at_ms(2000));
  EXPECT_TRUE(panel.state.visible);
  EXPECT_EQ(panel.state.position, (physical_position{33, 44}));
}

TEST_F(TogglePanel, AWidgetIsLiftedNeverHidden) {
  ASSERT_TRUE(set_widget_mode(application(), true));
  auto &panel = win("panel");
  EXPECT_TRUE(panel.state.visible);
  EXPECT_FALSE(panel.state.focused) << "pinning does not take the focus";
  EXPECT_TRUE(panel.state.always_on_bottom);
  EXPECT_FALSE(panel.state.always_on_top);
  panel.state.position = {50, 60};

  toggle_panel(application(), icon, at_ms(0));
  EXPECT_TRUE(panel.state.visible);
  EXPECT_TRUE(panel.state.focused);
  EXPECT_FALSE(panel.state.always_on_bottom) << "lifted above other windows";
  EXPECT_EQ(panel.state.position, (physical_position{50, 60})) << "a widget is not moved";

  // In widget mode a focus loss undoes the lift: the panel goes back to the bottom instead of
  // hiding.
  lose_focus("panel", 100);
  EXPECT_TRUE(panel.state.visible) << "a widget stays when it loses the focus";
  EXPECT_TRUE(panel.state.always_on_bottom);
  EXPECT_FALSE(state()->hidden_at.peek());
  // Only 50 ms after the focus loss, but with no mark left the click is not swallowed.
  toggle_panel(application(), icon, at_ms(150)); // even right after the focus loss
  EXPECT_TRUE(panel.state.visible);
}

TEST_F(TogglePanel, LeavingWidgetModeKeepsThePanelAsItWas) {
  ASSERT_TRUE(set_widget_mode(application(), true));
  win("panel").state.position = {50, 60};
  ASSERT_TRUE(set_widget_mode(application(), false));
  auto &panel = win("panel");
  EXPECT_TRUE(panel.state.visible);
  EXPECT_EQ(panel.state.position, (physical_position{50, 60}));
  // Back to the normal stacking: above other windows, and no longer at the bottom.
  EXPECT_TRUE(panel.state.always_on_top);
  EXPECT_FALSE(panel.state.always_on_bottom);
  EXPECT_TRUE(panel.state.skip_taskbar);
  lose_focus("panel", 0);
  EXPECT_FALSE(panel.state.visible) << "the next focus loss hides it again";

  ASSERT_TRUE(set_widget_mode(application(), false));
  EXPECT_FALSE(panel.state.visible) << "switching off never shows a hidden panel";
}

TEST_F(TogglePanel, SwitchingWidgetModeClearsTheMark) {
  toggle_panel(application(), icon, at_ms(0));
  lose_focus("panel", 1000);
  // The mode was already off, yet the call clears the mark. Otherwise the click at 1100, just 100
  // ms after the focus loss, would be swallowed.
  ASSERT_TRUE(set_widget_mode(application(), false));
  toggle_panel(application(), icon, at_ms(1100));
  EXPECT_TRUE(win("panel").state.visible);
}

TEST_F(TogglePanel, WidgetModeFailuresAreAnsweredTheFlagKeepsItsValue) {
  win("panel").state.failing = {"set_always_on_bottom"};
  auto s = set_widget_mode(application(), true);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "the window layer refused");
  // The flag is not rolled back: it started as false and keeps the requested true, while the panel
  // stays hidden.
  EXPECT_TRUE(state()->widget_mode.load());
  EXPECT_FALSE(win("panel").state.visible);
}

TEST_F(TogglePanel, WidgetPosition) {
  // The panel must start more than 40 px inside the right edge, so x = 1880 is just refused.
  auto s = set_widget_position(application(), 1920 - 40, 10);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "that position is not on any connected monitor");
  // The margins are checked before rounding: -79.5 is accepted, then halves go away from zero and
  // give -80, a value that would itself be refused.
  ASSERT_TRUE(set_widget_position(application(), -79.5, -23.4));
  EXPECT_EQ(win("panel").state.position, (physical_position{-80, -23}));
  win("panel").state.failing = {"available_monitors"};
  EXPECT_EQ(set_widget_position(application(), 10, 10).message(), "the window layer refused");
}

TEST_F(TogglePanel, AStoredWidgetPlaceIsPulledInsideTheScreenAtScale2) {
  // 960 × 540 logical: the panel's 400 × 640 is 800 × 1280 here, taller than the screen.
  auto &panel = win("panel");
  monitor hidpi = korvan::testing::fake_monitor("hidpi", {0, 0}, {1920, 1080}, 2);
  hidpi.work_area = rect{0, 0, 1920, 1048};
  panel.state.monitors = {hidpi};
  panel.state.current = hidpi;
  panel.state.inner = {800, 1280};
  ASSERT_TRUE(set_widget_position(application(), 1480, 440));
  // A widget may fill the whole work area, without the 8 px gaps kept beside the tray icon: the
  // height becomes 1048, x becomes 1920 - 800 = 1120 and y becomes 0.
  EXPECT_EQ(panel.state.inner, (physical_size{800, 1048}));
  EXPECT_EQ(panel.state.position, (physical_position{1120, 0}));

  // Pinned with no stored place, where it stands: fitted in as well.
  ASSERT_TRUE(set_widget_mode(application(), false));
  // Undoes the shrinking, so that pinning has to fit the panel by itself.
  panel.state.inner = {800, 1280};
  panel.state.position = {1500, 100};
  ASSERT_TRUE(set_widget_mode(application(), true));
  EXPECT_EQ(panel.state.inner, (physical_size{800, 1048}));
  EXPECT_EQ(panel.state.position, (physical_position{1120, 0}));
}

TEST_F(TogglePanel, OpenFullWindowShowsMainAndHidesThePanel) {
  ASSERT_TRUE(set_widget_mode(application(), true));
  win("main").state.minimized = true;
  open_main_window(application());
  EXPECT_TRUE(win("main").state.visible);
  EXPECT_FALSE(win("main").state.minimized);
  EXPECT_TRUE(win("main").state.focused);
  // Opening main hides even a pinned panel, which a focus loss would not do.
  EXPECT_FALSE(win("panel").state.visible);
  EXPECT_TRUE(state()->widget_mode.load()) << "widget mode is left as it was";
}

TEST_F(TogglePanel, AHiddenWidgetComesBackWhereItWasLeft) {
  auto &panel = win("panel");
  // Writing the fake's position sends no event, so the move is also reported to the handler, which
  // is how the program learns of it.
  const auto moved = [&](physical_position at) {
    panel.state.position = at;
    window_event e = window_event::moved(at);
    handle_window_event(application(), panel, e, at_ms(0));
  };
  // Placed beside the tray before it was pinned: that place is not the widget's.
  toggle_panel(application(), icon, at_ms(0));
  moved({1512, 400});
  ASSERT_TRUE(set_widget_mode(application(), true));
  ASSERT_TRUE(set_widget_position(application(), 300, 200));
  // Each way of hiding it, then a tray click, with the window manager forgetting
  // the place of a hidden window; a move by the user while pinned counts.
  const std::vector<std::pair<const char *, std::function<void()>>> hides = {
      {"its close button", [&] { ASSERT_TRUE(panel.hide()); }},
      {"a close request",
       [&] {
         window_event close(window_event_kind::close_requested);
         handle_window_event(application(), panel, close, at_ms(0));
       }},
      {"Open full window", [&] { open_main_window(application()); }},
  };
  // The place expected after the next click; each round ends by moving it.
  physical_position left{300, 200};
  for (const auto &[how, hide] : hides) {
    hide();
    ASSERT_FALSE(panel.state.visible) << how;
    // Set without a moved event, so the program is not told and must rely on the place it
    // remembered.
    panel.state.position = {0, 0};
    // Drops the earlier calls, so the order checked below belongs to this click alone.
    panel.calls.clear();
    toggle_panel(application(), icon, at_ms(5000));
    EXPECT_TRUE(panel.state.visible && panel.state.focused) << how;
    EXPECT_EQ(panel.state.position, left) << how;
    const auto at = [&](const char *op) { return std::find(panel.calls.begin(), panel.calls.end(), op); };
    // A missing set_position fails here too, since find then returns the end of the list.
    EXPECT_LT(at("set_position"), at("show")) << how << ": put back before it is shown";
    // A new place for each round, (340, 230) after the first, shows that the latest move is
    // restored and not the one from set_widget_position.
    left = {left.x + 40, left.y + 30};
    moved(left);
  }
  // A widget that is shown is lifted where it stands.
  panel.calls.clear();
  toggle_panel(application(), icon, at_ms(9000));
  EXPECT_EQ(std::count(panel.calls.begin(), panel.calls.end(), "set_position"), 0);
}

TEST_F(TogglePanel, WorksWithoutThePanelState) {
  // Replaces the application from SetUp with one that has no PanelState registered.
  start(false);
  toggle_panel(application(), icon, at_ms(0));
  lose_focus("panel", 10);
  toggle_panel(application(), icon, at_ms(20)); // no mark was kept, so this opens it
  EXPECT_TRUE(win("panel").state.visible);
  // Succeeds although there is no flag to set, so the panel is treated as an ordinary one by the
  // click that follows.
  ASSERT_TRUE(set_widget_mode(application(), true));
  toggle_panel(application(), icon, at_ms(30)); // the widget test counts as off
  EXPECT_FALSE(win("panel").state.visible);
}

TEST_F(TogglePanel, WithoutAPanelWindow) {
  // Starts again with the panel left out of the window list. The click then has nothing to act on,
  // main can still be opened, and the widget calls answer with an error.
  start(true, {"panel"});
  toggle_panel(application(), icon, at_ms(0));
  open_main_window(application());
  EXPECT_TRUE(win("main").state.visible);
  EXPECT_EQ(set_widget_mode(application(), true).message(), "no panel window");
  EXPECT_EQ(set_widget_position(application(), 0, 0).message(), "no panel window");
}
