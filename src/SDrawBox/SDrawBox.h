// SPDX-License-Identifier: GPL-3.0-or-later
// The draw dialog.
#pragma once

#include "OutcomeBox.h"

// TDrawBox: the draw dialog, shown when both have found the other's number
// in the same move.
class TDrawBox : public TOutcomeBox {
  Q_OBJECT

 public:
  TDrawBox();
};

extern TDrawBox* DrawBox;
