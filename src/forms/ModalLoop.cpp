// SPDX-License-Identifier: GPL-3.0-or-later
// A modal showing's loop where loops nest: a dialog opened from a handler
// of another runs its loop inside that one's.
#include "ModalShowing.h"

void TModalShowing::Run() {
  loop_.exec(QEventLoop::DialogExec);
}

bool TModalShowing::Defer(TForm*) {
  return false;
}
