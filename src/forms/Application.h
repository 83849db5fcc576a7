// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the game's windows, its style and texts, the main
// loop and the end of the application.  It keeps this rule of the form layer
// (Form.h lists the others):
//
// 8. A lone Alt does not move the focus to the menu bar, so no typed digit is
//    lost there (the application's style).
// 13. F10 selects the menu bar of a window that has one, as the platform's
//    own key for the menus; Return or Down then opens the selected menu,
//    Escape or F10 again leaves it (SelectMenuBar, TForm::MenuBar).
//
// Ending it (rule 6) ends every modal showing first (ModalShowing.h).  What
// reaches it from outside the windows' handlers, a signal or an escaped
// exception, is dealt with in Guards.h.
#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <vector>

#include "Form.h"

class QEventLoop;
class QMenuBar;
class TDialogKeeper;
class TTerminationSignals;

class TApplication {
 public:
  // Needs the QApplication of the process, made before it (main makes a
  // TQtApplication, Guards.h).
  TApplication();
  ~TApplication();  // destroys the windows, newest first
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Fonts, style, and the language of the game's and Qt's texts: the
  // desktop's when the game has a catalogue of it, otherwise Russian
  // (Language.h).
  void Initialize();
  void SetTitle(const QString& title);
  QString Title() const { return title_; }
  QString HelpFile;

  // Creates a window, sets the caller's pointer to it, then runs its OnCreate.
  // The first window created is the main window.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T();
    reference = form;
    forms_.push_back(form);
    if (MainForm == nullptr) MainForm = form;
    form->DoCreate();
  }
  TForm* MainForm = nullptr;

  // Shows the main window and runs the message loop until Terminate.
  void Run();
  // Rule 6.  Also what SIGTERM, SIGINT and SIGHUP do (Guards.h).
  void Terminate();
  bool Terminated() const { return terminated_; }
  // The error box, in the game's language, over the main window (Guards.h).
  void ShowException(const std::exception& e);

 private:
  std::vector<TForm*> forms_;
  std::unique_ptr<TDialogKeeper> dialogKeeper_;  // rule 10
  QEventLoop* mainLoop_ = nullptr;
  QString title_;
  bool terminated_ = false;
  std::unique_ptr<TTerminationSignals> terminationSignals_;
};

extern TApplication* Application;

// Rule 13, its second half (F10): selects the menu bar's first menu without
// opening it and gives the menu bar the keyboard, or leaves it when it is
// selected already.
void SelectMenuBar(QMenuBar* bar);
