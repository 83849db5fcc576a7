// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the game, read from Qt's accessibility
// interfaces: the windows' roles and names, the names of the controls, the
// radio items' action, and the events that announce a move.

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QRegularExpression>
#include <QTextFrame>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

#include "Accessibility.h"
#include "Help.h"
#include "HelpViewer.h"
#include "Logging.h"
#include "ModalDriver.h"
#include "Spoken.h"
#include "WindowFixture.h"

namespace {

QAccessibleInterface* Iface(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QString Name(QObject* object) {
  QAccessibleInterface* i = Iface(object);
  return i != nullptr ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QString Description(QObject* object) {
  QAccessibleInterface* i = Iface(object);
  return i != nullptr ? i->text(QAccessible::Description) : QStringLiteral("<no interface>");
}

// The names of the static texts a screen reader finds inside a window, in
// the order of the tree.
QStringList Texts(QAccessibleInterface* i) {
  QStringList texts;
  for (int c = 0; c < i->childCount(); ++c) {
    QAccessibleInterface* child = i->child(c);
    if (child == nullptr) continue;
    if (child->role() == QAccessible::StaticText) texts << child->text(QAccessible::Name);
    texts << Texts(child);
  }
  return texts;
}

// One accessibility event as the platform's bridge would receive it.
struct Seen {
  QAccessible::Event type;
  QObject* object;
  QAccessible::Role role;
  QString name;
  QString text;  // inserted or new text, for the text events
  // The object while it lives, for what is shown (never taken during an
  // object's destruction).
  QPointer<QObject> alive = nullptr;
};

// Records every accessibility event while it lives, as the game passes it
// on to the platform (the game's focus rule stays above it).
class EventLog {
 public:
  EventLog() {
    current_ = this;
    QAccessible::installUpdateHandler(&Record);
    InstallAccessibility();
  }
  ~EventLog() {
    QAccessible::installUpdateHandler(nullptr);
    InstallAccessibility();
    current_ = nullptr;
  }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The events of one type; of one object too when it is given.
  std::vector<Seen> Of(QAccessible::Event type, QObject* object = nullptr) const {
    std::vector<Seen> found;
    for (const Seen& s : events_)
      if (s.type == type && (object == nullptr || s.object == object)) found.push_back(s);
    return found;
  }
  // The names and texts of those events.
  QStringList Names(QAccessible::Event type, QObject* object) const {
    QStringList names;
    for (const Seen& s : Of(type, object)) names << s.name;
    return names;
  }
  QStringList Texts(QAccessible::Event type, QObject* object) const {
    QStringList texts;
    for (const Seen& s : Of(type, object)) texts << s.text;
    return texts;
  }
  const std::vector<Seen>& All() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  static void Record(QAccessibleEvent* e) {
    Seen s{e->type(), e->object(), QAccessible::NoRole, {}, {}};
    if (e->type() == QAccessible::ObjectShow) s.alive = e->object();
    if (QAccessibleInterface* i = e->accessibleInterface()) {
      s.role = i->role();
      s.name = i->text(QAccessible::Name);
    }
    if (e->type() == QAccessible::TextInserted)
      s.text = static_cast<QAccessibleTextInsertEvent*>(e)->textInserted();
    else if (e->type() == QAccessible::TextUpdated)
      s.text = static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted();
    current_->events_.push_back(s);
  }
  static inline EventLog* current_ = nullptr;
  std::vector<Seen> events_;
};

// The shown-again notifications of the main window, by their text.
QStringList Notifications(const EventLog& log) {
  QStringList spoken;
  for (const Seen& s : log.Of(QAccessible::ObjectShow))
    if (s.role == QAccessible::Notification) spoken << s.name;
  return spoken;
}

// The digits of a number apart, as a screen reader should read them.
QString Apart(const QString& digits) {
  QString s;
  for (QChar c : digits) s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + c;
  return s;
}

// "быков B, коров C" of a guess against a secret, counted here afresh.
QString Score(const QString& guess, const QString& secret) {
  const auto [bulls, cows] = ScoreOf(secret, guess);
  return QStringLiteral("быков %1, коров %2").arg(bulls).arg(cows);
}

// Sets the computer's secret, so that the test's guesses cannot end the game,
// and fixes the computer's own guesses, which draw on the random source and
// now and then find the player's number within the test's few moves.
void SetComputerSecret(const QString& digits) {
  for (int i = 0; i < digits.size(); ++i) Engine->ComputerSecret[i + 1] = digits[i].digitValue();
  RandomSeed(1);
}

// Closes any ending dialog that opens while it lives, and counts them: a
// game that ends where a test expects none fails at once instead of waiting
// in the dialog's modal showing.
class NoEnding {
 public:
  NoEnding() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      for (TForm* box : {static_cast<TForm*>(WinBox), static_cast<TForm*>(LooseBox),
                         static_cast<TForm*>(DrawBox)})
        if (box->InModalLoop()) {
          ++endings_;
          seen_ << QStringLiteral("%1 after the logs %2 / %3")
                       .arg(LogName(box), Form1->Memo->Lines().join(u'|'),
                            Form1->Memo1->Lines().join(u'|'));
          box->Close();
        }
    });
    poll_.start(10);
  }
  int Endings() const { return endings_; }
  // Which ending opened, and how the game had gone.
  QString Seen() const { return seen_.join(QStringLiteral("; ")); }

 private:
  QTimer poll_;
  int endings_ = 0;
  QStringList seen_;
};

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void windowsAreFramesAndDialogs();
  void shownTextNamesTheControl();
  void radioItemActionAppliesTheCount_data();
  void radioItemActionAppliesTheCount();
  void aMoveIsAnnounced_data();
  void aMoveIsAnnounced();
  void statusAndHintChangesAreAnnounced();
  void newsOfAnInactiveWindowWaitsInOrder();
  void heldChordAnnouncesTheHintOnce();
  void countAndStartAreAnnounced();
  void digitsWhereTheyGoNowhere_data();
  void digitsWhereTheyGoNowhere();
  void dialogsAreReadWhole();
  void settingsSayWhatBecameOfTheName_data();
  void settingsSayWhatBecameOfTheName();
  void nameSetByAssistiveTechnology();
  void numberConfirmedBeforeTheFocusMoves();
  void helpReadsFromItsFirstLine();
  void spokenFormReadsNoPunctuation_data();
  void spokenFormReadsNoPunctuation();
  void logsAndHelpReadLineByLine();
  void finishedGameLogsReadByKeyboard();
  void windowsOwnFocusSaysNothing();
  void restTellsWhereThePlayerIs();
  void ignoredKeysAnswer_data();
  void ignoredKeysAnswer();
  void helpReadsRowByRow_data();
  void helpReadsRowByRow();
  void menusSpeakKeysAndReachUnavailableItems();
  void settingsSayTheNameOnce();
  void quickAnnouncementsKeepTheirWords();
  void heldBackNewsIsSpokenAfterTheFocusAndNeverLost();
};

// Qt raises its accessibility events only while an assistive technology
// listens, which the platform tells it; the offscreen platform has none to
// tell, so the test says so itself, as Qt's own tests do.
void AccessibilityTest::initTestCase() {
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  QVERIFY(platform != nullptr);
  platform->setActive(true);
  QVERIFY(QAccessible::isActive());
}

