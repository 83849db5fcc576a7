// The rules of the form layer, on real Qt windows.

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "Forms.h"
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

QWindow* Active() {
  return QApplication::activeWindow()->windowHandle();
}

}  // namespace

class FormsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { app_ = std::make_unique<TApplication>(); }
  void cleanup() { app_.reset(); }

  void disablingTheFocusedControlLeavesTheWindowFocused();
  void disablingWhileInactiveStillLeavesTheWindow();
  void returnClicksOnlyTheFocusedButton_data();
  void returnClicksOnlyTheFocusedButton();
  void keysReachTheWindowOnlyWhenNoControlHasFocus();
  void escapeAndReturnNeedCancelAndDefaultButtons();
  void closeEndsTheShowingWhenTheHandlerReturns();
  void closeBoxCancelsAModalShowing();
  void terminateEndsEveryShowingAsCancelled();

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

QTEST_MAIN(FormsTest)
#include "FormsTest.moc"
