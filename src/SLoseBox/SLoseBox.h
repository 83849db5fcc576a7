// SPDX-License-Identifier: GPL-3.0-or-later
// The defeat dialog.
#pragma once

#include "OutcomeBox.h"

// TLooseBox: the defeat dialog, shown when the computer has found the
// player's number first.
class TLooseBox : public TOutcomeBox {
  Q_OBJECT

 public:
  TLooseBox();
};

extern TLooseBox* LooseBox;