void AccessibilityTest::windowsAreFramesAndDialogs() {
  WindowFixture fx;
  const struct {
    TForm* window;
    QAccessible::Role role;
  } windows[] = {{Form1, QAccessible::Window},         {NewBox, QAccessible::Dialog},
                 {PropertiesBox, QAccessible::Dialog}, {AboutBox, QAccessible::Dialog},
                 {HintBox, QAccessible::Dialog},       {WinBox, QAccessible::Dialog},
                 {LooseBox, QAccessible::Dialog},      {DrawBox, QAccessible::Dialog}};
  for (const auto& w : windows) {
    QAccessibleInterface* i = Iface(w.window);
    QVERIFY(i != nullptr);
    QCOMPARE(i->role(), w.role);
    QCOMPARE(i->text(QAccessible::Name), SpokenForm(w.window->windowTitle()));
  }
  // The help viewer, a window of its own beside the game (opened here as its
  // process opens it).
  THelpViewer shown;
  THelpViewer* viewer = &shown;
  OpenViewer(viewer, QStringLiteral("zumbhelp.hlp"), HelpPlace(Form1));
  QAccessibleInterface* help = Iface(viewer);
  QVERIFY(help != nullptr);
  QCOMPARE(help->role(), QAccessible::Window);
  QCOMPARE(help->text(QAccessible::Name), SpokenForm(viewer->windowTitle()));
  viewer->close();
  // An ending dialog's texts are inside it, named as they read, so that the
  // dialog is read whole as it opens.
  for (TOutcomeBox* box : {static_cast<TOutcomeBox*>(WinBox), static_cast<TOutcomeBox*>(LooseBox),
                           static_cast<TOutcomeBox*>(DrawBox)}) {
    const QStringList texts = Texts(Iface(box));
    for (TLabel* label : {box->Label1, box->Label2, box->Label3})
      QVERIFY2(texts.contains(label->Caption()), qPrintable(label->Caption()));
  }
}

// A control that shows text is named by it; a symbol, an entry field or a
// log keeps a descriptive name; context is in the description.
void AccessibilityTest::shownTextNamesTheControl() {
  const QByteArray vasya("\xc2\xe0\xf1\xff", 4);  // "Вася" in Windows-1251
  const QByteArray nameFile = vasya + QByteArray(21 - vasya.size(), '\0');
  WindowFixture fx(&nameFile);
  QVERIFY(fx.Show());
  QCOMPARE(PlayerName, QStringLiteral("Вася"));
  const struct {
    QWidget* control;
    QString name;
    QString description;
  } controls[] = {
      {Form1->Label3, QStringLiteral("Вася"), QStringLiteral("Имя игрока")},
      {Form1->Label2, QStringLiteral("Компьютер"), {}},
      // Its role says what it is; no description says it again.
      {Form1->StatusBar, QStringLiteral("Выберите в меню 'Игра' пункт 'Новая'"), {}},
      {Form1->Button12, QStringLiteral("Ввод"), QStringLiteral("Ввести число")},
      {Form1->Button11, QStringLiteral("Стереть последнюю цифру"), {}},
      {Form1->Button1, QStringLiteral("1"), {}},
      {Form1->Edit, QStringLiteral("Набранное число"), {}},
      {Form1->Memo, QStringLiteral("Ходы игрока"), {}},
      {Form1->Memo1, QStringLiteral("Ходы компьютера"), {}},
      {NewBox->Button12, QStringLiteral("Ввод"), QStringLiteral("Начать игру с этим числом")},
      {NewBox->Button11, QStringLiteral("Стереть последнюю цифру"), {}},
      {NewBox->Edit, QStringLiteral("Задуманное число"), {}},
      {NewBox->RadioGroup1->Item(2), QStringLiteral("5"), {}},
      {HintBox->Label2, QStringLiteral("Хотите сыграть еще раз?"), {}},
      {AboutBox->Label4, QStringLiteral("14 октября 2000 г."), {}},
      // The ending dialogs' buttons say what they do; a caption read badly
      // is named by its spoken form.
      {WinBox->Button1, QStringLiteral("Угу"), QStringLiteral("Новая игра")},
      {WinBox->Button2, QStringLiteral("Выход"), QStringLiteral("Выход из игры")},
      {LooseBox->Button1, QStringLiteral("Даааа!"), QStringLiteral("Новая игра")},
      {LooseBox->Button2, QStringLiteral("Пусть живет"), QStringLiteral("Выход из игры")},
      {HintBox->Button1, QStringLiteral("Конечно"), QStringLiteral("Новая игра")},
  };
  for (const auto& c : controls) {
    QCOMPARE(Name(c.control), c.name);
    QCOMPARE(Description(c.control), c.description);
  }
  // The hint is named by what it shows while the chord is held.
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(Name(Form1->Label1), QStringLiteral("Кряк! ") + ComputerSecret());
  QCOMPARE(Description(Form1->Label1), QStringLiteral("Подсказка"));
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(Name(Form1->Label1), QString());
}

void AccessibilityTest::radioItemActionAppliesTheCount_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("item");
  for (const QString& action :
       {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
    QTest::newRow(qPrintable(action + QStringLiteral(" 3"))) << action << 0;
    QTest::newRow(qPrintable(action + QStringLiteral(" 9"))) << action << 6;
  }
}

