// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of typing a number of distinct digits, one table run on three
// keypads: a plain window with the ten digit keys, "<-", "Ввод" and the entry
// field, wired as the game's windows wire them; the main window in a game;
// and the new game dialog, shown modally.  "Ввод" only counts its clicks
// here, so that the rules are seen apart from what each window does with a
// whole number.  Each key is also heard: the entry digit by digit, or why
// the key was refused.

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

#include "Accessibility.h"
#include "Controls.h"
#include "DigitEntry.h"
#include "Form.h"
#include "Language.h"
#include "ModalDriver.h"
#include "Spoken.h"
#include "WindowFixture.h"

namespace {

// The plain window: the keypad's rules on keys of its own and a limit of its
// own.
class Pad {
 public:
  // The handlers capture `this`, and Keypad() hands out addresses of members, so a Pad has to stay
  // where it was built while its window is in use.
  explicit Pad(int limit) : limit_(limit) {
    form_ = std::make_unique<TForm>(QStringLiteral("Цифры"), 160, 180);
    QWidget* c = form_->Client();
    for (int d = 0; d <= 9; ++d) {
      keys_[static_cast<std::size_t>(d)] = new TButton(
          c, QString::number(d), 8 + 40 * ((d + 2) % 3), 48 + 32 * ((d + 2) / 3 - 1), 33, 25);
      // `d` is captured by value, so each key keeps its own digit after the loop has moved on. The
      // keypad is put together again at each click.
      keys_[static_cast<std::size_t>(d)]->OnClick = [this, d](QObject*) { TypeDigit(Keypad(), d); };
    }
    backspace_ = new TButton(c, QStringLiteral("<-"), 88, 16, 33, 25);
    backspace_->OnClick = [this](QObject*) { DeleteDigit(Keypad(), false); };
    enter_ = new TButton(c, QStringLiteral("Ввод"), 48, 144, 73, 25);
    edit_ = new TRichEdit(c, 8, 16, 73, 25);

    form_->OnKeyPress = [this](QObject* sender, QChar& key) { KeyPressed(Keypad(), sender, key); };
    // A focused button without a handler of its own keeps its keys and the window never sees them,
    // so the form's handler is copied to the buttons too. Typing then works wherever a click has
    // left the focus.
    for (TButton* b : keys_) b->OnKeyPress = form_->OnKeyPress;
    backspace_->OnKeyPress = form_->OnKeyPress;
    enter_->OnKeyPress = form_->OnKeyPress;
    SetEnabled(keys_[0], false);  // an empty entry: 0 cannot come first
  }

  // The result is a view, not a second keypad: Entered and ZeroUnused point into this Pad, so what
  // the rules write there is found by the next call. It must not be used after the Pad is gone.
  TDigitKeypad Keypad() {
    return {.Keys = keys_,
            .Backspace = backspace_,
            .Enter = enter_,
            .Edit = edit_,
            .Entered = &entered_,
            .ZeroUnused = &zeroUnused_,
            .Limit = limit_};
  }
  // The form stays owned by the Pad; callers only borrow it.
  TForm* Form() const { return form_.get(); }

