/*
 * Compares the asset table compiled into the test with the files it was made from, and checks the
 * perfect hash on its own with made-up keys.
 */
#include "embed.hpp"

#include <korvan/assets.hpp>

#include <gtest/gtest.h>

#include <set>

namespace korvan::fixture {
const korvan::asset_table &assets();
}

namespace {

TEST(Embed, EveryFileDecodesToItsOwnBytes) {
  const auto files = korvan::tools::collect(KORVAN_FIXTURE_DIR);
  const auto &table = korvan::fixture::assets();
  // Equal counts, with each file found below, mean that the table has no missing and no extra
  // entry.
  ASSERT_EQ(table.count, files.size());
  ASSERT_EQ(files.size(), 4u); // html, css, an empty file, 10 KiB of binary
  for (const auto &f : files) {
    const auto *hit = table.find(f.key);
    ASSERT_NE(hit, nullptr) << f.key;
    EXPECT_EQ(hit->path, f.key);
    const auto decoded = korvan::decode_asset(*hit);
    ASSERT_TRUE(decoded.ok()) << decoded.message();
    EXPECT_EQ(decoded.value(), f.bytes) << f.key;
  }
}

TEST(Embed, LookupMissesWhatIsNotStored) {
  const auto &table = korvan::fixture::assets();
  // Near misses: a hash sends any path to some slot, so a lookup also has to compare the stored
  // path.
  for (const char *path : {"", "/", "index.html", "/index.htm", "/index.html/", "/nested", "/NESTED/style.css"}) {
    EXPECT_EQ(table.find(path), nullptr) << path;
  }
}

TEST(Embed, PerfectHashGivesEveryKeyItsOwnSlot) {
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) {
    keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  }
  const auto ph = korvan::tools::find_perfect_hash(keys);
  std::set<std::uint64_t> used;
  for (const auto &k : keys) {
    // The mask picks a slot because `slots` is a power of two; 300 keys without a collision need
    // at least 512.
    EXPECT_TRUE(used.insert(korvan::tools::path_hash(k, ph.seed) & (ph.slots - 1)).second) << k;
  }
}

} // namespace
