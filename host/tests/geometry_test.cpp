/*
 * Pins how doubles become signed and unsigned integers, with out-of-range input clamped to the
 * nearest limit and NaN turned into 0.
 */
#include <korvan/geometry.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using korvan::to_extent;
using korvan::to_pixel;

TEST(Geometry, PixelsRoundHalvesAwayFromZeroAndStayInRange) {
  EXPECT_EQ(to_pixel(2.5), 3);
  EXPECT_EQ(to_pixel(-2.5), -3);
  EXPECT_EQ(to_pixel(2.49), 2);
  EXPECT_EQ(to_pixel(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(to_pixel(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(to_pixel(std::nan("")), 0);
  // Clamped to 0, not wrapped to a huge unsigned number.
  EXPECT_EQ(to_extent(-3), 0u);
  EXPECT_EQ(to_extent(359.5), 360u);
  EXPECT_EQ(to_extent(1e12), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(to_extent(std::nan("")), 0u);
}