 private:
  int limit_;
  std::unique_ptr<TForm> form_;
  std::array<TButton*, 10> keys_{};
  TButton* backspace_ = nullptr;
  TButton* enter_ = nullptr;
  TRichEdit* edit_ = nullptr;
  // How many digits the entry holds, not how often "Ввод" was pressed. For the entry "102" the
  // test expects 3.
  std::int32_t entered_ = 0;
  // True while 0 is not in the entry, so it starts true along with the empty entry.
  bool zeroUnused_ = true;
};

// Picks the window a table row runs on; rules() switches on it.
enum class On { TestPad, MainWindow, NewGameDialog };

// What a keypad shows.
struct Seen {
  // These are values taken at one moment, so they can still be compared after the window they came
  // from has been closed or destroyed.
  QString entry;
  // In ascending order: with "30" typed this reads "12456789", and with nothing typed "123456789",
  // since 0 cannot come first.
  QString keys;  // the enabled digit keys
  QString focus;
  // The keypad's own digit counter. The table column also called "entered" is something else: the
  // presses of "Ввод".
  std::int32_t entered = 0;
  bool zeroUnused = false;
  // One flag for the two keys: it is false as soon as either is disabled.
  bool backspaceAndEnterEnabled = false;
};

// Turns the focused widget into a word the table can name, by comparing pointers with the window
// and the keypad's keys.
QString FocusOn(const TForm* window, const TDigitKeypad& k) {
  QWidget* f = QApplication::focusWidget();
  if (f == nullptr) return QStringLiteral("none");
  // The window itself holding the focus means that no control does, the state in which typed keys
  // go straight to the window.
  if (f == window) return QStringLiteral("window");
  if (f == k.Enter) return QStringLiteral("Ввод");
  if (f == k.Backspace) return QStringLiteral("<-");
  for (int d = 0; d <= 9; ++d)
    if (f == k.Keys[static_cast<std::size_t>(d)])
      return QStringLiteral("key ") + QString::number(d);
  // Not one of the keypad's keys: the class name at least tells in a failure message what took the
  // focus.
  return f->metaObject()->className();
}

// Has to be called while the window still exists, since it reads through the keypad's pointers.
Seen Look(const TForm* window, const TDigitKeypad& k) {
  return {.entry = k.Edit->Text(),
          .keys = EnabledDigits(k.Keys),
          .focus = FocusOn(window, k),
          .entered = *k.Entered,
          .zeroUnused = *k.ZeroUnused,
          .backspaceAndEnterEnabled = k.Backspace->isEnabled() && k.Enter->isEnabled()};
}

// Space-separated actions on the active window: a digit or "<" typed, "ret"
// for Return, "kD" clicks the key of digit D, "k<" the key "<-".
void Act(const std::function<TDigitKeypad()>& keypad, const QString& actions) {
  // Empty parts are skipped, so the empty action string of the "start" case does nothing at all.
  for (const QString& a : actions.split(u' ', Qt::SkipEmptyParts)) {
    // The whole words are tested before the prefix 'k'. Were "k<" to reach the digit branch,
    // digitValue() would give -1 for '<', and the cast would make a huge index of it.
    if (a == u"ret") {
      Press(Qt::Key_Return);
    } else if (a == u"k<") {
      QTest::mouseClick(keypad().Backspace, Qt::LeftButton);
    } else if (a.startsWith(u'k')) {
      // The key of a digit already typed is disabled and does not react: in "1 2 1 k2" the typed
      // second 1 is answered aloud, the click on 2 is not.
      QTest::mouseClick(keypad().Keys[static_cast<std::size_t>(a[1].digitValue())], Qt::LeftButton);
    } else {
      Type(a);
    }
  }
}

}  // namespace

// Lets On be stored in a QVariant, as a test column needs. The macro belongs at global scope,
// hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(On)

class DigitEntryTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs a slot with the one of the same name plus "_data", which fills the table; the
  // test slot then runs once for each row. Rename one and the other must follow.
  void rules_data();
  void rules();
  void countsInBothLanguages_data();
  void countsInBothLanguages();
  void englishPhrasesAreEnglish();
};

