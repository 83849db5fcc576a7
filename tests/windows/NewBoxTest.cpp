// SPDX-License-Identifier: GPL-3.0-or-later
// The new game dialog, opened with F2 and driven with the keyboard and the
// mouse while it is modal.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include "ModalDriver.h"
#include "WindowFixture.h"

namespace {

// Gives the focus the names used in the table's focus column. Button12 is tested before the class
// name fallback, which would not tell it from the other buttons: Очистить and Отмена both come out
// as "TButton". The null test has to precede isAncestorOf and className.
QString DialogFocus() {
  QWidget* f = QApplication::focusWidget();
  if (f == NewBox) return QStringLiteral("window");
  if (f == NewBox->Button12) return QStringLiteral("Ввод");
  if (f != nullptr && NewBox->RadioGroup1->isAncestorOf(f)) return QStringLiteral("count");
  return f != nullptr ? f->metaObject()->className() : QStringLiteral("none");
}

// Runs the space-separated actions inside the dialog: digits and "<" typed,
// "ret", "esc", "up" and "down" pressed, "nK" clicks the count K, "aK"
// selects it through its accessible toggle action, "clear", "enter" and
// "cancel" click those buttons, "focus:X" gives X the focus (clear, cancel,
// count, enter or a digit).
void Act(const QString& actions) {
  // Empty parts are skipped, so an empty action string does nothing and the row sees the dialog as
  // it opened.
  for (const QString& a : actions.split(u' ', Qt::SkipEmptyParts)) {
    // Only visibility is tested here, not ModalResult: actions after an answer are still sent
    // while the window shows, which the "input after" rows count on.
    if (!NewBox->isVisible()) return;
    if (a == u"ret") {
      Press(Qt::Key_Return);
    } else if (a == u"esc") {
      Press(Qt::Key_Escape);
    } else if (a == u"up" || a == u"down") {
      Press(a == u"up" ? Qt::Key_Up : Qt::Key_Down);
    } else if (a.size() == 2 && a[0] == u'n') {
      // Item 0 is the count 3, so "n4" clicks item 1 and "n9" item 6; the digit must be 3 to 9.
      QTest::mouseClick(NewBox->RadioGroup1->Item(a[1].digitValue() - 3), Qt::LeftButton);
    } else if (a.size() == 2 && a[0] == u'a') {
      // Selects the item without a mouse or key event, the way a screen reader would; "a6" toggles
      // item 3.
      QAccessibleInterface* item =
          QAccessible::queryAccessibleInterface(NewBox->RadioGroup1->Item(a[1].digitValue() - 3));
      item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else if (a == u"clear") {
      QTest::mouseClick(NewBox->Button13, Qt::LeftButton);
    } else if (a == u"enter") {
      QTest::mouseClick(NewBox->Button12, Qt::LeftButton);
    } else if (a == u"cancel") {
      QTest::mouseClick(NewBox->Button14, Qt::LeftButton);
    } else if (a.startsWith(u"focus:")) {
      const QString what = a.mid(6);
      // The casts give all branches one pointer type. A name not listed goes to toInt, so
      // "focus:5" takes digit key 5, and an unknown word gives 0 and takes key 0.
      QWidget* target = what == u"clear"    ? static_cast<QWidget*>(NewBox->Button13)
                        : what == u"cancel" ? static_cast<QWidget*>(NewBox->Button14)
                        : what == u"enter"  ? static_cast<QWidget*>(NewBox->Button12)
                        : what == u"count"  ? static_cast<QWidget*>(NewBox->RadioGroup1->Item(0))
                                            : NewBox->DigitKey(what.toInt());
      target->setFocus();
    } else {
      // Whatever matched no action above is typed as it stands, so a misspelt action name would be
      // typed too.
      Type(a);
    }
  }
}

}  // namespace

// Each test builds its own WindowFixture. Four of them open the dialog with F2 and act through a
// ModalDriver, because the key press does not return while the dialog is modal; the two layout
// tests show it without a modal loop.
class NewBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void rulesOfTheDialog_data();
  void rulesOfTheDialog();
  void reopeningShowsTheLastCount();
  void closeBoxCancels();
  void everyTextFits_data();
  void everyTextFits();
  void groupCaptionsSitOnTheFrame();
  void minimisedAlongAndBackWithTheEntry();
};

