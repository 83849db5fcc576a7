// SPDX-License-Identifier: GPL-3.0-or-later
// A plain, line-by-line transcription of the computer's search, kept as the
// oracle that the engine's faster search is compared with.  It works on the
// public tables of a TGameEngine and draws from the same random source.
#pragma once

#include <cstdint>

#include "GameEngine.h"

namespace reference {

void CopyLevel(TGameEngine& e, int a);
bool HasCandidate(const TGameEngine& e, int a);
// Writes row Move of ComputerGuesses; returns the number of passes made.
std::uint64_t SearchGuess(TGameEngine& e);
void PruneOnZeroBulls(TGameEngine& e);
// SearchGuess, ScoreComputerGuess, PruneOnZeroBulls; returns the passes.
std::uint64_t ComputerMove(TGameEngine& e);

}  // namespace reference
