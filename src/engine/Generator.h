// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's pseudo-random generator and pass counter, shared by the files
// of the engine that draw from them.  Not part of the engine's interface: the
// game and its tests reach the generator through RandomSeed, Randomize and
// RandomBelow (GameEngine.h).
#pragma once

#include <cstdint>

namespace engine_detail {

// A 64-bit multiplicative congruential generator (Lehmer); each output is
// the top 31 bits of the state.  One multiplication a draw: the search draws
// several digits in every pass.
inline constexpr std::uint64_t kMultiplier = 0xF1357AEA2E62A9C5ull;
inline std::uint64_t generatorState = 1;

// The state after one more draw, and the value that draw yields.
constexpr std::uint64_t Advance(std::uint64_t state) {
  return state * kMultiplier;
}
constexpr std::uint32_t Output(std::uint64_t state) {
  return static_cast<std::uint32_t>(state >> 33);
}

inline std::uint32_t NextRandom() {
  generatorState = Advance(generatorState);
  return Output(generatorState);
}

// Number of passes the search has made in this process; statistics only.
inline std::uint64_t passCount = 0;

}  // namespace engine_detail
