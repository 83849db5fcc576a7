// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the form layer, on real Qt windows.

#include <qpa/qwindowsysteminterface.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <map>
#include <memory>

#include "Application.h"
#include "Controls.h"
#include "Form.h"
#include "ModalDriver.h"

namespace {

// A window with two keys and a memo that routes nothing.
struct Box : TForm {
  Box() : TForm(QStringLiteral("Box"), 200, 100) {
    A = new TButton(Client(), QStringLiteral("A"), 8, 8, 60, 25);
    B = new TButton(Client(), QStringLiteral("B"), 80, 8, 60, 25);
    Log = new TMemo(Client(), 8, 40, 180, 50);
    A->OnClick = [this](QObject*) { ++clicksA; };
    B->OnClick = [this](QObject*) { ++clicksB; };
    OnKeyPress = [this](QObject*, QChar& c) { typed += c; };
  }
  TButton* A;
  TButton* B;
  TMemo* Log;
  int clicksA = 0;
  int clicksB = 0;
  QString typed;
};

// A window with a radio group whose handler takes the focus off the group,
// as the new game dialog's does, and counts its runs.
struct Choice : TForm {
  Choice() : TForm(QStringLiteral("Choice"), 200, 200) {
    Group = new TRadioGroup(Client(), QStringLiteral("Group"),
                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 8, 8,
                            100, 100);
    Group->OnClick = [this](QObject*) {
      ++clicks;
      TakeFocusOff(Group);
    };
  }
  TRadioGroup* Group;
  int clicks = 0;
};

// A radio group between two buttons; choosing an item takes the focus off
// the group, as the new game dialog's count does.
struct Count : TForm {
  Count() : TForm(QStringLiteral("Count"), 200, 200) {
    Before = new TButton(Client(), QStringLiteral("Before"), 8, 8, 60, 25);
    Group = new TRadioGroup(Client(), QStringLiteral("Group"),
                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 8, 40,
                            100, 100);
    After = new TButton(Client(), QStringLiteral("After"), 8, 150, 60, 25);
    Group->OnClick = [this](QObject*) {
      ++clicks;
      TakeFocusOff(Group);
    };
  }
  TButton* Before;
  TRadioGroup* Group;
  TButton* After;
  int clicks = 0;
};

QWindow* Active() {
  return QApplication::activeWindow()->windowHandle();
}

bool BecomesActive(QWidget* w) {
  return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000);
}

// Tells Qt that the window system has activated `window`, as a platform
// plugin does.  Qt 6.7 renamed the call; whichever this Qt has is used.
template <typename System = QWindowSystemInterface>
void ReportActivated(QWindow* window) {
  if constexpr (requires { System::handleFocusWindowChanged(window); })
    System::handleFocusWindowChanged(window);
  else
    System::handleWindowActivated(window);
}

enum class Away { ModalDialog, OtherWindow, OtherApplication };
// A modal showing over the owner ends on its own, or after a second one over
// it, while it stays shown or while its own showing is ending too.
enum class Chain { One, NestedBeneathStays, NestedBeneathEnds };
// What stands in the way of the keys going back when a showing ends.
enum class Astray { HiddenDialogActive, OwnerOffTheScreen };
enum class Meanwhile { Nothing, DisabledAndEnabled, FocusTakenOff };
enum class Pick {
  ClickNew,
  ClickSelected,
  Space,
  ArrowDown,
  ArrowUp,
  ArrowOnUnselected,
  Toggle,
  Press,
  SetItemIndex
};

}  // namespace

Q_DECLARE_METATYPE(Away)
Q_DECLARE_METATYPE(Chain)
Q_DECLARE_METATYPE(Astray)
Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(Pick)

class FormsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { app_ = std::make_unique<TApplication>(); }
  void cleanup() { app_.reset(); }
  void keyRepeats_data();
  void keyRepeats();

  void disablingTheFocusedControlLeavesTheWindowFocused();
  void disablingWhileInactiveStillLeavesTheWindow();
  void returnClicksOnlyTheFocusedButton_data();
  void returnClicksOnlyTheFocusedButton();
  void keysReachTheWindowOnlyWhenNoControlHasFocus();
  void escapeAndReturnNeedCancelAndDefaultButtons();
  void closeEndsTheShowingWhenTheHandlerReturns();
  void closeBoxCancelsAModalShowing();
  void terminateEndsEveryShowingAsCancelled();
  void activationGivesTheFocusBack_data();
  void activationGivesTheFocusBack();
  void aModalDialogCannotBeLost();
  void aMinimisedOwnerMadeActiveLeavesTheDialogDown();
  void aGroupRestoredAtOnceStaysUp();
  void theOwnerHasTheKeysWhenAShowingEnds_data();
  void theOwnerHasTheKeysWhenAShowingEnds();
  void theKeysGoToAWindowOnTheScreen_data();
  void theKeysGoToAWindowOnTheScreen();
  void radioGroupClicksOnceHoweverPicked_data();
  void radioGroupClicksOnceHoweverPicked();
  void radioGroupKeys_data();
  void radioGroupKeys();
  void aFocusedControlLooksFocused();
  void aWindowIsPlacedOnTheScreen_data();
  void aWindowIsPlacedOnTheScreen();
  void aWindowMinimisedBeforeItsFrameStaysDown();
  void aWindowIsPlacedByTheFrameItGetsNotTheOneBeingBuilt();
  void aMemoLineRepaintsTheScrollBarOnlyWhenItChanges();

 private:
  std::unique_ptr<TApplication> app_;
};

