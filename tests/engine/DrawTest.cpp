// SPDX-License-Identifier: GPL-3.0-or-later
// The vector draws against the portable one, draw by draw: the same digit
// and the same generator state after each, across the ends of their blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SearchDraw.h"

namespace {

#ifdef ZUMBAROK_VECTOR_DRAW

// Sets of open digits a draw may be asked for: every digit (each output
// taken, so that a block ends exactly on its last output), a single digit
// (long runs of rejected outputs, blocks passed over whole), and mixed ones.
const std::vector<unsigned> kOpenSets = {0x3FF, 0x001, 0x200, 0x155, 0x2AA, 0x0F0, 0x3FE, 0x100};

template <class Vector>
void ExpectSameDraws(std::uint64_t seed) {
  draw::Portable portable(seed);
  Vector vector(seed);
  ASSERT_EQ(vector.State(), portable.State());
  for (int i = 0; i < 4000; ++i) {
    const unsigned open = kOpenSets[static_cast<std::size_t>(i / 7) % kOpenSets.size()];
    const unsigned d = portable.Next(open);
    ASSERT_EQ(vector.Next(open), d) << "draw " << i;
    ASSERT_EQ(vector.State(), portable.State()) << "draw " << i;
  }
}

template <class Vector>
void ExpectEveryOutputInTurn(std::uint64_t seed) {
  // With every digit open each draw takes the next output: 64 draws end a
  // block, the 65th starts the next.
  draw::Portable portable(seed);
  Vector vector(seed);
  for (int i = 1; i <= 200; ++i) {
    ASSERT_EQ(vector.Next(0x3FF), portable.Next(0x3FF)) << "output " << i;
    ASSERT_EQ(vector.State(), portable.State()) << "output " << i;
  }
}

TEST(VectorDraw, Avx2GivesThePortableDigitsAndStates) {
  if (!draw::HasAvx2()) GTEST_SKIP() << "this CPU has no AVX2";
  for (const std::uint64_t seed : {1ull, 0x9E3779B97F4A7C15ull, ~0ull}) {
    ExpectSameDraws<draw::Avx2>(seed);
    ExpectEveryOutputInTurn<draw::Avx2>(seed);
  }
}

TEST(VectorDraw, Avx512GivesThePortableDigitsAndStates) {
  if (!draw::HasAvx512()) GTEST_SKIP() << "this CPU has no AVX-512 BITALG";
  for (const std::uint64_t seed : {1ull, 0x9E3779B97F4A7C15ull, ~0ull}) {
    ExpectSameDraws<draw::Avx512>(seed);
    ExpectEveryOutputInTurn<draw::Avx512>(seed);
  }
}

#endif

}  // namespace
