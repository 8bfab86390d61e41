#include <korvan/platform/instance_lock.hpp>

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

using korvan::platform::claim_instance;
using korvan::platform::knock_instance;
using namespace std::chrono_literals;

TEST(InstanceLock, OneHolderAtATimeAndAKnockIsHeard) {
  temp_dir dir;
  const std::string folder = dir / "nested/korvan";
  auto first = claim_instance(folder);
  ASSERT_TRUE(first.ok()) << first.error().message();
  ASSERT_TRUE(first.value());

  // A second claim (its own open of the lock file) finds it held.
  auto second = claim_instance(folder);
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second.value());

  // A knock that comes before the holder serves is answered once it does.
  std::atomic<int> knocks{0};
  auto later = std::thread([&] { EXPECT_TRUE(knock_instance(folder, 5000ms).ok()); });
  first.value()->serve([&] { ++knocks; });
  later.join();
  EXPECT_TRUE(knock_instance(folder, 2000ms).ok());
  EXPECT_EQ(knocks.load(), 2);

  // Released, the lock can be taken again; the old socket is gone.
  first.value().reset();
  EXPECT_FALSE(knock_instance(folder, 200ms).ok());
  auto again = claim_instance(folder);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.value());
}

TEST(InstanceLock, RefusesAFolderItCannotMakeOrAPathTooLongForASocket) {
  temp_dir dir;
  { std::ofstream(dir / "file") << "x"; }
  auto blocked = claim_instance(dir / "file/korvan");
  ASSERT_FALSE(blocked.ok());

  auto deep = claim_instance(dir / std::string(120, 'd'));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().code, static_cast<std::uint32_t>(ENAMETOOLONG));
}