void FormsTest::disablingTheFocusedControlLeavesTheWindowFocused() {
  Box box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  box.A->setFocus();
  QCOMPARE(QApplication::focusWidget(), box.A);
  SetEnabled(box.A, false);
  QCOMPARE(QApplication::focusWidget(), &box);  // not the next control, B
  SetEnabled(box.A, true);
  QCOMPARE(QApplication::focusWidget(), &box);  // re-enabling does not give it back
  box.B->setFocus();
  TakeFocusOff(box.B);
  QVERIFY(box.B->isEnabled());
  QCOMPARE(QApplication::focusWidget(), &box);
  // Disabling a control that contains the focus does the same.
  box.A->setFocus();
  SetEnabled(box.Client(), false);
  QCOMPARE(QApplication::focusWidget(), &box);
}

void FormsTest::disablingWhileInactiveStillLeavesTheWindow() {
  Box box, other;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  box.A->setFocus();
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  SetEnabled(box.A, false);
  SetEnabled(box.A, true);
  box.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  QCOMPARE(QApplication::focusWidget(), &box);
}

void FormsTest::returnClicksOnlyTheFocusedButton_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("clicks");
  QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
  QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
  QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
  QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0;
}

void FormsTest::returnClicksOnlyTheFocusedButton() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, clicks);
  Box box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  box.A->setFocus();
  QTest::keyClick(Active(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(box.clicksA, clicks);
  QCOMPARE(box.clicksB, 0);
}

void FormsTest::keysReachTheWindowOnlyWhenNoControlHasFocus() {
  Box box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  QCOMPARE(QApplication::focusWidget(), &box);
  QTest::keyClick(Active(), Qt::Key_1);
  QCOMPARE(box.typed, QStringLiteral("1"));
  box.Log->setFocus();  // a memo without its own handler keeps its keys
  QTest::keyClick(Active(), Qt::Key_2);
  box.A->setFocus();  // so does a button without one
  QTest::keyClick(Active(), Qt::Key_3);
  QCOMPARE(box.typed, QStringLiteral("1"));
  QString routed;
  box.A->OnKeyPress = [&routed](QObject*, QChar& c) { routed += c; };
  QTest::keyClick(Active(), Qt::Key_4);
  QTest::keyClick(Active(), Qt::Key_Backspace);
  QCOMPARE(routed, QStringLiteral("4") + QChar(8));
  QCOMPARE(box.typed, QStringLiteral("1"));
}

void FormsTest::escapeAndReturnNeedCancelAndDefaultButtons() {
  Box box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  box.Log->setFocus();
  QTest::keyClick(Active(), Qt::Key_Escape);
  QTest::keyClick(Active(), Qt::Key_Return);
  QCOMPARE(box.clicksA + box.clicksB, 0);
  box.CancelButton = box.A;
  box.DefaultButton = box.B;
  QTest::keyClick(Active(), Qt::Key_Escape);
  QCOMPARE(box.clicksA, 1);
  QTest::keyClick(Active(), Qt::Key_Return);
  QCOMPARE(box.clicksB, 1);
  QTest::keyClick(Active(), Qt::Key_Escape, Qt::ShiftModifier);  // only a plain Escape
  QCOMPARE(box.clicksA, 1);
  box.A->setFocus();  // a focused button takes Return itself
  QTest::keyClick(Active(), Qt::Key_Return);
  QCOMPARE(box.clicksA, 2);
  QCOMPARE(box.clicksB, 1);
}

// A dialog whose button closes it and then opens a second dialog stays on
// screen beneath the second one until both are done.
void FormsTest::closeEndsTheShowingWhenTheHandlerReturns() {
  Box outer, inner;
  ModalDriver driver;
  bool outerShownDuringInner = false;
  int innerResult = -1;
  outer.A->OnClick = [&](QObject*) {
    outer.Close();
    driver.WhenActive(&inner, [&] {
      outerShownDuringInner = outer.isVisible();
      inner.ModalResult = mrOk;
      inner.Close();
    });
    innerResult = inner.ShowModal();
    QVERIFY(outer.isVisible());  // still: its showing ends after this handler
  };
  driver.WhenActive(&outer, [&] { outer.A->click(); });
  const int result = outer.ShowModal();
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(outerShownDuringInner);
  QCOMPARE(innerResult, int(mrOk));
  QCOMPARE(result, int(mrCancel));
  QVERIFY(!outer.isVisible());
  QVERIFY(!inner.isVisible());
}

void FormsTest::closeBoxCancelsAModalShowing() {
  Box box;
  ModalDriver driver;
  driver.WhenActive(&box, [&] { box.close(); });
  QCOMPARE(box.ShowModal(), int(mrCancel));
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(!box.isVisible());
  QVERIFY(!app_->Terminated());
}

// Terminate inside a nested showing: both showings end as cancelled, the
// handlers run to their ends, and a showing asked for afterwards returns at
// once without appearing.
void FormsTest::terminateEndsEveryShowingAsCancelled() {
  Box outer, inner, late;
  ModalDriver driver;
  int innerResult = -1, lateResult = -1;
  bool lateShown = false;
  bool handlerFinished = false;
  outer.A->OnClick = [&](QObject*) {
    driver.WhenActive(&inner, [&] { Application->Terminate(); });
    innerResult = inner.ShowModal();
    late.OnActivate = [&](QObject*) { lateShown = true; };
    lateResult = late.ShowModal();
    handlerFinished = true;
  };
  driver.WhenActive(&outer, [&] { outer.A->click(); });
  const int result = outer.ShowModal();
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(app_->Terminated());
  QCOMPARE(innerResult, int(mrCancel));
  QCOMPARE(result, int(mrCancel));
  QCOMPARE(lateResult, int(mrCancel));
  QVERIFY(!lateShown);
  QVERIFY(!late.isVisible());
  QVERIFY(handlerFinished);
}

void FormsTest::activationGivesTheFocusBack_data() {
  QTest::addColumn<Away>("away");
  QTest::addColumn<Meanwhile>("meanwhile");
  QTest::addColumn<bool>("back");  // B has the focus again, else the window itself
  const std::pair<const char*, Away> aways[] = {{"modal dialog", Away::ModalDialog},
                                                {"other window", Away::OtherWindow},
                                                {"other application", Away::OtherApplication}};
  for (const auto& [name, away] : aways) {
    QTest::addRow("%s", name) << away << Meanwhile::Nothing << true;
    QTest::addRow("%s, disabled meanwhile", name) << away << Meanwhile::DisabledAndEnabled << false;
    QTest::addRow("%s, focus taken off meanwhile", name)
        << away << Meanwhile::FocusTakenOff << false;
  }
}

// The window loses the activation one way or another while B holds its
// focus, and gets it back.
void FormsTest::activationGivesTheFocusBack() {
  QFETCH(Away, away);
  QFETCH(Meanwhile, meanwhile);
  QFETCH(bool, back);
  Box box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  box.B->setFocus();
  auto meantime = [&] {
    if (meanwhile == Meanwhile::DisabledAndEnabled) {
      SetEnabled(box.B, false);
      SetEnabled(box.B, true);
    } else if (meanwhile == Meanwhile::FocusTakenOff) {
      TakeFocusOff(box.B);
    }
  };
  if (away == Away::ModalDialog) {
    Box dialog;
    ModalDriver driver;
    driver.WhenActive(&dialog, [&] {
      meantime();
      dialog.Close();
    });
    dialog.ShowModal();
    QCOMPARE(driver.Missed(), 0);
  } else if (away == Away::OtherWindow) {
    Box other;
    other.show();
    other.activateWindow();
    QVERIFY(BecomesActive(&other));
    meantime();
    box.activateWindow();
    QVERIFY(BecomesActive(&box));
  } else {
    QWindow elsewhere;  // not a widget of ours: no window of the game is active
    elsewhere.resize(50, 50);
    elsewhere.show();
    elsewhere.requestActivate();
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000));
    meantime();
    box.activateWindow();
  }
  QVERIFY(BecomesActive(&box));
  QCOMPARE(QApplication::focusWidget(), back ? static_cast<QWidget*>(box.B) : &box);
}

