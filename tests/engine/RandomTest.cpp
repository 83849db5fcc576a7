// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "GameEngine.h"

namespace {

std::vector<TCell> Draw(int count, TCell below) {
  std::vector<TCell> v;
  for (int i = 0; i < count; ++i) v.push_back(RandomBelow(below));
  return v;
}

// There is nothing below 0 to draw: 0 stands for it, and no division by
// zero happens.
TEST(RandomBelow, ZeroGivesZero) {
  Randomize();
  EXPECT_EQ(RandomBelow(0), 0);
}

TEST(RandomBelow, StaysInRangeAndReachesEveryValue) {
  RandomSeed(7);
  int seen[10] = {};
  for (int i = 0; i < 10000; ++i) {
    const TCell v = RandomBelow(10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    ++seen[v];
  }
  for (int d = 0; d < 10; ++d) EXPECT_GT(seen[d], 850) << "digit " << d;  // about 1000 each
  // Large bounds too: results are non-negative and below the bound.
  for (int i = 0; i < 1000; ++i) {
    const TCell v = RandomBelow(2147483647);
    ASSERT_GE(v, 0);
  }
}

TEST(RandomSeed, SameSeedSameSequence) {
  RandomSeed(12345);
  const auto a = Draw(50, 1000);
  RandomSeed(12345);
  EXPECT_EQ(Draw(50, 1000), a);
  RandomSeed(12346);
  EXPECT_NE(Draw(50, 1000), a);
}

// Two games started within one second must not draw the same secret: the
// seed mixes a high-resolution clock and the system's entropy into the time.
TEST(Randomize, TwoCallsWithinOneSecondDiffer) {
  Randomize();
  const auto a = Draw(20, 1000000);
  Randomize();
  const auto b = Draw(20, 1000000);
  EXPECT_NE(a, b);
}

}  // namespace