void AccessibilityTest::radioItemActionAppliesTheCount() {
  QFETCH(QString, action);
  QFETCH(int, item);
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  QAccessible::Role role = QAccessible::NoRole;
  QStringList actions;
  bool checked = false;
  int digits = 0;
  driver.WhenActive(NewBox, [&] {
    QAccessibleInterface* i = Iface(NewBox->RadioGroup1->Item(item));
    role = i->role();
    actions = i->actionInterface()->actionNames();
    if (actions.contains(action)) i->actionInterface()->doAction(action);
    checked = i->state().checked;
    digits = Engine->Digits;
    Press(Qt::Key_Escape);
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(role, QAccessible::RadioButton);
  QVERIFY2(actions.contains(action), qPrintable(actions.join(u',')));
  QVERIFY(checked);
  QCOMPARE(digits, item + 3);
}


// Each move raises the text events of both logs and is spoken as one
// notification: the move's number, then each side's guess after the name
// above its log, digits apart, with its bulls and cows.  The player's name
// is the one from the settings, whether read from the file or applied in
// the settings dialog.
void AccessibilityTest::aMoveIsAnnounced_data() {
  QTest::addColumn<QByteArray>("nameFile");  // empty: none
  QTest::addColumn<QString>("applied");      // a name applied in the settings; empty: none
  QTest::addColumn<QString>("name");         // the name heard
  QTest::newRow("no name file") << QByteArray() << QString() << QStringLiteral("Игрок");
  QTest::newRow("name from the file")
      << QByteArray("\xc2\xe0\xf1\xff", 4).leftJustified(21, '\0') << QString()
      << QStringLiteral("Вася");
  QTest::newRow("name applied in the settings")
      << QByteArray() << QStringLiteral("Петя") << QStringLiteral("Петя");
  // A blank name shows nothing over the log; the move is still told whose.
  QTest::newRow("blank name applied in the settings")
      << QByteArray() << QStringLiteral(" ") << QStringLiteral("Игрок");
}

void AccessibilityTest::aMoveIsAnnounced() {
  QFETCH(QByteArray, nameFile);
  QFETCH(QString, applied);
  QFETCH(QString, name);
  WindowFixture fx(nameFile.isEmpty() ? nullptr : &nameFile);
  QVERIFY(fx.Show());
  if (!applied.isEmpty()) {
    ModalDriver driver;
    driver.WhenActive(PropertiesBox, [&] {
      PropertiesBox->Edit1->setText(applied);
      QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
    });
    Press(Qt::Key_F4);
    QCOMPARE(driver.Missed(), 0);
  }
  const QString secret = QStringLiteral("12345");
  QVERIFY(StartGame(5, secret, CountBy::AccessibleAction));
  QCOMPARE(Engine->Digits, 5);
  SetComputerSecret(QStringLiteral("98765"));
  NoEnding noEnding;
  EventLog log;
  const QString guess = QStringLiteral("13579");
  Type(guess);
  // Each digit is heard as the entry now stands.
  QCOMPARE(Notifications(log), (QStringList{QStringLiteral("1"), QStringLiteral("1 3"),
                                            QStringLiteral("1 3 5"), QStringLiteral("1 3 5 7"),
                                            QStringLiteral("1 3 5 7 9")}));
  log.Clear();
  Type(QStringLiteral("\n"));
  QCOMPARE(Engine->Move, 1);
  const QString playerLine = Form1->Memo->Lines().value(0);
  const QString computerLine = Form1->Memo1->Lines().value(0);
  QVERIFY(playerLine.startsWith(QStringLiteral("1  ") + guess + QStringLiteral("  Быков: ")));
  QVERIFY(computerLine.startsWith(QStringLiteral("1  ")));
  const QString computerGuess = computerLine.section(QStringLiteral("  "), 1, 1);
  QCOMPARE(computerGuess.size(), 5);

  // A screen reader is told of the logs' new text with the digits apart.
  const auto spokenLine = [](const QString& line) {
    return QString(line).replace(QRegularExpression(QStringLiteral("(\\d)(?=\\d)")),
                                 QStringLiteral("\\1 ")).replace(u':', u',');
  };
  const QString playerTexts = log.Texts(QAccessible::TextUpdated, Form1->Memo).join(u'|');
  QVERIFY2(playerTexts.contains(QStringLiteral("1  1 3 5 7 9  Быков, ")), qPrintable(playerTexts));
  const QString computerTexts = log.Texts(QAccessible::TextUpdated, Form1->Memo1).join(u'|');
  QVERIFY2(computerTexts.contains(spokenLine(computerLine)), qPrintable(computerTexts));

  QCOMPARE(Notifications(log),
           QStringList{QStringLiteral("Ход 1. ") + name + QStringLiteral(", 1 3 5 7 9, ") +
                       Score(guess, QStringLiteral("98765")) + QStringLiteral(". Компьютер, ") +
                       Apart(computerGuess) + QStringLiteral(", ") + Score(computerGuess, secret) +
                       u'.'});
  // The logs' lines read as they always did.
  QVERIFY(!playerLine.contains(QStringLiteral("1 3 5")));
  // It comes after the focus has left "Ввод": a screen reader cuts short
  // what it is saying when the focus moves.
  const std::vector<Seen>& all = log.All();
  const auto shown = std::find_if(all.begin(), all.end(), [](const Seen& s) {
    return s.type == QAccessible::ObjectShow && s.role == QAccessible::Notification;
  });
  QVERIFY(
      std::none_of(shown, all.end(), [](const Seen& s) { return s.type == QAccessible::Focus; }));
  // The notification is not seen and takes nothing from the player.
  QCOMPARE(FocusName(), QStringLiteral("window"));
  for (const Seen& s : log.Of(QAccessible::ObjectShow))
    if (s.role == QAccessible::Notification) {
      auto* notice = qobject_cast<QWidget*>(s.object);
      QVERIFY(notice != nullptr);
      QVERIFY(notice->width() <= 1 && notice->height() <= 1);
      QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
    }

  // The next move is spoken too, though it may read the same.
  log.Clear();
  Type(QStringLiteral("24681\n"));
  QCOMPARE(Engine->Move, 2);
  const QStringList spoken = Notifications(log);
  QVERIFY(!spoken.isEmpty());
  QVERIFY2(spoken.back().startsWith(QStringLiteral("Ход 2. ") + name + QStringLiteral(", 2 4 6 8 1, ")),
           qPrintable(spoken.back()));
  QVERIFY2(noEnding.Endings() == 0, qPrintable(noEnding.Seen()));
}

// The status bar and the hint label tell of their new text by a change of
// their name; the hint, which no one has the focus to read, is spoken too.
void AccessibilityTest::statusAndHintChangesAreAnnounced() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  EventLog log;
  QVERIFY(StartGame(4, QStringLiteral("1234"), CountBy::AccessibleAction));
  QVERIFY(log.Names(QAccessible::NameChanged, Form1->StatusBar)
              .contains(QStringLiteral("Игрок загадал число 1234")));

  log.Clear();
  const QString hint = QStringLiteral("Кряк! ") + ComputerSecret();
  // Pressed twice without a release between, the hint is spoken once as it
  // appears, its digits apart.
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(log.Names(QAccessible::NameChanged, Form1->Label1), (QStringList{hint, QString()}));
  QCOMPARE(Notifications(log), QStringList{QStringLiteral("Кряк! ") + Apart(ComputerSecret())});
}

// News announced while its window is not active waits for the window: all
// of it, in the order it came, spoken once as the window is active again;
// news of the active window is spoken at once.
void AccessibilityTest::newsOfAnInactiveWindowWaitsInOrder() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  EventLog log;
  QWindow elsewhere;  // not a window of the game's
  elsewhere.resize(50, 50);
  elsewhere.show();
  elsewhere.requestActivate();
  QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000));
  for (const char* news : {"первое", "второе", "третье"})
    Announce(Form1->Edit, QString::fromUtf8(news));
  QCOMPARE(Notifications(log), QStringList());
  Form1->activateWindow();
  QTRY_COMPARE(Notifications(log), QStringList{QStringLiteral("первое второе третье")});
  // Now the window is active, news is spoken without waiting for another
  // activation (a window system may still pass the activation to and fro
  // once more, as wine does: then it is spoken when the window is back).
  Announce(Form1->Edit, QStringLiteral("сразу"));
  QTRY_COMPARE(Notifications(log),
               (QStringList{QStringLiteral("первое второе третье"), QStringLiteral("сразу")}));
}

// Held, the chord repeats as the window system repeats a held key: a
// release and a press, both marked as repeats, again and again.  The hint
// stays on the screen and is spoken once, until the key is really let go;
// a new press speaks it again.
void AccessibilityTest::heldChordAnnouncesTheHintOnce() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  SetComputerSecret(QStringLiteral("9581"));
  const QString hint = QStringLiteral("Кряк! 9581");
  const auto chord = Qt::ShiftModifier | Qt::AltModifier;
  QWindow* window = ActiveWindowHandle();
  QVERIFY(window != nullptr);
  SpokenLog said;
  for (int press = 1; press <= 2; ++press) {
    QTest::keyPress(window, Qt::Key_H, chord);
    QCOMPARE(Form1->Label1->Caption(), hint);
    for (int repeat = 0; repeat < 5; ++repeat) {
      qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_H, chord, QStringLiteral("H"), true);
      QCOMPARE(Form1->Label1->Caption(), hint);
      qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_H, chord, QStringLiteral("H"), true);
      QCOMPARE(Form1->Label1->Caption(), hint);
    }
    QCOMPARE(said.Texts().size(), press);
    QTest::keyRelease(window, Qt::Key_H, chord);
    QCOMPARE(Form1->Label1->Caption(), QString());
  }
  QCOMPARE(said.Texts(), QStringList(2, QStringLiteral("Кряк! 9 5 8 1")));
}

