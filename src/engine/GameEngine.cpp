// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameEngine.h"

#include "SearchDraw.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

// ---------------------------------------------------------------------------
// Random source

namespace {

// The generator (SearchDraw.h) keeps its state here.  One multiplication a
// draw: the search draws several digits in every pass, and keeps the state in
// a register meanwhile.
std::uint64_t generatorState = 1;

using draw::Advance;
using draw::Output;

inline std::uint32_t NextRandom() {
  generatorState = Advance(generatorState);
  return Output(generatorState);
}

std::uint64_t passCount = 0;

inline TCell Below(TCell n) {
  return n == 0 ? 0 : static_cast<TCell>(NextRandom()) % n;
}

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

// A randomized depth-first search over the positions, left to right.  Level L
// is the state in which position L is chosen: which digits may still stand at
// positions L..N, and how many bulls and cows of each earlier answer the
// digits at 1..L-1 have not yet accounted for.  A choice that breaks a count,
// or completes a guess that leaves counts unspent, is taken back: the digit is
// struck at L in level L, and the next pass draws among the rest.  When no
// digit is left at L, the digit at L-1 is taken back in level L-1 (a dead
// end).  Strikes at position 1 of level 1 are strikes in level 0 of the record
// and hold for the whole game.
//
// The state is kept so that a pass does only what its choice changes:
// - A level's candidate rows are bit masks, ten bits a position, all positions
//   in two words (Rows): striking a digit at every later position, or every
//   digit of an earlier guess, is one AND a word.
// - Level L is left as it is by the choice made at L (only the digits tried at
//   L are struck in it); the choice writes level L+1, and only when it leads
//   on.  A take-back or a dead end therefore costs one AND, and no level is
//   ever copied back.
// - The bulls and cows left of all earlier answers are bit-sliced (bit j of
//   plane k is bit k of move j's count; counts are at most 9), so that a
//   choice takes one from every count it touches in a few word operations,
//   and each level keeps the sets of answers whose count is 0 or 1: the test
//   of a choice is a few ANDs, however many moves were played.
// - The digits are drawn by one of the draws of SearchDraw.h: the portable
//   one keeps the generator's state in a register for the whole search; the
//   vector ones draw 64 outputs ahead and take the first open one without a
//   branch per output.  The CPU's fastest is chosen at start.
// Guesses, passes and the strikes in level 0 are those of the plain algorithm
// (ReferenceSearch) for the same random numbers.  Levels 1..N of the record,
// which that algorithm works in and which nothing reads afterwards, are left
// alone.
namespace {

using Moves = std::uint64_t;  // a set of earlier moves, bit j for move j
static_assert(kMaxMoves <= 64, "earlier moves must fit in one word");

// Candidate digits at positions 1..9, ten bits a position: positions 1..6 in
// word 0, 7..9 in word 1.  Bits of positions a level does not read may hold
// anything.
struct Rows {
  std::uint64_t word[2];
};

constexpr int RowWord(int p) {
  return p <= 6 ? 0 : 1;
}
constexpr int RowShift(int p) {
  return 10 * (p <= 6 ? p - 1 : p - 7);
}
constexpr std::uint64_t kTenBits = 0x3FF;

// Digit d at every position.
constexpr Rows Everywhere(int d) {
  Rows r{};
  for (int p = 1; p <= kMaxDigits; ++p) r.word[RowWord(p)] |= std::uint64_t{1} << (RowShift(p) + d);
  return r;
}
constexpr Rows kEverywhere[10] = {Everywhere(0), Everywhere(1), Everywhere(2), Everywhere(3),
                                  Everywhere(4), Everywhere(5), Everywhere(6), Everywhere(7),
                                  Everywhere(8), Everywhere(9)};

// The bulls or cows left of every earlier answer, bit-sliced.
struct Counts {
  Moves plane[4];
};

// The counts of the moves in `from` less one, the others unchanged: a borrow
// run through the planes, written out.
inline Counts Take(const Counts& c, Moves from) {
  const Moves borrow1 = from & ~c.plane[0];
  const Moves borrow2 = borrow1 & ~c.plane[1];
  const Moves borrow3 = borrow2 & ~c.plane[2];
  return Counts{
      {c.plane[0] ^ from, c.plane[1] ^ borrow1, c.plane[2] ^ borrow2, c.plane[3] ^ borrow3}};
}

// What a level knows of the answers: their counts, and which are 0 or 1.
struct LevelCounts {
  Counts bulls, cows;
  Moves bulls0, bulls1, cows0, cows1;

