// The digit entry on its own: one plain window with the ten digit keys, "<-",
// "Ввод" and the entry field, wired as the game's windows wire them, and the
// digit limit given to the keypad.

#include <QApplication>
#include <QTest>

#include <memory>

#include "Controls.h"
#include "DigitEntry.h"
#include "Form.h"

namespace {

class Pad {
 public:
  explicit Pad(int limit) : limit_(limit) {
    form_ = std::make_unique<TForm>(QStringLiteral("Цифры"), 160, 180);
    QWidget* c = form_->Client();
    for (int d = 0; d <= 9; ++d) {
      keys_[static_cast<std::size_t>(d)] = new TButton(
          c, QString::number(d), 8 + 40 * ((d + 2) % 3), 48 + 32 * ((d + 2) / 3 - 1), 33, 25);
      keys_[static_cast<std::size_t>(d)]->OnClick = [this, d](QObject*) { TypeDigit(Keypad(), d); };
    }
    backspace_ = new TButton(c, QStringLiteral("<-"), 88, 16, 33, 25);
    backspace_->OnClick = [this](QObject*) { DeleteDigit(Keypad(), false); };
    enter_ = new TButton(c, QStringLiteral("Ввод"), 48, 144, 73, 25);
    enter_->OnClick = [this](QObject*) { ++enterClicks_; };
    edit_ = new TRichEdit(c, 8, 16, 73, 25);

    form_->OnKeyPress = [this](QObject*, QChar& key) { TypeKey(Keypad(), key); };
    for (TButton* b : keys_) b->OnKeyPress = form_->OnKeyPress;
    backspace_->OnKeyPress = form_->OnKeyPress;
    enter_->OnKeyPress = form_->OnKeyPress;
    SetEnabled(keys_[0], false);  // an empty entry: 0 cannot come first
  }

  TDigitKeypad Keypad() {
    return {.Keys = keys_,
            .Backspace = backspace_,
            .Enter = enter_,
            .Edit = edit_,
            .Entered = &entered_,
            .ZeroUnused = &zeroUnused_,
            .Limit = limit_};
  }

  bool Show() {
    form_->show();
    return QTest::qWaitForWindowActive(form_.get());
  }

  // Space-separated actions: a digit or "<" typed, "ret" for Return, "kD"
  // clicks the key of digit D.
  void Act(const QString& actions) {
    for (const QString& a : actions.split(u' ', Qt::SkipEmptyParts)) {
      if (a == u"<")
        QTest::keyClick(form_->windowHandle(), Qt::Key_Backspace);
      else if (a == u"ret")
        QTest::keyClick(form_->windowHandle(), Qt::Key_Return);
      else if (a.startsWith(u'k'))
        QTest::mouseClick(keys_[static_cast<std::size_t>(a[1].digitValue())], Qt::LeftButton);
      else
        QTest::keyClick(form_->windowHandle(), static_cast<Qt::Key>(Qt::Key_0 + a[0].digitValue()));
    }
  }

  QString Entry() const { return edit_->Text(); }
  QString EnabledDigits() const {
    QString s;
    for (int d = 0; d <= 9; ++d)
      if (keys_[static_cast<std::size_t>(d)]->isEnabled()) s += QChar(u'0' + d);
    return s;
  }
  QString Focus() const {
    QWidget* f = QApplication::focusWidget();
    if (f == form_.get()) return QStringLiteral("window");
    if (f == enter_) return QStringLiteral("Ввод");
    if (f == backspace_) return QStringLiteral("<-");
    for (int d = 0; d <= 9; ++d)
      if (f == keys_[static_cast<std::size_t>(d)])
        return QStringLiteral("key ") + QString::number(d);
    return QStringLiteral("none");
  }
  std::int32_t Entered() const { return entered_; }
  bool ZeroUnused() const { return zeroUnused_; }
  int EnterClicks() const { return enterClicks_; }

 private:
  int limit_;
  std::unique_ptr<TForm> form_;
  std::array<TButton*, 10> keys_{};
  TButton* backspace_ = nullptr;
  TButton* enter_ = nullptr;
  TRichEdit* edit_ = nullptr;
  std::int32_t entered_ = 0;
  bool zeroUnused_ = true;
  int enterClicks_ = 0;
};

}  // namespace

class DigitEntryTest : public QObject {
  Q_OBJECT

 private slots:
  void rules_data();
  void rules();
};

void DigitEntryTest::rules_data() {
  QTest::addColumn<int>("limit");
  QTest::addColumn<QString>("actions");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("keys");  // the enabled digit keys afterwards
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("entered");  // presses of "Ввод"

  QTest::newRow("a digit already typed is ignored") << 4 << "1 2 1 k2"
                                                    << "12"
                                                    << "03456789"
                                                    << "window" << 0;
  QTest::newRow("0 cannot come first, then can once") << 4 << "0 5 0 0"
                                                      << "50"
                                                      << "12346789"
                                                      << "window" << 0;
  QTest::newRow("Backspace gives a digit back") << 4 << "3 0 7 < <"
                                                << "3"
                                                << "012456789"
                                                << "window" << 0;
  QTest::newRow("emptied entry takes 0 away again") << 4 << "3 0 < <"
                                                    << ""
                                                    << "123456789"
                                                    << "window" << 0;
  QTest::newRow("Backspace on an empty entry") << 4 << "< <"
                                               << ""
                                               << "123456789"
                                               << "window" << 0;
  QTest::newRow("limit 3: focus on Ввод, more digits ignored") << 3 << "1 0 2 4"
                                                               << "102"
                                                               << "3456789"
                                                               << "Ввод" << 0;
  QTest::newRow("limit 5 from the keypad") << 5 << "9 8 7 6 5 4"
                                           << "98765"
                                           << "01234"
                                           << "Ввод" << 0;
  QTest::newRow("limit 9 leaves one key") << 9 << "1 2 3 4 5 6 7 8 9 0"
                                          << "123456789"
                                          << "0"
                                          << "Ввод" << 0;
  QTest::newRow("Return enters a complete entry") << 3 << "4 5 6 ret"
                                                  << "456"
                                                  << "0123789"
                                                  << "Ввод" << 1;
  QTest::newRow("Backspace on a complete entry: Return no longer enters") << 3 << "4 5 6 < ret"
                                                                          << "45"
                                                                          << "01236789"
                                                                          << "window" << 0;
  QTest::newRow("a key clicked on a complete entry sends the focus to Ввод") << 3 << "4 5 6 k1"
                                                                             << "456"
                                                                             << "0123789"
                                                                             << "Ввод" << 0;
}

void DigitEntryTest::rules() {
  QFETCH(int, limit);
  QFETCH(QString, actions);
  QFETCH(QString, entry);
  QFETCH(QString, keys);
  QFETCH(QString, focus);
  QFETCH(int, entered);
  Pad pad(limit);
  QVERIFY(pad.Show());
  pad.Act(actions);
  QCOMPARE(pad.Entry(), entry);
  QCOMPARE(pad.EnabledDigits(), keys);
  QCOMPARE(pad.Focus(), focus);
  QCOMPARE(pad.EnterClicks(), entered);
  QCOMPARE(pad.Entered(), static_cast<std::int32_t>(entry.size()));
  QCOMPARE(pad.ZeroUnused(), !entry.contains(u'0'));
}

QTEST_MAIN(DigitEntryTest)
#include "DigitEntryTest.moc"
