// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "EngineFixtures.h"
#include "ReferenceSearch.h"

namespace {

// --- PruneOnZeroBulls -------------------------------------------------------

struct PruneCase {
  const char* name;
  int bulls;
  int cows;
  // Whether digit d is still possible at position q afterwards (guess 1234).
  bool (*expected)(int q, int d);
};

void PrintTo(const PruneCase& c, std::ostream* os) {
  *os << c.name;
}

class Prune : public ::testing::TestWithParam<PruneCase> {};

TEST_P(Prune, StrikesWhatTheAnswerRulesOut) {
  const PruneCase c = GetParam();
  auto e = NewEngine(4);
  e->ResetCandidates();
  e->Move = 1;
  PutNumber(e->ComputerGuesses[1], 4, 1234);
  e->RemainingBulls[0][1] = c.bulls;
  e->RemainingCows[0][1] = c.cows;
  e->PruneOnZeroBulls();
  for (int q = 1; q <= 4; ++q)
    for (int d = 0; d < 10; ++d) {
      const bool possible = !(q == 1 && d == 0) && c.expected(q, d);
      EXPECT_EQ(e->Candidates[0][q][d], possible ? 1 : 0) << "position " << q << " digit " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, Prune,
                         ::testing::Values(PruneCase{"SomeBullsKeepEverything", 1, 2,
                                                     [](int, int) { return true; }},
                                           PruneCase{"NothingSharedStrikesEveryDigitEverywhere", 0,
                                                     0, [](int, int d) { return d == 0 || d > 4; }},
                                           PruneCase{"OnlyCowsStrikeEachDigitAtItsOwnPosition", 0,
                                                     3, [](int q, int d) { return d != q; }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Whole games ------------------------------------------------------------

// Bulls and cows of b against a, computed independently of the engine.
std::pair<int, int> Answer(const TCell* a, const TCell* b, int n) {
  int bulls = 0, cows = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (a[i] == b[j]) (i == j ? bulls : cows)++;
  return {bulls, cows};
}

struct GameLog {
  int moves = 0;
};

// Plays one game of the computer's search against a player secret drawn from
// `seed`, checking after every move that the engine matches the plain
// transcription exactly (guess, passes, level 0, the random source left for
// the next draw) and that the guess obeys the rules of the game.  Without
// `prune`, the moves skip PruneOnZeroBulls, so that the search alone must
// draw the conclusions of answers without bulls.
GameLog PlayCheckedGame(int digits, std::uint32_t seed, bool prune = true) {
  GameLog log;
  auto e = NewEngine(digits);
  auto ref = NewEngine(digits);
  RandomSeed(seed);
  e->GenerateSecret();
  std::memcpy(e->PlayerSecret, e->ComputerSecret, sizeof e->PlayerSecret);
  e->ResetCandidates();
  e->Move = 0;
  std::uint32_t moveSeed = seed * 2654435761u;
  do {
    if (e->Move == kMaxMoves) {
      ADD_FAILURE() << "no end after " << kMaxMoves << " moves";
      return log;
    }
    ++e->Move;
    const int m = e->Move;
    TCell levelZeroBefore[kMaxDigits + 1][10];
    std::memcpy(levelZeroBefore, e->Candidates[0], sizeof levelZeroBefore);

    *ref = *e;
    RandomSeed(++moveSeed);
    std::uint64_t refPasses;
    if (prune) {
      refPasses = reference::ComputerMove(*ref);
    } else {
      refPasses = reference::SearchGuess(*ref);
      ref->ScoreComputerGuess();
    }
    const TCell refNextDraw = RandomBelow(1 << 30);
    RandomSeed(moveSeed);
    const std::uint64_t before = SearchPassCount();
    if (prune) {
      e->ComputerMove();
    } else {
      e->SearchGuess();
      e->ScoreComputerGuess();
    }
    const std::uint64_t passes = SearchPassCount() - before;
    const TCell nextDraw = RandomBelow(1 << 30);

    const TCell* g = e->ComputerGuesses[m];
    const std::string where = "digits " + std::to_string(digits) + " seed " + std::to_string(seed) +
                              " move " + std::to_string(m);
    EXPECT_EQ(NumberText(g, digits), NumberText(ref->ComputerGuesses[m], digits)) << where;
    EXPECT_EQ(passes, refPasses) << where;
    EXPECT_EQ(nextDraw, refNextDraw) << "the random source after the search: " << where;
    for (int q = 1; q <= digits; ++q)
      for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(e->Candidates[0][q][d], ref->Candidates[0][q][d]) << where;
        if (levelZeroBefore[q][d] == 0) {
          EXPECT_EQ(e->Candidates[0][q][d], 0) << "level 0 restored: " << where;
        }
      }

    bool used[10] = {};
    EXPECT_NE(g[1], 0) << where;
    for (int p = 1; p <= digits; ++p) {
      EXPECT_FALSE(used[g[p]]) << where;
      used[g[p]] = true;
    }
    const auto [bulls, cows] = Answer(g, e->PlayerSecret, digits);
    EXPECT_EQ(e->ComputerBulls(), bulls) << where;
    EXPECT_EQ(e->ComputerCows(), cows) << where;
    if (digits == 9) {
      EXPECT_GE(bulls + cows, 8) << where;
    }
    for (int j = 1; j < m; ++j) {
      const auto [b, c] = Answer(e->ComputerGuesses[j], g, digits);
      EXPECT_EQ(b, e->RemainingBulls[0][j]) << where << " disagrees with move " << j;
      EXPECT_EQ(c, e->RemainingCows[0][j]) << where << " disagrees with move " << j;
      EXPECT_LT(b, digits) << where << " repeats move " << j;
    }
    if (::testing::Test::HasFailure()) return log;
  } while (e->ComputerBulls() != digits);
  log.moves = e->Move;
  return log;
}

// Every path of the search, where this CPU runs it, against the
// transcription; the path chosen at start is restored afterwards.
class SearchGames : public ::testing::TestWithParam<std::tuple<TSearchPath, int>> {
 protected:
  void SetUp() override {
    if (!SetSearchPath(std::get<0>(GetParam())))
      GTEST_SKIP() << "this CPU does not run the " << SearchPathName(std::get<0>(GetParam()))
                   << " search";
  }
  void TearDown() override { SetSearchPath(chosen_); }

 private:
  TSearchPath chosen_ = SearchPath();
};

TEST_P(SearchGames, AgreeWithTheTranscriptionAndWithEveryAnswer) {
  const int digits = std::get<1>(GetParam());
  const int games = digits == 9 ? 25 : 60;
  for (int game = 0; game < games; ++game) {
    const GameLog log = PlayCheckedGame(digits, static_cast<std::uint32_t>(1000 * digits + game));
    ASSERT_FALSE(HasFailure());
    EXPECT_GE(log.moves, 1);
  }
}

// Level 0 keeps only what the search itself strikes there: an answer without
// bulls must still rule out its digits from the first position on.
TEST_P(SearchGames, AgreeWithTheTranscriptionWithoutPruning) {
  const int digits = std::get<1>(GetParam());
  for (int game = 0; game < 15; ++game) {
    const GameLog log =
        PlayCheckedGame(digits, static_cast<std::uint32_t>(7000 * digits + game), false);
    ASSERT_FALSE(HasFailure());
    EXPECT_GE(log.moves, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPathAndDigitCount, SearchGames,
                         ::testing::Combine(::testing::Values(TSearchPath::Portable,
                                                              TSearchPath::Avx2,
                                                              TSearchPath::Avx512),
                                            ::testing::Range(3, 10)),
                         [](const auto& info) {
                           return std::string(SearchPathName(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The fastest path the CPU runs is the one taken at start, and a path it
// does not run is refused without changing the one in use.
TEST(SearchPaths, TheFastestAvailableIsChosenAndAMissingOneRefused) {
  const TSearchPath chosen = SearchPath();
  EXPECT_TRUE(SearchPathAvailable(TSearchPath::Portable));
  TSearchPath fastest = TSearchPath::Portable;
  for (const TSearchPath path : {TSearchPath::Avx2, TSearchPath::Avx512})
    if (SearchPathAvailable(path)) fastest = path;
  EXPECT_EQ(chosen, fastest);
  for (const TSearchPath path : {TSearchPath::Portable, TSearchPath::Avx2, TSearchPath::Avx512}) {
    EXPECT_EQ(SetSearchPath(path), SearchPathAvailable(path)) << SearchPathName(path);
    EXPECT_EQ(SearchPath(), SearchPathAvailable(path) ? path : TSearchPath::Portable)
        << SearchPathName(path);
    SetSearchPath(TSearchPath::Portable);
  }
  SetSearchPath(chosen);
}

// A 9-digit game that the computer needs 15 guesses for: more than
// the 14 answers an older table layout had room for.
constexpr std::uint32_t kLongGameSeed = 3487;

TEST(SearchLongGame, RunsPastFourteenMoves) {
  const GameLog log = PlayCheckedGame(9, kLongGameSeed);
  ASSERT_FALSE(HasFailure());
  EXPECT_GE(log.moves, 15);
}

// --- Internal errors --------------------------------------------------------

TEST(SearchErrors, MoveOutsideTheTablesIsRefused) {
  auto e = NewEngine(9);
  PutNumber(e->PlayerSecret, 9, 123456789);
  e->ResetCandidates();
  for (TCell move : {0, -1, kMaxMoves + 1, 1000000}) {
    e->Move = move;
    EXPECT_THROW(e->ComputerMove(), EngineInternalError) << "move " << move;
    EXPECT_THROW(e->ScoreComputerGuess(), EngineInternalError) << "move " << move;
    EXPECT_THROW(e->PruneOnZeroBulls(), EngineInternalError) << "move " << move;
  }
  // The last row is still usable: a history of one guess repeated, with its
  // true answer, fills every earlier move.
  for (int m = 1; m < kMaxMoves; ++m) {
    e->Move = m;
    PutNumber(e->ComputerGuesses[m], 9, 987654321);
    e->ScoreComputerGuess();
  }
  e->Move = kMaxMoves;
  EXPECT_NO_THROW(e->ComputerMove());
  EXPECT_EQ(Answer(e->ComputerGuesses[kMaxMoves], e->ComputerGuesses[1], 9), std::make_pair(1, 8));
}

TEST(SearchErrors, DigitCountOutsideTheTablesIsRefused) {
  auto e = NewEngine(10);
  e->Move = 1;
  EXPECT_THROW(e->ResetCandidates(), EngineInternalError);
  EXPECT_THROW(e->GenerateSecret(), EngineInternalError);
  EXPECT_THROW(e->SearchGuess(), EngineInternalError);
}

// Answers that no number of distinct digits can give: position 1 runs out of
// digits, and the search reports it instead of stepping below level 0.
TEST(SearchErrors, NoConsistentNumberIsAnInternalError) {
  struct Bad {
    int digits;
    long guess;
    int bulls;
    int cows;
  };
  for (const Bad bad : {Bad{3, 123, 0, 4}, Bad{4, 1234, 3, 1}, Bad{9, 123456789, 0, 0}}) {
    auto e = NewEngine(bad.digits);
    RandomSeed(99);
    e->ResetCandidates();
    PutNumber(e->ComputerGuesses[1], bad.digits, bad.guess);
    e->RemainingBulls[0][1] = bad.bulls;
    e->RemainingCows[0][1] = bad.cows;
    e->Move = 2;
    EXPECT_THROW(e->SearchGuess(), EngineInternalError) << bad.guess;
  }
}

}  // namespace