// In the new game dialog: opening it says nothing over its own reading;
// choosing a count says the count; Return, on the window, on "Ввод" or on
// the count the refused "Ввод" left the focus on, says how many digits
// stand of how many.  The game's start says the count, the secret digit by
// digit and whose move it is, once the game's window is active again; the
// status bar keeps its text.
void AccessibilityTest::countAndStartAreAnnounced() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  SpokenLog said;
  ModalDriver driver;
  QStringList opening, counts, incomplete;
  QString entry, focus;
  driver.WhenActive(NewBox, [&] {
    opening = said.Texts();
    QTest::mouseClick(NewBox->RadioGroup1->Item(4), Qt::LeftButton);  // 7
    NewBox->RadioGroup1->Item(4)->setFocus();
    QTest::keyClick(NewBox->RadioGroup1->Item(4), Qt::Key_Up);  // 6, by the keyboard
    counts = said.Texts();
    said.Clear();
    Type(QStringLiteral("12345\n"));  // Return on the window
    QTest::mouseClick(NewBox->Button12, Qt::LeftButton);  // "Ввод" refuses
    QWidget* f = QApplication::focusWidget();
    focus = f == NewBox->RadioGroup1->Item(3) ? QStringLiteral("item 6")
            : f != nullptr                    ? f->metaObject()->className()
                                              : QStringLiteral("none");
    Press(Qt::Key_Return);  // on the count
    incomplete = said.Texts().mid(5);
    entry = NewBox->Edit->Text();
    Press(Qt::Key_Tab);  // to "Ввод", which types digits
    said.Clear();
    Type(QStringLiteral("6\n"));
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(opening.isEmpty());
  // Shown again, the dialog does not repeat the last news of this showing.
  QStringList reopening;
  driver.WhenActive(NewBox, [&] {
    QCoreApplication::processEvents();
    reopening = said.Texts().mid(2);
    NewBox->Close();
  });
  QVERIFY(said.WaitFor(2));
  NewBox->ShowModal();
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(reopening, QStringList());
  QCOMPARE(counts, (QStringList{QStringLiteral("выбрано 7 цифр"), QStringLiteral("выбрано 6 цифр")}));
  QCOMPARE(focus, QStringLiteral("item 6"));
  QCOMPARE(entry, QStringLiteral("12345"));
  QCOMPARE(incomplete, QStringList(3, QStringLiteral("набрано 5 цифр из 6")));
  QVERIFY(DialogAccepted);
  QVERIFY(said.WaitFor(2));
  const SpokenLog::Said start = said.All().at(1);
  QCOMPARE(said.Texts().front(), QStringLiteral("1 2 3 4 5 6"));
  QCOMPARE(start.text, QStringLiteral("Новая игра, 6 цифр. Вы загадали 1 2 3 4 5 6. Ваш ход."));
  QCOMPARE(start.window, static_cast<QWidget*>(Form1));
  QVERIFY(start.windowActive);
  QCOMPARE(Form1->StatusBar->SimpleText(), QStringLiteral("Игрок загадал число 123456"));
}

enum class Window { Main, Dialog };
Q_DECLARE_METATYPE(Window)

void AccessibilityTest::digitsWhereTheyGoNowhere_data() {
  QTest::addColumn<Window>("window");
  QTest::addColumn<QString>("control");
  QTest::addColumn<bool>("types");  // the control types digits
  QTest::newRow("the computer's log") << Window::Main << QStringLiteral("Memo1") << false;
  QTest::newRow("the player's log") << Window::Main << QStringLiteral("Memo") << true;
  QTest::newRow("a key") << Window::Main << QStringLiteral("key") << true;
  QTest::newRow("the digit count") << Window::Dialog << QStringLiteral("count") << false;
  QTest::newRow("Очистить") << Window::Dialog << QStringLiteral("Очистить") << false;
  QTest::newRow("Отмена") << Window::Dialog << QStringLiteral("Отмена") << false;
  QTest::newRow("a key of the dialog") << Window::Dialog << QStringLiteral("key") << true;
}

// A digit typed on a control that types none is still not typed, but the
// player hears where digits are typed; where digits are typed, the entry
// is heard.
void AccessibilityTest::digitsWhereTheyGoNowhere() {
  QFETCH(Window, window);
  QFETCH(QString, control);
  QFETCH(bool, types);
  WindowFixture fx;
  QVERIFY(fx.Show());
  QStringList heard;
  QString entry;
  auto act = [&](QWidget* target, TRichEdit* edit) {
    target->setFocus(Qt::TabFocusReason);
    SpokenLog said;
    Type(QStringLiteral("57"));
    heard = said.Texts();
    entry = edit->Text();
  };
  if (window == Window::Main) {
    WindowFixture::Play(4);
    QWidget* target = control == u"Memo1" ? static_cast<QWidget*>(Form1->Memo1)
                      : control == u"Memo" ? static_cast<QWidget*>(Form1->Memo)
                                           : static_cast<QWidget*>(Form1->Button9);
    act(target, Form1->Edit);
  } else {
    ModalDriver driver;
    driver.WhenActive(NewBox, [&] {
      QWidget* target = control == u"count"      ? static_cast<QWidget*>(NewBox->RadioGroup1->Item(1))
                        : control == u"Очистить" ? static_cast<QWidget*>(NewBox->Button13)
                        : control == u"Отмена"   ? static_cast<QWidget*>(NewBox->Button14)
                                                 : static_cast<QWidget*>(NewBox->Button9);
      act(target, NewBox->Edit);
      NewBox->Close();
    });
    Press(Qt::Key_F2);
    QCOMPARE(driver.Missed(), 0);
  }
  if (types) {
    QCOMPARE(entry, QStringLiteral("57"));
    QCOMPARE(heard, (QStringList{QStringLiteral("5"), QStringLiteral("5 7")}));
  } else {
    QCOMPARE(entry, QString());
    QCOMPARE(heard, QStringList(2, QStringLiteral("здесь цифры не набираются, перейдите к кнопкам цифр")));
  }
}

// As a dialog opens, a screen reader reads its loose labels of three words
// or more, or, when it has none, its description.  Every dialog tells all
// its texts in its description, numbers digit by digit, and none of its
// labels is loose; the main window's labels are.
void AccessibilityTest::dialogsAreReadWhole() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  SetComputerSecret(QStringLiteral("4397"));
  QString hintDescription, hintName;
  ModalDriver driver;
  driver.WhenActive(HintBox, [&] {
    hintDescription = Description(HintBox);
    hintName = Name(HintBox->Label1);
    HintBox->Close();
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(hintDescription, QStringLiteral("Для самых нетерпеливых. Компьютер задумал число 4 3 9 7. "
                                           "Хотите сыграть еще раз?"));
  QCOMPARE(hintName, QStringLiteral("Компьютер задумал число 4 3 9 7"));
  QCOMPARE(HintBox->Label1->Caption(), QStringLiteral("Компьютер задумал число 4397"));

  const struct {
    TForm* dialog;
    const char* description;
  } dialogs[] = {
      {WinBox, "Ура! Вы победили. Искусственному интеллекту далеко до Вашего. Хотите сыграть еще раз?"},
      {LooseBox, "К сожалению, Вы проиграли. Приходится признать, что компьютер умнее. "
                 "Хотите отомстить железяке?"},
      {DrawBox, "Ничейный исход. А Вы соображаете не хуже компьютера! Хотите сыграть еще раз?"},
      {AboutBox, "Зумбарок. Версия 1.2. 14 октября 2000 г. Оригинальный алгоритм, май 2000 г."},
      {PropertiesBox, "Имя игрока, наберите его и нажмите Применить или Отмена."},
      {NewBox, "Разрядность, 4 цифры. Ввод числа, наберите задуманное число и нажмите Ввод."},
      {HintBox, nullptr},
  };
  for (const auto& d : dialogs) {
    if (d.description != nullptr) QCOMPARE(Description(d.dialog), QString::fromUtf8(d.description));
    QAccessibleInterface* dialog = Iface(d.dialog);
    for (TLabel* label : d.dialog->findChildren<TLabel*>()) {
      const auto relations = Iface(label)->relations(QAccessible::AllRelations);
      QVERIFY2(std::any_of(relations.begin(), relations.end(),
                           [dialog](const auto& r) {
                             return r.first == dialog && r.second == QAccessible::Labelled;
                           }),
               qPrintable(label->Caption()));
      QVERIFY2(Description(d.dialog).contains(Name(label)), qPrintable(Name(label)));
    }
  }
  for (TLabel* label : {Form1->Label1, Form1->Label2, Form1->Label3})
    QVERIFY(Iface(label)->relations(QAccessible::AllRelations).isEmpty());
}

void AccessibilityTest::settingsSayWhatBecameOfTheName_data() {
  QTest::addColumn<bool>("apply");
  QTest::addColumn<bool>("fileBlocked");  // a folder stands where the file goes
  QTest::addColumn<QString>("heard");
  QTest::newRow("saved") << true << false << QStringLiteral("Имя Петя сохранено.");
  QTest::newRow("not saved") << true << true << QStringLiteral("Имя Петя не сохранено, ");
  QTest::newRow("cancelled") << false << false << QStringLiteral("Имя не изменено.");
}

QString CaretLine(QWidget* text);

// The help is a read-only text that a screen reader reads from its first
// line as it opens, and line by line as the page has its lines, however
// narrow the window wraps them; a dash, an arrow or a quotation mark is not
// read out as a word.
void AccessibilityTest::helpReadsFromItsFirstLine() {
  // The shipped help's full path, taken before the fixture moves to a
  // folder of its own (under wine a path without a drive is on the current
  // one).
  const QString shipped = QFileInfo(QStringLiteral(ZUMBAROK_HELP_DIR "/zumbhelp.hlp")).absoluteFilePath();
  WindowFixture fx;
  QVERIFY(fx.Show());
  // The shipped help, in the fixture's current directory, where the help is
  // looked for first.
  QVERIFY(QFile::copy(shipped, QStringLiteral("zumbhelp.hlp")));
  THelpViewer shown;
  THelpViewer* viewer = &shown;
  OpenViewer(viewer, QStringLiteral("zumbhelp.hlp"), HelpPlace(Form1));
  QVERIFY(QTest::qWaitForWindowActive(viewer));
  viewer->resize(220, viewer->height());  // "F3 — сдаться; …" wraps
  THelpBrowser* page = viewer->Browser();
  QAccessibleInterface* i = Iface(page);
  QCOMPARE(i->role(), QAccessible::EditableText);
  QVERIFY(i->state().readOnly);
  QVERIFY(i->state().multiLine);
  QAccessibleTextInterface* text = i->textInterface();
  QCOMPARE(text->cursorPosition(), 0);
  QCOMPARE(CaretLine(page), QStringLiteral("Зумбарок"));
  QTextBlock block = page->document()->begin();
  while (block.isValid() && !block.text().startsWith(QStringLiteral("F3 — сдаться"))) block = block.next();
  QVERIFY(block.isValid());
  QTRY_VERIFY(block.layout()->lineCount() > 1);
  text->setCursorPosition(block.position() + 5);
  QCOMPARE(page->textCursor().position(), block.position() + 5);
  QCOMPARE(CaretLine(page), QStringLiteral("F3 , сдаться; в главном окне, во время партии;"));
  const QString all = text->text(0, text->characterCount());
  for (QChar mark : {QChar(0x2014), QChar(0x00AB), QChar(0x00BB), QChar(0x2192), QChar(0x00B7)})
    QVERIFY2(!all.contains(mark), qPrintable(QString(mark)));
  viewer->close();
}

// The last digit of a number is confirmed before the focus moves on to
// "Ввод", which the screen reader then names: in that order.
void AccessibilityTest::numberConfirmedBeforeTheFocusMoves() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  Type(QStringLiteral("123"));
  EventLog log;
  Type(QStringLiteral("4"));
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  QStringList order;
  for (const Seen& s : log.All()) {
    if (s.type == QAccessible::ObjectShow && s.role == QAccessible::Notification) order << s.name;
    if (s.type == QAccessible::Focus && s.object == Form1->Button12) order << QStringLiteral("focus");
  }
  QCOMPARE(order, (QStringList{QStringLiteral("1 2 3 4"), QStringLiteral("focus")}));
}

// What the game gives a screen reader to speak carries none of the
// punctuation it would read out as words: the texts as the game has them.
void AccessibilityTest::spokenFormReadsNoPunctuation_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("spoken");
  const auto row = [](const char* text, const char* spoken) {
    QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(spoken);
  };
  row("Ход 1. Игрок: 1 2 3 4, быков 0, коров 1.", "Ход 1. Игрок, 1 2 3 4, быков 0, коров 1.");
  row("Поражение...", "Поражение.");
  row("Да-а-а-а!", "Даааа!");
  row("Uh-huh", "Uh huh");
  row("игры нет, новая игра — F2", "игры нет, новая игра, F2");
  row("выбрано 5 цифр; другая разрядность — Tab, затем стрелки",
      "выбрано 5 цифр, другая разрядность, Tab, затем стрелки");
  row("Оригинальный алгоритм - май 2000 г.", "Оригинальный алгоритм, май 2000 г.");
  row("нажмите «Ввод»", "нажмите Ввод");
  row("Содержание · Правила · Клавиши", "Содержание, Правила, Клавиши");
  row("Игра → Новая", "Игра, Новая");
  row("Кнопки: OK.", "Кнопки, OK.");
  row("Имя %1 сохранено: .", "Имя %1 сохранено.");
  // What a voice reads well stays as it is.
  row("Кряк! 1 2 3 4", "Кряк! 1 2 3 4");
  row("Версия 1.2. 14 октября 2000 г.", "Версия 1.2. 14 октября 2000 г.");
}