// A row that leaves the dialog open must give a non-empty keys value, since rulesOfTheDialog takes
// an empty one to mean that the dialog was answered; entry and focus are then not compared. The
// values of a row follow the order of the columns.
void NewBoxTest::rulesOfTheDialog_data() {
  QTest::addColumn<int>("digits");  // the count before the dialog opens
  QTest::addColumn<QString>("actions");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<int>("digitsAfter");
  QTest::addColumn<QString>("secret");  // when accepted
  QTest::addColumn<QString>("entry");   // when still open: the entry, keys, focus
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("focus");

  // Key 0 is missing from the enabled keys because a number may not start with 0.
  QTest::newRow("opens with the count and an empty entry") << 4 << "" << false << 4 << ""
                                                           << ""
                                                           << "123456789"
                                                           << "window";
  QTest::newRow("accept by keyboard") << 4 << "1 2 3 4 ret" << true << 4 << "1234"
                                      << ""
                                      << ""
                                      << "";
  // The first 0 is dropped, as the entry is still empty; the 0 after the 9 counts, giving 90123,
  // five digits for the count 5.
  QTest::newRow("0 is typed after a first digit") << 5 << "0 9 0 1 2 3 ret" << true << 5 << "90123"
                                                  << ""
                                                  << ""
                                                  << "";
  QTest::newRow("incomplete Ввод moves the focus to the count")
      << 4 << "1 2 3 enter" << false << 4 << ""
      << "123"
      << "0456789"
      << "count";
  // The entry keeps its four digits when the count drops to 3. The 5 is refused though its key
  // stays enabled: the keys show which digits are unused, not whether there is room. Four digits
  // are not three, so Ввод does not accept.
  QTest::newRow("count lowered under a longer entry ignores digits")
      << 4 << "1 2 3 4 n3 5 enter" << false << 3 << ""
      << "1234"
      << "056789"
      << "count";
  QTest::newRow("then one Backspace and Ввод accepts")
      << 4 << "1 2 3 4 n3 < enter" << true << 3 << "123"
      << ""
      << ""
      << "";
  // 123 is incomplete for the count 4; lowering the count to 3 completes it without touching the
  // entry.
  QTest::newRow("three digits, count lowered to 3, Ввод")
      << 4 << "1 2 3 n3 enter" << true << 3 << "123"
      << ""
      << ""
      << "";
  QTest::newRow("nine digits in order")
      << 4 << "n9 9 8 7 6 5 4 3 2 1 ret" << true << 9 << "987654321"
      << ""
      << ""
      << "";
  // "Ввод" with an incomplete entry puts the focus on the selected count.
  QTest::newRow("an arrow key applies the count and the digits go on")
      << 4 << "1 2 enter down 3 4 5 ret" << true << 5 << "12345"
      << ""
      << ""
      << "";
  // The new count 3 leaves room for one more digit after 1 and 2, so the 3 is entered, the 4 is
  // ignored and Return accepts 123.
  QTest::newRow("Down on 9 goes round to 3") << 9 << "1 2 enter down 3 4 ret" << true << 3 << "123"
                                             << ""
                                             << ""
                                             << "";
  // Digits typed on the count are not entered, as a row below checks, so the 4 arrives only if the
  // arrow key has made the dialog take digits again.
  QTest::newRow("an arrow key up, and the digits go on")
      << 5 << "1 2 3 enter up 4 ret" << true << 4 << "1234"
      << ""
      << ""
      << "";
  QTest::newRow("the count chosen by an assistive technology")
      << 4 << "focus:count a6 1 2 3 4 5 6 ret" << true << 6 << "123456"
      << ""
      << ""
      << "";
  QTest::newRow("Очистить empties and keeps the count") << 4 << "n6 1 2 clear" << false << 6 << ""
                                                        << ""
                                                        << "123456789"
                                                        << "window";
  // Backspace is covered as well as the digit: had "<" been taken, the entry would be 1 and not
  // 12.
  QTest::newRow("keys on Очистить are not entered")
      << 4 << "1 2 focus:clear 3 <" << false << 4 << ""
      << "12"
      << "03456789"
      << "TButton";
  QTest::newRow("keys on Отмена are not entered") << 4 << "focus:cancel 3" << false << 4 << ""
                                                  << ""
                                                  << "123456789"
                                                  << "TButton";
  QTest::newRow("keys on the count are not entered") << 4 << "focus:count 3" << false << 4 << ""
                                                     << ""
                                                     << "123456789"
                                                     << "count";
  // With 3 as the first digit, key 0 becomes enabled and key 3 disabled.
  QTest::newRow("keys on Ввод are entered") << 4 << "focus:enter 3" << false << 4 << ""
                                            << "3"
                                            << "012456789"
                                            << "Ввод";
  // The count goes to the engine when it is chosen, not when the dialog is accepted, so cancelling
  // leaves 7 and not 4.
  QTest::newRow("cancel keeps the chosen count") << 4 << "n7 cancel" << false << 7 << ""
                                                 << ""
                                                 << ""
                                                 << "";
  // Keys and clicks that arrive after the dialog was answered, before its
  // showing has ended, change nothing.
  QTest::newRow("input after Ввод is ignored")
      << 4 << "1 2 3 4 ret n6 5 esc cancel" << true << 4 << "1234"
      << ""
      << ""
      << "";
  // If the late input counted, the digits after would be 7, with 1234567 accepted; 5 shows that
  // only the choice before Отмена took effect.
  QTest::newRow("input after Отмена is ignored") << 4 << "n5 cancel n7 1 2 3 4 5 6 7 enter"
                                                 << false << 5 << ""
                                                 << ""
                                                 << ""
                                                 << "";
  QTest::newRow("Escape cancels") << 4 << "1 2 esc" << false << 4 << ""
                                  << ""
                                  << ""
                                  << "";
  QTest::newRow("Escape on the count cancels") << 4 << "focus:count esc" << false << 4 << ""
                                               << ""
                                               << ""
                                               << "";
  QTest::newRow("Escape on a key cancels") << 4 << "focus:5 esc" << false << 4 << ""
                                           << ""
                                           << ""
                                           << "";
  QTest::newRow("Escape on Очистить cancels") << 4 << "focus:clear esc" << false << 4 << ""
                                              << ""
                                              << ""
                                              << "";
  // No action here sets the focus: the row fits its name only if the third digit, which completes
  // the entry, moves the focus to Ввод. A complete entry must still not be accepted by Escape.
  QTest::newRow("Escape on Ввод cancels") << 3 << "1 2 3 esc" << false << 3 << ""
                                          << ""
                                          << ""
                                          << "";
}

