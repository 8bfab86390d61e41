/*
 * Checks the tray icon by calling the handlers that build_tray registered with the fake backend,
 * as the system would on a click or a menu choice. The fixture builds the tray once before each
 * test, and the results are read from the fake windows and the exit code. The panel and main
 * windows start hidden, so a visible one is the work of the event just sent.
 */
#include "tray.hpp"

#include "panel_fixture.hpp"

using namespace korvan;
using namespace korvan::shell;
using korvan::shell::testing::ShellFixture;

namespace {

struct Tray : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    // The base SetUp has to come first, since the tray is built on its application. A failed
    // ASSERT here skips the test body, so spec() has a tray to return.
    ASSERT_TRUE(build_tray(application()));
    ASSERT_TRUE(fake.backend->tray);
  }
  tray_spec &spec() { return *fake.backend->tray; }
  void event(tray_event_kind kind, mouse_button button, button_state st) {
    tray_event e;
    e.kind = kind;
    e.button = button;
    e.state = st;
    e.icon_rect = rect{1700, 1048, 24, 32};
    spec().on_event(application(), e);
  }
};

} // namespace

TEST_F(Tray, IconTooltipAndMenu) {
  EXPECT_EQ(spec().id, "korvan-tray");
  EXPECT_EQ(spec().tooltip, "KORVAN \u2014 Vedic sky & time");
  EXPECT_FALSE(spec().menu_on_left_click);
  // Stops the test here if the count differs, since the loop indexes three items.
  ASSERT_EQ(spec().menu.size(), 3U);
  const std::pair<const char *, const char *> items[] = {
      {"panel", "Show panel"}, {"open", "Open full window"}, {"quit", "Quit KORVAN"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(spec().menu[i].id, items[i].first);
    EXPECT_EQ(spec().menu[i].text, items[i].second);
    EXPECT_TRUE(spec().menu[i].enabled);
  }
  for (auto *w : fake.backend->windows) EXPECT_FALSE(w->state.visible) << w->label();
}

TEST_F(Tray, OnlyAReleasedLeftClickTogglesThePanelBesideTheIcon) {
  // Each of these four differs from a released left click in one respect: button still down, other
  // button, double click, pointer entering.
  event(tray_event_kind::click, mouse_button::left, button_state::down);
  event(tray_event_kind::click, mouse_button::right, button_state::up);
  event(tray_event_kind::double_click, mouse_button::left, button_state::up);
  event(tray_event_kind::enter, mouse_button::left, button_state::up);
  EXPECT_FALSE(win("panel").state.visible);
  event(tray_event_kind::click, mouse_button::left, button_state::up);
  EXPECT_TRUE(win("panel").state.visible);
  EXPECT_EQ(win("panel").state.position, (physical_position{1512, 400}));
}

TEST_F(Tray, MenuItems) {
  spec().on_menu(application(), "panel");
  EXPECT_TRUE(win("panel").state.visible);
  // A menu choice carries no icon rectangle, and the expected y is 392, not the 400 of a click on
  // the icon.
  EXPECT_EQ(win("panel").state.position, (physical_position{1512, 392}));
  spec().on_menu(application(), "open");
  EXPECT_TRUE(win("main").state.visible);
  EXPECT_FALSE(win("panel").state.visible);
  // An unknown id is ignored; above all it must not quit.
  spec().on_menu(application(), "unknown");
  EXPECT_FALSE(fake.backend->exit_code);
  spec().on_menu(application(), "quit");
  EXPECT_EQ(fake.backend->exit_code, 0);
}

TEST_F(Tray, ATrayThatCannotBeAddedFailsStartUp) {
  // Set after SetUp has built a tray, so it is the second build that is refused. The backend's
  // text has to come through unchanged.
  fake.backend->refuse_tray = "no notification area";
  auto s = build_tray(application());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "no notification area");
}