void AccessibilityTest::spokenFormReadsNoPunctuation() {
  QFETCH(QString, text);
  QFETCH(QString, spoken);
  QCOMPARE(SpokenForm(text), spoken);
}

// Assistive technology sets the name as typing would: set whole, a letter
// inserted, one deleted; the text stays one run of
// attributes, and Apply takes what was set.
void AccessibilityTest::nameSetByAssistiveTechnology() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  QStringList seen;
  driver.WhenActive(PropertiesBox, [&] {
    QLineEdit* edit = PropertiesBox->Edit1;
    QAccessibleInterface* i = Iface(edit);
    QAccessibleEditableTextInterface* editable = i->editableTextInterface();
    QVERIFY(editable != nullptr);
    editable->replaceText(0, i->textInterface()->characterCount(), QStringLiteral("Петя"));
    seen << edit->text();
    editable->insertText(4, QStringLiteral("н"));
    seen << edit->text();
    editable->deleteText(0, 1);
    seen << edit->text();
    int start = -1, end = -1;
    i->textInterface()->attributes(1, &start, &end);
    seen << QStringLiteral("%1-%2").arg(start).arg(end);
    // A range past the end is the text's end.
    editable->replaceText(0, 100, QStringLiteral("Вася"));
    QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
  });
  Press(Qt::Key_F4);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(seen, (QStringList{QStringLiteral("Петя"), QStringLiteral("Петян"), QStringLiteral("етян"),
                              QStringLiteral("0-4")}));
  QCOMPARE(PlayerName, QStringLiteral("Вася"));
}

// What became of the name is heard in the main window once it is active
// again: the settings dialog is gone by then.
void AccessibilityTest::settingsSayWhatBecameOfTheName() {
  QFETCH(bool, apply);
  QFETCH(bool, fileBlocked);
  QFETCH(QString, heard);
  WindowFixture fx;
  QVERIFY(fx.Show());
  if (fileBlocked) QVERIFY(QDir().mkdir(QStringLiteral("bulls.cfg")));
  const auto warn = ShowSaveFailure;
  ShowSaveFailure = [](QWidget*, const QString&) {};
  SpokenLog said;
  ModalDriver driver;
  driver.WhenActive(PropertiesBox, [&] {
    PropertiesBox->Edit1->setText(QStringLiteral("Петя"));
    QTest::mouseClick(apply ? PropertiesBox->Button1 : PropertiesBox->Button2, Qt::LeftButton);
  });
  Press(Qt::Key_F4);
  ShowSaveFailure = warn;
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(said.WaitFor());
  QCOMPARE(said.All().size(), 1);
  const SpokenLog::Said s = said.All().front();
  QVERIFY2(s.text.startsWith(heard), qPrintable(s.text));
  if (fileBlocked) QVERIFY(s.text.endsWith(QStringLiteral("Оно действует до выхода из игры.")));
  QCOMPARE(s.window, static_cast<QWidget*>(Form1));
  QVERIFY(s.windowActive);
}

// Both logs and the help have a caret that Up and Down move line by line,
// which a screen reader follows (the caret's events); digits typed in the
// player's log still reach the entry.
void AccessibilityTest::logsAndHelpReadLineByLine() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  for (TMemo* memo : {Form1->Memo, Form1->Memo1}) {
    for (int m = 1; m <= 3; ++m)
      memo->Append(QString::number(m) + QStringLiteral("  1234  Быков: 0  Коров: 1"));
    QVERIFY(memo->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QVERIFY(memo->isReadOnly());
    memo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(memo->textCursor().blockNumber(), 0);
    EventLog log;
    Press(Qt::Key_Down);
    QCOMPARE(memo->textCursor().blockNumber(), 1);
    Press(Qt::Key_Down);
    QCOMPARE(memo->textCursor().blockNumber(), 2);
    Press(Qt::Key_Up);
    QCOMPARE(memo->textCursor().blockNumber(), 1);
    QCOMPARE(log.Of(QAccessible::TextCaretMoved, memo).size(), std::size_t(3));
    QAccessibleTextInterface* text = Iface(memo)->textInterface();
    QVERIFY(text != nullptr);
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end)
                 .trimmed(),
             QStringLiteral("2  1 2 3 4  Быков, 0  Коров, 1"));
    QCOMPARE(memo->Lines().size(), 3);  // nothing typed into the log
    // The caret and the text's end are told in the spoken text's offsets.
    QCOMPARE(text->characterCount(), static_cast<int>(Iface(memo)->text(QAccessible::Value).size()));
    text->setCursorPosition(text->characterCount());
    QCOMPARE(memo->textCursor().position(), static_cast<int>(memo->toPlainText().size()));
  }
  Form1->Memo->setFocus(Qt::TabFocusReason);
  Type(QStringLiteral("12"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));

  // No help file here: the viewer says so, in a few lines.
  THelpViewer help;
  THelpViewer* viewer = &help;
  OpenViewer(viewer, Application->HelpFile, HelpPlace(Form1));
  THelpBrowser* browser = viewer->Browser();
  QVERIFY(browser->textInteractionFlags() & Qt::TextSelectableByKeyboard);
  QVERIFY(QTest::qWaitFor([browser] { return QApplication::focusWidget() == browser; }));
  const int first = browser->textCursor().blockNumber();
  QTest::keyClick(browser, Qt::Key_Down);
  QTest::keyClick(browser, Qt::Key_Down);
  QVERIFY2(browser->textCursor().blockNumber() > first,
           qPrintable(QString::number(browser->textCursor().blockNumber())));
  viewer->close();
}

