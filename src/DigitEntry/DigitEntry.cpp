#include "DigitEntry.h"

namespace {

// Once the entry is complete, Return enters it.
void FocusEnterIfComplete(const TDigitKeypad& k) {
  if (*k.Entered == k.Limit && k.Enter->isEnabled()) k.Enter->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void TypeDigit(const TDigitKeypad& k, int d) {
  if (*k.Entered < k.Limit) {
    k.Edit->SetText(k.Edit->Text() + QChar(u'0' + d));
    SetEnabled(k.Keys[static_cast<std::size_t>(d)], false);
    ++*k.Entered;
    if (d == 0)
      *k.ZeroUnused = false;  // the 0 key never enables itself
    else if (*k.ZeroUnused)
      SetEnabled(k.Keys[0], true);
  }
  FocusEnterIfComplete(k);
}

void DeleteDigit(const TDigitKeypad& k, bool fromKeyboard) {
  QString text = k.Edit->Text();
  if (*k.Entered > 0 && !text.isEmpty()) {
    // Typed while the entry was complete: Return must not enter any more.
    if (fromKeyboard && *k.Entered == k.Limit) TakeFocusOff(k.Enter);
    --*k.Entered;
    const QChar last = text.back();
    text.chop(1);
    k.Edit->SetText(text);
    if (last == u'0') *k.ZeroUnused = true;
    SetEnabled(k.Keys[static_cast<std::size_t>(last.digitValue())], true);
  }
  if (*k.Entered == 0) {
    SetEnabled(k.Keys[0], false);
    *k.ZeroUnused = true;
  }
  TakeFocusOff(k.Backspace);
}

void TypeKey(const TDigitKeypad& k, QChar key) {
  if (key >= u'0' && key <= u'9') {
    const int d = key.digitValue();
    if (k.Keys[static_cast<std::size_t>(d)]->isEnabled())
      TypeDigit(k, d);
    else
      FocusEnterIfComplete(k);
  } else if (key == QChar(8) && k.Backspace->isEnabled()) {
    DeleteDigit(k, true);
  }
}
