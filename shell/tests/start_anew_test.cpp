/*
 * Runs consider_start_anew on an application with a fake backend and reads from the backend's exit
 * code whether the loop was told to end. One HostState is shared by all the steps: each sets a
 * single obstacle, checks that nothing happens and clears it again. The order matters, because the
 * successful call comes last and can happen only once.
 */
#include "start_anew.hpp"

#include "host_state.hpp"

#include <korvan/builder.hpp>
#include <korvan/testing/fake_backend.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace korvan;
using namespace korvan::shell;
namespace fs = std::filesystem;

namespace {

// Finds nothing: the windows here never load a page.
const embedded_asset *no_asset(std::string_view) noexcept { return nullptr; }
const asset_table empty_assets{&no_asset, nullptr, 0};

WindowDef hidden(const char *label) {
  return {.label = label, .url = "index.html", .title = "KORVAN", .visible = false};
}

} // namespace

TEST(StartAnew, OnlyAHeldStoreWithNothingUnstoredOnADiskThatTakesWritesEndsTheLoopOnce) {
  std::string pattern = (fs::temp_directory_path() / "korvan-anew-XXXXXX").string();
  const std::string folder = ::mkdtemp(pattern.data());
  builder b;
  b.manage<HostState>();
  context ctx;
  ctx.assets = &empty_assets;
  // The order counts: windows[1] is taken as the main window further down.
  ctx.windows = {hidden("panel"), hidden("main")};
  auto started = korvan::testing::start_fake(b, std::move(ctx));
  ASSERT_TRUE(started) << started.message();
  auto fake = std::move(started).value();
  app &a = *fake.application;
  auto *state = a.state<HostState>();
  state->store_folder = folder;

  // Each of these keeps the program as it is: nothing held aside, a start anew already, a change not on the disk, a
  // disk that refuses.
  consider_start_anew(a);
  EXPECT_FALSE(fake.backend->exit_code) << "nothing held aside";
  state->held_aside = true;
  state->started_anew = true;
  consider_start_anew(a);
  EXPECT_FALSE(fake.backend->exit_code) << "a start anew never starts anew again";
  state->started_anew = false;
  // One change is reported as not yet stored; the same call with 0 further down takes that
  // obstacle away.
  ASSERT_TRUE(note_held(a, "main", 1));
  consider_start_anew(a);
  EXPECT_FALSE(fake.backend->exit_code) << "a change not on the disk";
  ASSERT_TRUE(note_held(a, "main", 0));
  // A plain file is put at "missing/and", so no folder can be made beneath it, whatever rights the
  // user running the test has.
  state->store_folder = folder + "/missing/and/a-file-in-the-way";
  fs::create_directories(folder + "/missing");
  {
    std::FILE *f = std::fopen((folder + "/missing/and").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  consider_start_anew(a);
  EXPECT_FALSE(fake.backend->exit_code) << "a store that takes no writes";
  EXPECT_FALSE(start_anew_asked());

  state->store_folder = folder;
  auto *main = fake.backend->windows[1];
  main->state.visible = true;
  consider_start_anew(a);
  EXPECT_EQ(fake.backend->exit_code, 0);
  EXPECT_TRUE(start_anew_asked());
  // Cleared so that a second request to exit would show.
  fake.backend->exit_code.reset();
  consider_start_anew(a);
  EXPECT_FALSE(fake.backend->exit_code) << "once";

  fs::remove_all(folder);
}