// The line a screen reader reads where the caret of a text stands.
QString CaretLine(QWidget* text) {
  QAccessibleTextInterface* t = Iface(text)->textInterface();
  int start = 0, end = 0;
  return t->textAtOffset(t->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
}

// After a game the logs still look disabled, and are; yet Tab reaches each
// of them, the player's first, and the arrow keys read it line by line, each
// line as it is drawn.  Nothing of it shows on the screen.  A new game takes
// the logs back as they were; before the first, the empty logs are not
// reached.
// How many objects of the main window's accessible tree bear each log's
// name ("1|1": one each).
QString LogsInTree() {
  int counts[2] = {0, 0};
  const QString names[2] = {Form1->Memo->accessibleName(), Form1->Memo1->accessibleName()};
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
    for (int k = 0; k < 2; ++k)
      if (i->text(QAccessible::Name) == names[k]) ++counts[k];
    for (int c = 0; c < i->childCount(); ++c)
      if (QAccessibleInterface* child = i->child(c)) walk(child);
  };
  walk(Iface(Form1));
  return QStringLiteral("%1|%2").arg(counts[0]).arg(counts[1]);
}

void AccessibilityTest::finishedGameLogsReadByKeyboard() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  // Before the first game the logs are empty, and Tab reaches nothing.
  Press(Qt::Key_Tab);
  QCOMPARE(FocusName(), QStringLiteral("window"));
  QCOMPARE(LogsInTree(), QStringLiteral("1|1"));
  WindowFixture::Play(4);
  // In a game the readers are neither in the tree nor reached.
  QCOMPARE(LogsInTree(), QStringLiteral("1|1"));
  const QStringList player = {QStringLiteral("1  1234  Быков: 0  Коров: 1"),
                              QStringLiteral("2  5678  Быков: 1  Коров: 0")};
  const QStringList computer = {QStringLiteral("1  9876  Быков: 0  Коров: 2"),
                                QStringLiteral("2  1357  Быков: 1  Коров: 1")};
  for (const QString& line : player) Form1->Memo->Append(line);
  for (const QString& line : computer) Form1->Memo1->Append(line);
  EnterGameOverState();
  QVERIFY(!Form1->Memo->isEnabled());
  QVERIFY(!Form1->Memo1->isEnabled());
  QCOMPARE(FocusName(), QStringLiteral("window"));
  // After it, each log is one object: its reader.
  QCOMPARE(LogsInTree(), QStringLiteral("1|1"));
  const QImage before = Form1->grab().toImage();
  const struct {
    TMemo* memo;
    QStringList lines;
  } logs[] = {{Form1->Memo, player}, {Form1->Memo1, computer}};
  SpokenLog said;
  for (const auto& l : logs) {
    EventLog events;
    Press(Qt::Key_Tab);
    QWidget* reader = l.memo->DisabledReader();
    QCOMPARE(QApplication::focusWidget(), reader);
    QAccessibleInterface* i = Iface(reader);
    QCOMPARE(i->text(QAccessible::Name), l.memo->accessibleName());
    QVERIFY(i->state().focused);
    QVERIFY(i->state().readOnly);
    QCOMPARE(events.Of(QAccessible::Focus, reader).size(), std::size_t(1));
    // Each line read with its digits apart, as the moves are announced.
    const auto apart = [](QString line) {
      return line.replace(QRegularExpression(QStringLiteral("(\\d)(?=\\d)")), QStringLiteral("\\1 "))
          .replace(u':', u',');
    };
    QCOMPARE(CaretLine(reader), apart(l.lines[0]));
    Press(Qt::Key_Down);
    QCOMPARE(CaretLine(reader), apart(l.lines[1]));
    QVERIFY(!events.Of(QAccessible::TextCaretMoved, reader).empty());
    // A digit is not typed, and the player hears why.
    Type(QStringLiteral("5"));
    QCOMPARE(said.Last(), QStringLiteral("игры нет, новая игра, F2"));
    QCOMPARE(Form1->Edit->Text(), QString());
  }
  QCOMPARE(Form1->grab().toImage(), before);
  // The reveal chord works in a reader as well.
  QCOMPARE(QApplication::focusWidget(), Form1->Memo1->DisabledReader());
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(Form1->Label1->Caption(), QStringLiteral("Кряк! ") + ComputerSecret());
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(Form1->Label1->Caption(), QString());
  // A new game: the reader that held the focus gives it to the window, and
  // Tab reaches the enabled log itself again.
  WindowFixture::Play(4);
  QCOMPARE(FocusName(), QStringLiteral("window"));
  Press(Qt::Key_Tab);
  QCOMPARE(FocusName(), QStringLiteral("Memo"));
  QCOMPARE(Form1->Memo->DisabledReader()->focusPolicy(), Qt::NoFocus);
  QCOMPARE(LogsInTree(), QStringLiteral("1|1"));
}

// A screen reader is told of the focus that the window itself takes (a move
// made, a count chosen) as a focus on an unnamed filler, which it does not
// read; never of the window, which it would read again, a dialog whole.
void AccessibilityTest::windowsOwnFocusSaysNothing() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  // What the focus events of one window told: "window" for the window
  // itself, "rest" for a focused, unnamed filler, or the control's name.
  const auto told = [](const EventLog& log, QWidget* window) {
    QStringList seen;
    for (const Seen& s : log.Of(QAccessible::Focus)) {
      auto* w = qobject_cast<QWidget*>(s.object);
      if (w == nullptr || w->window() != window) continue;
      if (w == window)
        seen << QStringLiteral("window");
      else if (s.role == QAccessible::Client && Iface(w)->state().focused)
        seen << (QStringLiteral("rest ") + s.name).trimmed();
      else
        seen << s.name;
    }
    return seen;
  };
  ModalDriver driver;
  QStringList inDialog;
  driver.WhenActive(NewBox, [&] {
    NewBox->RadioGroup1->Item(1)->setFocus(Qt::TabFocusReason);
    EventLog log;
    Press(Qt::Key_Down);  // 5 digits; the focus leaves the count
    Type(QStringLiteral("12"));
    inDialog = told(log, NewBox);
    Type(QStringLiteral("345\n"));
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(DialogAccepted);
  QCOMPARE(inDialog.join(u'|'), QStringLiteral("5|rest"));
  // Nor is the dialog read again with each of its notifications: a
  // notification is the application's, not among the dialog's children.
  auto* notice = NewBox->findChild<QWidget*>(QStringLiteral("zumbarok_announcement"));
  QVERIFY(notice != nullptr);
  QCOMPARE(Iface(notice)->parent()->role(), QAccessible::Application);
  QCOMPARE(Iface(NewBox)->indexOfChild(Iface(notice)), -1);
  QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }));
  SetComputerSecret(QStringLiteral("98765"));
  NoEnding noEnding;
  Type(QStringLiteral("13579"));
  EventLog log;
  Type(QStringLiteral("\n"));
  QCOMPARE(Engine->Move, 1);
  QCOMPARE(FocusName(), QStringLiteral("window"));
  // The main window's rest says where the player is (restTellsWhereThePlayerIs).
  QCOMPARE(told(log, Form1), QStringList{QStringLiteral("rest Ход 2, ваш ход")});
}

