/*
 * Builds one result from a plain value and one from fail, then checks what each of them reports.
 */
#include <gtest/gtest.h>
#include <korvan/result.hpp>

using korvan::fail;
using korvan::result;

TEST(Result, CarriesAValueOrAMessage) {
  result<int> good = 7;
  result<int> bad = fail("cannot write x");
  EXPECT_TRUE(good.ok());
  EXPECT_EQ(good.value(), 7);
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.message(), "cannot write x");
  EXPECT_TRUE(korvan::ok_status().ok());
}
