// The game's windows on a desktop: the main window's focus comes back after
// each of the other windows, and every dialog belongs to the window it is
// opened from, without a minimise or maximise button.

#include <QTest>
#include <QWindow>

#include "Help.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

namespace {

// How the player leaves the main window and comes back to it.
enum class Away {
  AboutReturn,
  AboutCloseBox,
  SettingsCancel,
  SettingsApply,
  SettingsCloseBox,
  HelpEscape,
  HelpCloseBox,
  OtherApplication
};

// (QTest::qWaitForWindowActive would not do: a window counts as active
// while a dialog it owns still holds the keyboard.)
bool MainWindowActive() {
  return QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 2000);
}

THelpViewer* Viewer() {
  return Form1->findChild<THelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
}

// Runs `action` inside the modal showing that `open` starts.
bool InModal(TForm* dialog, const std::function<void()>& open,
             const std::function<void()>& action) {
  ModalDriver driver;
  driver.WhenActive(dialog, action);
  open();
  return driver.Missed() == 0;
}

bool GoAwayAndBack(Away away) {
  switch (away) {
    case Away::AboutReturn:
    case Away::AboutCloseBox:
      return InModal(
          AboutBox, [] { Form1->About->trigger(); },
          [away] {
            if (away == Away::AboutReturn)
              Press(Qt::Key_Return);
            else
              AboutBox->close();
          });
    case Away::SettingsCancel:
    case Away::SettingsApply:
    case Away::SettingsCloseBox:
      return InModal(
          PropertiesBox, [] { Press(Qt::Key_F4); },
          [away] {
            if (away == Away::SettingsCancel)
              QTest::mouseClick(PropertiesBox->Button2, Qt::LeftButton);
            else if (away == Away::SettingsApply)
              QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
            else
              PropertiesBox->close();
          });
    case Away::HelpEscape:
    case Away::HelpCloseBox: {
      Press(Qt::Key_F1);
      THelpViewer* viewer = Viewer();
      if (viewer == nullptr || !QTest::qWaitForWindowActive(viewer)) return false;
      if (away == Away::HelpEscape)
        Press(Qt::Key_Escape);
      else
        viewer->close();
      return !viewer->isVisible();
    }
    case Away::OtherApplication: {
      QWindow elsewhere;  // no window of the game is active while it is
      elsewhere.resize(50, 50);
      elsewhere.show();
      elsewhere.requestActivate();
      if (!QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000))
        return false;
      Form1->activateWindow();
      return true;
    }
  }
  return false;
}

}  // namespace

Q_DECLARE_METATYPE(Away)

class ReactivationTest : public QObject {
  Q_OBJECT

 private slots:
  void focusComesBackToEnterKey_data();
  void focusComesBackToEnterKey();
  void aKeyDisabledMeanwhileDoesNotGetItBack();
  void dialogsBelongToTheirOpener();
};

void ReactivationTest::focusComesBackToEnterKey_data() {
  QTest::addColumn<Away>("away");
  QTest::newRow("About, Return") << Away::AboutReturn;
  QTest::newRow("About, close box") << Away::AboutCloseBox;
  QTest::newRow("settings, Отмена") << Away::SettingsCancel;
  QTest::newRow("settings, Применить") << Away::SettingsApply;
  QTest::newRow("settings, close box") << Away::SettingsCloseBox;
  QTest::newRow("help, Escape") << Away::HelpEscape;
  QTest::newRow("help, close box") << Away::HelpCloseBox;
  QTest::newRow("another application") << Away::OtherApplication;
}

// A complete number typed puts the focus on "Ввод"; after a look at another
// window, Return still enters the number.
void ReactivationTest::focusComesBackToEnterKey() {
  QFETCH(Away, away);
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  Type(QStringLiteral("1234"));
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  QVERIFY(GoAwayAndBack(away));
  QVERIFY(MainWindowActive());
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  Press(Qt::Key_Return);
  QCOMPARE(Engine->Move, 1);
}

// Surrendering from "Ввод" and starting a new game from the surrender dialog
// disables and enables the keys again: the window itself holds the focus
// afterwards, so that typed digits reach the keypad.
void ReactivationTest::aKeyDisabledMeanwhileDoesNotGetItBack() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  Type(QStringLiteral("1234"));
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  ModalDriver driver;
  driver.WhenActive(HintBox, [&] {
    driver.WhenActive(NewBox, [] { Type(QStringLiteral("5678\n")); });
    QTest::mouseClick(HintBox->Button1, Qt::LeftButton);
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(DialogAccepted);
  QVERIFY(MainWindowActive());
  QCOMPARE(FocusName(), QStringLiteral("window"));
  Type(QStringLiteral("12"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
}

// Every window but the main one is a dialog without a minimise or maximise
// button, shown over the window it was opened from: the main window, or for
// the new game dialog opened from the surrender dialog, that dialog.
void ReactivationTest::dialogsBelongToTheirOpener() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  const QList<TForm*> dialogs = {NewBox,  HintBox,  WinBox,       LooseBox,
                                 DrawBox, AboutBox, PropertiesBox};
  for (TForm* d : dialogs) {
    QCOMPARE(d->windowType(), Qt::Dialog);
    QVERIFY2(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)),
             qPrintable(d->windowTitle()));
  }
  QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);

  fx.Play(4);
  ModalDriver driver;
  QWindow *hintOwner = nullptr, *newOwner = nullptr;
  driver.WhenActive(HintBox, [&] {
    hintOwner = HintBox->windowHandle()->transientParent();
    driver.WhenActive(NewBox, [&] {
      newOwner = NewBox->windowHandle()->transientParent();
      Press(Qt::Key_Escape);
    });
    QTest::mouseClick(HintBox->Button1, Qt::LeftButton);
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(hintOwner, Form1->windowHandle());
  QCOMPARE(newOwner, HintBox->windowHandle());
}

QTEST_MAIN(ReactivationTest)
#include "ReactivationTest.moc"
