/*
 * Tests the bridge between pages and the application on a fake backend, without real windows. The
 * fixture starts an application with two windows and a few commands; tests send JSON messages as
 * the first window and look at the answer, the count of handler runs and what the fake windows
 * recorded. They cover argument checks, unknown commands, the origin of the page, window
 * permissions, events and closing.
 */
#include <korvan/builder.hpp>
#include <korvan/testing/fake_backend.hpp>

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

const korvan::embedded_asset *no_asset(std::string_view) noexcept { return nullptr; }
const korvan::asset_table empty_table{&no_asset, nullptr, 0};

// One capability covers both windows. It names neither set_size nor close, which the permission
// test relies on.
korvan::context two_windows() {
  korvan::context ctx;
  ctx.windows = {{.label = "main", .url = "index.html", .title = "A"},
                 {.label = "side", .url = "index.html#side", .title = "B"}};
  ctx.assets = &empty_table;
  ctx.capabilities = {{"pages",
                       {"main", "side"},
                       {"event:default", "window:default", "window:show", "window:hide", "window:set_focus",
                        "window:set_position", "window:start_dragging"}}};
  return ctx;
}

struct bridge : ::testing::Test {
  // Counts each entry into the handler, so a test can tell a call refused beforehand from one the
  // handler answered.
  int bodies_run = 0;
  korvan::testing::fake_app fake;

  void SetUp() override {
    korvan::builder b;
    b.invoke_handler(
        {{"save_text", {{"name", korvan::arg_type::string}, {"text", korvan::arg_type::string}}},
         {"set_widget_mode", {{"on", korvan::arg_type::boolean}}},
         {"set_widget_position", {{"x", korvan::arg_type::number}, {"y", korvan::arg_type::number}}},
         {"declined", {}}},
        [this](korvan::app &, std::string_view name, const json &args) -> std::optional<korvan::command_result> {
          // Counted before the name is looked at, so a declined call counts too.
          ++bodies_run;
          if (name == "declined") {
            return std::nullopt;
          }
          // Echoes the arguments as the result.
          return korvan::command_result(args);
        });
    auto started = korvan::testing::start_fake(b, two_windows());
    ASSERT_TRUE(started.ok()) << started.message();
    fake = std::move(started).value();
  }

  // Sends as the window "main", the first one; uri is the address of the document the message
  // claims to come from, by default one of the application's own.
  korvan::command_result page(const json &msg, std::string_view uri = "korvan://localhost/index.html") {
    return fake.backend->page_message(*fake.backend->windows.at(0), msg.dump(), uri);
  }
  korvan::command_result call(const std::string &cmd, const json &args) {
    return page({{"kind", "invoke"}, {"cmd", cmd}, {"args", args}});
  }
};

TEST_F(bridge, RefusesMissingOrMistypedArgumentsBeforeAnyBody) {
  struct row {
    const char *cmd;
    json args;
    const char *message;
  };
  // Arguments are checked in declared order, so an empty object is reported for "name" and not for
  // "text". A null value counts as missing, not as mistyped.
  const row rows[] = {
      {"save_text", json::object(), "command save_text needs the argument name"},
      {"save_text", {{"name", "a.txt"}}, "command save_text needs the argument text"},
      {"save_text", {{"name", 7}, {"text", "t"}}, "command save_text: the argument name must be a string"},
      {"set_widget_mode", {{"on", "yes"}}, "command set_widget_mode: the argument on must be a boolean"},
      {"set_widget_mode", {{"on", nullptr}}, "command set_widget_mode needs the argument on"},
      {"set_widget_position", {{"x", 1}, {"y", "2"}}, "command set_widget_position: the argument y must be a number"},
  };
  for (const auto &r : rows) {
    const auto answer = call(r.cmd, r.args);
    ASSERT_FALSE(answer.ok()) << r.cmd << " " << r.args;
    EXPECT_EQ(answer.message(), r.message);
  }
  // An array in place of the arguments object is refused as well.
  const auto not_object = page({{"kind", "invoke"}, {"cmd", "save_text"}, {"args", json::array()}});
  EXPECT_FALSE(not_object.ok());
  EXPECT_EQ(bodies_run, 0);

  // Unknown keys are ignored; a valid call reaches the body once.
  const auto good = call("set_widget_position", {{"x", 1.5}, {"y", -2}, {"extra", true}});
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(bodies_run, 1);
}