// Where the window itself holds the focus, its rest tells a screen reader,
// and the player who asks, where he is and what to press: before a game,
// during one (the move and what is typed), after one (how it ended).  What
// the game does not do there is said too.
void AccessibilityTest::restTellsWhereThePlayerIs() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QAccessibleInterface* rest = Iface(Form1->findChild<QWidget*>(QStringLiteral("zumbarok_focus_rest")));
  QVERIFY(rest != nullptr);
  const auto where = [rest] {
    return rest->text(QAccessible::Name) + QStringLiteral(" | ") +
           rest->text(QAccessible::Description);
  };
  QCOMPARE(where(), QStringLiteral("Зумбарок | F2 новая игра, F1 справка."));
  SpokenLog said;
  Press(Qt::Key_F3);
  QCOMPARE(said.Last(), QStringLiteral("Игры нет, сдаваться нечего. F2 новая игра."));

  QVERIFY(StartGame(4, QStringLiteral("1234")));
  SetComputerSecret(QStringLiteral("9876"));
  QCOMPARE(where(), QStringLiteral("Ход 1, ваш ход | набрано 0 цифр из 4."));
  Type(QStringLiteral("12"));
  QCOMPARE(where(), QStringLiteral("Ход 1, ваш ход | набрано 2 цифры из 4, 1 2."));
  NoEnding noEnding;
  Type(QStringLiteral("34\n"));
  QCOMPARE(FocusName(), QStringLiteral("window"));
  QVERIFY(rest->state().focused);
  QCOMPARE(rest->text(QAccessible::Name), QStringLiteral("Ход 2, ваш ход"));

  // A new game not begun ends this one, and says so.
  ModalDriver driver;
  QString inDialog;
  driver.WhenActive(NewBox, [&] {
    Press(Qt::Key_F3);  // the main window's key, in the dialog
    inDialog = said.Last();
    NewBox->Button14->click();
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY2(inDialog.startsWith(QStringLiteral("F3 здесь не действует. Кнопки, ")), qPrintable(inDialog));
  QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }));
  QVERIFY(said.Texts().contains(QStringLiteral("Игра прервана, новая не начата.")));
  QCOMPARE(where(), QStringLiteral("Игра прервана | F2 новая игра, Tab ходы партии, F1 справка."));
}

void AccessibilityTest::ignoredKeysAnswer_data() {
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("heard");
  const auto row = [](const char* dialog, Qt::Key key, const char* heard) {
    QTest::addRow("%s %s", dialog,
                  key == Qt::Key_Escape   ? "Escape"
                  : key == Qt::Key_Return ? "Return"
                                          : "Down")
        << QString::fromLatin1(dialog) << int(key) << QString::fromUtf8(heard);
  };
  row("WinBox", Qt::Key_Escape, "Escape здесь не действует. Кнопки, Угу, Выход.");
  row("LooseBox", Qt::Key_Escape, "Escape здесь не действует. Кнопки, Даааа!, Пусть живет.");
  row("DrawBox", Qt::Key_Escape, "Escape здесь не действует. Кнопки, Да, Выход.");
  row("HintBox", Qt::Key_Escape, "Escape здесь не действует. Кнопки, Конечно, Выход.");
  row("AboutBox", Qt::Key_Escape, "Escape здесь не действует. Кнопки, OK.");
  row("PropertiesBox", Qt::Key_Escape, "Escape здесь не действует. Кнопки, Применить, Отмена.");
  row("PropertiesBox", Qt::Key_Return, "Enter здесь не действует. Кнопки, Применить, Отмена.");
  row("NewBox", Qt::Key_Down, "выбрано 5 цифр, другая разрядность, Tab, затем стрелки");
}

// A key that a dialog ignores by design still does nothing, but the player
// hears why: which buttons there are, or (an arrow key once the count is
// chosen and the focus has left it) the count and how to choose another.
void AccessibilityTest::ignoredKeysAnswer() {
  QFETCH(QString, dialog);
  QFETCH(int, key);
  QFETCH(QString, heard);
  WindowFixture fx;
  QVERIFY(fx.Show());
  const std::map<QString, TForm*> dialogs = {
      {QStringLiteral("WinBox"), WinBox},     {QStringLiteral("LooseBox"), LooseBox},
      {QStringLiteral("DrawBox"), DrawBox},   {QStringLiteral("HintBox"), HintBox},
      {QStringLiteral("AboutBox"), AboutBox}, {QStringLiteral("PropertiesBox"), PropertiesBox},
      {QStringLiteral("NewBox"), NewBox}};
  TForm* box = dialogs.at(dialog);
  ModalDriver driver;
  QStringList said;
  bool stillShown = false;
  QString name;
  driver.WhenActive(box, [&] {
    if (box == NewBox) {
      NewBox->RadioGroup1->Item(1)->setFocus(Qt::TabFocusReason);
      Press(Qt::Key_Down);  // chooses 5, and the focus leaves the count
    }
    SpokenLog log;
    Press(static_cast<Qt::Key>(key));
    said = log.Texts();
    stillShown = box->InModalLoop() && box->isVisible();
    name = PropertiesBox->Edit1->text();
    box->Close();
  });
  box->ShowModal();
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(said, QStringList{heard});
  QVERIFY(stillShown);
  QCOMPARE(name, DefaultPlayerName());
}

void AccessibilityTest::helpReadsRowByRow_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("lines");  // lines that must read whole, each on its own
  QTest::newRow("Russian") << QStringLiteral("zumbhelp.hlp")
                           << QStringList{
                                  QStringLiteral("F3 — сдаться; в главном окне, во время партии;"),
                                  QStringLiteral("Escape — «Отмена»; в окне «Новая игра»;"),
                                  QStringLiteral("«Игра» → «Сдаться», F3 — показать число "
                                                 "компьютера и закончить партию;"),
                                  QStringLiteral("попытка 2341 — быков 0, коров 4: все цифры есть, "
                                                 "но ни одна не на своем месте;")};
  QTest::newRow("English") << QStringLiteral("zumbhelp.en.hlp")
                           << QStringList{
                                  QStringLiteral("F3 — give up; main window, during a game;"),
                                  QStringLiteral("Escape — Cancel; New Game window;"),
                                  QStringLiteral("Game → Give up, F3 — show the computer's number "
                                                 "and end the game;"),
                                  QStringLiteral("guess 2341 — 0 bulls, 4 cows: every digit is "
                                                 "there, but none in its place;")};
}

// Read line by line, the help says what each key does and what each example
// means on the line that names it: a table would be read cell by cell, the
// key on one line and what it does several lines further.  It says where
// the player's name is really kept on the platform it was built for.
void AccessibilityTest::helpReadsRowByRow() {
  QFETCH(QString, file);
  QFETCH(QStringList, lines);
  QFile f(QStringLiteral(ZUMBAROK_HELP_DIR "/") + file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(f.readAll()));
  const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
  QVERIFY2(frames.isEmpty(), "a table reads cell by cell");
  QStringList blocks;
  for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) blocks << b.text();
  for (const QString& line : lines)
    QVERIFY2(std::any_of(blocks.begin(), blocks.end(),
                         [&](const QString& b) { return b == line || b == line.chopped(1) + u'.'; }),
             qPrintable(line));
#ifdef Q_OS_WIN
  const QStringList places = {QStringLiteral("%APPDATA%\\Zumbarok\\bulls.cfg")};
  const QStringList elsewhere = {QStringLiteral(".config")};
#else
  const QStringList places = {QStringLiteral("~/.config/zumbarok"),
                              QStringLiteral("$XDG_CONFIG_HOME/zumbarok")};
  const QStringList elsewhere = {QStringLiteral("%APPDATA%")};
#endif
  const QString text = doc.toPlainText();
  for (const QString& place : places) QVERIFY2(text.contains(place), qPrintable(place));
  for (const QString& place : elsewhere) QVERIFY2(!text.contains(place), qPrintable(place));
}

