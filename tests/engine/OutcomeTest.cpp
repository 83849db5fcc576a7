// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "EngineFixtures.h"

namespace {

struct OutcomeCase {
  const char* name;
  int digits;
  int playerBulls;
  int computerBulls;
  TMoveOutcome outcome;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.name;
}

class Outcome : public ::testing::TestWithParam<OutcomeCase> {};

// The scores stand where the move leaves them: the player's in its own field,
// the computer's in the answer slot of the current move.  The moves before and
// after hold a full score, so that a look at the wrong slot shows.
TEST_P(Outcome, FollowsFromBothScoresOfTheMove) {
  const OutcomeCase c = GetParam();
  auto e = NewEngine(c.digits);
  e->Move = 3;
  e->RemainingBulls[0][2] = e->RemainingBulls[0][4] = c.digits;
  e->RemainingBulls[0][3] = c.computerBulls;
  e->FPlayerBulls = c.playerBulls;
  EXPECT_EQ(e->Outcome(), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Outcome,
    ::testing::Values(OutcomeCase{"NeitherFound", 4, 3, 2, TMoveOutcome::PlayOn},
                      OutcomeCase{"OnlyThePlayerFound", 4, 4, 1, TMoveOutcome::Victory},
                      OutcomeCase{"OnlyTheComputerFound", 4, 0, 4, TMoveOutcome::Defeat},
                      OutcomeCase{"BothFoundInTheSameMove", 4, 4, 4, TMoveOutcome::Draw},
                      OutcomeCase{"ThreeDigitsBothFound", 3, 3, 3, TMoveOutcome::Draw},
                      OutcomeCase{"NineDigitsPlayerFound", 9, 9, 8, TMoveOutcome::Victory},
                      OutcomeCase{"NineDigitsComputerFound", 9, 7, 9, TMoveOutcome::Defeat},
                      // Four bulls find nothing in a game of five digits.
                      OutcomeCase{"FiveDigitsFourBullsEach", 5, 4, 4, TMoveOutcome::PlayOn}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
