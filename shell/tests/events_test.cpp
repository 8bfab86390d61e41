/*
 * Sends window events straight to handle_window_event and checks which windows stay visible and
 * whether the panel's hiding time is recorded. The fixture registers an empty event handler, so
 * these direct calls are the only way in, which lets each test choose the time of an event.
 */
#include "events.hpp"

#include "panel_fixture.hpp"

using namespace korvan;
using namespace korvan::shell;
using korvan::shell::testing::at_ms;
using korvan::shell::testing::ShellFixture;

namespace {

struct WindowEvents : ShellFixture {
  // The handler gets the event by reference and may mark its close as prevented, so the copy for
  // the tests is taken afterwards.
  void send(const char *label, window_event e, long long ms = 0) {
    handle_window_event(application(), win(label), e, at_ms(ms));
    last = e;
  }
  window_event last{window_event_kind::moved};
};

} // namespace

TEST_F(WindowEvents, ClosingOnlyHides) {
  for (const char *label : {"panel", "main", "learn", "profiles"}) {
    win(label).state.visible = true;
    send(label, window_event(window_event_kind::close_requested));
    EXPECT_TRUE(last.close_prevented()) << label;
    EXPECT_FALSE(win(label).state.visible) << label;
  }
  // The mark belongs to hiding by focus loss; a close must not make the next tray click count as
  // part of it.
  EXPECT_FALSE(state()->hidden_at.peek()) << "a close leaves no mark";
  EXPECT_FALSE(fake.backend->exit_code);
}

TEST_F(WindowEvents, ThePanelHidesOnFocusLossAndRecordsWhen) {
  win("panel").state.visible = true;
  send("panel", window_event::focus(false), 42);
  EXPECT_FALSE(win("panel").state.visible);
  EXPECT_EQ(state()->hidden_at.peek(), at_ms(42));
}

TEST_F(WindowEvents, AVisibleLearnWindowKeepsThePanelProfilesDoNot) {
  win("panel").state.visible = true;
  win("learn").state.visible = true;
  send("panel", window_event::focus(false));
  EXPECT_TRUE(win("panel").state.visible);

  // Learn has to be hidden first, or it would keep the panel open and mask the effect of profiles.
  win("learn").state.visible = false;
  win("profiles").state.visible = true;
  send("panel", window_event::focus(false));
  EXPECT_FALSE(win("panel").state.visible);
}

TEST_F(WindowEvents, OtherEventsAreIgnored) {
  for (const char *label : {"main", "learn"}) win(label).state.visible = true;
  win("panel").state.visible = true;
  // Losing the focus hides only the panel, and the panel ignores gaining the focus, moves and new
  // sizes.
  send("main", window_event::focus(false));
  send("learn", window_event::focus(false));
  send("panel", window_event::focus(true));
  send("panel", window_event::moved({10, 10}));
  send("panel", window_event::resized({10, 10}));
  for (const char *label : {"panel", "main", "learn"}) EXPECT_TRUE(win(label).state.visible) << label;
  EXPECT_FALSE(state()->hidden_at.peek());
}
