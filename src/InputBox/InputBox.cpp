// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputBox.h"

#include "Accessibility.h"
#include "MainBox.h"
#include "Spoken.h"

// Lets the player pick a digit count and type a secret number, and hands both to the shared
// Engine. A chosen count goes into Engine->Digits at once, and a cancel does not restore the
// earlier one; the secret is stored only when an entry of the right length is accepted.
// OfferNewGame then reads DialogAccepted to start a game or leave it over. The keypad and
// ResetNewBoxEntry share the globals below, and the reset reaches the controls through NewBox,
// which must therefore be set before the dialog is activated.
TCell NewEntered = 0;
bool NewZeroUnused = true;
TNewBox* NewBox = nullptr;

// The keypad gets the digit count as a function, not a number, so a count chosen while the dialog
// is open applies to the next key.
TNewBox::TNewBox()
    : TForm(tr("Новая игра"), 229, 236),
      TKeypadWindow(&NewEntered, &NewZeroUnused, [] { return Engine->Digits; }) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QWidget* c = Client();
  // Item i stands for i + 3 digits; FormActivate and RadioGroup1Click both count on this order.
  RadioGroup1 = new TRadioGroup(
      c, tr("Разрядность"),
      {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
       QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
      0, 8, 89, 177);
  Button12 = new TButton(c, tr("Ввод"), 31, 200, 75, 25);
  Button12->setAccessibleDescription(tr("Начать игру с этим числом"));
  GroupBox1 = new TGroupBox(c, tr("Ввод числа"), 96, 8, 129, 177);
  Button14 = new TButton(c, tr("Отмена"), 122, 200, 75, 25);
  CancelButton = Button14;

  QWidget* g = GroupBox1;
  Edit = new TRichEdit(g, 8, 16, 73, 25);
  Edit->setAccessibleName(tr("Задуманное число"));
  Button11 = new TButton(g, QStringLiteral("<-"), 88, 16, 33, 25);
  Button11->setAccessibleName(tr("Стереть последнюю цифру"));
  Button1 = new TButton(g, QStringLiteral("1"), 8, 48, 33, 25);
  Button2 = new TButton(g, QStringLiteral("2"), 48, 48, 33, 25);
  Button3 = new TButton(g, QStringLiteral("3"), 88, 48, 33, 25);
  Button4 = new TButton(g, QStringLiteral("4"), 8, 80, 33, 25);
  Button5 = new TButton(g, QStringLiteral("5"), 48, 80, 33, 25);
  Button6 = new TButton(g, QStringLiteral("6"), 88, 80, 33, 25);
  Button7 = new TButton(g, QStringLiteral("7"), 8, 112, 33, 25);
  Button8 = new TButton(g, QStringLiteral("8"), 48, 112, 33, 25);
  Button9 = new TButton(g, QStringLiteral("9"), 88, 112, 33, 25);
  Button10 = new TButton(g, QStringLiteral("0"), 8, 144, 33, 25);
  Button13 = new TButton(g, tr("Очистить"), 48, 144, 73, 25);

  // Tab order as designed: the count, "Ввод", the keypad, "Отмена".  The
  // count's items stand together, its selected item the one tab stop.
  QWidget* order[] = {RadioGroup1->Item(RadioGroup1->Count() - 1),
                      Button12,
                      Button1,
                      Button2,
                      Button3,
                      Button4,
                      Button5,
                      Button6,
                      Button7,
                      Button8,
                      Button9,
                      Button10,
                      Button11,
                      Button13,
                      Button14};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  OnActivate = [this](QObject* s) { FormActivate(s); };
  // An arrow key does nothing once a count is chosen and the focus has left
  // the count; the player hears the count and how to choose another.
  OnKeyDown = [this](QObject*, int key, TShiftState shift) {
    // Repeats are left out so that a held arrow key is answered once.
    if (!shift.Shift && !shift.Alt && !shift.Ctrl && !shift.Repeat &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right))
      Announce(this, SpokenCountHowToChange(Engine->Digits));
  };
  RadioGroup1->OnClick = [this](QObject* s) { RadioGroup1Click(s); };
  ConnectKeypad();  // the keys, and OnKeyPress of the window and the keys
  // The digit count, "Очистить" and "Отмена" type no digits.
  ListenForStrayDigits({RadioGroup1->Item(0), RadioGroup1->Item(1), RadioGroup1->Item(2),
                        RadioGroup1->Item(3), RadioGroup1->Item(4), RadioGroup1->Item(5),
                        RadioGroup1->Item(6), Button13, Button14});
  Button12->OnClick = [this](QObject* s) { Button12Click(s); };
  Button13->OnClick = [this](QObject* s) { Button13Click(s); };
  Button14->OnClick = [this](QObject* s) { Button14Click(s); };
  Describe();
}

void TNewBox::FormActivate(QObject*) {
  // The count the dialog opens with is told by its description, not
  // announced over the dialog's own reading.
  activating_ = true;
  // A count of 4 selects item 1, labelled "4".
  RadioGroup1->SetItemIndex(Engine->Digits - 3);
  activating_ = false;
  for (TButton* b : {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8,
                     Button9, Button11, Button12, Button13, Button14})
    SetEnabled(b, false);
  ResetNewBoxEntry();
}

// Digits already typed stay in the entry; Button12Click checks their number against the new count.
void TNewBox::RadioGroup1Click(QObject*) {
  Engine->Digits = RadioGroup1->ItemIndex() + 3;
  TakeFocusOff(RadioGroup1);
  Describe();
  if (!activating_) Announce(this, SpokenCountChosen(Engine->Digits));
}

// Reads the count from Engine, so a new count must be stored there before this is called.
void TNewBox::Describe() {
  DescribeDialog(this, {tr("Разрядность: %1").arg(DigitCount(Engine->Digits)),
                        tr("Ввод числа: наберите задуманное число и нажмите Ввод")});
}

void TNewBox::Button12Click(QObject*) {
  const QString text = Edit->Text();
  // Refuses longer entries as well as shorter ones: "1234" typed for 4 digits no longer fits once
  // the count is 3. The dialog stays open with the entry kept.
  if (text.size() != Engine->Digits) {
    RadioGroup1->SetFocus();
    SayEntryCount(Keypad());
    return;
  }
  // Nine distinct digits make at most 987654321, which fits an int.
  SplitNumber(text.toInt(), Engine->Digits, Engine->PlayerSecret);
  DialogAccepted = true;
  Close();
}

void TNewBox::Button13Click(QObject*) {
  ResetNewBoxEntry();
  SayCleared(Keypad());
}

// OfferNewGame clears DialogAccepted before showing the dialog, so closing it without "Ввод"
// counts as a cancel too.
void TNewBox::Button14Click(QObject*) {
  Close();
  DialogAccepted = false;
}

// The text, the key states and both globals describe one entry and must be reset together: a digit
// key left disabled could not be typed into the new entry.
void ResetNewBoxEntry() {
  TNewBox* b = NewBox;
  b->Edit->SetText(QString());
  for (int d = 1; d <= 9; ++d) SetEnabled(b->DigitKey(d), true);
  // A leading 0 would be lost when the text becomes a number: "012" would give 12, one digit
  // short.
  SetEnabled(b->Button10, false);
  SetEnabled(b->Button11, true);
  SetEnabled(b->Button12, true);
  TakeFocusOff(b->Button13);
  SetEnabled(b->Button14, true);
  // True although the 0 key is disabled: it records that 0 is not in the entry, not that it can be
  // typed now.
  NewZeroUnused = true;
  NewEntered = 0;
}