// Whatever happens to the owner or the dialog, the modal showing stays on
// screen and active, and the dialog is not activated anew (its entry is not
// prepared again).
void FormsTest::aModalDialogCannotBeLost() {
  Box owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowActive(&owner));
  Box dialog;
  int activations = 0;
  dialog.OnActivate = [&](QObject*) { ++activations; };
  ModalDriver driver;
  QStringList failures;
  // After each step, what the game does in answer to it (queued, once the
  // window system's event has been dealt with) is done before the next.
  auto check = [&](bool ok, const char* what) {
    if (!ok) failures << QString::fromUtf8(what);
    QCoreApplication::processEvents();
  };
  auto dialogActive = [&] {
    return QTest::qWaitFor(
        [&] { return !dialog.isMinimized() && QApplication::activeWindow() == &dialog; }, 2000);
  };
  // Each step waits for the window system's answer to the last: a real
  // window manager minimises or restores a window only a while after it was
  // asked to, and a step taken before would be undone by that late answer.
  WindowSystemReports reports({&owner, &dialog});
  const auto both = [&](bool minimised) {
    return reports.Minimised(&owner, minimised) && reports.Minimised(&dialog, minimised);
  };
  driver.WhenActive(&dialog, [&] {
    check(dialog.windowHandle()->transientParent() == owner.windowHandle(), "owned");
    // A window manager that activates the owner on a click.  A newer Qt
    // (6.8) does not ask the window system to activate a window that a
    // dialog blocks: the owner never holds the activation then, and the game
    // has nothing to answer.
    const int ownerActivations = reports.Activations(&owner);
    owner.activateWindow();
    if (!QTest::qWaitFor([&] { return reports.Activations(&owner) > ownerActivations; }, 2000))
      qInfo("the owner was not activated: this Qt did not ask for it");
    check(dialogActive(), "activating the owner activates the dialog");
    owner.showMinimized();
    check(both(true), "minimised along");
    owner.showNormal();
    check(both(false) && dialogActive(), "restored along");
    dialog.showMinimized();
    check(both(true), "takes the owner along");
    owner.showNormal();
    check(both(false) && dialogActive(), "the owner restored brings it back");
    dialog.Close();
  });
  dialog.ShowModal();
  QCOMPARE(driver.Missed(), 0);
  QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
  QCOMPARE(activations, 1);
  QVERIFY(BecomesActive(&owner));  // the owner is usable again afterwards
  QVERIFY(!owner.isMinimized());
}

