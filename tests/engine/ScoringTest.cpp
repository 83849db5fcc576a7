// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "EngineFixtures.h"

namespace {

// Checks how the engine scores guesses, draws secrets, resets its candidate table and starts out.
// Each scoring case runs through the player's and the computer's scorer in turn, so one expected
// pair of bulls and cows must come out of two separate sets of fields. The secret and candidate
// tests loop over the digit counts 3 to 9 themselves. Digit rows are filled and read from index 1.
struct ScoreCase {
  int digits;
  long secret;
  long guess;
  int bulls;
  int cows;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the case when a test
// fails.
void PrintTo(const ScoreCase& c, std::ostream* os) {
  *os << c.guess << " against " << c.secret;
}

class Scoring : public ::testing::TestWithParam<ScoreCase> {};

// Both scorers apply one rule; each case runs through both, with the secret
// and guess in their respective tables.
TEST_P(Scoring, BothSidesScoreAlike) {
  const ScoreCase c = GetParam();
  auto e = NewEngine(c.digits);
  PutNumber(e->ComputerSecret, c.digits, c.secret);
  PutNumber(e->PlayerGuess, c.digits, c.guess);
  e->FPlayerBulls = e->FPlayerCows = 77;  // counts must restart on every call
  e->ScorePlayerGuess();
  EXPECT_EQ(e->PlayerBulls(), c.bulls);
  EXPECT_EQ(e->PlayerCows(), c.cows);

  // The computer's guess is scored from the row of the current move, so Move must be set before
  // the call. Row 5 also shows up a scorer that looks at a fixed row.
  e->Move = 5;
  PutNumber(e->PlayerSecret, c.digits, c.secret);
  PutNumber(e->ComputerGuesses[5], c.digits, c.guess);
  e->ScoreComputerGuess();
  EXPECT_EQ(e->ComputerBulls(), c.bulls);
  EXPECT_EQ(e->ComputerCows(), c.cows);
}

// In 102 against 120 the 1 stands in place (one bull), while 0 and 2 have changed places (two
// cows). In the last case the secret lacks 9 and the guess lacks 0; the other eight digits are
// shared, none in place.
INSTANTIATE_TEST_SUITE_P(Table, Scoring,
                         ::testing::Values(ScoreCase{4, 1234, 1234, 4, 0},  // equal
                                           ScoreCase{4, 1234, 5678, 0, 0},  // nothing shared
                                           ScoreCase{4, 1234, 2341, 0, 4},  // all moved
                                           ScoreCase{4, 1234, 1243, 2, 2},
                                           ScoreCase{3, 102, 120, 1, 2},  // zero counts as a digit
                                           ScoreCase{3, 987, 789, 1, 2},
                                           ScoreCase{5, 13579, 97531, 1, 4},
                                           ScoreCase{9, 123456789, 123456780, 8, 0},
                                           ScoreCase{9, 123456789, 912345678, 0, 9},
                                           ScoreCase{9, 102345678, 987654321, 0, 8}),
                         [](const auto& info) {
                           // Test names must be unique within the suite, so two cases may not
                           // share both secret and guess.
                           return "Secret" + std::to_string(info.param.secret) + "Guess" +
                                  std::to_string(info.param.guess);
                         });

TEST(GenerateSecret, DistinctDigitsNoLeadingZeroForEveryCount) {
  auto e = NewEngine(4);
  // A fixed seed makes the coverage checks below give the same result on every run.
  RandomSeed(2024);
  for (int digits = 3; digits <= 9; ++digits) {
    e->Digits = digits;
    std::set<TCell> firstDigits;
    std::set<TCell> missingAt9;
    for (int round = 0; round < 500; ++round) {
      e->GenerateSecret();
      bool used[10] = {};
      for (int p = 1; p <= digits; ++p) {
        const TCell d = e->ComputerSecret[p];
        // The range is asserted first because d indexes used on the next lines.
        ASSERT_TRUE(d >= 0 && d <= 9);
        ASSERT_FALSE(used[d]) << "repeated digit in " << NumberText(e->ComputerSecret, digits);
        used[d] = true;
      }
      ASSERT_NE(e->ComputerSecret[1], 0);
      firstDigits.insert(e->ComputerSecret[1]);
      // Nine distinct digits leave out exactly one of the ten, so each round adds one digit to the
      // set at most.
      if (digits == 9)
        for (int d = 0; d < 10; ++d)
          if (!used[d]) missingAt9.insert(d);
    }
    EXPECT_EQ(firstDigits.size(), 9u) << "every digit 1..9 should lead some secret";
    if (digits == 9) {
      EXPECT_EQ(missingAt9.size(), 10u) << "any digit may be the one left out";
    }
  }
}

TEST(ResetCandidates, EveryDigitButLeadingZeroAndNothingElseTouched) {
  for (int digits = 3; digits <= 9; ++digits) {
    auto e = NewEngine(digits);
    // 7 is neither of the values a reset writes, so a cell that was skipped or wrongly touched
    // stands out.
    for (auto& level : e->Candidates)
      for (auto& row : level)
        for (auto& cell : row) cell = 7;
    e->ResetCandidates();
    for (int p = 1; p <= digits; ++p)
      for (int d = 0; d < 10; ++d)
        EXPECT_EQ(e->Candidates[0][p][d], (p == 1 && d == 0) ? 0 : 1) << p << ":" << d;
    // Positions above the digit count and the working levels stay as they were.
    for (int p = digits + 1; p <= kMaxDigits; ++p) EXPECT_EQ(e->Candidates[0][p][3], 7);
    EXPECT_EQ(e->Candidates[1][1][1], 7);
  }
}

// The record is made directly here, since NewEngine would overwrite the initial Digits.
TEST(Engine, ConstructionSetsMoveAndDigits) {
  TGameEngine e;
  EXPECT_EQ(e.Move, 0);
  EXPECT_EQ(e.Digits, 4);
}

}  // namespace
