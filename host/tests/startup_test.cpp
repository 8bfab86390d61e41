/*
 * Runs start-up, the event loop and shutdown against a fake backend. A builder and a context of
 * hidden windows make an application; the fake records what it was asked to do and lets a test
 * raise events or answer for a page. The on_run_until callbacks run inside run(), so what they
 * capture is checked after it returns. The log sink is shared by the whole program, so a test that
 * replaces it resets it right after the run. The last tests cover held signals, thread stacks and
 * process exits.
 */
#include <korvan/builder.hpp>
#include <korvan/log.hpp>
#include <korvan/startup.hpp>
#include <korvan/testing/fake_backend.hpp>
#include <korvan/thread.hpp>

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <thread>

namespace {

const korvan::embedded_asset *no_asset(std::string_view) noexcept { return nullptr; }
// The context keeps only the address of this table, so it has static storage and outlives the
// applications built from it.
const korvan::asset_table empty_table{&no_asset, nullptr, 0};

// Keeps the order of the labels and any duplicates, so a test can also offer a clashing pair.
korvan::context windows(std::initializer_list<const char *> labels) {
  korvan::context ctx;
  for (const char *l : labels) {
    korvan::WindowDef def;
    def.label = l;
    def.visible = false;
    ctx.windows.push_back(def);
  }
  ctx.assets = &empty_table;
  return ctx;
}

struct counter {
  int value = 0;
};

TEST(Startup, CreatesWindowsInOrderThenRunsTheSetupHook) {
  korvan::builder b;
  EXPECT_TRUE(b.manage<counter>());
  EXPECT_FALSE(b.manage<counter>()); // one value per type
  std::vector<std::string> seen;
  b.setup([&](korvan::app &a) {
    for (auto *w : a.windows()) {
      seen.push_back(w->label());
    }
    // Reading 5 back through the application after start-up shows that the hook and later callers
    // share one counter.
    a.state<counter>()->value = 5;
    return korvan::ok_status();
  });
  auto fake = korvan::testing::start_fake(b, windows({"panel", "main", "learn", "profiles"}));
  ASSERT_TRUE(fake.ok()) << fake.message();
  EXPECT_EQ(seen, (std::vector<std::string>{"panel", "main", "learn", "profiles"}));
  for (auto *w : fake.value().backend->windows) {
    EXPECT_FALSE(w->state.visible) << w->label();
  }
  EXPECT_EQ(fake.value().application->state<counter>()->value, 5);
  // A type that was never managed gives null, not a default-made value.
  EXPECT_EQ(fake.value().application->state<std::string>(), nullptr);
}

TEST(Startup, AFailingHookOrWindowStopsStartUp) {
  korvan::builder hook;
  hook.setup([](korvan::app &) -> korvan::status { return korvan::fail("cannot make the tray icon"); });
  auto failed = korvan::testing::start_fake(hook, windows({"main"}));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "cannot make the tray icon");

  korvan::builder dup;
  // A repeated label makes the whole start fail; get_window finds windows by label, so it has to
  // be unique.
  EXPECT_FALSE(korvan::testing::start_fake(dup, windows({"main", "main"})).ok());
}

TEST(Startup, ClosingTheLastWindowEndsTheLoop) {
  korvan::builder b;
  auto fake = korvan::testing::start_fake(b, windows({"main", "side"}));
  ASSERT_TRUE(fake.ok()) << fake.message();
  auto *backend = fake.value().backend;
  korvan::window_event close_side(korvan::window_event_kind::close_requested);
  backend->raise(*backend->windows[1], close_side);
  EXPECT_FALSE(backend->exit_code.has_value()) << "a window is left";
  korvan::window_event close_main(korvan::window_event_kind::close_requested);
  backend->raise(*backend->windows[0], close_main);
  EXPECT_EQ(backend->exit_code, 0);
}

