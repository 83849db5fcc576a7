// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of random key presses and clicks, seeded so that a failure can be
// replayed: digits, Backspace, Return, Escape, Space, clicks on the keypad,
// F2 and F3 with their dialogs answered at random.  After every event the
// keypad's invariants must hold while a game runs, and both logs must hold
// one line per move.

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <random>

#include "WindowFixture.h"

namespace {

// A whole number of the current digit count: distinct digits, no leading 0.
QString RandomNumber(std::mt19937& rng) {
  QString digits = QStringLiteral("0123456789");
  std::shuffle(digits.begin(), digits.end(), rng);
  if (digits[0] == u'0') std::swap(digits[0], digits[1]);
  return digits.left(Engine->Digits);
}

constexpr std::uint32_t kSeed = 20261215;
constexpr int kEvents = 2500;

// Answers whatever modal dialog is active with random actions, one at a time,
// never with an exit button.  Each action runs from a fresh single-shot timer,
// so an action that opens a nested dialog does not stop the answering.
class RandomAnswerer {
 public:
  explicit RandomAnswerer(std::mt19937& rng) : rng_(rng) {
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  int Answered() const { return answered_; }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Tick() {
    if (busy_) return;
    auto* dialog = qobject_cast<TForm*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->InModalLoop() || QApplication::activeWindow() != dialog)
      return;
    busy_ = true;
    QTimer::singleShot(0, [this, dialog] {
      busy_ = false;
      if (!dialog->InModalLoop()) return;
      ++answered_;
      if (dialog == NewBox)
        ActInNewBox();
      else
        ActInOutcomeBox(static_cast<TOutcomeBox*>(dialog));
    });
  }

  void ActInNewBox() {
    // A long stay ends with a cancel or a completed entry.
    if (++stay_ > 40) {
      stay_ = 0;
      Press(Qt::Key_Escape);
      return;
    }
    switch (Pick(14)) {
      case 12:
      case 13:
        stay_ = 0;
        Type(RandomNumber(rng_) + u'\n');
        break;
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
        Press(static_cast<Qt::Key>(Qt::Key_0 + Pick(10)));
        break;
      case 5:
        Press(Qt::Key_Backspace);
        break;
      case 6:
        QTest::mouseClick(NewBox->RadioGroup1->Item(Pick(7)), Qt::LeftButton);
        break;
      case 7:
        stay_ = 0;
        Press(Qt::Key_Return);
        break;
      case 8:
        QTest::mouseClick(NewBox->DigitKey(Pick(10)), Qt::LeftButton);
        break;
      case 9:
        QTest::mouseClick(NewBox->Button13, Qt::LeftButton);
        break;
      case 10:
        QTest::mouseClick(NewBox->Button12, Qt::LeftButton);
        break;
      default:
        stay_ = 0;
        if (Pick(2) == 0)
          Press(Qt::Key_Escape);
        else
          NewBox->close();
    }
  }

  void ActInOutcomeBox(TOutcomeBox* box) {
    switch (Pick(4)) {
      case 0:
        QTest::mouseClick(box->Button1, Qt::LeftButton);
        break;
      case 1:
        box->close();
        break;
      case 2:
        Press(Qt::Key_Escape);  // nothing: no cancel button
        break;
      default:
        box->Button1->setFocus();
        Press(Qt::Key_Return);
    }
  }

  std::mt19937& rng_;
  QTimer timer_;
  bool busy_ = false;
  int stay_ = 0;
  int answered_ = 0;
};

// The keypad's invariants while a game runs; empty when they hold.
QString BrokenInvariant() {
  const QString t = Form1->Edit->Text();
  const int n = Engine->Digits;
  if (Entered != t.size() || Entered < 0 || Entered > n) return QStringLiteral("1: length");
  if (!t.isEmpty() && t[0] == u'0') return QStringLiteral("2: leading 0");
  for (int i = 0; i < t.size(); ++i)
    if (t.indexOf(t[i]) != i) return QStringLiteral("2: repeated digit");
  for (int d = 1; d <= 9; ++d)
    if (Form1->DigitKey(d)->isEnabled() == t.contains(QChar(u'0' + d)))
      return QStringLiteral("3: key %1").arg(d);
  if (ZeroUnused == t.contains(u'0')) return QStringLiteral("4: ZeroUnused");
  if (Form1->Button10->isEnabled() != (ZeroUnused && !t.isEmpty()))
    return QStringLiteral("4: key 0");
  if (!Form1->Button11->isEnabled() || !Form1->Button12->isEnabled())
    return QStringLiteral("5: <- and Ввод");
  return {};
}

}  // namespace

class RandomInputTest : public QObject {
  Q_OBJECT

 private slots:
  void invariantsHoldUnderRandomInput();
};

void RandomInputTest::invariantsHoldUnderRandomInput() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  std::mt19937 rng(kSeed);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::mt19937 dialogRng(kSeed + 1);
  RandomAnswerer answerer(dialogRng);
  int games = 0, moves = 0;
  for (int event = 0; event < kEvents; ++event) {
    const TCell moveBefore = Engine->Move;
    const int choice = pick(22);
    if (choice >= 20) {
      Type(RandomNumber(rng) + u'\n');
    } else if (choice < 9) {
      Press(static_cast<Qt::Key>(Qt::Key_0 + pick(10)));
    } else if (choice < 11) {
      Press(Qt::Key_Return);
    } else if (choice == 11) {
      Press(Qt::Key_Backspace);
    } else if (choice == 12) {
      Press(Qt::Key_Escape);
    } else if (choice == 13) {
      Press(Qt::Key_Space);
    } else if (choice == 14) {
      QTest::mouseClick(Form1->DigitKey(pick(10)), Qt::LeftButton);
    } else if (choice == 15) {
      QTest::mouseClick(pick(2) == 0 ? Form1->Button11 : Form1->Button12, Qt::LeftButton);
    } else if (choice == 16) {
      (pick(2) == 0 ? Form1->Memo : Form1->Memo1)->setFocus();
    } else if (choice < 19 || !Form1->Hint->isEnabled()) {
      Press(Qt::Key_F2);
    } else {
      Press(Qt::Key_F3);
    }
    if (QTest::currentTestFailed()) return;  // a key was lost: said where already
    QVERIFY2(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000),
             "a dialog stayed open");
    moves += Engine->Move > moveBefore;
    games += Engine->Move == 0 && Form1->Button12->isEnabled() && moveBefore != 0;

    const QString where = QStringLiteral(" after event %1").arg(event);
    if (Form1->Button12->isEnabled()) {  // a game runs
      const QString broken = BrokenInvariant();
      QVERIFY2(broken.isEmpty(), qPrintable(broken + where));
    }
    QVERIFY2(Form1->Memo->Lines().size() == Engine->Move, qPrintable("player's log" + where));
    QVERIFY2(Form1->Memo1->Lines().size() == Engine->Move, qPrintable("computer's log" + where));
    QVERIFY2(!Form1->Memo1->Lines().contains(QStringLiteral("Я думаю")),
             qPrintable("placeholder left" + where));
    QVERIFY(!Application->Terminated());
  }
  // The run must have reached the places it is meant to exercise.
  QVERIFY2(moves > 50, qPrintable(QString::number(moves)));
  QVERIFY2(answerer.Answered() > 50, qPrintable(QString::number(answerer.Answered())));
  qInfo("moves played: %d, dialog actions: %d, games restarted: %d", moves, answerer.Answered(),
        games);
}

QTEST_MAIN(RandomInputTest)
#include "RandomInputTest.moc"
