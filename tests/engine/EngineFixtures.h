// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the engine tests.
#pragma once

#include <memory>
#include <string>

#include "GameEngine.h"

// Writes the decimal digits of `number` into row[1..n], most significant first.
inline void PutNumber(TCell* row, int n, long number) {
  SplitNumber(static_cast<TCell>(number), n, row);
}

inline std::string NumberText(const TCell* row, int n) {
  std::string s;
  for (int p = 1; p <= n; ++p) s += static_cast<char>('0' + row[p]);
  return s;
}

// The record is large; tests keep it on the heap.
inline std::unique_ptr<TGameEngine> NewEngine(int digits) {
  auto e = std::make_unique<TGameEngine>();
  e->Digits = digits;
  return e;
}

// Starts a game as the turn does: a player secret, fresh knowledge, move 0.
inline void StartGame(TGameEngine& e, long playerSecret) {
  PutNumber(e.PlayerSecret, e.Digits, playerSecret);
  e.ResetCandidates();
  e.GenerateSecret();
  e.Move = 0;
}