void DigitEntryTest::rules_data() {
  // Each column's name and type must match a QFETCH in rules(), and the values of a row are
  // streamed in the order the columns are added here.
  QTest::addColumn<On>("on");
  QTest::addColumn<int>("limit");
  QTest::addColumn<QString>("actions");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("keys");  // the enabled digit keys afterwards
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("entered");  // presses of "Ввод"
  QTest::addColumn<QString>("spoken");

  // One run of the rules. With limit 4 and actions "0 5 0 0", the first 0 is refused, 5 enables 0,
  // the next 0 is taken and the last one is a repeat: the entry is "50" and four announcements are
  // heard.
  struct Case {
    const char* name;
    int limit;
    const char* actions;
    const char* entry;
    const char* keys;
    const char* focus;
    int entered;
    const char* spoken;
  };
  // spoken: what the player hears, each announcement apart.
  const Case cases[] = {
      {"start", 4, "", "", "123456789", "window", 0, ""},
      {"0 first is ignored", 4, "0", "", "123456789", "window", 0, "первая цифра не 0"},
      {"3 enables 0", 4, "3", "3", "012456789", "window", 0, "3"},
      {"0 next disables it", 4, "3 0", "30", "12456789", "window", 0, "3 | 3 0"},
      {"a digit already typed is ignored", 4, "1 2 1 k2", "12", "03456789", "window", 0,
       "1 | 1 2 | 1 уже есть"},
      {"repeated digit ignored", 4, "3 3", "3", "012456789", "window", 0, "3 | 3 уже есть"},
      {"0 cannot come first, then can once", 4, "0 5 0 0", "50", "12346789", "window", 0,
       "первая цифра не 0 | 5 | 5 0 | 0 уже есть"},
      {"backspace brings 0 back", 4, "3 0 <", "3", "012456789", "window", 0,
       "3 | 3 0 | стерто, осталось 3"},
      {"Backspace gives a digit back", 4, "3 0 7 < <", "3", "012456789", "window", 0,
       "3 | 3 0 | 3 0 7 | стерто, осталось 3 0 | стерто, осталось 3"},
      {"emptied entry takes 0 away again", 4, "3 0 < <", "", "123456789", "window", 0,
       "3 | 3 0 | стерто, осталось 3 | стерто, пусто"},
      {"Backspace on an empty entry", 4, "< <", "", "123456789", "window", 0, "пусто | пусто"},
      {"limit 3 completes: focus on Ввод", 3, "1 0 2", "102", "3456789", "Ввод", 0,
       "1 | 1 0 | 1 0 2"},
      {"limit 3: more digits ignored", 3, "1 0 2 4", "102", "3456789", "Ввод", 0,
       "1 | 1 0 | 1 0 2 | уже 3 цифры"},
      {"backspace takes focus off Ввод", 3, "1 0 2 <", "10", "23456789", "window", 0,
       "1 | 1 0 | 1 0 2 | стерто, осталось 1 0"},
      {"limit 5 from the keyboard", 5, "9 8 7 6 5 4", "98765", "01234", "Ввод", 0,
       "9 | 9 8 | 9 8 7 | 9 8 7 6 | 9 8 7 6 5 | уже 5 цифр"},
      {"limit 9 leaves one key", 9, "1 2 3 4 5 6 7 8 9 0", "123456789", "0", "Ввод", 0,
       "1 | 1 2 | 1 2 3 | 1 2 3 4 | 1 2 3 4 5 | 1 2 3 4 5 6 | 1 2 3 4 5 6 7 | 1 2 3 4 5 6 7 8 | 1 "
       "2 3 4 5 6 7 8 9 | уже 9 цифр"},
      {"clicks type", 4, "k5 k0 k7", "507", "1234689", "window", 0, "5 | 5 0 | 5 0 7"},
      {"click <- loses focus", 4, "1 2 k<", "1", "023456789", "window", 0,
       "1 | 1 2 | стерто, осталось 1"},
      {"a key clicked on a complete entry sends the focus to Ввод", 3, "4 5 6 k1", "456", "0123789",
       "Ввод", 0, "4 | 4 5 | 4 5 6 | уже 3 цифры"},
      {"Return enters a complete entry", 3, "4 5 6 ret", "456", "0123789", "Ввод", 1,
       "4 | 4 5 | 4 5 6"},
      {"Backspace on a complete entry: Return no longer enters", 3, "4 5 6 < ret", "45", "01236789",
       "window", 0, "4 | 4 5 | 4 5 6 | стерто, осталось 4 5 | набрано 2 цифры из 3"},
      {"Return on an incomplete entry says the count", 4, "1 ret", "1", "023456789", "window", 0,
       "1 | набрана 1 цифра из 4"},
      {"Return on an empty entry", 5, "ret", "", "123456789", "window", 0, "набрано 0 цифр из 5"},
      {"three of four", 4, "7 8 9 ret", "789", "0123456", "window", 0,
       "7 | 7 8 | 7 8 9 | набрано 3 цифры из 4"},
  };
  const std::pair<On, const char*> keypads[] = {
      {On::TestPad, "test pad"},
      {On::MainWindow, "main window"},
      {On::NewGameDialog, "new game dialog"},
  };
  // Every case is run on every keypad: 24 cases on 3 keypads make 72 rows, tagged like "main
  // window: start". A new case must therefore hold for all three windows.
  for (const auto& [on, where] : keypads)
    for (const Case& c : cases)
      QTest::addRow("%s: %s", where, c.name)
          << on << c.limit << QString::fromUtf8(c.actions) << QString::fromUtf8(c.entry)
          << QString::fromUtf8(c.keys) << QString::fromUtf8(c.focus) << c.entered
          << QString::fromUtf8(c.spoken);
}

