// SPDX-License-Identifier: GPL-3.0-or-later
// In the browser a dialog's event loop cannot be started while another
// one waits (Asyncify resumes one waiting loop only: the page crashes as the
// inner one ends).  The settings dialog tells of a failed save while its own
// loop waits, so there the message box is shown without a loop of its own:
// it stays open over the game, which goes on, until the player closes it.
// Linked into the game's executable on the web only.
#include <QCoreApplication>
#include <QMessageBox>

#include "Application.h"
#include "MainBox.h"
#include "ModalShowing.h"
#include "SPropBox.h"

namespace {

void ShowSaveFailureOpen(QWidget*, const QString& text) {
  const QString title = Application != nullptr ? Application->Title() : QString();
  // Over the game's main window: the settings dialog closes at once.
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, Form1);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Qt activates no window when the box closes: the keys go back to the
  // game, as after any dialog.
  QObject::connect(box, &QDialog::finished, Form1, [] { ActivateAndHold(Form1); });
  box->open();
}

void ShowSaveFailureWithoutLoop() {
  ShowSaveFailure = ShowSaveFailureOpen;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ShowSaveFailureWithoutLoop)
