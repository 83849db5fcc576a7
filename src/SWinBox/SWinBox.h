// SPDX-License-Identifier: GPL-3.0-or-later
// The victory dialog.
#pragma once

#include "OutcomeBox.h"

class TWinBox : public TOutcomeBox {
  Q_OBJECT

 public:
  TWinBox();
};

extern TWinBox* WinBox;
