// SPDX-License-Identifier: GPL-3.0-or-later
// The search as the engine made it before its rows became bit masks, kept
// only to show that the two make the same guesses in the same passes
// (zumbarok-sim --check, --previous) and to measure one against the other.
#pragma once

#include <cstdint>

#include "GameEngine.h"

namespace previous {

// Writes row Move of ComputerGuesses; returns the number of passes made.
std::uint64_t SearchGuess(TGameEngine& e);
// SearchGuess, ScoreComputerGuess, PruneOnZeroBulls; returns the passes.
std::uint64_t ComputerMove(TGameEngine& e);

}  // namespace previous
