// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameEngine.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

// ---------------------------------------------------------------------------
// Random source

namespace {

// A 64-bit multiplicative congruential generator (Lehmer); each output is
// the top 31 bits of the state.  One multiplication a draw: the search draws
// several digits in every pass.
constexpr std::uint64_t kMultiplier = 0xF1357AEA2E62A9C5ull;
std::uint64_t generatorState = 1;

inline std::uint32_t NextRandom() {
  generatorState *= kMultiplier;
  return static_cast<std::uint32_t>(generatorState >> 33);
}

inline TCell Below(TCell n) {
  return n == 0 ? 0 : static_cast<TCell>(NextRandom()) % n;
}

std::uint64_t passCount = 0;

}  // namespace

void RandomSeed(std::uint32_t seed) {
  // Spread the seed over all 64 bits (splitmix64's mixer) so that nearby
  // seeds start far apart; the state must be odd.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  generatorState = (z ^ (z >> 31)) | 1;
}

TCell RandomBelow(TCell n) {
  return Below(n);
}

void Randomize() {
  using namespace std::chrono;
  std::uint64_t mix = static_cast<std::uint64_t>(std::time(nullptr));
  mix ^= static_cast<std::uint64_t>(high_resolution_clock::now().time_since_epoch().count()) *
         0x9E3779B97F4A7C15ull;
  try {
    std::random_device entropy;
    mix ^= (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
  } catch (const std::exception&) {
    // No entropy source: the clocks alone still differ between two calls.
  }
  RandomSeed(static_cast<std::uint32_t>(mix ^ (mix >> 32)));
}

std::uint64_t SearchPassCount() {
  return passCount;
}

// ---------------------------------------------------------------------------
// Record, secrets and scoring

TGameEngine::TGameEngine() = default;

void TGameEngine::CheckDigits() const {
  if (Digits < 1 || Digits > kMaxDigits)
    throw EngineInternalError("digit count out of range: " + std::to_string(Digits));
}

void TGameEngine::CheckMove() const {
  CheckDigits();
  if (Move < 1 || Move > kMaxMoves)
    throw EngineInternalError("move out of range: " + std::to_string(Move));
}

void TGameEngine::GenerateSecret() {
  CheckDigits();
  ComputerSecret[1] = 1 + Below(9);
  for (int p = 2; p <= Digits; ++p) {
    bool repeated;
    do {
      ComputerSecret[p] = Below(10);
      repeated = false;
      for (int q = 1; q < p; ++q) repeated = repeated || ComputerSecret[q] == ComputerSecret[p];
    } while (repeated);
  }
}

void TGameEngine::ResetCandidates() {
  CheckDigits();
  for (int p = 1; p <= Digits; ++p)
    for (int d = 0; d < 10; ++d) Candidates[0][p][d] = 1;
  Candidates[0][1][0] = 0;
}

namespace {

// Bulls and cows of b against a; both hold n distinct digits at 1..n.
void Score(const TCell* a, const TCell* b, int n, TCell& bulls, TCell& cows) {
  bulls = 0;
  cows = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (a[i] == b[j]) ++(i == j ? bulls : cows);
}

}  // namespace

void TGameEngine::ScorePlayerGuess() {
  CheckDigits();
  Score(ComputerSecret, PlayerGuess, Digits, FPlayerBulls, FPlayerCows);
}

void TGameEngine::ScoreComputerGuess() {
  CheckMove();
  Score(ComputerGuesses[Move], PlayerSecret, Digits, RemainingBulls[0][Move],
        RemainingCows[0][Move]);
}

TMoveOutcome TGameEngine::Outcome() const {
  CheckMove();
  const bool computerFound = ComputerBulls() == Digits;
  const bool playerFound = PlayerBulls() == Digits;
  if (computerFound) return playerFound ? TMoveOutcome::Draw : TMoveOutcome::Defeat;
  return playerFound ? TMoveOutcome::Victory : TMoveOutcome::PlayOn;
}

// ---------------------------------------------------------------------------
// The computer's search

void TGameEngine::ComputerMove() {
  SearchGuess();
  ScoreComputerGuess();
  PruneOnZeroBulls();
}

void TGameEngine::PruneOnZeroBulls() {
  CheckMove();
  if (RemainingBulls[0][Move] != 0) return;
  const TCell* g = ComputerGuesses[Move];
  for (int q = 1; q <= Digits; ++q) {
    if (RemainingCows[0][Move] == 0)
      for (int i = 1; i <= Digits; ++i) Candidates[0][q][g[i]] = 0;
    else
      Candidates[0][q][g[q]] = 0;
  }
}

void TGameEngine::LevelOutOfRange(int a) {
  throw EngineInternalError("level out of range: " + std::to_string(a));
}

// A randomized depth-first search over the positions, left to right.  Level L
// holds the state in which position L is chosen: which digits may still
// stand at positions L..N, and how many bulls and cows of each earlier answer
// the digits at 1..L-1 have not yet accounted for.  Level L-1 is the saved
// starting state of level L, so taking back a digit at L strikes it in level
// L-1 and copies L-1 to L again.  Strikes in level 0 hold for the whole game.
//
// The work of a pass is kept to what its choice changes:
// - Whether a choice breaks a count or spends them all depends only on which
//   counts of the level are 0 or 1 and on which earlier guesses hold the
//   digit, and where.  Both are kept as sets of moves (bit j for move j), so
//   the test costs a few word operations however many moves were played.
// - A choice that is taken back at once (a broken count, or a complete guess
//   that leaves counts unspent) has then changed nothing but the one struck
//   digit, so level L needs no copy from level L-1.
// - Only a choice that leads on stores its counts, makes its strikes (only at
//   the positions the next level reads, only for answers that ran out in this
//   pass: the others were struck at the level above and came down with it)
//   and copies the rows the next level reads.
// Guesses, passes and the strikes in level 0 are those of the plain algorithm
// for the same random numbers.
void TGameEngine::SearchGuess() {
  CheckMove();
  using Moves = std::uint64_t;  // a set of earlier moves, bit j for move j
  static_assert(kMaxMoves <= 64, "earlier moves must fit in one word");
  const int n = Digits;
  const int m = Move;
  TCell* const g = ComputerGuesses[m];
  auto& C = Candidates;
  auto& RB = RemainingBulls;
  auto& RC = RemainingCows;
  const Moves earlier = (m == 1 ? 0 : (~Moves{0} >> (64 - (m - 1)))) << 1;

  // holds[d]: moves whose guess holds d; holdsAt[q][d]: ... holds d at q.
  Moves holds[10] = {};
  Moves holdsAt[kMaxDigits + 1][10] = {};
  for (int j = 1; j < m; ++j)
    for (int q = 1; q <= n; ++q) {
      const int d = ComputerGuesses[j][q];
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
    const TCell* guess = ComputerGuesses[j];
    if (RC[p][j] == 0) {
      for (int q = p + 1; q <= n; ++q)
        for (int i = 1; i <= n; ++i) C[p][q][guess[i]] = 0;
    } else {
      for (int q = p + 1; q <= n; ++q) C[p][q][guess[q]] = 0;
    }
  };

  CopyLevel(0);
  int p = 1;
  while (p <= n) {
    ++passCount;
    if (!HasCandidate(p)) {
      // Dead end: take back the digit at p-1; level p-1 is restored whole.
      if (p == 1) throw EngineInternalError("no number agrees with the answers");
      C[p - 2][p - 1][g[p - 1]] = 0;
      CopyLevel(p - 2);
      --p;
      continue;
    }

    TCell d;
    do d = Below(10);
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
    CopyLevel(p);
    ++p;
  }
}