// A window manager may hand the activation to the owner for a moment after
// the dialog was minimised, before it has minimised the owner too (Openbox
// does): the dialog stays down, and comes back with its owner.
void FormsTest::aMinimisedOwnerMadeActiveLeavesTheDialogDown() {
  Box owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowActive(&owner));
  Box dialog;
  ModalDriver driver;
  bool ownerDown = false;
  bool stayedDown = false;
  bool back = false;
  driver.WhenActive(&dialog, [&] {
    dialog.showMinimized();
    ownerDown = QTest::qWaitFor([&] { return owner.isMinimized(); }, 2000);
    ReportActivated(owner.windowHandle());
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::sendPostedEvents();  // what the game does in answer
    stayedDown = dialog.isMinimized();
    owner.showNormal();
    back = QTest::qWaitFor(
        [&] { return !dialog.isMinimized() && QApplication::activeWindow() == &dialog; }, 2000);
    dialog.Close();
  });
  dialog.ShowModal();
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(ownerDown);
  QVERIFY(stayedDown);
  QVERIFY(back);
}

// The owner minimised and restored again at once (two clicks on its
// taskbar entry): the dialogs taken along come back with it and stay up,
// whatever the game still had in hand from the minimising.
void FormsTest::aGroupRestoredAtOnceStaysUp() {
  // An X11 window manager reports the minimising a while later, and here
  // that can be after the restoring was already asked for (no player clicks
  // that fast): what the test looks at would depend on the race.
  if (QGuiApplication::platformName() == u"xcb")
    QSKIP("the window manager's late reports race a restoring asked for at once");
  Box owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowActive(&owner));
  Box dialog;
  Box nested;
  ModalDriver driver;
  bool along = false;
  bool back = false;
  driver.WhenActive(&dialog, [&] {
    driver.WhenActive(&nested, [&] {
      owner.showMinimized();
      along = QTest::qWaitFor([&] { return nested.isMinimized(); }, 2000);
      owner.showNormal();
      back = QTest::qWaitFor(
          [&] { return !nested.isMinimized() && QApplication::activeWindow() == &nested; }, 2000);
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      nested.Close();
    });
    nested.ShowModal();
    dialog.Close();
  });
  dialog.ShowModal();
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(along);
  QVERIFY(back);
  QVERIFY(!owner.isMinimized());
  QVERIFY(!dialog.isMinimized());
}

void FormsTest::theOwnerHasTheKeysWhenAShowingEnds_data() {
  QTest::addColumn<Chain>("chain");
  QTest::newRow("one showing") << Chain::One;
  QTest::newRow("nested, the dialog beneath stays") << Chain::NestedBeneathStays;
  QTest::newRow("nested, the dialog beneath ends too") << Chain::NestedBeneathEnds;
}

// Under a window manager that loses the activation after every window that
// leaves the screen, each window the keys belong to holds them every time:
// the dialog beneath while it stays, then the owner, each on the control
// that held the focus there (Return clicks it).
void FormsTest::theOwnerHasTheKeysWhenAShowingEnds() {
  QFETCH(Chain, chain);
  Box owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowActive(&owner));
  owner.B->setFocus();
  Box dialog;
  Box nested;
  ActivationLosingWindowManager wm;
  // Which step failed, for the message: a failure under load says whether
  // the window never got the keys, lost them again or did not act on them.
  QString why;
  auto holdsKeys = [&wm, &why](Box& window) {
    if (!QTest::qWaitFor([&] { return wm.Idle() && QApplication::activeWindow() == &window; },
                         3000)) {
      const QWidget* active = QApplication::activeWindow();
      why = QStringLiteral("never active (window manager idle: %1, active: %2)")
                .arg(wm.Idle())
                .arg(active == nullptr    ? QStringLiteral("none")
                     : active == &window ? QStringLiteral("itself")
                                         : QStringLiteral("another window"));
      return false;
    }
    QTest::qWait(30);  // and keeps them
    if (QGuiApplication::focusWindow() != window.windowHandle()) {
      why = QStringLiteral("lost the keys again (losses so far: %1)").arg(wm.Losses());
      return false;
    }
    const int before = window.clicksB;
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    why = QStringLiteral("Return did not reach its button");
    return window.clicksB == before + 1;
  };
  for (int run = 1; run <= 10; ++run) {
    ModalDriver driver;
    bool beneathHeldKeys = true;
    driver.WhenActive(&dialog, [&] {
      dialog.B->setFocus();
      if (chain != Chain::NestedBeneathStays) dialog.Close();
      if (chain == Chain::One) return;
      driver.WhenActive(&nested, [&] { nested.Close(); });
      nested.ShowModal();
      if (chain == Chain::NestedBeneathStays) {
        beneathHeldKeys = holdsKeys(dialog);
        dialog.Close();
      }
    });
    const int lossesBefore = wm.Losses();
    dialog.ShowModal();
    QCOMPARE(driver.Missed(), 0);
    QVERIFY2(beneathHeldKeys, qPrintable(QStringLiteral("run %1: %2").arg(run).arg(why)));
    QVERIFY2(holdsKeys(owner), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(why)));
    QVERIFY(wm.Losses() > lossesBefore);  // it did lose the activation
  }
}

