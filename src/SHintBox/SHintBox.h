// SPDX-License-Identifier: GPL-3.0-or-later
// The surrender dialog: shows the computer's number and offers a new game.
#pragma once

#include "OutcomeBox.h"

// THintBox: the surrender dialog (F3, "Сдаться").
class THintBox : public TOutcomeBox {
  Q_OBJECT

 public:
  THintBox();
  void FormActivate(QObject* sender);
};

extern THintBox* HintBox;
