// SPDX-License-Identifier: GPL-3.0-or-later
// The exception handling and the end from outside, the same on every
// system; what asks for the end (the signals, the session's end) is in
// Guards.cpp (POSIX) and GuardsWindows.cpp.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <new>

#include "Application.h"
#include "Guards.h"

std::function<void()> FinishFileWork;

void EndTheGame() {
  if (Application != nullptr) Application->Terminate();
  // A message box runs a loop of its own that Terminate does not know: each
  // one open is answered as by its close box, so that the handler that
  // showed it runs to its end and the loops beneath it can end.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) dialog->reject();
  }
}

// Turns an exception that escapes an event handler into an error box, so that the event loop can
// go on. notify catches it and hands it to Application; ShowExceptionBox words it with
// ExceptionMessage and passes the text to the replaceable ShowErrorBox.
QString ExceptionMessage(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
    return QCoreApplication::translate(
        "Guards", "Недостаточно памяти: действие, при котором это случилось, прервано.");
  QString text = QCoreApplication::translate(
      "Guards", "Внутренняя ошибка: действие, при котором она случилась, прервано.");
  // Trimmed first, so a what() of nothing but white space adds no details paragraph.
  const QString what = QString::fromLocal8Bit(e.what()).trimmed();
  if (!what.isEmpty())
    text +=
        QStringLiteral("\n\n") + QCoreApplication::translate("Guards", "Подробности: %1").arg(what);
  return text;
}

std::function<void(QWidget* parent, const QString& title, const QString& text)> ShowErrorBox =
    [](QWidget* parent, const QString& title, const QString& text) {
      QMessageBox::critical(parent, title, text);
    };

void ShowExceptionBox(QWidget* parent, const QString& title, const std::exception& e) {
  ShowErrorBox(parent, title, ExceptionMessage(e));
}

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
  // Catches std::exception and its descendants; an exception of another type passes on to the
  // caller.
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (Application != nullptr) Application->ShowException(e);
    // The receiver's result was lost with the exception, so the event is reported as not handled.
    return false;
  }
}
