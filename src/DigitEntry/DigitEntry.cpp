// SPDX-License-Identifier: GPL-3.0-or-later
#include "DigitEntry.h"

#include <QKeyEvent>
#include <QPushButton>

#include "Accessibility.h"
#include "Spoken.h"

namespace {

// Once the entry is complete, Return enters it.
void FocusEnterIfComplete(const TDigitKeypad& k) {
  if (*k.Entered == k.Limit && k.Enter->isEnabled()) k.Enter->setFocus(Qt::OtherFocusReason);
}

// Spoken by the screen reader (Announce): at once while the keypad's window
// is active, otherwise once that window is active again.
void Say(const TDigitKeypad& k, const QString& text) {
  Announce(k.Edit, text);
}

// Why the keyboard's digit d, whose key is disabled, is not typed.  "<-" is
// off only while no game is on, when every key is.
QString WhyRefused(const TDigitKeypad& k, int d) {
  if (!k.Backspace->isEnabled()) return SpokenNoGame();
  if (*k.Entered >= k.Limit) return SpokenEntryFull(k.Limit);
  if (k.Edit->Text().contains(QChar(u'0' + d))) return SpokenRepeatedDigit(d);
  if (d == 0) return SpokenZeroFirst();
  return SpokenNoGame();
}

}  // namespace

void TypeDigit(const TDigitKeypad& k, int d) {
  const bool room = *k.Entered < k.Limit;
  if (room) {
    k.Edit->SetText(k.Edit->Text() + QChar(u'0' + d));
    SetEnabled(k.Keys[static_cast<std::size_t>(d)], false);
    ++*k.Entered;
    if (d == 0)
      *k.ZeroUnused = false;  // the 0 key never enables itself
    else if (*k.ZeroUnused)
      SetEnabled(k.Keys[0], true);
  }
  // The number is confirmed before the focus goes on to the enter key,
  // which the screen reader then names.
  Say(k, room ? SpokenEntry(k.Edit->Text()) : SpokenEntryFull(k.Limit));
  FocusEnterIfComplete(k);
}

void DeleteDigit(const TDigitKeypad& k, bool fromKeyboard) {
  QString text = k.Edit->Text();
  const bool erased = *k.Entered > 0 && !text.isEmpty();
  if (erased) {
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
  Say(k, erased ? SpokenErased(k.Edit->Text()) : SpokenNothingToErase());
}

void TypeKey(const TDigitKeypad& k, QChar key) {
  if (key >= u'0' && key <= u'9') {
    const int d = key.digitValue();
    if (k.Keys[static_cast<std::size_t>(d)]->isEnabled()) {
      TypeDigit(k, d);
    } else {
      FocusEnterIfComplete(k);
      Say(k, WhyRefused(k, d));
    }
  } else if (key == QChar(8)) {
    if (k.Backspace->isEnabled())
      DeleteDigit(k, true);
    else
      Say(k, SpokenNoGame());
  }
}

void KeyPressed(const TDigitKeypad& k, QObject* sender, QChar key) {
  if (key == u'\r') {
    if (qobject_cast<QPushButton*>(sender) == nullptr) SayEntryCount(k);
    return;
  }
  TypeKey(k, key);
}

void SayEntryCount(const TDigitKeypad& k) {
  Say(k, k.Backspace->isEnabled() ? SpokenEntryCount(*k.Entered, k.Limit) : SpokenNoGame());
}

void SayCleared(const TDigitKeypad& k) {
  Say(k, SpokenCleared());
}

bool TStrayDigits::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(e);
  if (!Unmodified(key)) return false;
  const QChar c = KeyChar(key);
  if (c >= u'0' && c <= u'9') {
    Announce(static_cast<QWidget*>(watched), SpokenDigitsGoElsewhere());
  } else if (IsReturn(key) && qobject_cast<QPushButton*>(watched) == nullptr) {
    // A push button takes Return as its click; anything else here ignores it.
    SayEntryCount(keypad_());
  }
  return false;  // the control goes on as it would
}