void FormsTest::theKeysGoToAWindowOnTheScreen_data() {
  QTest::addColumn<Astray>("astray");
  QTest::newRow("the hidden dialog is made active again") << Astray::HiddenDialogActive;
  QTest::newRow("the dialog beneath has left the screen") << Astray::OwnerOffTheScreen;
}

// When a showing ends, the keys go to a window on the screen: the main
// window takes the activation back from a dialog that the window system
// makes active again after it was hidden, and passes over a dialog beneath
// that has left the screen meanwhile (its own showing still on).
void FormsTest::theKeysGoToAWindowOnTheScreen() {
  QFETCH(Astray, astray);
  Box owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowActive(&owner));
  Box beneath;
  Box dialog;
  ModalDriver driver;
  // A window system that activates the dialog again a moment after it has
  // left the screen.
  QMetaObject::Connection late;
  bool reported = false;
  bool activeWhileHidden = false;
  if (astray == Astray::HiddenDialogActive) {
    // The activation is told to Qt alone, behind the window system's back:
    // only the offscreen platform has no window system to disagree.  A real
    // one (Windows, an X11 window manager) still holds the owner active, so
    // asking it to activate the owner changes nothing and Qt is never told.
    if (QGuiApplication::platformName() != u"offscreen")
      QSKIP("the window system here knows nothing of an activation made up for Qt alone");
    dialog.winId();
    late = connect(dialog.windowHandle(), &QWindow::visibleChanged, &dialog, [&](bool visible) {
      if (!visible)
        QTimer::singleShot(5, &dialog, [&] {
          ReportActivated(dialog.windowHandle());
          QWindowSystemInterface::flushWindowSystemEvents();
          activeWhileHidden = QApplication::activeWindow() == &dialog && !dialog.isVisible();
          reported = true;
        });
    });
    driver.WhenActive(&dialog, [&] { dialog.Close(); });
    dialog.ShowModal();
  } else {
    bool ownerBack = false;
    driver.WhenActive(&beneath, [&] {
      driver.WhenActive(&dialog, [&] {
        beneath.hide();
        dialog.Close();
      });
      dialog.ShowModal();
      ownerBack = BecomesActive(&owner);
      beneath.Close();
    });
    beneath.ShowModal();
    QVERIFY(ownerBack);
  }
  QCOMPARE(driver.Missed(), 0);
  if (astray == Astray::HiddenDialogActive) {
    QVERIFY(QTest::qWaitFor([&] { return reported; }, 1000));
    QVERIFY(activeWhileHidden);  // the window system did as it was told
  }
  disconnect(late);
  QVERIFY(BecomesActive(&owner));
}

void FormsTest::radioGroupClicksOnceHoweverPicked_data() {
  QTest::addColumn<Pick>("pick");
  QTest::addColumn<int>("index");  // selected afterwards; "b" is selected before
  QTest::newRow("mouse on another item") << Pick::ClickNew << 2;
  QTest::newRow("mouse on the selected item") << Pick::ClickSelected << 1;
  QTest::newRow("Space on another item") << Pick::Space << 0;
  QTest::newRow("Down on the selected item") << Pick::ArrowDown << 2;
  QTest::newRow("Up on the selected item") << Pick::ArrowUp << 0;
  QTest::newRow("Down from an item not selected") << Pick::ArrowOnUnselected << 1;
  QTest::newRow("accessible toggle") << Pick::Toggle << 2;
  QTest::newRow("accessible press") << Pick::Press << 2;
  QTest::newRow("ItemIndex set") << Pick::SetItemIndex << 2;
}