// The action is registered before F2 is pressed and runs while that press is still being handled.
// What it sees is copied into locals and compared after the dialog has closed.
void NewBoxTest::rulesOfTheDialog() {
  QFETCH(int, digits);
  QFETCH(QString, actions);
  QFETCH(bool, accepted);
  QFETCH(int, digitsAfter);
  QFETCH(QString, secret);
  QFETCH(QString, entry);
  QFETCH(QString, keys);
  QFETCH(QString, focus);
  WindowFixture fx;
  QVERIFY(fx.Show());
  Engine->Digits = digits;
  ModalDriver driver;
  bool stillOpen = false;
  QString seenEntry, seenKeys, seenFocus;
  driver.WhenActive(NewBox, [&] {
    QCOMPARE(NewBox->RadioGroup1->ItemIndex(), digits - 3);
    QCOMPARE(NewEntered, 0);
    Act(actions);
    // An answered dialog can still be visible until its modal loop ends, so visibility alone would
    // count it as open.
    stillOpen = NewBox->isVisible() && NewBox->ModalResult == mrNone;
    if (stillOpen) {
      seenEntry = NewBox->Edit->Text();
      seenKeys = EnabledDigits(NewBox->KeypadKeys());
      seenFocus = DialogFocus();
      QCOMPARE(NewEntered, static_cast<TCell>(seenEntry.size()));
      // True for an empty entry or 12, false for 90.
      QCOMPARE(NewZeroUnused, !seenEntry.contains(u'0'));
      // The buttons stay enabled even with an incomplete entry; Ввод then moves the focus instead
      // of being greyed out.
      for (TButton* b : {NewBox->Button11, NewBox->Button12, NewBox->Button13, NewBox->Button14})
        QVERIFY(b->isEnabled());
      // Ends the modal showing so that the F2 press below can return; rows left open therefore
      // finish as not accepted.
      Press(Qt::Key_Escape);
    }
  });
  Press(Qt::Key_F2);
  // Checked first: had the action not run, the values compared below would only be their defaults.
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(!NewBox->isVisible());
  QCOMPARE(stillOpen, !keys.isEmpty());  // the cases that leave it open name its keys
  if (stillOpen) {
    QCOMPARE(seenEntry, entry);
    QCOMPARE(seenKeys, keys);
    QCOMPARE(seenFocus, focus);
  }
  QCOMPARE(DialogAccepted, accepted);
  QCOMPARE(Engine->Digits, digitsAfter);
  if (accepted) QCOMPARE(PlayerSecret(), secret);
}

