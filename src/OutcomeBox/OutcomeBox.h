// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern of the surrender and ending dialogs: three lines of text and
// two buttons, the first of which offers a new game, the second the exit.
#pragma once

#include "Controls.h"
#include "Form.h"

// The texts are the Russian ones, marked with QT_TRANSLATE_NOOP in the
// design's context and translated as the dialog is made.
struct TLabelDesign {
  const char* text;  // UTF-8
  int left;
  int top;
  int width;
};

struct TButtonDesign {
  const char* text;  // UTF-8
  int left;
  int width;
};

struct TOutcomeDesign {
  const char* context;  // the dialog's class, the texts' translation context
  const char* caption;  // UTF-8
  TLabelDesign label1, label2, label3;
  TButtonDesign button1, button2;
};

class TOutcomeBox : public TForm {
  Q_OBJECT

 public:
  explicit TOutcomeBox(const TOutcomeDesign& design);

  // The three lines of text, where each dialog's design puts them (the
  // surrender dialog's Label1 holds the computer's number).
  TLabel *Label1, *Label2, *Label3;
  TButton* Button1;  // a new game
  TButton* Button2;  // exit

  // Closes this dialog once the handler is done and opens the new game
  // dialog over it meanwhile.
  void Button1Click(QObject* sender);
  // Ends the application.
  void Button2Click(QObject* sender);

 protected:
  // The dialog's description tells its three texts, top to bottom, by the
  // names a screen reader knows them by; again whenever one changes.
  void DescribeTexts();
};