void DigitEntryTest::rules() {
  QFETCH(On, on);
  QFETCH(int, limit);
  QFETCH(QString, actions);
  QFETCH(QString, entry);
  QFETCH(QString, keys);
  QFETCH(QString, focus);
  QFETCH(int, entered);
  QFETCH(QString, spoken);

  // These locals outlive the window blocks below. The run fills them, and the comparisons wait
  // until the switch is over.
  int enterClicks = 0;
  QStringList said;
  QString focusBefore;
  Seen seen;
  // Acts on the keypad of the active window `window`.
  auto run = [&](TForm* window, const std::function<TDigitKeypad()>& keypad) {
    // Replaces the window's own handler, so that a complete entry is counted and nothing further
    // happens to it.
    keypad().Enter->OnClick = [&enterClicks](QObject*) { ++enterClicks; };
    focusBefore = FocusOn(window, keypad());
    // Created after the window has become active and just before the actions, so that what is said
    // while the window opens stays out of the list.
    SpokenLog log;
    Act(keypad, actions);
    // Taken before the window closes: the dialog is closed right after this function returns, and
    // the test pad is destroyed at the end of its case.
    seen = Look(window, keypad());
    said = log.Texts();
  };

  // Declared outside the `if` so that the fixture lives through the switch and the comparisons.
  // The test pad does without it.
  std::unique_ptr<WindowFixture> fx;
  if (on != On::TestPad) {
    fx = std::make_unique<WindowFixture>();
    QVERIFY(fx->Show());
  }
  switch (on) {
    case On::TestPad: {
      // Local to this case, so the pad and its window are gone before the comparisons start.
      Pad pad(limit);
      pad.Form()->show();
      QVERIFY(QTest::qWaitForWindowActive(pad.Form()));
      run(pad.Form(), [&pad] { return pad.Keypad(); });
      break;
    }
    case On::MainWindow:
      WindowFixture::Play(limit);
      run(Form1, [] { return Form1->Keypad(); });
      break;
    case On::NewGameDialog: {
      // The dialog takes no limit from this test directly; it is set on the engine before the
      // dialog is shown.
      Engine->Digits = limit;
      ModalDriver driver;
      // Registered before ShowModal(), which returns only when the showing has ended. The callback
      // runs inside that showing and has to close the dialog, or the test would hang there.
      driver.WhenActive(NewBox, [&] {
        run(NewBox, [] { return NewBox->Keypad(); });
        NewBox->Close();
      });
      NewBox->ShowModal();
      QCOMPARE(driver.Missed(), 0);
      break;
    }
  }
  // Checks the starting point: no control had the focus, so the focus found afterwards is the work
  // of the actions.
  QCOMPARE(focusBefore, QStringLiteral("window"));
  QCOMPARE(seen.entry, entry);
  QCOMPARE(seen.keys, keys);
  QCOMPARE(seen.focus, focus);
  QCOMPARE(enterClicks, entered);
  // `seen.entered` is compared with the length of the expected entry, not with the column
  // `entered`, which was matched with the clicks on the line above.
  QCOMPARE(seen.entered, static_cast<std::int32_t>(entry.size()));
  // After "3 0" the flag is false; after "3 0 <" it has to be true again, or 0 could not be typed
  // a second time.
  QCOMPARE(seen.zeroUnused, !entry.contains(u'0'));
  // Holds for empty and unfinished entries as well: both keys stay enabled.
  QVERIFY(seen.backspaceAndEnterEnabled);
  // Joined into one string, so that order and number of announcements are checked together;
  // silence gives an empty string.
  QCOMPARE(said.join(QStringLiteral(" | ")), spoken);
}

// The phrases with a number of digits: Russian keeps its three forms (1, 2 to
// 4, 5 and up, the teens and 21, 22 as their last digit says), English has
// its two.
void DigitEntryTest::countsInBothLanguages_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("count");   // DigitCount
  QTest::addColumn<QString>("full");    // SpokenEntryFull
  QTest::addColumn<QString>("typed");   // SpokenEntryCount(n, 9)
  QTest::addColumn<QString>("chosen");  // SpokenCountChosen
  // `typed` is always out of 9, even for n above 9: such rows are there for the word forms, not as
  // entries that could occur.
  const auto row = [](const char* language, int n, const char* count, const char* full,
                      const char* typed, const char* chosen) {
    QTest::addRow("%s %d", language, n)
        << QString::fromLatin1(language) << n << QString::fromUtf8(count) << QString::fromUtf8(full)
        << QString::fromUtf8(typed) << QString::fromUtf8(chosen);
  };
  row("ru", 1, "1 цифра", "уже 1 цифра", "набрана 1 цифра из 9", "выбрано 1 цифра");
  row("ru", 2, "2 цифры", "уже 2 цифры", "набрано 2 цифры из 9", "выбрано 2 цифры");
  row("ru", 3, "3 цифры", "уже 3 цифры", "набрано 3 цифры из 9", "выбрано 3 цифры");
  row("ru", 4, "4 цифры", "уже 4 цифры", "набрано 4 цифры из 9", "выбрано 4 цифры");
  row("ru", 5, "5 цифр", "уже 5 цифр", "набрано 5 цифр из 9", "выбрано 5 цифр");
  // 11 ends in 1 but takes the form of 5, not that of 1; 14 below likewise does not follow 4.
  row("ru", 11, "11 цифр", "уже 11 цифр", "набрано 11 цифр из 9", "выбрано 11 цифр");
  row("ru", 14, "14 цифр", "уже 14 цифр", "набрано 14 цифр из 9", "выбрано 14 цифр");
  // 21 follows 1 again, the verb included: "набрана", where 22 has "набрано". The verb of the last
  // column, "выбрано", does not change.
  row("ru", 21, "21 цифра", "уже 21 цифра", "набрана 21 цифра из 9", "выбрано 21 цифра");
  row("ru", 22, "22 цифры", "уже 22 цифры", "набрано 22 цифры из 9", "выбрано 22 цифры");
  row("ru", 24, "24 цифры", "уже 24 цифры", "набрано 24 цифры из 9", "выбрано 24 цифры");
  row("en", 1, "1 digit", "already 1 digit", "1 digit of 9 typed", "1 digit chosen");
  row("en", 2, "2 digits", "already 2 digits", "2 digits of 9 typed", "2 digits chosen");
  row("en", 5, "5 digits", "already 5 digits", "5 digits of 9 typed", "5 digits chosen");
  row("en", 11, "11 digits", "already 11 digits", "11 digits of 9 typed", "11 digits chosen");
  // Unlike Russian, English keeps the plural at 21.
  row("en", 21, "21 digits", "already 21 digits", "21 digits of 9 typed", "21 digits chosen");
}

