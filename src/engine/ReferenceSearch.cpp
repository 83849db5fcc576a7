// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceSearch.h"

namespace reference {

// Overwrites level a + 1 with level a, candidates and remaining counts alike. While a digit is
// tried at p, level p changes and level p - 1 keeps the state before it, so copying p - 1 again
// undoes the trial.
void CopyLevel(TGameEngine& e, int a) {
  for (int p = 1; p <= e.Digits; ++p)
    for (int d = 0; d <= 9; ++d) e.Candidates[a + 1][p][d] = e.Candidates[a][p][d];
  for (int j = 1; j <= e.Move - 1; ++j) {
    e.RemainingBulls[a + 1][j] = e.RemainingBulls[a][j];
    e.RemainingCows[a + 1][j] = e.RemainingCows[a][j];
  }
}

bool HasCandidate(const TGameEngine& e, int a) {
  for (int d = 0; d <= 9; ++d)
    if (e.Candidates[a][a][d] == 1) return true;
  return false;
}

std::uint64_t SearchGuess(TGameEngine& e) {
  const int N = e.Digits;
  const int M = e.Move;
  auto& G = e.ComputerGuesses[M];
  auto& C = e.Candidates;
  auto& RB = e.RemainingBulls;
  auto& RC = e.RemainingCows;
  std::uint64_t passes = 0;

  CopyLevel(e, 0);
  int p = 1;
  while (p <= N) {
    ++passes;
    // Dead end.
    if (!HasCandidate(e, p)) {
      if (p == 1) throw EngineInternalError("no number agrees with the answers");
      // Struck in level p - 2, the state before the choice at p - 1, so that the strike survives
      // the copy that follows.
      C[p - 2][p - 1][G[p - 1]] = 0;
      CopyLevel(e, p - 2);
      p = p - 1;
      continue;
    }
    // Choice.
    do G[p] = RandomBelow(10);
    while (C[p][p][G[p]] != 1);
    const int d = G[p];
    // No repetition.
    for (int q = p; q <= N; ++q) C[p][q][d] = 0;
    // Accounting.
    for (int j = 1; j <= M - 1; ++j)
      for (int i = 1; i <= N; ++i)
        if (e.ComputerGuesses[j][i] == d) {
          if (i == p)
            RB[p][j] -= 1;
          else
            RC[p][j] -= 1;
        }
    // Exhausted bulls.
    for (int j = 1; j <= M - 1; ++j) {
      if (RB[p][j] != 0) continue;
      for (int q = p; q <= N; ++q) {
        // With cows spent too, none of the guess's digits may follow. Otherwise each is barred
        // only from its own place: after 1234, a 3 may still stand fourth, not third.
        if (RC[p][j] == 0) {
          for (int i = 1; i <= N; ++i) C[p][q][e.ComputerGuesses[j][i]] = 0;
        } else {
          C[p][q][e.ComputerGuesses[j][q]] = 0;
        }
      }
    }
    if (p == N) {
      // Last position: accepted when every count is spent.
      int sumB = 0, sumC = 0;
      for (int j = 1; j <= M - 1; ++j) {
        sumB += RB[N][j];
        sumC += RC[N][j];
      }
      bool reject = sumB != 0 || sumC != 0;
      // Sums can cancel: 1 and -1 bulls left add up to 0, so each count is tested by itself.
      if (!reject)
        for (int j = 1; j <= M - 1; ++j)
          if (RB[N][j] < 0 || RC[N][j] < 0) reject = true;
      if (!reject) break;
      C[N - 1][N][d] = 0;
      CopyLevel(e, N - 1);
    } else {
      // Later choices only subtract, so a count below zero can't recover and the digit is dropped
      // at once.
      bool negative = false;
      for (int j = 1; j <= M - 1; ++j)
        if (RB[p][j] < 0 || RC[p][j] < 0) negative = true;
      if (negative) {
        C[p - 1][p][d] = 0;
        CopyLevel(e, p - 1);
      } else {
        CopyLevel(e, p);
        p = p + 1;
      }
    }
  }
  return passes;
}

// Strikes in level 0, where each search starts, so the exclusions outlast this move. It reads the
// counts of row Move, which must be scored first.
void PruneOnZeroBulls(TGameEngine& e) {
  const int M = e.Move;
  const int N = e.Digits;
  if (e.RemainingBulls[0][M] != 0) return;
  const auto& G = e.ComputerGuesses[M];
  if (e.RemainingCows[0][M] == 0) {
    for (int i = 1; i <= N; ++i)
      for (int q = 1; q <= N; ++q) e.Candidates[0][q][G[i]] = 0;
  } else {
    for (int q = 1; q <= N; ++q) e.Candidates[0][q][G[q]] = 0;
  }
}

std::uint64_t ComputerMove(TGameEngine& e) {
  const std::uint64_t passes = SearchGuess(e);
  e.ScoreComputerGuess();
  PruneOnZeroBulls(e);
  return passes;
}

}  // namespace reference
