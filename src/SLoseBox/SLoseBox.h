// SPDX-License-Identifier: GPL-3.0-or-later
// The defeat dialog.
#pragma once

#include "OutcomeBox.h"

class TLooseBox : public TOutcomeBox {
  Q_OBJECT

 public:
  TLooseBox();
};

extern TLooseBox* LooseBox;
