// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutcomeBox.h"

#include <algorithm>

#include <QCoreApplication>

#include "Accessibility.h"
#include "Application.h"
#include "InputBox.h"

namespace {

// Builds the common body of the outcome dialogs from a design record. Each text passes through
// Translated, then MakeLabel and MakeButton place the controls in the form's client area, and the
// constructor wires the buttons and describes the texts. Button1 leads to the new game dialog,
// Button2 ends the application. DescribeTexts reads the labels as they stand, so it must run after
// they are made.
QString Translated(const char* context, const char* text) {
  return *text == '\0' ? QString() : QCoreApplication::translate(context, text);
}

// A label where its design puts it.  A translated text, longer or shorter
// than the Russian one the design was measured for, is centred on the
// designed text's middle instead, kept inside the dialog.
TLabel* MakeLabel(QWidget* parent, const char* context, const TLabelDesign& d) {
  const QString text = Translated(context, d.text);
  auto* label = new TLabel(parent, text, d.left, d.top, d.width, 13, true);
  if (text != QString::fromUtf8(d.text)) {
    const int margin = 8;
    // Half the difference in width moves the left edge: a design at 103, 86 wide, with a text 100
    // wide gives 103 - 7 = 96.
    const int centred = d.left + (d.width - label->width()) / 2;
    const int right = parent->width() - margin - label->width();
    // A label too wide for both margins makes right smaller than 8; it then sits at right, keeping
    // the right margin and running over the left one.
    label->SetLeft(std::max(std::min(centred, right), std::min(margin, right)));
  }
  return label;
}

TButton* MakeButton(QWidget* parent, const char* context, const TButtonDesign& d) {
  return new TButton(parent, Translated(context, d.text), d.left, 88, d.width, 25);
}

}  // namespace

TOutcomeBox::TOutcomeBox(const TOutcomeDesign& design)
    : TForm(Translated(design.context, design.caption), 292, 123) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  Label1 = MakeLabel(Client(), design.context, design.label1);
  Label2 = MakeLabel(Client(), design.context, design.label2);
  Label3 = MakeLabel(Client(), design.context, design.label3);
  Button1 = MakeButton(Client(), design.context, design.button1);
  Button2 = MakeButton(Client(), design.context, design.button2);
  setTabOrder(Button1, Button2);
  Button1->setFocus();  // the first showing opens with the focus on Button1
  // What the buttons do, which their captions do not say.
  Button1->setAccessibleDescription(QCoreApplication::translate("TOutcomeBox", "Новая игра"));
  Button2->setAccessibleDescription(QCoreApplication::translate("TOutcomeBox", "Выход из игры"));
  Button1->OnClick = [this](QObject* s) { Button1Click(s); };
  Button2->OnClick = [this](QObject* s) { Button2Click(s); };
  DescribeTexts();
}

void TOutcomeBox::DescribeTexts() {
  QList<TLabel*> labels = {Label1, Label2, Label3};
  // Label numbers need not follow the layout: the surrender design puts Label3 at 8, Label1 at 32
  // and Label2 at 56, so they are told as 3, 1, 2.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const TLabel* a, const TLabel* b) { return a->y() < b->y(); });
  QStringList texts;
  for (const TLabel* label : labels)
    texts << (label->accessibleName().isEmpty() ? label->Caption() : label->accessibleName());
  DescribeDialog(this, texts);
}

void TOutcomeBox::Button1Click(QObject*) {
  Close();
  NewBox->ShowModal();
}

void TOutcomeBox::Button2Click(QObject*) {
  Application->Terminate();
}
