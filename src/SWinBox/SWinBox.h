// SPDX-License-Identifier: GPL-3.0-or-later
// The victory dialog.
#pragma once

#include "OutcomeBox.h"

// TWinBox: the victory dialog, shown when the player has found the
// computer's number first.
class TWinBox : public TOutcomeBox {
  Q_OBJECT

 public:
  TWinBox();
};

extern TWinBox* WinBox;
