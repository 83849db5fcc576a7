// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviousSearch.h"

#include <bit>

#include "Generator.h"

namespace previous {

using engine_detail::NextRandom;
using engine_detail::passCount;

std::uint64_t SearchGuess(TGameEngine& e) {
  if (e.Move < 1 || e.Move > kMaxMoves || e.Digits < 1 || e.Digits > kMaxDigits)
    throw EngineInternalError("move or digit count out of range");
  const std::uint64_t passesBefore = passCount;
  using Moves = std::uint64_t;  // a set of earlier moves, bit j for move j
  static_assert(kMaxMoves <= 64, "earlier moves must fit in one word");
  const int n = e.Digits;
  const int m = e.Move;
  TCell* const g = e.ComputerGuesses[m];
  auto& C = e.Candidates;
  auto& RB = e.RemainingBulls;
  auto& RC = e.RemainingCows;
  const Moves earlier = (m == 1 ? 0 : (~Moves{0} >> (64 - (m - 1)))) << 1;

  // holds[d]: moves whose guess holds d; holdsAt[q][d]: ... holds d at q.
  Moves holds[10] = {};
  Moves holdsAt[kMaxDigits + 1][10] = {};
  for (int j = 1; j < m; ++j)
    for (int q = 1; q <= n; ++q) {
      const int d = e.ComputerGuesses[j][q];
      holds[d] |= Moves{1} << j;
      holdsAt[q][d] |= Moves{1} << j;
    }

  // The bulls (cows) counts of all earlier moves before each level's choice,
  // bit-sliced: bit j of plane k is bit k of move j's count (counts are at
  // most 9).  Taking one from the counts of a set of moves is then a borrow
  // run through four words, and the moves whose count is 0 or 1 are a few
  // word operations away.
  struct Counts {
    Moves plane[4];
  };
  auto take = [](Counts c, Moves from) {
    for (Moves& plane : c.plane) {
      const Moves borrow = from & ~plane;
      plane ^= from;
      from = borrow;
    }
    return c;
  };
  Counts bullCounts[kMaxDigits + 2], cowCounts[kMaxDigits + 2];
  Moves bulls0[kMaxDigits + 2], bulls1[kMaxDigits + 2], cows0[kMaxDigits + 2],
      cows1[kMaxDigits + 2];
  auto classify = [&](int level) {
    auto zero = [&](const Counts& c) {
      return earlier & ~(c.plane[0] | c.plane[1] | c.plane[2] | c.plane[3]);
    };
    auto one = [&](const Counts& c) {
      return c.plane[0] & ~(c.plane[1] | c.plane[2] | c.plane[3]);
    };
    bulls0[level] = zero(bullCounts[level]);
    bulls1[level] = one(bullCounts[level]);
    cows0[level] = zero(cowCounts[level]);
    cows1[level] = one(cowCounts[level]);
  };
  bullCounts[1] = cowCounts[1] = Counts{};
  for (int j = 1; j < m; ++j)
    for (int k = 0; k < 4; ++k) {
      bullCounts[1].plane[k] |= static_cast<Moves>((RB[0][j] >> k) & 1) << j;
      cowCounts[1].plane[k] |= static_cast<Moves>((RC[0][j] >> k) & 1) << j;
    }
  classify(1);

  // Strikes at positions p+1..n of level p what answer j rules out once its
  // bulls are spent: all its digits when its cows are spent too, otherwise
  // each of its digits at its own position.
  auto strikeSpent = [&](int p, int j) {
    const TCell* guess = e.ComputerGuesses[j];
    if (RC[p][j] == 0) {
      for (int q = p + 1; q <= n; ++q)
        for (int i = 1; i <= n; ++i) C[p][q][guess[i]] = 0;
    } else {
      for (int q = p + 1; q <= n; ++q) C[p][q][guess[q]] = 0;
    }
  };

  e.CopyLevel(0);
  int p = 1;
  while (p <= n) {
    ++passCount;
    if (!e.HasCandidate(p)) {
      // Dead end: take back the digit at p-1; level p-1 is restored whole.
      if (p == 1) throw EngineInternalError("no number agrees with the answers");
      C[p - 2][p - 1][g[p - 1]] = 0;
      e.CopyLevel(p - 2);
      --p;
      continue;
    }

    TCell d;
    do d = static_cast<TCell>(NextRandom()) % 10;
    while (C[p][p][d] != 1);
    g[p] = d;

    // d takes a bull from the moves whose guess has it at p, a cow from the
    // other moves whose guess holds it.
    const Moves bull = holdsAt[p][d];
    const Moves cow = holds[d] & ~bull;
    const bool broken = ((bulls0[p] & bull) | (cows0[p] & cow)) != 0;
    if (p == n && !broken && ((bulls1[p] & bull) | (bulls0[p] & ~bull & earlier)) == earlier &&
        ((cows1[p] & cow) | (cows0[p] & ~cow & earlier)) == earlier)
      break;  // every count is spent: the guess agrees with every answer
    if (p == n || broken) {
      // Take d back at p, in the saved state and in level p alike.
      C[p - 1][p][d] = 0;
      C[p][p][d] = 0;
      continue;
    }

    for (int q = p + 1; q <= n; ++q) C[p][q][d] = 0;
    for (Moves left = holds[d]; left != 0; left &= left - 1) {
      const int j = std::countr_zero(left);
      if ((bull >> j) & 1)
        --RB[p][j];
      else
        --RC[p][j];
    }
    // Answers whose bulls are spent now: where d took the last bull, or took
    // the last cow of an answer without bulls left.  Level 0 normally carries
    // the strikes of every spent answer already (PruneOnZeroBulls); at the
    // first position they are made again so that the search does not depend
    // on that.
    bullCounts[p + 1] = take(bullCounts[p], bull);
    cowCounts[p + 1] = take(cowCounts[p], cow);
    classify(p + 1);
    const Moves spent = bulls0[p + 1] & (p == 1 ? earlier : (bull | (cow & cows0[p + 1])));
    for (Moves left = spent; left != 0; left &= left - 1) strikeSpent(p, std::countr_zero(left));
    e.CopyLevel(p);
    ++p;
  }
  return passCount - passesBefore;
}

std::uint64_t ComputerMove(TGameEngine& e) {
  const std::uint64_t passes = SearchGuess(e);
  e.ScoreComputerGuess();
  e.PruneOnZeroBulls();
  return passes;
}

}  // namespace previous
