// SPDX-License-Identifier: GPL-3.0-or-later
#include "SPropBox.h"

#include <QMessageBox>

#include <algorithm>
#include <optional>

#include "Accessibility.h"
#include "Application.h"
#include "MainBox.h"
#include "PlayerNameFile.h"

TPropertiesBox* PropertiesBox = nullptr;

QValidator::State TNameValidator::validate(QString& input, int& pos) const {
  QString kept;
  kept.reserve(std::min<qsizetype>(input.size(), kMaxNameLength + 1));
  int keptBeforeCursor = 0;
  for (qsizetype i = 0; i < input.size(); ++i) {
    if (!IsStorableNameCharacter(input[i])) continue;
    kept += input[i];
    if (i < pos) ++keptBeforeCursor;
  }
  if (kept.size() > kMaxNameLength) {
    // The text before this change held at most the limit, so the excess is
    // part of what was just put in, which ends at the cursor.
    const int excess = static_cast<int>(kept.size()) - kMaxNameLength;
    const int from = std::max(0, keptBeforeCursor - excess);
    kept.remove(from, excess);
    keptBeforeCursor = from;
  }
  input = kept;
  pos = keptBeforeCursor;
  return Acceptable;
}

std::function<void(QWidget* parent, const QString& text)> ShowSaveFailure =
    [](QWidget* parent, const QString& text) {
      const QString title = Application != nullptr ? Application->Title() : QString();
      QMessageBox::warning(parent, title, text);
    };

namespace {

// What became of the name is heard in the main window, once it is active
// again: this dialog is closing.
void SayInMainWindow(const QString& text) {
  if (Form1 != nullptr) Announce(Form1, text);
}

}  // namespace

TPropertiesBox::TPropertiesBox() : TForm(tr("Настройки"), 274, 130) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetDesignedPosition(236, 111);  // not centred
  QWidget* c = Client();

  GroupBox1 = new TGroupBox(c, tr("Имя игрока"), 8, 8, 257, 81);
  Edit1 = new QLineEdit(GroupBox1);
  Edit1->setGeometry(16, 24, 169, 21);
  Edit1->setValidator(new TNameValidator(Edit1));
  Edit1->setText(DefaultPlayerName());
  Edit1->setAccessibleName(tr("Имя игрока"));
  Edit1->setFocusPolicy(Qt::StrongFocus);

  // Neither button is the default or the cancel button: Return and Escape
  // press neither, unless a focused button takes Return.
  Button1 = new TButton(c, tr("Применить"), 56, 96, 75, 25);
  Button2 = new TButton(c, tr("Отмена"), 144, 96, 75, 25);

  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Button2);
  DescribeDialog(this, {tr("Имя игрока: наберите его и нажмите Применить или Отмена")});

  OnActivate = [this](QObject* s) { FormActivate(s); };
  Button1->OnClick = [this](QObject* s) { Button1Click(s); };
  Button2->OnClick = [this](QObject* s) { Button2Click(s); };
}

void TPropertiesBox::FormActivate(QObject*) {
  // As a window's edit box does when it takes the focus: the whole name is
  // selected, so that typing replaces it.  (The window may not be active
  // yet, so its focus widget is asked rather than the application's.)
  ShowName(focusWidget() == Edit1);
}

void TPropertiesBox::setVisible(bool visible) {
  // The first showing gives the focus to the field, the first in tab order.
  if (visible && !isVisible()) ShowName(focusWidget() == Edit1 || focusWidget() == nullptr);
  TForm::setVisible(visible);
}

void TPropertiesBox::ShowName(bool select) {
  // A name read from a damaged file may hold characters the file cannot
  // store; the validator leaves them out of the edit box.
  QString shown = PlayerName;
  int cursor = 0;
  Edit1->validator()->validate(shown, cursor);
  const int end = static_cast<int>(shown.size());
  const bool already =
      Edit1->text() == shown &&
      (select ? Edit1->selectedText() == shown && (end == 0 || Edit1->hasSelectedText())
              : !Edit1->hasSelectedText() && Edit1->cursorPosition() == end);
  if (already) return;
  Edit1->setText(PlayerName);
  if (select) Edit1->selectAll();
}

void TPropertiesBox::Button1Click(QObject*) {
  PlayerName = Edit1->text();
  // Waits a second at most: a disk that does not answer by then is told of,
  // and the dialog and the game go on.
  const TNameStore store = SavePlayerNameWithinDeadline(PlayerName);
  const QString file = store.path.isEmpty() ? kPlayerNameFile : DisplayPath(store.path);
  if (store.state == TNameStore::State::Saved) {
    if (Form1 != nullptr) Form1->NameFileProblem.clear();
    SayInMainWindow(PlayerName.trimmed().isEmpty() ? tr("Пустое имя сохранено.")
                                                   : tr("Имя %1 сохранено.").arg(PlayerName));
  } else {
    // The name holds for this run all the same; the file keeps the old one.
    ShowSaveFailure(this, tr("Не удалось сохранить имя в файл %1: %2.\n"
                             "Новое имя действует до выхода из игры.")
                              .arg(file, store.reason));
    SayInMainWindow(tr("Имя %1 не сохранено: %2. Оно действует до выхода из игры.")
                        .arg(PlayerName, store.reason));
  }
  if (Form1 != nullptr) Form1->ShowNameFileState();
  Close();
}

void TPropertiesBox::Button2Click(QObject*) {
  SayInMainWindow(tr("Имя не изменено."));
  Close();
}