// The first showing chooses 7 and cancels a partial entry; the second must keep the count and drop
// the entry. Each action is registered just before its own F2, since both would be due in the
// first showing if registered together.
void NewBoxTest::reopeningShowsTheLastCount() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  driver.WhenActive(NewBox, [] { Act(QStringLiteral("n7 1 2 cancel")); });
  Press(Qt::Key_F2);
  int shownCount = -1;
  // An empty entry is the expected result, so the variable starts as something else; otherwise the
  // check would pass without having read the dialog.
  QString shownEntry = QStringLiteral("unset");
  driver.WhenActive(NewBox, [&] {
    shownCount = NewBox->RadioGroup1->ItemIndex() + 3;
    shownEntry = NewBox->Edit->Text();
    Act(QStringLiteral("1 2 3 4 5 6 7 ret"));
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(shownCount, 7);
  QCOMPARE(shownEntry, QString());
  QCOMPARE(Engine->Digits, 7);
  QCOMPARE(Form1->StatusBar->SimpleText(), QStringLiteral("Игрок загадал число 1234567"));
}

void NewBoxTest::closeBoxCancels() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  driver.WhenActive(NewBox, [] {
    Act(QStringLiteral("1 2 3 4"));
    NewBox->close();
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(!DialogAccepted);
  QVERIFY(!NewBox->isVisible());
  QVERIFY(!Form1->Button1->isEnabled());
}

void NewBoxTest::everyTextFits_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QStringList>("titles");  // the window's and its groups'
  QTest::newRow("Russian") << QStringLiteral("ru")
                           << QStringList{QStringLiteral("Новая игра"),
                                          QStringLiteral("Разрядность"),
                                          QStringLiteral("Ввод числа")};
  QTest::newRow("English") << QStringLiteral("en")
                           << QStringList{QStringLiteral("New Game"), QStringLiteral("Digits"),
                                          QStringLiteral("Your number")};
}

// The margin of 8 pixels covers both sides together: a button 33 pixels wide has room for a text
// of up to 25. findChildren searches all levels, so buttons inside the groups are measured too.
void NewBoxTest::everyTextFits() {
  QFETCH(QString, language);
  QFETCH(QStringList, titles);
  WindowFixture fx(nullptr, language);
  QCOMPARE(NewBox->windowTitle(), titles[0]);
  QCOMPARE(NewBox->RadioGroup1->title(), titles[1]);
  QCOMPARE(NewBox->GroupBox1->title(), titles[2]);
  NewBox->show();
  QVERIFY(QTest::qWaitForWindowExposed(NewBox));
  for (QAbstractButton* b : NewBox->findChildren<QAbstractButton*>())
    QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(),
             qPrintable(b->text()));
  for (QGroupBox* g : NewBox->findChildren<QGroupBox*>())
    QVERIFY2(g->fontMetrics().horizontalAdvance(g->title()) + 8 <= g->width(),
             qPrintable(g->title()));
  QCOMPARE(NewBox->Client()->size(), QSize(229, 236));
  QVERIFY(NewBox->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(NewBox->CancelButton, NewBox->Button14);
  // Return accepts an entry in the table's rows, yet not by way of a default button.
  QCOMPARE(NewBox->DefaultButton, nullptr);
  NewBox->hide();
}

// Drawn without its controls, a group box shows its frame's top line through
// the middle of its caption, above every control inside it, as the classic
// group box does; the controls keep their designed places.
void NewBoxTest::groupCaptionsSitOnTheFrame() {
  WindowFixture fx;
  NewBox->show();
  QVERIFY(QTest::qWaitForWindowExposed(NewBox));
  for (QGroupBox* g :
       {static_cast<QGroupBox*>(NewBox->RadioGroup1), static_cast<QGroupBox*>(NewBox->GroupBox1)}) {
    QImage image(g->size(), QImage::Format_ARGB32);
    image.fill(g->palette().color(QPalette::Window));
    // Leaving out DrawChildren keeps the controls out of the image, so the first pixel that
    // differs from the background can only come from the group box.
    g->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // The frame's top line, looked for right of the caption.
    const int x = g->width() - 12;
    const QRgb background = g->palette().color(QPalette::Window).rgb();
    // Stays -1 if the column holds no line, which the range check below rejects.
    int line = -1;
    for (int y = 0; y < g->height() && line < 0; ++y)
      if (image.pixel(x, y) != background) line = y;
    int topControl = g->height();
    // Direct children only, because y() is relative to the parent and deeper widgets would be
    // measured from another origin.
    for (QWidget* c : g->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      topControl = std::min(topControl, c->y());
    const int captionHeight = g->fontMetrics().height();
    QVERIFY2(line >= captionHeight / 2 - 1 && line <= captionHeight / 2 + 1,
             qPrintable(QStringLiteral("%1: line at %2").arg(g->title()).arg(line)));
    QVERIFY2(line + 2 < topControl, qPrintable(g->title()));
    QVERIFY(captionHeight <= topControl);
  }
  QCOMPARE(NewBox->GroupBox1->geometry(), QRect(96, 8, 129, 177));
  QCOMPARE(NewBox->Edit->geometry(), QRect(8, 16, 73, 25));
  QCOMPARE(NewBox->Button11->geometry(), QRect(88, 16, 33, 25));
  NewBox->hide();
}

// The dialog goes with the main window, which it belongs to, and comes back
// active with what had been typed into it: it is not prepared again.
void NewBoxTest::minimisedAlongAndBackWithTheEntry() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  bool owned = false, along = false, back = false;
  // The waits inside this action run the event loop, so the windows go on handling events. The
  // driver's time limit has ended once the action starts, so each wait has its own.
  driver.WhenActive(NewBox, [&] {
    owned = NewBox->windowHandle()->transientParent() == Form1->windowHandle();
    Act(QStringLiteral("n5 1 2"));
    Form1->showMinimized();
    along = QTest::qWaitFor([] { return NewBox->isMinimized(); }, 2000);
    Form1->showNormal();
    // Both conditions are needed: the keys that follow must reach the dialog, so it has to be
    // active and not merely restored.
    back = QTest::qWaitFor(
        [] { return !NewBox->isMinimized() && QApplication::activeWindow() == NewBox; }, 2000);
    // Completes the 1 and 2 typed before minimising. Had the dialog been prepared again, 345 would
    // be too short for the count 5 and Return would not accept it.
    Act(QStringLiteral("3 4 5 ret"));
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(owned);
  QVERIFY(along);
  QVERIFY(back);
  QVERIFY(DialogAccepted);
  QCOMPARE(Form1->StatusBar->SimpleText(), QStringLiteral("Игрок загадал число 12345"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(NewBoxTest)
#include "NewBoxTest.moc"
