// SPDX-License-Identifier: GPL-3.0-or-later
// No text of the game is clipped: in every window each label, button, group
// caption, radio item and the status bar's text, and the widest log line of
// every digit count, fit their controls, without scroll bars, in both
// languages.  The windows are measured in the font the game carries; the
// test runs at several scale factors, and on Linux also among system fonts
// of the designed names that are much wider than the game's own
// (wide-fonts.conf.in): a window that took a system font instead of the
// game's shows here as clipped text.

#include <QAbstractButton>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QtMath>

#include <algorithm>

#include "FontFile.h"
#include "GameFont.h"
#include "Logging.h"
#include "WindowFixture.h"

namespace {

// A control's text as it is drawn: "&" marks the mnemonic and is not drawn
// itself, "&&" is drawn as one "&".
QString Drawn(const QString& text) {
  QString drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

// Why `text`, in `control`'s font, does not fit `room`; empty when it does.
QString Overflow(const QWidget* control, const QString& text, const QRect& room) {
  const QFontMetrics fm = control->fontMetrics();
  const int width = fm.horizontalAdvance(text);
  if (width <= room.width() && fm.height() <= room.height()) return {};
  return QStringLiteral("\"%1\" (%2): %3 x %4 px in %5 x %6")
      .arg(text, QString::fromLatin1(control->metaObject()->className()))
      .arg(width)
      .arg(fm.height())
      .arg(room.width())
      .arg(room.height());
}

// The rightmost column of `image` that holds anything but the background
// (taken from its top-left corner below the frame), in the middle rows
// where text is drawn; -1 when there is none.
int RightmostInk(const QImage& image) {
  const int rows = image.height();
  const QRgb background = image.pixel(0, rows / 2);
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = rows / 4; y < rows - rows / 4; ++y)
      if (image.pixel(x, y) != background) return x;
  return -1;
}

// The status bar's text ends where it ends in a status bar of the same kind
// with room to spare: otherwise it was cut.
QString StatusOverflow(TStatusBar* bar) {
  TStatusBar roomy(nullptr, 0, 0, 4 * bar->width(), bar->height());
  roomy.setFont(bar->font());
  roomy.setPalette(bar->palette());
  roomy.SetSimpleText(bar->SimpleText());
  const int shown = RightmostInk(bar->grab().toImage());
  const int whole = RightmostInk(roomy.grab().toImage());
  if (whole >= 0 && shown == whole) return {};
  return QStringLiteral("status bar \"%1\": drawn up to %2 of %3 px")
      .arg(bar->SimpleText())
      .arg(shown)
      .arg(whole);
}

// Every text control shown in `window`: its text fits the room its control
// draws it in, and the control lies inside its parent, and inside the frame
// (a bevel) that it begins in.
QStringList Clipped(QWidget* window, const QString& where) {
  QStringList clipped;
  const auto add = [&](const QString& why) {
    if (!why.isEmpty()) clipped << where + QStringLiteral(": ") + why;
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
      text = label->text();
      add(Overflow(label, text, label->contentsRect()));
      if (auto* t = qobject_cast<TLabel*>(label); t != nullptr && t->Elided())
        add(QStringLiteral("\"%1\" is elided").arg(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w);
               button != nullptr && !button->text().isEmpty()) {
      text = Drawn(button->text());
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      option.icon = button->icon();
      option.iconSize = button->iconSize();
      const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
      QRect room = button->style()->subElementRect(
          radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, button);
      // A push button's icon stands before its text, 4 px apart.
      if (!radio && !option.icon.isNull()) room.setLeft(room.left() + option.iconSize.width() + 4);
      add(Overflow(button, text, room));
    } else if (auto* group = qobject_cast<QGroupBox*>(w);
               group != nullptr && !group->title().isEmpty()) {
      text = group->title();
      // The caption interrupts the frame's top line 8 px from its left end,
      // with 2 px of space each side; it keeps as much of the line to its
      // right.
      add(Overflow(group, text,
                   QRect(0, 0, group->width() - 16 - 4, group->fontMetrics().height())));
    } else if (auto* bar = qobject_cast<TStatusBar*>(w)) {
      text = bar->SimpleText();
      add(StatusOverflow(bar));
    } else {
      continue;
    }
    QWidget* parent = w->parentWidget();
    if (!parent->rect().contains(w->geometry()))
      add(QStringLiteral("\"%1\" runs out of its parent").arg(text));
    for (const QFrame* frame : parent->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
      if (frame->metaObject() != &QFrame::staticMetaObject) continue;  // a bevel only
      if (frame->geometry().contains(w->pos()) && !frame->geometry().contains(w->geometry()))
        add(QStringLiteral("\"%1\" runs out of its frame").arg(text));
    }
  }
  return clipped;
}

// The widest number of n distinct digits, the first not 0, in the font of
// `fm`.
QString WidestNumber(const QFontMetrics& fm, int n) {
  QString digits = QStringLiteral("0123456789");
  std::stable_sort(digits.begin(), digits.end(), [&](QChar a, QChar b) {
    return fm.horizontalAdvance(a) > fm.horizontalAdvance(b);
  });
  QString number = digits.left(n);
  if (number.front() == u'0') std::swap(number[0], number[1]);
  return number;
}

// The widest line a log can hold in a game of n digits.
QString WidestLogLine(const QFontMetrics& fm, int n) {
  const QString guess = WidestNumber(fm, n);
  QString widest;
  for (int move = 1; move <= kMaxMoves; ++move)
    for (int bulls = 0; bulls <= n; ++bulls)
      for (int cows = 0; bulls + cows <= n; ++cows) {
        const QString line = LogLine(move, guess, bulls, cows);
        if (fm.horizontalAdvance(line) > fm.horizontalAdvance(widest)) widest = line;
      }
  return widest;
}

// The logs with the widest line of the digit count laid out: it is whole in
// the log's page, and no horizontal scroll bar was needed for it.
QStringList LogsClipped(int n, const QString& where) {
  QStringList clipped;
  for (TMemo* memo : {Form1->Memo, Form1->Memo1}) {
    const QString log = memo == Form1->Memo ? QStringLiteral(": player's log ")
                                            : QStringLiteral(": computer's log ");
    const QString line = WidestLogLine(memo->fontMetrics(), n);
    memo->Clear();
    memo->Append(line);
    QCoreApplication::processEvents();
    const int margin = qCeil(memo->document()->documentMargin());
    const QString why =
        Overflow(memo, line, memo->viewport()->rect().adjusted(margin, margin, -margin, -margin));
    if (!why.isEmpty()) clipped << where + log + why;
    if (memo->horizontalScrollBar()->maximum() > 0)
      clipped << where + log + QStringLiteral("\"%1\" needs a horizontal scroll bar").arg(line);
    memo->Clear();
  }
  return clipped;
}

// Shows a dialog (not modally) while `check` looks at it.
template <typename Check>
void WhileShown(TForm* dialog, Check check) {
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  check();
  dialog->hide();
}

}  // namespace