// OnClick runs exactly once, and the focus it takes off the group stays off.
void FormsTest::radioGroupClicksOnceHoweverPicked() {
  QFETCH(Pick, pick);
  QFETCH(int, index);
  Choice box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  box.Group->SetItemIndex(1);
  box.clicks = 0;
  auto accessibleAction = [&](const QString& action) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(box.Group->Item(2));
    QVERIFY(item != nullptr && item->actionInterface() != nullptr);
    item->actionInterface()->doAction(action);
  };
  switch (pick) {
    case Pick::ClickNew:
      QTest::mouseClick(box.Group->Item(2), Qt::LeftButton);
      break;
    case Pick::ClickSelected:
      QTest::mouseClick(box.Group->Item(1), Qt::LeftButton);
      break;
    case Pick::Space:
      box.Group->Item(0)->setFocus();
      QTest::keyClick(Active(), Qt::Key_Space);
      break;
    case Pick::ArrowDown:
    case Pick::ArrowUp:
      box.Group->SetFocus();
      QTest::keyClick(Active(), pick == Pick::ArrowDown ? Qt::Key_Down : Qt::Key_Up);
      break;
    case Pick::ArrowOnUnselected:
      box.Group->Item(0)->setFocus();
      QTest::keyClick(Active(), Qt::Key_Down);
      break;
    case Pick::Toggle:
      box.Group->SetFocus();
      accessibleAction(QAccessibleActionInterface::toggleAction());
      break;
    case Pick::Press:  // clicks, a moment later
      box.Group->SetFocus();
      accessibleAction(QAccessibleActionInterface::pressAction());
      QVERIFY(QTest::qWaitFor([&] { return box.clicks > 0; }, 2000));
      break;
    case Pick::SetItemIndex:
      box.Group->SetFocus();
      box.Group->SetItemIndex(2);
      break;
  }
  QTest::qWait(20);  // nothing late runs it again or gives the focus back
  QCOMPARE(box.Group->ItemIndex(), index);
  QCOMPARE(box.clicks, 1);
  QCOMPARE(QApplication::focusWidget(), &box);
}

void FormsTest::radioGroupKeys_data() {
  QTest::addColumn<int>("selected");   // before; -1: none yet
  QTest::addColumn<QString>("start");  // what holds the focus first
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("focus");  // afterwards: an item's text, a button, or the window
  QTest::addColumn<int>("selectedAfter");
  QTest::addColumn<int>("clicks");
  QTest::newRow("Tab reaches the selected item") << 1 << "Before"
                                                 << "tab"
                                                 << "b" << 1 << 0;
  QTest::newRow("Tab reaches the last item, selected") << 2 << "Before"
                                                       << "tab"
                                                       << "c" << 2 << 0;
  QTest::newRow("Tab reaches the first while none is selected") << -1 << "Before"
                                                                << "tab"
                                                                << "a" << -1 << 0;
  QTest::newRow("the next Tab leaves the group") << 0 << "Before"
                                                 << "tab tab"
                                                 << "After" << 0 << 0;
  QTest::newRow("Shift+Tab comes back to the selected item") << 2 << "After"
                                                             << "backtab"
                                                             << "c" << 2 << 0;
  QTest::newRow("giving the group the focus gives it to the selected item") << 2 << "group"
                                                                            << ""
                                                                            << "c" << 2 << 0;
  QTest::newRow("Down selects the next item") << 0 << "group"
                                              << "down"
                                              << "window" << 1 << 1;
  QTest::newRow("Down on the last goes round to the first") << 2 << "group"
                                                            << "down"
                                                            << "window" << 0 << 1;
  QTest::newRow("Up on the first goes round to the last") << 0 << "group"
                                                          << "up"
                                                          << "window" << 2 << 1;
  QTest::newRow("Right as Down") << 2 << "group"
                                 << "right"
                                 << "window" << 0 << 1;
}

// Rule 12, on the keyboard.
void FormsTest::radioGroupKeys() {
  QFETCH(int, selected);
  QFETCH(QString, start);
  QFETCH(QString, keys);
  QFETCH(QString, focus);
  QFETCH(int, selectedAfter);
  QFETCH(int, clicks);
  Count box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  if (selected >= 0) box.Group->SetItemIndex(selected);
  box.clicks = 0;
  if (start == u"Before")
    box.Before->setFocus();
  else if (start == u"After")
    box.After->setFocus();
  else
    box.Group->SetFocus();
  const std::map<QString, Qt::Key> named = {{QStringLiteral("tab"), Qt::Key_Tab},
                                            {QStringLiteral("backtab"), Qt::Key_Backtab},
                                            {QStringLiteral("down"), Qt::Key_Down},
                                            {QStringLiteral("up"), Qt::Key_Up},
                                            {QStringLiteral("right"), Qt::Key_Right}};
  for (const QString& k : keys.split(u' ', Qt::SkipEmptyParts))
    QTest::keyClick(Active(), named.at(k));
  QTest::qWait(20);
  const QWidget* f = QApplication::focusWidget();
  QString shown = f == &box ? QStringLiteral("window") : QStringLiteral("other");
  if (auto* b = qobject_cast<const QAbstractButton*>(f)) shown = b->text();
  QCOMPARE(shown, focus);
  QCOMPARE(box.Group->ItemIndex(), selectedAfter);
  QCOMPARE(box.clicks, clicks);
}

