// SPDX-License-Identifier: GPL-3.0-or-later
// The state of one game between the player and the computer, and the
// computer's search for a guess that agrees with every answer it received.
//
// Everything lives in fixed tables of 32-bit signed cells.  Positions
// (1 = leftmost digit) and moves (1 = first move of a game) index the tables
// directly; index 0 of those dimensions is never used.
#pragma once

#include <cstdint>
#include <stdexcept>

using TCell = std::int32_t;

// Largest digit count of a secret.
inline constexpr int kMaxDigits = 9;

// Largest move a game may reach.  A game ends at the latest when the computer
// finds the player's number, which takes it 15 guesses or more in about one
// 9-digit game in 20,000; the longest of 120,000 9-digit games simulated with
// zumbarok-sim took 15.  63 leaves a wide margin.  Going beyond it raises
// EngineInternalError instead of touching memory outside a table.
inline constexpr int kMaxMoves = 63;

// A broken invariant inside the engine: a move beyond the tables, a digit
// count outside 1..9, or answers that no number agrees with.  The game cannot
// produce any of them through its own windows.
class EngineInternalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// How a move left the game, for the player.
enum class TMoveOutcome {
  PlayOn,   // neither side found the other's number
  Victory,  // only the player found the computer's number
  Defeat,   // only the computer found the player's number
  Draw,     // both found it in the same move
};

class TGameEngine {
 public:
  TGameEngine();

  // The record.  The windows read and write these fields directly.
  // Every cell starts at 0, so that a cell read before the game wrote it (the
  // secret's digits beyond an old count, after the count was changed in a
  // cancelled new game dialog) is a plain digit, never an indeterminate value.
  TCell Move = 0;                                             // current move, 0 before the first
  TCell Digits = 4;                                           // N, 3..9
  TCell PlayerSecret[kMaxDigits + 1] = {};                    // by position
  TCell PlayerGuess[kMaxDigits + 1] = {};                     // by position
  TCell ComputerSecret[kMaxDigits + 1] = {};                  // by position
  TCell ComputerGuesses[kMaxMoves + 1][kMaxDigits + 2] = {};  // by move, position
  TCell Candidates[kMaxDigits + 1][kMaxDigits + 1][10] = {};  // by level, position, digit
  TCell RemainingBulls[kMaxDigits + 1][kMaxMoves + 1] = {};   // by level, move
  TCell RemainingCows[kMaxDigits + 1][kMaxMoves + 1] = {};    // by level, move
  TCell FPlayerBulls = 0;                                     // read through PlayerBulls()
  TCell FPlayerCows = 0;                                      // read through PlayerCows()

  // Secrets, knowledge reset and scoring.
  void GenerateSecret();
  void ResetCandidates();
  void ScorePlayerGuess();
  void ScoreComputerGuess();
  TCell PlayerBulls() const { return FPlayerBulls; }
  TCell PlayerCows() const { return FPlayerCows; }
  TCell ComputerBulls() const { return RemainingBulls[0][Move]; }
  TCell ComputerCows() const { return RemainingCows[0][Move]; }
  // The ending of the current move, decided from both sides' scores once the
  // computer has made its move.
  TMoveOutcome Outcome() const;

  // The computer's move and the search it is made of.  SearchGuess writes
  // row Move of ComputerGuesses and may strike digits at position 1 of level
  // 0; it leaves levels 1..Digits of the tables as they were.
  void ComputerMove();
  void SearchGuess();
  void PruneOnZeroBulls();

 private:
  void CheckDigits() const;
  void CheckMove() const;
};

// Numbers and their digits: row[1..digits] holds the digits of a number, the
// most significant first.  Every number of the game has at most 9 digits.
inline TCell FormNumber(const TCell* row, int digits) {
  TCell value = 0;
  for (int i = 1; i <= digits; ++i) value = value * 10 + row[i];
  return value;
}

inline void SplitNumber(TCell value, int digits, TCell* row) {
  TCell power = 1;
  for (int i = 1; i < digits; ++i) power *= 10;
  for (int i = 1; i <= digits; ++i, power /= 10) {
    row[i] = value / power;
    value %= power;
  }
}

// The ways the search can draw its digits: every path makes the same
// guesses in the same passes and leaves the random source in the same state.
// The search takes the fastest path the CPU runs unless told otherwise.
enum class TSearchPath { Portable, Avx2, Avx512 };
bool SearchPathAvailable(TSearchPath path);  // on this CPU, in this build
const char* SearchPathName(TSearchPath path);  // "portable", "avx2", "avx512"
TSearchPath SearchPath();
// False, with the path unchanged, where the path is not available.
bool SetSearchPath(TSearchPath path);

// Number of passes the search has made in this process; statistics only.
std::uint64_t SearchPassCount();

// The one pseudo-random source of the process.
//
// Randomize seeds it from the calendar time mixed with a high-resolution clock
// and the system's entropy source, so that two calls within one second give
// different sequences.  RandomSeed makes a sequence repeatable (tests and the
// statistics tool).  RandomBelow(n) is 0 when n is 0 and otherwise the next
// value, a non-negative integer below 2^31, modulo n.
void Randomize();
void RandomSeed(std::uint32_t seed);
TCell RandomBelow(TCell n);
