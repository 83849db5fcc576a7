// SPDX-License-Identifier: GPL-3.0-or-later
// The draw dialog.
#pragma once

#include "OutcomeBox.h"

class TDrawBox : public TOutcomeBox {
  Q_OBJECT

 public:
  TDrawBox();
};

extern TDrawBox* DrawBox;