TEST_F(bridge, UnknownOrDeclinedNamesGetNotFound) {
  // Names match exactly: another case or a trailing space makes a different, unknown name.
  for (const char *name : {"no_such_command", "Save_Text", "save_text "}) {
    const auto answer = call(name, json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.message(), std::string("command ") + name + " not found");
  }
  EXPECT_EQ(bodies_run, 0);
  // Here the handler does run and returns nullopt, and the page gets the same answer as for an
  // unknown name.
  const auto declined = call("declined", json::object());
  EXPECT_EQ(declined.message(), "command declined not found");
}

TEST_F(bridge, AnswersOnlyDocumentsOfOurOrigin) {
  for (const char *uri : {"", "http://127.0.0.1:8000/index.html", "korvan://localhost.evil/x", "about:blank"}) {
    const auto answer = page({{"kind", "invoke"}, {"cmd", "set_widget_mode"}, {"args", {{"on", true}}}}, uri);
    ASSERT_FALSE(answer.ok()) << uri;
    EXPECT_EQ(answer.message(), "the bridge answers only pages of this application");
  }
  EXPECT_EQ(bodies_run, 0);
}

TEST_F(bridge, WindowOperationsFollowTheCapability) {
  // The messages come from "main" and act on "side", so the permission looked at is the sender's.
  auto &side = *fake.backend->windows.at(1);
  ASSERT_TRUE(page({{"kind", "window"}, {"op", "show"}, {"label", "side"}}).ok());
  EXPECT_TRUE(side.state.visible);
  ASSERT_TRUE(
      page({{"kind", "window"}, {"op", "set_position"}, {"label", "side"}, {"args", {{"x", 10.4}, {"y", -3.6}}}}).ok());
  // Fractions go to the nearest whole pixel: 10.4 becomes 10 and -3.6 becomes -4, where cutting
  // off would give -3.
  EXPECT_EQ(side.state.position, (korvan::physical_position{10, -4}));
  EXPECT_EQ(page({{"kind", "window"}, {"op", "list"}}).value(), json({"main", "side"}));

  const auto resize =
      page({{"kind", "window"}, {"op", "set_size"}, {"label", "side"}, {"args", {{"width", 9}, {"height", 9}}}});
  ASSERT_FALSE(resize.ok());
  // The message names the window that asked, not the one it wanted to resize.
  EXPECT_EQ(resize.message(), "the window operation set_size is not allowed for the window main");
  // The refusal comes before the backend: the window recorded no such call.
  EXPECT_EQ(std::count(side.calls.begin(), side.calls.end(), "set_size"), 0);
  EXPECT_FALSE(page({{"kind", "window"}, {"op", "close"}, {"label", "side"}}).ok()); // not granted here
}

TEST_F(bridge, EventsReachOneWindowOrAll) {
  // With a target, the event goes to that window alone, even though another one sent it.
  ASSERT_TRUE(
      page({{"kind", "emit"}, {"event", "learn:topic"}, {"payload", {{"key", "graha:sun"}}}, {"target", "side"}}).ok());
  ASSERT_EQ(fake.backend->delivered.size(), 1u);
  EXPECT_EQ(fake.backend->delivered[0].first, "side");
  // Compared as parsed JSON, so the order of the keys in the delivered text does not matter.
  EXPECT_EQ(json::parse(fake.backend->delivered[0].second),
            json({{"type", "event"}, {"event", "learn:topic"}, {"payload", {{"key", "graha:sun"}}}}));
  fake.backend->delivered.clear();
  ASSERT_TRUE(page({{"kind", "emit"}, {"event", "profiles:pick"}, {"payload", "p-1"}}).ok());
  // Without a target, both windows get it, the sender included.
  EXPECT_EQ(fake.backend->delivered.size(), 2u);
  // A target that matches no window is an error, not a silent loss.
  EXPECT_FALSE(page({{"kind", "emit"}, {"event", "x:y"}, {"target", "nobody"}}).ok());
}

// No close handler is registered and the event is raised untouched, so the default applies: the
// backend destroys "side" and the application no longer finds it by label.
TEST_F(bridge, ClosingWithoutPreventionDestroysTheWindow) {
  korvan::window_event close(korvan::window_event_kind::close_requested);
  fake.backend->raise(*fake.backend->windows.at(1), close);
  EXPECT_EQ(fake.backend->destroyed, std::vector<std::string>{"side"});
  EXPECT_EQ(fake.application->get_window("side"), nullptr);
}

} // namespace
