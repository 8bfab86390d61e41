/*
 * Runs real programs to check starting, waiting and stopping. The tests rely on /bin/sh and
 * /bin/sleep, and let the started program leave its evidence in a temporary folder. Effects of
 * detached processes arrive at their own pace, so they are polled for.
 */
#include <korvan/platform/process.hpp>

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace korvan::platform;

namespace {

// Tries up to 100 times with 50 ms between, about five seconds in all. The check may run many
// times, so it must bear repeating.
bool eventually(const std::function<bool()> &check) {
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

} // namespace

TEST(Process, RunAndWaitAnswersTheExitStatusAndRefusesRelativeOrMissingPrograms) {
  auto ok = run_and_wait("/bin/sh", {"-c", "exit 7"});
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok.value(), 7);
  auto missing = run_and_wait("/nonexistent/program", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, 2u);
  EXPECT_FALSE(run_and_wait("sh", {"-c", "true"})) << "no lookup in PATH";
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
  temp_dir dir;
  const std::string out = dir / "args";
  const std::string hostile = "a b&c%d^e!f\"g'h $(x) `y` \xc3\xa9";
  // The shell takes the word after the script as $0, so "sh" fills that place, the hostile text is
  // $1 and the output path $2.
  auto rc = run_and_wait("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", hostile, out});
  ASSERT_TRUE(rc);
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, hostile);
}

TEST(Process, StartDetachedOutlivesNothingOfOursAndReportsAMissingProgram) {
  temp_dir dir;
  const std::string marker = dir / "started";
  ASSERT_TRUE(start_detached("/bin/sh", {"-c", "sleep 0.2; echo $$ > \"$1\"", "sh", marker}));
  // The size matters too: the redirection creates the file before echo has written to it.
  EXPECT_TRUE(eventually([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }));
  auto missing = start_detached("/nonexistent/program", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, 2u);
}

TEST(Process, StopByImageNameEndsEveryCopyOfThatFileNameOnly) {
  temp_dir dir;
  // A copy of sleep under a name nothing else on the machine carries.
  const std::string image = "korvan-stop-test-" + std::to_string(::getpid());
  const std::string a = dir / image;
  fs::create_directories(dir / "other");
  const std::string b = dir / ("other/" + image);
  fs::copy_file("/bin/sleep", a);
  fs::copy_file("/bin/sleep", b);
  // All three names share their first 15 characters, which is as much as Linux keeps in a
  // process's short name, so matching on that alone would wrongly end the bystander.
  const std::string bystander_image = image + "-bystander";
  const std::string bystander = dir / bystander_image;
  fs::copy_file("/bin/sleep", bystander);
  ASSERT_TRUE(start_detached(a, {"30"}));
  ASSERT_TRUE(start_detached(b, {"30"}));
  ASSERT_TRUE(start_detached(bystander, {"30"}));
  // Gives the three processes time to be running under their own names before they are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto ended = stop_by_image_name(image);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended.value(), 2);
  // A process that was told to end may linger for a moment, so the count is polled until it falls
  // to 0.
  EXPECT_TRUE(eventually([&] { return stop_by_image_name(image).value() == 0; }));
  // The count proves the bystander survived, and the same call ends it so that no sleeper is left
  // over.
  auto rest = stop_by_image_name(bystander_image);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest.value(), 1) << "the bystander was still running";
}