  void Classify(Moves earlier) {
    const Moves bullsHigh = bulls.plane[1] | bulls.plane[2] | bulls.plane[3];
    const Moves cowsHigh = cows.plane[1] | cows.plane[2] | cows.plane[3];
    bulls0 = earlier & ~(bulls.plane[0] | bullsHigh);
    bulls1 = bulls.plane[0] & ~bullsHigh;
    cows0 = earlier & ~(cows.plane[0] | cowsHigh);
    cows1 = cows.plane[0] & ~cowsHigh;
  }
};


[[noreturn, gnu::noinline]] void NoNumberAgrees() {
  throw EngineInternalError("no number agrees with the answers");
}

// The search with one of the draws of SearchDraw.h; e's move and digit count
// are checked.
template <class Draw>
inline void Search(TGameEngine& e) {
  const int n = e.Digits;
  const int m = e.Move;
  auto& ComputerGuesses = e.ComputerGuesses;
  auto& Candidates = e.Candidates;
  TCell* const g = ComputerGuesses[m];
  const Moves earlier = ((Moves{1} << (m - 1)) - 1) << 1;  // moves 1..m-1

  // holds[d]: moves whose guess holds d; holdsAt[q][d]: ... holds d at q.
  // every[j]: each digit of move j's guess at every position; own[j]: each at
  // its own position.  What an answer rules out once its bulls are spent: the
  // former when its cows are spent too, otherwise the latter.
  Moves holds[10] = {};
  Moves holdsAt[kMaxDigits + 1][10] = {};
  Rows every[kMaxMoves + 1];
  Rows own[kMaxMoves + 1];
  LevelCounts level[kMaxDigits + 1];
  level[1] = LevelCounts{};
  for (int j = 1; j < m; ++j) {
    every[j] = own[j] = Rows{};
    for (int q = 1; q <= n; ++q) {
      const int d = ComputerGuesses[j][q];
      holds[d] |= Moves{1} << j;
      holdsAt[q][d] |= Moves{1} << j;
      own[j].word[RowWord(q)] |= std::uint64_t{1} << (RowShift(q) + d);
      every[j].word[0] |= kEverywhere[d].word[0];
      every[j].word[1] |= kEverywhere[d].word[1];
    }
    for (int k = 0; k < 4; ++k) {
      level[1].bulls.plane[k] |= static_cast<Moves>((e.RemainingBulls[0][j] >> k) & 1) << j;
      level[1].cows.plane[k] |= static_cast<Moves>((e.RemainingCows[0][j] >> k) & 1) << j;
    }
  }
  level[1].Classify(earlier);

  // rows[L]: the candidates at positions L+1..N in level L.  open[L]: the
  // digits still to be tried at L, the one row of level L that changes.
  Rows rows[kMaxDigits + 1];
  unsigned open[kMaxDigits + 1];
  rows[1] = Rows{};
  for (int q = 1; q <= n; ++q)
    for (int d = 0; d < 10; ++d)
      if (Candidates[0][q][d] == 1)
        rows[1].word[RowWord(q)] |= std::uint64_t{1} << (RowShift(q) + d);
  open[1] = static_cast<unsigned>(rows[1].word[0] & kTenBits);

  Draw draw(generatorState);
  std::uint64_t passes = 0;
  // Level 0 keeps what this search struck at position 1.
  auto finish = [&] {
    generatorState = draw.State();
    passCount += passes;
    for (int d = 0; d < 10; ++d)
      if (((open[1] >> d) & 1) == 0) Candidates[0][1][d] = 0;
  };

  int p = 1;
  for (;;) {
    ++passes;
    const unsigned choices = open[p];
    if (choices == 0) {
      // Dead end: take back the digit at p-1.
      if (p == 1) {
        finish();
        NoNumberAgrees();
      }
      --p;
      open[p] &= ~(1u << g[p]);
      continue;
    }

    const unsigned d = draw.Next(choices);
    g[p] = static_cast<TCell>(d);

    // d takes a bull from the moves whose guess has it at p, a cow from the
    // other moves whose guess holds it.
    const LevelCounts& now = level[p];
    const Moves bull = holdsAt[p][d];
    const Moves cow = holds[d] & ~bull;
    if (p == n) {
      // Accepted when every count is spent: each answer had one left and d
      // took it, or had none and d took none.
      if (((now.bulls1 & bull) | (now.bulls0 & ~bull)) == earlier &&
          ((now.cows1 & cow) | (now.cows0 & ~cow)) == earlier)
        break;
      open[p] &= ~(1u << d);
      continue;
    }
    if (((now.bulls0 & bull) | (now.cows0 & cow)) != 0) {
      // A count would go below 0.
      open[p] &= ~(1u << d);
      continue;
    }

    // d leads on: level p+1 is level p with d taken, its counts spent and
    // what answers with no bulls left rule out struck.  Those whose bulls
    // were spent before carried their strikes down from the level where that
    // happened; here only the answers where d took the last bull, or the last
    // cow of an answer without bulls, strike.  At the first position every
    // answer without bulls strikes, so that the search does not rely on
    // level 0 having been pruned.
    LevelCounts& next = level[p + 1];
    next.bulls = Take(now.bulls, bull);
    next.cows = Take(now.cows, cow);
    next.Classify(earlier);
    Rows r = rows[p];
    r.word[0] &= ~kEverywhere[d].word[0];
    r.word[1] &= ~kEverywhere[d].word[1];
    for (Moves spent = next.bulls0 & (p == 1 ? earlier : (bull | (cow & next.cows0))); spent != 0;
         spent &= spent - 1) {
      const int j = std::countr_zero(spent);
      const Rows& strike = ((next.cows0 >> j) & 1) != 0 ? every[j] : own[j];
      r.word[0] &= ~strike.word[0];
      r.word[1] &= ~strike.word[1];
    }
    ++p;
    rows[p] = r;
    open[p] = static_cast<unsigned>(r.word[RowWord(p)] >> RowShift(p)) & kTenBits;
  }
  finish();
}

// Each path's search is one function compiled for its instructions, with the
// draw and everything else the search calls inlined into it, so that the
// game runs on any x86-64 and takes the vector path only where the CPU has
// it.
void SearchPortable(TGameEngine& e) {
  Search<draw::Portable>(e);
}

#ifdef ZUMBAROK_VECTOR_DRAW
[[gnu::target(ZUMBAROK_AVX2), gnu::flatten]] void SearchAvx2(TGameEngine& e) {
  Search<draw::Avx2>(e);
}

[[gnu::target(ZUMBAROK_AVX512), gnu::flatten]] void SearchAvx512(TGameEngine& e) {
  Search<draw::Avx512>(e);
}
#endif

using SearchFunction = void (*)(TGameEngine&);

SearchFunction PathFunction(TSearchPath path) {
  switch (path) {
#ifdef ZUMBAROK_VECTOR_DRAW
    case TSearchPath::Avx2:
      return SearchAvx2;
    case TSearchPath::Avx512:
      return SearchAvx512;
#endif
    default:
      return SearchPortable;
  }
}

TSearchPath FastestPath() {
  for (const TSearchPath path : {TSearchPath::Avx512, TSearchPath::Avx2})
    if (SearchPathAvailable(path)) return path;
  return TSearchPath::Portable;
}

TSearchPath searchPath = FastestPath();
SearchFunction searchFunction = PathFunction(searchPath);

}  // namespace

bool SearchPathAvailable(TSearchPath path) {
  switch (path) {
    case TSearchPath::Portable:
      return true;
#ifdef ZUMBAROK_VECTOR_DRAW
    case TSearchPath::Avx2:
      return draw::HasAvx2();
    case TSearchPath::Avx512:
      return draw::HasAvx512();
#endif
    default:
      return false;
  }
}

const char* SearchPathName(TSearchPath path) {
  switch (path) {
    case TSearchPath::Portable:
      return "portable";
    case TSearchPath::Avx2:
      return "avx2";
    case TSearchPath::Avx512:
      return "avx512";
  }
  return "?";
}

TSearchPath SearchPath() {
  return searchPath;
}

bool SetSearchPath(TSearchPath path) {
  if (!SearchPathAvailable(path)) return false;
  searchPath = path;
  searchFunction = PathFunction(path);
  return true;
}

void TGameEngine::SearchGuess() {
  CheckMove();
  searchFunction(*this);
}