// Rule 13: a button that holds the focus is drawn with the heavy frame of
// the button Return presses, whichever way the focus came, and a radio item
// with its focus rect; without the focus both look as before.
void FormsTest::aFocusedControlLooksFocused() {
  Count box;
  box.show();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  box.Group->SetItemIndex(1);
  const QImage plainButton = box.After->grab().toImage();
  QRadioButton* item = box.Group->Item(1);
  const QImage plainItem = item->grab().toImage();

  // The focus given by the program, before any key has moved it: a window
  // that the keyboard never used shows no focus marks of Qt's own.
  box.Group->SetFocus();
  QVERIFY(item->hasFocus());
  QVERIFY(item->grab().toImage() != plainItem);
  box.After->setFocus(Qt::OtherFocusReason);  // as the game moves it
  QVERIFY(box.After->hasFocus());
  const QImage byProgram = box.After->grab().toImage();
  QVERIFY(byProgram != plainButton);
  box.Before->setFocus();
  QCOMPARE(box.After->grab().toImage(), plainButton);
  QTest::keyClick(Active(), Qt::Key_Tab);  // Before, the group's item, After
  QTest::keyClick(Active(), Qt::Key_Tab);
  QVERIFY(box.After->hasFocus());
  QCOMPARE(box.After->grab().toImage(), byProgram);

  // Drawn as the style draws the default button (the one Return presses)
  // when the keyboard has given it the focus: a plain Qt button of the same
  // size and caption, made the default and focused after the Tab presses.
  QPushButton reference(QStringLiteral("After"), box.Client());
  reference.setGeometry(box.After->geometry());
  reference.setDefault(true);
  reference.show();
  reference.setFocus(Qt::TabFocusReason);
  QVERIFY(reference.hasFocus());
  QCOMPARE(byProgram, reference.grab().toImage());
}

// A window opens at its designed place when its frame fits there, and is
// moved onto the screen's available area as far as the place would leave
// its frame off the screen; a window larger than the screen keeps its
// top-left corner on it.  Places are given from the available area's
// corners, so that every screen the tests run on has them.
void FormsTest::aWindowIsPlacedOnTheScreen_data() {
  QTest::addColumn<QPoint>("fromTopLeft");      // used when not null
  QTest::addColumn<QPoint>("fromBottomRight");  // otherwise
  QTest::addColumn<int>("extraWidth");          // beyond the screen's width; 0 fits
  QTest::addColumn<bool>("exact");              // opens exactly at the place
  QTest::newRow("inside") << QPoint(40, 30) << QPoint() << 0 << true;
  QTest::newRow("past the bottom right") << QPoint() << QPoint(-60, -20) << 0 << false;
  QTest::newRow("past the top left") << QPoint(-50, -40) << QPoint() << 0 << false;
  QTest::newRow("wider than the screen") << QPoint(-50, -40) << QPoint() << 100 << false;
}

void FormsTest::aWindowIsPlacedOnTheScreen() {
  QFETCH(QPoint, fromTopLeft);
  QFETCH(QPoint, fromBottomRight);
  QFETCH(int, extraWidth);
  QFETCH(bool, exact);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const int width = extraWidth > 0 ? area.width() + extraWidth : 200;
  TForm box(QStringLiteral("Box"), width, 100);
  const QPoint place =
      fromTopLeft.isNull() ? area.bottomRight() + fromBottomRight : area.topLeft() + fromTopLeft;
  box.SetDesignedPosition(place.x(), place.y());
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  // Under a window manager the frame comes a moment after the window is
  // shown, and the window is placed again then: wait for where it settles.
  const auto onScreen = [&] {
    const QRect frame = box.frameGeometry();
    return extraWidth == 0 ? area.contains(frame) : area.contains(frame.topLeft());
  };
  if (exact) QTRY_COMPARE(box.frameGeometry().topLeft(), place);
  QTRY_VERIFY2(onScreen(), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                          .arg(box.frameGeometry().x())
                                          .arg(box.frameGeometry().y())
                                          .arg(box.frameGeometry().width())
                                          .arg(box.frameGeometry().height())));
}

// A window minimised before the window manager has framed it stays down:
// it is placed once it is back, not brought back to be placed.
void FormsTest::aWindowMinimisedBeforeItsFrameStaysDown() {
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QSKIP("the offscreen platform frames no window");
  const QPoint place = QGuiApplication::primaryScreen()->availableGeometry().topLeft() +
                       QPoint(40, 30);
  TForm box(QStringLiteral("Box"), 200, 100);
  box.SetDesignedPosition(place.x(), place.y());
  WindowSystemReports reports({&box});
  box.show();
  box.showMinimized();
  QVERIFY(reports.Minimised(&box, true));
  QVERIFY(QTest::qWaitFor([&] { return !box.windowHandle()->frameMargins().isNull(); }, 2000));
  QVERIFY2(!reports.Minimised(&box, false), "brought back");
  box.showNormal();
  QTRY_COMPARE(box.frameGeometry().topLeft(), place);
}