// The menus speak each item's shortcut key as its accelerator (a screen
// reader takes the third part of a key binding for it), and the arrow keys
// reach "Сдаться" while no game is on: read as unavailable, drawn greyed,
// and Return there does nothing.
void AccessibilityTest::menusSpeakKeysAndReachUnavailableItems() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QMenu* games = Form1->Games;
  games->popup(Form1->mapToGlobal(QPoint(0, 0)));
  QVERIFY(QTest::qWaitForWindowExposed(games));
  EventLog log;
  QList<QAction*> reached;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(games, Qt::Key_Down);
    reached << games->activeAction();
  }
  QCOMPARE(reached, (QList<QAction*>{Form1->New, Form1->Hint, Form1->Properties, Form1->Exit}));
  QAccessibleInterface* menu = Iface(games);
  QVERIFY(menu != nullptr);
  const struct {
    QAction* action;
    QString key;
    QString accessKey;
    bool available;
  } items[] = {{Form1->New, QStringLiteral("F2"), QStringLiteral("Alt+Н"), true},
               {Form1->Hint, QStringLiteral("F3"), QStringLiteral("Alt+Д"), false},
               {Form1->Properties, QStringLiteral("F4"), QStringLiteral("Alt+А"), true},
               {Form1->Exit, QString(), QStringLiteral("Alt+Ы"), true}};
  for (const auto& it : items) {
    QAccessibleInterface* item = menu->child(static_cast<int>(games->actions().indexOf(it.action)));
    QVERIFY(item != nullptr);
    QCOMPARE(item->role(), QAccessible::MenuItem);
    QCOMPARE(item->text(QAccessible::Name), it.action->text().remove(u'&'));
    QCOMPARE(item->state().disabled, !it.available);
    QCOMPARE(item->parent(), menu);
    QAccessibleActionInterface* action = item->actionInterface();
    QVERIFY(action != nullptr);
    const QString binding = action->keyBindingsForAction(action->actionNames().value(0)).join(u';');
    QCOMPARE(binding.section(u';', 2, 2), it.key);
    QCOMPARE(binding.section(u';', 0, 0), it.accessKey);
    // Each item, reached, was told as the focus, as the item itself.
    const auto focus = log.Of(QAccessible::Focus, games);
    QVERIFY(std::any_of(focus.begin(), focus.end(), [&](const Seen& s) {
      return s.name == item->text(QAccessible::Name) && s.role == QAccessible::MenuItem;
    }));
  }
  // Greyed, reached or not: its darkest ink is lighter than that of an
  // available item.
  const auto darkest = [games](QAction* a) {
    const QImage image = games->grab().toImage();
    const QRect r = games->actionGeometry(a);
    const qreal ratio = image.devicePixelRatio();
    int least = 255;
    for (int y = int(r.top() * ratio); y < int(r.bottom() * ratio); ++y)
      for (int x = int(r.left() * ratio); x < int(r.right() * ratio); ++x)
        least = std::min(least, qGray(image.pixel(x, y)));
    return least;
  };
  games->setActiveAction(Form1->New);
  const int available = darkest(Form1->Properties);
  const int passed = darkest(Form1->Hint);
  games->setActiveAction(Form1->Hint);
  const int greyWhenReached = darkest(Form1->Hint);
  QVERIFY2(passed > available + 40 && greyWhenReached > available + 40,
           qPrintable(QStringLiteral("%1, %2, %3").arg(available).arg(passed).arg(greyWhenReached)));
  // Reached, it is framed in the highlight's colour; passed, it is not.
  const auto framed = [games] {
    const QImage image = games->grab().toImage();
    const QRect r = games->actionGeometry(Form1->Hint);
    const qreal ratio = image.devicePixelRatio();
    const QRgb highlight = games->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const int y = int((r.top() + r.bottom()) / 2 * ratio);
    return image.pixel(int(r.left() * ratio), y) == highlight &&
           image.pixel(int(r.right() * ratio), y) == highlight;
  };
  QVERIFY(framed());
  games->setActiveAction(Form1->New);
  QVERIFY(!framed());
  games->setActiveAction(Form1->Hint);
  // Return on it does nothing.
  QTest::keyClick(games, Qt::Key_Return);
  QVERIFY(!HintBox->isVisible());
  games->hide();
}

// As the settings open, the name is selected before the focus reaches its
// field, and nothing is told of it before: a screen reader reads the field
// once, whole, as it takes the focus, and no change of its text or
// selection is told to be read again (and cut short).  A screen reader
// reads the whole name as one run of text attributes.
void AccessibilityTest::settingsSayTheNameOnce() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  QStringList told;
  bool selected = false;
  int runStart = -1, runEnd = -1;
  EventLog log;
  driver.WhenActive(PropertiesBox, [&] {
    QCoreApplication::processEvents();
    const std::map<QAccessible::Event, QString> kinds = {
        {QAccessible::Focus, QStringLiteral("focus")},
        {QAccessible::TextSelectionChanged, QStringLiteral("selection")},
        {QAccessible::TextCaretMoved, QStringLiteral("caret")},
        {QAccessible::TextUpdated, QStringLiteral("text")},
        {QAccessible::TextInserted, QStringLiteral("inserted")},
        {QAccessible::TextRemoved, QStringLiteral("removed")}};
    for (const Seen& s : log.All())
      if (s.object == PropertiesBox->Edit1 && kinds.count(s.type) != 0) told << kinds.at(s.type);
    selected = PropertiesBox->Edit1->selectedText() == PropertiesBox->Edit1->text();
    Iface(PropertiesBox->Edit1)->textInterface()->attributes(2, &runStart, &runEnd);
    PropertiesBox->Close();
  });
  Press(Qt::Key_F4);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(selected);
  QCOMPARE(told.join(u' '), QStringLiteral("focus"));
  QCOMPARE(runStart, 0);
  QCOMPARE(runEnd, int(DefaultPlayerName().size()));
}

// Announcements in quick succession (keys that waited while the game was
// busy) are each read whole, once: a screen reader reads a notification's
// text a moment after it is shown, so each is a notification of its own,
// whose text stays its own however soon the next one comes.
void AccessibilityTest::quickAnnouncementsKeepTheirWords() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  EventLog log;
  Type(QStringLiteral("123"));
  QStringList readLater;
  for (const Seen& s : log.Of(QAccessible::ObjectShow)) {
    if (s.role != QAccessible::Notification) continue;
    QVERIFY2(s.alive, "a notification was gone before the screen reader could read it");
    readLater << Name(s.alive);
  }
  QCOMPARE(readLater,
           (QStringList{QStringLiteral("1"), QStringLiteral("1 2"), QStringLiteral("1 2 3")}));
}

// News held back while its window was inactive is spoken once the window
// is active and its focus placed (the screen reader speaks the window and
// the focused control first, and would cut the news short); news that comes
// just as the window turns active is spoken after the held-back one, which
// it does not replace; and a window that never turns active still has its
// news spoken, a moment later.
void AccessibilityTest::heldBackNewsIsSpokenAfterTheFocusAndNeverLost() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QWindow elsewhere;  // not a window of the game's
  elsewhere.resize(50, 50);
  const auto Leave = [&] {
    elsewhere.show();
    elsewhere.requestActivate();
    return QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000);
  };

  QVERIFY(Leave());
  {
    EventLog log;
    Announce(Form1->Edit, QStringLiteral("первое"));
    Form1->activateWindow();
    QTRY_COMPARE(Notifications(log), QStringList{QStringLiteral("первое")});
    const auto& all = log.All();
    const auto focus = std::find_if(all.begin(), all.end(),
                                    [](const Seen& e) { return e.type == QAccessible::Focus; });
    const auto spoken = std::find_if(all.begin(), all.end(), [](const Seen& e) {
      return e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification;
    });
    QVERIFY2(focus != all.end(), "no focus was placed as the window turned active");
    QVERIFY2(focus < spoken, "the held-back news was spoken before the focus was placed");
  }

  QVERIFY(Leave());
  {
    EventLog log;
    Announce(Form1->Edit, QStringLiteral("давнее"));
    // Newer news the moment the window is active again, before anything
    // queued has run.
    struct AnnounceOnActivation : QObject {
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && !said) {
          said = true;
          Announce(Form1->Edit, QStringLiteral("новое"));
        }
        return false;
      }
      bool said = false;
    } newer;
    Form1->installEventFilter(&newer);
    Form1->activateWindow();
    QTRY_VERIFY(newer.said);
    Form1->removeEventFilter(&newer);
    QTRY_COMPARE(Notifications(log),
                 (QStringList{QStringLiteral("давнее"), QStringLiteral("новое")}));
  }

  QVERIFY(Leave());
  {
    EventLog log;
    Announce(Form1->Edit, QStringLiteral("без окна"));
    QCOMPARE(Notifications(log), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(Notifications(log), QStringList{QStringLiteral("без окна")}, 5000);
    QVERIFY(QApplication::activeWindow() == nullptr);
  }
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
