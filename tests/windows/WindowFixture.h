// Shared set-up of the window tests: a fresh application with its windows,
// in a temporary current directory, driven through the real window system
// (offscreen) so that shortcuts, focus and key routing work as for a player.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "Application.h"
#include "InputBox.h"
#include "MainBox.h"
#include "SAbutBox.h"
#include "SDrawBox.h"
#include "SHintBox.h"
#include "SLoseBox.h"
#include "SPropBox.h"
#include "SWinBox.h"

class WindowFixture {
 public:
  // nameFile: the bytes of a bulls.cfg to start with; none when null.
  explicit WindowFixture(const QByteArray* nameFile = nullptr) {
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    if (nameFile != nullptr) {
      QFile f(QStringLiteral("bulls.cfg"));
      if (f.open(QIODevice::WriteOnly)) f.write(*nameFile);
    }
    // The main window deletes the engine with itself: each run starts fresh,
    // as the process does.
    if (Engine == nullptr) Engine = new TGameEngine;
    Entered = 0;
    ZeroUnused = true;
    DialogAccepted = false;
    PlayerName.clear();
    app_ = std::make_unique<TApplication>();
    static bool initialized = false;
    if (!initialized) app_->Initialize();
    initialized = true;
    app_->SetTitle(QStringLiteral("Зумбарок"));
    app_->CreateForm(Form1);
    app_->CreateForm(NewBox);
    app_->CreateForm(HintBox);
    app_->CreateForm(WinBox);
    app_->CreateForm(LooseBox);
    app_->CreateForm(DrawBox);
    app_->CreateForm(AboutBox);
    app_->CreateForm(PropertiesBox);
  }
  ~WindowFixture() {
    app_.reset();
    QDir::setCurrent(oldDir_);
  }
  WindowFixture(const WindowFixture&) = delete;
  WindowFixture& operator=(const WindowFixture&) = delete;

  // Shows the main window and waits until it is active.
  bool Show() {
    Form1->show();
    return QTest::qWaitForWindowActive(Form1);
  }

  // Puts the main window into a game of n digits, as starting a game does.
  static void Play(int n) {
    Engine->Digits = n;
    Form1->Edit->SetText(QString());
    Entered = 0;
    LayoutForDigits(n);
    EnableKeypadForGame();
  }

 private:
  QTemporaryDir dir_;
  QString oldDir_;
  std::unique_ptr<TApplication> app_;
};

// The window that key strokes go to now.  After a dialog has closed, the
// activation comes back to the window beneath it a moment later.
inline QWindow* ActiveWindowHandle() {
  const bool settled = QTest::qWaitFor(
      [] {
        QWidget* w = QApplication::activeWindow();
        return w != nullptr && w->isVisible();
      },
      2000);
  if (!settled) return nullptr;
  QWidget* w = QApplication::activeWindow();
  return w != nullptr ? w->windowHandle() : nullptr;
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(ActiveWindowHandle(), key, mods);
}

// Types a string of keys: digits, "<" for Backspace, "\n" for Return.
inline void Type(const QString& keys) {
  for (QChar c : keys) {
    if (c == u'<')
      Press(Qt::Key_Backspace);
    else if (c == u'\n')
      Press(Qt::Key_Return);
    else
      Press(static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()));
  }
}

// A name for whatever holds the keyboard focus, for readable failures.
inline QString FocusName() {
  QWidget* f = QApplication::focusWidget();
  if (f == nullptr) return QStringLiteral("none");
  if (f == Form1) return QStringLiteral("window");
  for (int d = 0; d <= 9; ++d)
    if (f == Form1->DigitKey(d)) return QStringLiteral("key ") + QString::number(d);
  if (f == Form1->Button11) return QStringLiteral("<-");
  if (f == Form1->Button12) return QStringLiteral("Ввод");
  if (f == Form1->Memo) return QStringLiteral("Memo");
  if (f == Form1->Memo1) return QStringLiteral("Memo1");
  return f->metaObject()->className();
}