class NothingClippedTest : public QObject {
  Q_OBJECT

 private slots:
  void windowsUseTheGamesOwnFont();
  void everyTextFits_data();
  void everyTextFits();
};

// The faces the windows are drawn in are the ones the game carries, with
// their advances, regular and bold, whatever the system calls its fonts.
void NothingClippedTest::windowsUseTheGamesOwnFont() {
  WindowFixture fx;
  const QList<std::pair<QWidget*, bool>> controls = {{Form1->Button12, false},
                                                     {Form1->Memo, true},
                                                     {Form1->Memo1, true},
                                                     {NewBox->Button14, false}};
  for (const auto& [control, bold] : controls) {
    QFile file(QString::fromLatin1(kGameFontFiles[bold ? 1 : 0]));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray carried = file.readAll();
    const QFont font = control->font();
    QCOMPARE(QFontInfo(font).family(), GameFontFamily());
    QCOMPARE(QFontInfo(font).bold(), bold);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY2(raw.fontTable("hmtx") == FontTable(carried, "hmtx"), qPrintable(LogName(control)));
  }
}

void NothingClippedTest::everyTextFits_data() {
  QTest::addColumn<QString>("language");
  QTest::newRow("Russian") << QStringLiteral("ru");
  QTest::newRow("English") << QStringLiteral("en");
}

void NothingClippedTest::everyTextFits() {
  QFETCH(QString, language);
  WindowFixture fx(nullptr, language);
  QVERIFY(fx.Show());
  QStringList clipped;

  // The main window is laid out anew for each digit count: in a game, with
  // the player's number in the status bar and the widest lines in the
  // logs, and after it.
  for (int n = 3; n <= 9; ++n) {
    const QString where = QStringLiteral("main window, %1 digits").arg(n);
    const QString secret = WidestNumber(Form1->StatusBar->fontMetrics(), n);
    Engine->Digits = n;
    SplitNumber(secret.toInt(), n, Engine->PlayerSecret);
    StartNewGame();
    QVERIFY2(Form1->StatusBar->SimpleText().endsWith(secret), qPrintable(where));
    clipped += Clipped(Form1, where);
    clipped += LogsClipped(n, where);
    // The computer's number, shown while Shift+Alt+H is held.
    SplitNumber(WidestNumber(Form1->Label1->fontMetrics(), n).toInt(), n, Engine->ComputerSecret);
    const auto chord = Qt::ShiftModifier | Qt::AltModifier;
    QTest::keyPress(Form1, Qt::Key_H, chord);
    QVERIFY2(Form1->Label1->isVisible(), qPrintable(where));
    clipped += Clipped(Form1, where + QStringLiteral(", the computer's number shown"));
    QTest::keyRelease(Form1, Qt::Key_H, chord);
    EnterGameOverState();
    clipped += Clipped(Form1, where + QStringLiteral(", game over"));
  }

  WhileShown(NewBox, [&] { clipped += Clipped(NewBox, QStringLiteral("new game")); });
  // The surrender tells the computer's number, of every length.
  WhileShown(HintBox, [&] {
    for (int n = 3; n <= 9; ++n) {
      Engine->Digits = n;
      const QString secret = WidestNumber(HintBox->Label1->fontMetrics(), n);
      SplitNumber(secret.toInt(), n, Engine->ComputerSecret);
      HintBox->FormActivate(HintBox);
      QVERIFY(HintBox->Label1->Caption().endsWith(secret));
      clipped += Clipped(HintBox, QStringLiteral("surrender, %1 digits").arg(n));
    }
  });
  for (TForm* dialog :
       std::initializer_list<TForm*>{WinBox, LooseBox, DrawBox, AboutBox, PropertiesBox})
    WhileShown(dialog, [&] { clipped += Clipped(dialog, LogName(dialog)); });

  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

QTEST_MAIN(NothingClippedTest)
#include "NothingClippedTest.moc"
