// SPDX-License-Identifier: GPL-3.0-or-later
// The help in a browser page, where a program cannot start another: the
// viewer is a window of the game's own, opened on the first F1 and brought
// forward by the later ones.  The page is the viewer's process there: a help
// document that took the viewer long to lay out would hold up the page, but
// the only help documents in the page are the game's own, built into it.
// Linked into the game on the web only, in the place of Help.cpp.
#include <QPointer>

#include "Form.h"
#include "Help.h"
#include "HelpViewer.h"

namespace {

// The one viewer, made on the first F1; gone when closed.
QPointer<THelpViewer>& Viewer() {
  static QPointer<THelpViewer> viewer;
  return viewer;
}

}  // namespace

THelpLauncher::THelpLauncher(QWidget* owner) : QObject(owner), owner_(owner) {}

THelpLauncher::~THelpLauncher() {
  End();
}

QString& THelpLauncher::Program() {
  static QString program;
  return program;
}

std::chrono::milliseconds& THelpLauncher::AnswerTime() {
  static std::chrono::milliseconds answer = kHelpViewerAnswer;
  return answer;
}

qint64 THelpLauncher::ViewerId() const {
  return 0;
}

void THelpLauncher::Show(const QString& helpFile) {
  if (Viewer() == nullptr)
    Start(helpFile);
  else
    RaiseViewer(Viewer());
  emit ViewerShown();
}

void THelpLauncher::Start(const QString& helpFile) {
  auto* viewer = new THelpViewer;
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  connect(viewer, &QObject::destroyed, this, &THelpLauncher::ViewerGone);
  Viewer() = viewer;
  OpenViewer(viewer, helpFile, HelpPlace(owner_));
}

void THelpLauncher::End() {
  delete Viewer();
}

void THelpLauncher::Read() {}

void RaiseViewer(QWidget* viewer) {
  if (viewer->isMinimized()) viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
  // At the window's own size, placed by its frame, as every window of the
  // game is shown in the page.
  ShowWindow(viewer);
  viewer->raise();
  viewer->activateWindow();
}

bool IsHelpViewerCall(int, char**) {
  return false;
}

int RunHelpViewer() {
  return 2;
}