TEST(Startup, TheEndOfTheLoopHidesTheWindowsAndWaitsForEachLivePageToSettle) {
  korvan::builder b;
  auto backend = std::make_unique<korvan::testing::fake_backend>();
  // Taken before the move below hands the backend over; the raw pointer is good only while the
  // built application lives.
  auto *fake = backend.get();
  // profiles has no page left to ask; side's page goes while the others settle.
  fake->dead_pages = {"profiles"};
  auto built = b.build(windows({"panel", "main", "learn", "profiles", "side"}), std::move(backend));
  ASSERT_TRUE(built.ok()) << built.message();
  korvan::app &a = *built.value();
  fake->on_run_until = [&](korvan::testing::fake_backend &f) {
    // Drops other deliveries first, so that the count and the index below see settle questions
    // only.
    std::erase_if(f.delivered, [](const auto &d) { return d.second.find("\"settle\"") == std::string::npos; });
    // Five windows less the dead page of profiles leave four questions.
    ASSERT_EQ(f.delivered.size(), 4u);
    // The id comes from the question itself: if it is 4, panel sends 4 and main sends the stale 3.
    const auto id = nlohmann::json::parse(f.delivered[0].second).at("id");
    // main answers an earlier round first, which counts for nothing; learn never answers.
    for (const auto &[label, answer] : {std::pair{"main", id.get<int>() - 1}, {"panel", id.get<int>()}}) {
      EXPECT_TRUE(f.page_message(*a.get_window(label), nlohmann::json{{"kind", "settled"}, {"id", answer}}.dump()));
    }
    f.page_gone(*a.get_window("side"));
  };
  std::vector<std::string> lines;
  // The sink holds a reference to lines, so it is cleared after the run, before an assertion can
  // leave the test early.
  korvan::set_log_sink([&](const std::string &line) { lines.push_back(line); });
  const auto code = a.run();
  korvan::set_log_sink({});
  ASSERT_TRUE(code.ok()) << code.message();
  EXPECT_EQ(code.value(), 0);
  ASSERT_EQ(lines.size(), 1u);
  // Panel answered, side went away and profiles was not asked, which leaves main and learn.
  EXPECT_NE(lines[0].find("from the pages of main, learn"), std::string::npos) << lines[0];
  for (auto *w : fake->windows) {
    // One hide for each window, even for profiles with its dead page, and although all were
    // created invisible.
    EXPECT_EQ(std::count(w->calls.begin(), w->calls.end(), "hide"), 1) << w->label();
  }
}

TEST(Startup, AStopSignalReachesItsHandlerOnlyWhileTheLoopRunsAndEndsThroughTheSettle) {
  korvan::builder b;
  std::vector<int> heard;
  b.on_stop_signal([&](korvan::app &a, int signo) {
    heard.push_back(signo);
    (void)a.exit(0);
  });
  auto backend = std::make_unique<korvan::testing::fake_backend>();
  auto *fake = backend.get();
  auto built = b.build(windows({"main"}), std::move(backend));
  ASSERT_TRUE(built.ok()) << built.message();
  korvan::app &a = *built.value();
  fake->stop_signal(SIGTERM);
  EXPECT_TRUE(heard.empty()) << "before the loop runs a signal keeps its default";
  // Queued here and run by the loop, so this signal arrives while the handler is in force.
  fake->dispatch([&] { fake->stop_signal(SIGHUP); });
  bool settled = false;
  // The handler only asks for an exit; finding a settle question here shows that this exit still
  // passes through the settle round.
  fake->on_run_until = [&](korvan::testing::fake_backend &f) {
    settled = std::any_of(f.delivered.begin(), f.delivered.end(),
                          [](const auto &d) { return d.second.find("\"settle\"") != std::string::npos; });
  };
  // Main does not answer the settle question, so an empty sink keeps the line about it out of the
  // test output.
  korvan::set_log_sink([](const std::string &) {});
  const auto code = a.run();
  korvan::set_log_sink({});
  ASSERT_TRUE(code.ok()) << code.message();
  EXPECT_EQ(code.value(), 0);
  EXPECT_EQ(heard, std::vector<int>{SIGHUP});
  EXPECT_TRUE(settled);

  korvan::builder plain;
  auto unwatched = korvan::testing::start_fake(plain, windows({"main"}));
  ASSERT_TRUE(unwatched.ok());
  (void)unwatched.value().application->run();
  EXPECT_FALSE(unwatched.value().backend->watching_stop_signals) << "without a handler the default stays";
}

TEST(Startup, HeldStopSignalsAreHeldInEveryThreadStartedAfter) {
  // On a thread of its own: the test program's own thread keeps its signals.
  bool before = true;
  // The three flags start as the opposite of what is expected, so a thread body that did not run
  // cannot pass.
  bool after = false;
  bool inherited = false;
  std::thread([&] {
    before = korvan::stop_signals_held();
    korvan::hold_stop_signals();
    after = korvan::stop_signals_held();
    // A POSIX thread inherits the signal mask of its creator, so this one has to start after the
    // hold.
    std::thread([&] { inherited = korvan::stop_signals_held(); }).join();
  }).join();
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_TRUE(inherited);
}

TEST(Startup, RunsWorkOnAThreadWithTheRequestedStack) {
  std::size_t stack = 0;
  // The work has finished when this returns, so stack can be read without further waiting.
  const auto s = korvan::run_on_thread(8u * 1024u * 1024u, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(s.ok()) << s.message();
  // At least 8388608 bytes, not exactly: the system may give a thread more than was asked for.
  EXPECT_GE(stack, 8u * 1024u * 1024u);
}

} // namespace

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test program,
// and matches the text against the child's standard error.
TEST(StartupStops, AFailedConfigurationEndsTheProcessWithItsCodeAndMessage) {
  EXPECT_EXIT(korvan::stop("no tray here", korvan::exit_setup_failed), ::testing::ExitedWithCode(72), "no tray here");
  EXPECT_EXIT((void)korvan::build_context_on_thread(
                  [] { return korvan::result<korvan::context>(korvan::fail("bad window table")); }),
              ::testing::ExitedWithCode(101),
              "the generated configuration failed during its creation: bad window table");
}