void DigitEntryTest::countsInBothLanguages() {
  QFETCH(QString, language);
  QFETCH(int, n);
  QFETCH(QString, count);
  QFETCH(QString, full);
  QFETCH(QString, typed);
  QFETCH(QString, chosen);
  // The call returns the language it installed, so a missing one fails here rather than as a row
  // of wrong phrases.
  QCOMPARE(InstallGameLanguage({language}), language);
  // The phrases are collected first and compared only once the usual language is back: a failed
  // QCOMPARE leaves the function at once, and would otherwise leave this language to the tests
  // that follow.
  const QString said[] = {DigitCount(n), SpokenEntryFull(n), SpokenEntryCount(n, 9),
                          SpokenCountChosen(n)};
  InstallGameLanguage();
  QCOMPARE(said[0], count);
  QCOMPARE(said[1], full);
  QCOMPARE(said[2], typed);
  QCOMPARE(said[3], chosen);
}

// Every phrase the player hears of the entry, the count and an ignored key,
// in the English game: no Russian word is left in any of them (a phrase
// looked up under a context the catalogue does not have stays Russian).
void DigitEntryTest::englishPhrasesAreEnglish() {
  QCOMPARE(InstallGameLanguage({QStringLiteral("en")}), QStringLiteral("en"));
  // The texts are made while the array is initialised, so this must stand between the two
  // InstallGameLanguage calls.
  const struct {
    const char* name;
    QString said;
  } phrases[] = {
      {"DigitCount", DigitCount(4)},
      {"SpokenEntry, empty", SpokenEntry(QString())},
      {"SpokenEntry", SpokenEntry(QStringLiteral("12"))},
      {"SpokenRepeatedDigit", SpokenRepeatedDigit(3)},
      {"SpokenZeroFirst", SpokenZeroFirst()},
      {"SpokenEntryFull", SpokenEntryFull(4)},
      {"SpokenNoGame", SpokenNoGame()},
      {"SpokenErased, empty", SpokenErased(QString())},
      {"SpokenErased", SpokenErased(QStringLiteral("1"))},
      {"SpokenNothingToErase", SpokenNothingToErase()},
      {"SpokenCleared", SpokenCleared()},
      {"SpokenEntryCount", SpokenEntryCount(3, 4)},
      {"SpokenDigitsGoElsewhere", SpokenDigitsGoElsewhere()},
      {"SpokenCountChosen", SpokenCountChosen(6)},
      {"SpokenCountHowToChange", SpokenCountHowToChange(6)},
      {"KeyIgnoredText", KeyIgnoredText(QStringLiteral("Escape"), {QStringLiteral("OK")})},
  };
  InstallGameLanguage();
  static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
  for (const auto& p : phrases) {
    // An empty phrase contains no Cyrillic either and would pass the next check unnoticed.
    QVERIFY2(!p.said.isEmpty(), p.name);
    QVERIFY2(!cyrillic.match(p.said).hasMatch(),
             qPrintable(QString::fromLatin1(p.name) + QStringLiteral(": ") + p.said));
  }
}

// Supplies main() with a QApplication, which the windows need. The .moc is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DigitEntryTest)
#include "DigitEntryTest.moc"
