#include <korvan/platform/files.hpp>

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

TEST(Files, ReadsEveryByteAndNamesAMissingFile) {
  temp_dir dir;
  // Larger than one read, with a NUL inside: nothing is cut short.
  std::string bytes(70000, 'x');
  bytes[12345] = '\0';
  std::ofstream(dir / "a.bin", std::ios::binary) << bytes;
  auto read = korvan::platform::read_file(dir / "a.bin");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), bytes);

  auto missing = korvan::platform::read_file(dir / "none");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, static_cast<std::uint32_t>(ENOENT));
}