// A window shown while a busy window manager is still building its frame is
// placed by the frame it gets.  Openbox makes a frame as a 1×1 window, puts
// the window in its corner, and sizes the frame around the window only after
// that.  Here the window manager (under-openbox.sh names its process) is held
// still while the test builds such a frame itself and leaves the window in it
// a moment: the frame Qt reports meanwhile has nothing at the top and left and
// less than nothing at the right and bottom.
void FormsTest::aWindowIsPlacedByTheFrameItGetsNotTheOneBeingBuilt() {
#ifdef ZUMBAROK_TEST_XCB
  HeldWindowManager wm;
  if (!wm.Available()) QSKIP("needs X11 and a window manager to hold (under-openbox.sh)");
  xcb_connection_t* x = wm.X();
  const QPoint place = QGuiApplication::primaryScreen()->availableGeometry().topLeft() +
                       QPoint(40, 30);
  TForm box(QStringLiteral("Box"), 200, 100);
  box.SetDesignedPosition(place.x(), place.y());
  QVERIFY(wm.Hold());
  box.show();  // its move and its mapping wait for the window manager
  const auto client = xcb_window_t(box.winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const xcb_window_t frame = xcb_generate_id(x);
  xcb_create_window(x, XCB_COPY_FROM_PARENT, frame, root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  // Put in a step off the corner and then moved there, so that the window
  // hears of a move and Qt asks for its frame anew.
  xcb_reparent_window(x, client, frame, 1, 1);
  const uint32_t corner[] = {0, 0};
  xcb_configure_window(x, client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
  xcb_flush(x);
  QVERIFY(QTest::qWaitFor([&] { return !box.windowHandle()->frameMargins().isNull(); }, 2000));
  const QMargins building = box.windowHandle()->frameMargins();
  QCOMPARE(QPoint(building.left(), building.top()), QPoint(0, 0));
  QVERIFY(building.right() < 0 && building.bottom() < 0);
  QTest::qWait(200);  // the window looks for its frame every 20 ms meanwhile
  xcb_reparent_window(x, client, root, 0, 0);
  xcb_destroy_window(x, frame);
  xcb_flush(x);
  wm.Resume();
  QVERIFY(QTest::qWaitFor([&] { return box.windowHandle()->frameMargins().top() > 0; }, 5000));
  QTRY_COMPARE(box.frameGeometry().topLeft(), place);
#else
  QSKIP("needs X11");
#endif
}

namespace {

// Counts the paint events a widget receives.
struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// A line added to a log that does not scroll yet leaves its scroll bar as it
// looks, and it is not repainted (painting it cost more than the rest of a
// move); once the log scrolls, a line moves the bar, which is repainted.
void FormsTest::aMemoLineRepaintsTheScrollBarOnlyWhenItChanges() {
  Box box;
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QScrollBar* bar = box.Log->verticalScrollBar();
  PaintCount count;
  bar->installEventFilter(&count);
  QCoreApplication::processEvents();
  count.paints = 0;
  box.Log->Append(QStringLiteral("1  1234"));
  box.Log->Append(QStringLiteral("2  5678"));
  QCoreApplication::processEvents();
  QCOMPARE(bar->maximum(), 0);
  QCOMPARE(count.paints, 0);
  for (int i = 0; i < 20 && bar->maximum() == 0; ++i) box.Log->Append(QStringLiteral("line"));
  QVERIFY(bar->maximum() > 0);
  QCoreApplication::processEvents();
  count.paints = 0;
  box.Log->Append(QStringLiteral("one more"));
  QCoreApplication::processEvents();
  QVERIFY(count.paints > 0);
}

// Which presses of a key repeat it: each case a run of presses (P) and
// releases (R) of one key, with their times, marked as repeats by Qt or
// not (r), and what the presses were taken for.
void FormsTest::keyRepeats_data() {
  QTest::addColumn<QString>("events");  // "P100 R200r ...": type, time, r when Qt marks a repeat
  QTest::addColumn<QString>("repeats");  // for each press, 1 when it is a repeat
  QTest::newRow("tapped twice") << "P100 R150 P300 R350" << "00";
  QTest::newRow("held, Qt marks the repeats") << "P100 R760r P760r R800r P800r R900" << "011";
  // An X server's repeat whose press reached Qt a moment late.
  QTest::newRow("held, a repeat Qt missed") << "P100 R760 P760 R800r P800r R900" << "011";
  QTest::newRow("pressed again without a release") << "P100 P200 R300" << "01";
  // Passed on again by a screen reader's bridge, every event has time 0.
  QTest::newRow("tapped twice, times lost") << "P0 R0 P0 R0" << "00";
}

void FormsTest::keyRepeats() {
  QFETCH(QString, events);
  QFETCH(QString, repeats);
  TKeyRepeats watch;
  QString seen;
  for (const QString& e : events.split(u' ')) {
    const bool repeat = e.endsWith(u'r');
    const quint64 time = e.mid(1, e.size() - 1 - (repeat ? 1 : 0)).toULongLong();
    QKeyEvent key(e.front() == u'P' ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Down,
                  Qt::NoModifier, 116, 0, 0, QString(), repeat);
    key.setTimestamp(time);
    if (e.front() == u'P')
      seen += watch.Pressed(&key).Repeat ? u'1' : u'0';
    else
      (void)watch.Released(&key);
  }
  QCOMPARE(seen, repeats);
}

QTEST_MAIN(FormsTest)
#include "FormsTest.moc"
