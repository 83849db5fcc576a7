#include "OutcomeBox.h"

#include <algorithm>

#include "Accessibility.h"
#include "Application.h"
#include "InputBox.h"

namespace {

TLabel* MakeLabel(QWidget* parent, const TLabelDesign& d) {
  return new TLabel(parent, QString::fromUtf8(d.text), d.left, d.top, d.width, 13, true);
}

TButton* MakeButton(QWidget* parent, const TButtonDesign& d) {
  return new TButton(parent, QString::fromUtf8(d.text), d.left, 88, d.width, 25);
}

}  // namespace

TOutcomeBox::TOutcomeBox(const TOutcomeDesign& design)
    : TForm(QString::fromUtf8(design.caption), 292, 123) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  Label1 = MakeLabel(Client(), design.label1);
  Label2 = MakeLabel(Client(), design.label2);
  Label3 = MakeLabel(Client(), design.label3);
  Button1 = MakeButton(Client(), design.button1);
  Button2 = MakeButton(Client(), design.button2);
  setTabOrder(Button1, Button2);
  Button1->setFocus();  // the first showing opens with the focus on Button1
  Button1->OnClick = [this](QObject* s) { Button1Click(s); };
  Button2->OnClick = [this](QObject* s) { Button2Click(s); };
  DescribeTexts();
}

void TOutcomeBox::DescribeTexts() {
  QList<TLabel*> labels = {Label1, Label2, Label3};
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
