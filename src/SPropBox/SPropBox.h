// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog: the player's name, saved in the player-name file.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

#include <functional>

#include "Controls.h"
#include "Form.h"

// Keeps an edit box to what the player-name file can store: characters that
// Windows-1251 has and that are not control characters, at most 20 of them.
// Whatever else is typed or pasted is left out; what goes beyond 20 is cut
// from the end of the text just typed or pasted (the characters before the
// cursor), so the text that stood there before stays whole.  The limit is
// kept here rather than in QLineEdit::maxLength, which would cut a paste
// before the characters that cannot be stored were taken out of it.
class TNameValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// Tells the player that the name could not be saved; `text` says why.  A
// warning box by default; tests put their own function in its place.
extern std::function<void(QWidget* parent, const QString& text)> ShowSaveFailure;

class TPropertiesBox : public TForm {
  Q_OBJECT

 public:
  TPropertiesBox();

  TGroupBox* GroupBox1;  // "Имя игрока", around the name
  QLineEdit* Edit1;      // the name
  TButton* Button1;      // "Применить"
  TButton* Button2;      // "Отмена"

  void FormActivate(QObject* sender);
  void Button1Click(QObject* sender);
  void Button2Click(QObject* sender);

  // The name is put into its field before the dialog is shown, as
  // FormActivate leaves it, so that a screen reader reads the field once as
  // it takes the focus and hears no change of it afterwards.
  void setVisible(bool visible) override;

 private:
  // The field holds PlayerName, all of it selected when `select`, or else
  // with the cursor at its end; nothing changes when it does already.
  void ShowName(bool select);
};

extern TPropertiesBox* PropertiesBox;
