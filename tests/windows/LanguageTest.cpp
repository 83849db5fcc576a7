// SPDX-License-Identifier: GPL-3.0-or-later
// The game's language: chosen at start from the desktop's preferred
// languages, as the player's environment sets them.  Each case starts this
// program again with the environment of the case; the child starts as the
// game does (TApplication::Initialize), then reports the texts that the
// About box, the help viewer, the error box and the name file's save show.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <unistd.h>

#include "Application.h"
#include "GameWindows.h"
#include "Guards.h"
#include "HelpViewer.h"
#include "InputBox.h"
#include "Language.h"
#include "MainBox.h"
#include "PlayerNameFile.h"
#include "SAbutBox.h"
#include "SDrawBox.h"
#include "SHintBox.h"
#include "SLoseBox.h"
#include "SPropBox.h"
#include "SWinBox.h"
#include "SmallFile.h"

using namespace Qt::StringLiterals;

namespace {

// The parent passes this as the child's first argument and main tests for it before anything else.
// A match leads to Report, which prints one JSON object on standard output; ReportUnder parses
// that object and desktopChoosesTheLanguage compares it with kRussian or kEnglish. Keys written in
// the child and read in the parent must therefore change together.
const char kReportFlag[] = "--report";

// ---------------------------------------------------------------------------
// The child: the game's start, then its texts as JSON on standard output

bool WriteText(const QString& path, const QByteArray& text) {
  // Opening for writing alone truncates, so a file left from before is replaced, and a short write
  // counts as failure. The file closes on return, which puts the page on disk before the next
  // lookup.
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Which of the help files of a lookup the game finds: "here:" or "exe:" and
// the file's name.
QString Found(const QString& helpFile) {
  const QString path = ShownPath(FindHelpFile(helpFile));
  if (path.isEmpty()) return QStringLiteral("none");
  const QFileInfo info(path);
  const QString where =
      info.absolutePath() == QDir::current().absolutePath()           ? QStringLiteral("here")
      : info.absolutePath() == QCoreApplication::applicationDirPath() ? QStringLiteral("exe")
                                                                      : info.absolutePath();
  return where + u':' + info.fileName();
}

// The help files found when the current directory and the executable's hold
// the Russian and the English help in three ways.
QJsonObject HelpLookups(const QTemporaryDir& here) {
  // Names of this process alone: the scaled runs of this test go on at the
  // same time, beside the same executable.
  const QString name = QStringLiteral("language-test-%1.hlp").arg(::getpid());
  // With process id 42 the pair is language-test-42.hlp and language-test-42.en.hlp, by the naming
  // rule that helpFileNames checks.
  const QString english = HelpFileInLanguage(name, QStringLiteral("en"));
  const QDir exe(QCoreApplication::applicationDirPath());
  QJsonObject found;
  // Clears both names in both folders. Removing a file that isn't there does nothing but return
  // false, so this can run at any stage.
  const auto clean = [&] {
    for (const QString& file : {name, english}) {
      QFile::remove(here.filePath(file));
      QFile::remove(exe.filePath(file));
    }
  };
  const QByteArray page = "<html><body><p>help</p></body></html>";
  // Process ids are used again, so a run that was killed may have left files of the same name
  // beside the executable.
  clean();
  WriteText(here.filePath(name), page);
  WriteText(here.filePath(english), page);
  found[QStringLiteral("both here")] = Found(name);
  // The three cases build on one another. Without the English file here, a game in English has to
  // fall back to the Russian one.
  QFile::remove(here.filePath(english));
  found[QStringLiteral("Russian only")] = Found(name);
  // The Russian page is still in the current directory from the first case. This case tells
  // whether language or folder counts first: an English game must pass over the nearer Russian
  // file for the English one beside the executable.
  WriteText(exe.filePath(english), page);
  found[QStringLiteral("Russian here, English beside the game")] = Found(name);
  // The temporary directory removes itself, but the executable's folder would keep the English
  // page.
  clean();
  return found;
}

// What the main window shows and says: its caption and menus, the status bar
// before and in a game, the first move's log lines and what is announced of
// the game's start and of that move; and the victory dialog's texts.  The
// player's number is 123456789 and the computer's 987654321: the move
// 123456789 scores 1 bull and 8 cows.
QJsonObject MainWindowTexts() {
  QJsonObject main;
  main[QStringLiteral("caption")] = Form1->windowTitle();
  QJsonArray menus;
  for (QAction* menu : Form1->MainMenu1->actions()) {
    QStringList items;
    for (QAction* item : menu->menu()->actions())
      if (!item->isSeparator()) items << item->text();
    menus << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
  }
  main[QStringLiteral("menus")] = menus;
  main[QStringLiteral("noGame")] = Form1->StatusBar->SimpleText();

  const auto said = [] {
    const auto* notice = Form1->findChild<QWidget*>(QStringLiteral("zumbarok_announcement"));
    return notice == nullptr ? QString() : notice->accessibleName();
  };
  Engine->Digits = 9;
  SplitNumber(123456789, 9, Engine->PlayerSecret);
  StartNewGame();
  SplitNumber(987654321, 9, Engine->ComputerSecret);
  main[QStringLiteral("status")] = Form1->StatusBar->SimpleText();
  main[QStringLiteral("startSaid")] = said();
  Form1->Edit->SetText(QStringLiteral("123456789"));
  Entered = 9;
  // Should the computer find 123456789 at once, the defeat dialog that
  // follows is closed as it opens.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  closer.start(50);
  Form1->Button12Click(Form1->Button12);
  closer.stop();
  main[QStringLiteral("playerLog")] = Form1->Memo->toPlainText();
  main[QStringLiteral("computerLog")] = Form1->Memo1->toPlainText();
  main[QStringLiteral("moveSaid")] = said();

  QJsonArray victory{WinBox->windowTitle(),     WinBox->Label1->Caption(),
                     WinBox->Label2->Caption(), WinBox->Label3->Caption(),
                     WinBox->Button1->text(),   WinBox->Button2->text()};
  main[QStringLiteral("victory")] = victory;
  return main;
}

int Report(int argc, char** argv) {
  IgnoreBrokenPipes();
  TQtApplication qt(argc, argv);
  TApplication application;
  // As main starts the game.
  Application->Initialize();
  Application->SetTitle(QCoreApplication::translate("Application", "Зумбарок"));
  QTemporaryDir dir;
  if (!dir.isValid()) return 2;
  QDir::setCurrent(dir.path());
  // No name file of the tester's: the default name.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  CreateGameWindows(application);

  QJsonObject report;
  report[QStringLiteral("language")] = GameLanguage();
  report[QStringLiteral("title")] = Application->Title();
  // Qt's own catalogue: the text of its standard Cancel button.
  report[QStringLiteral("qt")] = QCoreApplication::translate("QPlatformTheme", "Cancel");

  // The box's texts as it shows them, the title in its own font.
  AboutBox->show();
  QJsonArray texts;
  QJsonArray clipped;
  const QRect inside = AboutBox->Bevel1->geometry().adjusted(1, 1, -1, -1);
  for (TLabel* label : {AboutBox->Label1, AboutBox->Label2, AboutBox->Label4, AboutBox->Label5}) {
    texts << label->text();
    if (label->fontMetrics().horizontalAdvance(label->text()) > label->width() ||
        !inside.contains(label->geometry()))
      clipped << label->text();
  }
  texts << AboutBox->BitBtn1->text();
  if (AboutBox->BitBtn1->fontMetrics().horizontalAdvance(AboutBox->BitBtn1->text()) >
      AboutBox->BitBtn1->width() - 24)  // room for the check mark
    clipped << AboutBox->BitBtn1->text();
  report[QStringLiteral("about")] = QJsonObject{
      {QStringLiteral("caption"), AboutBox->windowTitle()},
      {QStringLiteral("texts"), texts},
      {QStringLiteral("icon"), AboutBox->Image1->accessibleName()},
      {QStringLiteral("clipped"), clipped},
  };
  AboutBox->hide();

  auto* viewer = new THelpViewer(AboutBox);
  viewer->Load(QStringLiteral("no-such-help.hlp"));
  const QString missing = viewer->Browser()->toPlainText().section(u'\n', 0, 0);
  report[QStringLiteral("help")] = QJsonObject{
      {QStringLiteral("caption"), viewer->windowTitle()},
      {QStringLiteral("name"), viewer->Browser()->accessibleName()},
      {QStringLiteral("missing"), missing},
      {QStringLiteral("directory"), WhyNotRead(ReadForHelp(QFile::encodeName(dir.path())).File)},
      {QStringLiteral("found"), HelpLookups(dir)},
  };

  report[QStringLiteral("main")] = MainWindowTexts();

  report[QStringLiteral("systemError")] = SystemErrorText(ENOSPC);
  report[QStringLiteral("exception")] = ExceptionMessage(std::runtime_error("boom"));
  report[QStringLiteral("save")] =
      SavePlayerNameAt(QFile::encodeName(dir.path()), QStringLiteral("Игрок")).value_or(QStringLiteral("saved"));

  std::fputs(QJsonDocument(report).toJson().constData(), stdout);
  return 0;
}

// ---------------------------------------------------------------------------
// The parent

// Every variable that sets a language or a locale.
bool IsLocaleVariable(const QString& name) {
  // The prefix takes in LC_ALL and LC_MESSAGES, which the cases set, along with the other locale
  // categories.
  return name == u"LANGUAGE" || name == u"LANG" || name.startsWith(u"LC_");
}

// The report of the game started with these locale variables, and nothing
// else of the kind.
QJsonObject ReportUnder(const QStringList& variables, QString* failure) {
  // The rest of the environment is kept, so the child runs on the same Qt platform and scale as
  // its parent. keys() returns a list of its own, so removing variables inside the loop is sound.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name : env.keys())
    if (IsLocaleVariable(name)) env.remove(name);
  // Splits at the first "=": "LANG=en_GB.UTF-8" gives LANG and en_GB.UTF-8, and a value with a
  // further "=" would stay whole.
  for (const QString& assignment : variables)
    env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kReportFlag)});
  // False both when the program could not be started and when the time ran out; errorString tells
  // which.
  if (!child.waitForFinished(60000)) {
    *failure = QStringLiteral("the child did not finish: ") + child.errorString();
    child.kill();
    // Collects the killed process before the QProcess is destroyed, which must not happen while it
    // runs.
    child.waitForFinished();
    return {};
  }
  const QByteArray out = child.readAllStandardOutput();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
  // Both conditions are needed: a child may exit with 0 and yet print something that is no object,
  // and one that fails may have printed a good report. *failure is written on failure alone, so
  // the caller has to pass it empty.
  if (child.exitCode() != 0 || !doc.isObject())
    *failure = QStringLiteral("exit code %1, report: %2\n%3")
                   .arg(child.exitCode())
                   .arg(QString::fromUtf8(out), QString::fromUtf8(child.readAllStandardError()));
  return doc.object();
}

// What the game says in each language, as its player sees it.
struct Texts {
  // kRussian and kEnglish fill these fields by position. Nearly all are QString, so a field added
  // or moved here without the same change in both tables would shift the texts with no complaint
  // from the compiler.
  QString title, qt, aboutCaption, icon;
  QStringList about;
  QString helpCaption, helpName, missing, directory, systemError, exception, save;
  // The main window.
  QString caption;
  QStringList menus;
  // Two of these are not whole texts: computerLog is a regular expression and moveSaid a
  // beginning, because the computer's guess is not fixed by the test.
  QString noGame, status, startSaid, playerLog, computerLog, moveSaid;
  QStringList victory;
};

const Texts kRussian{
    u"Зумбарок"_s,
    u"Отмена"_s,
    u"О программе"_s,
    u"Значок игры"_s,
    {u"Зумбарок"_s, u"Версия 1.2"_s, u"14 октября 2000 г."_s,
     u"Оригинальный алгоритм - май 2000 г."_s, u"OK"_s},
    u"Зумбарок — справка"_s,
    u"Справка"_s,
    u"Файл справки no-such-help.hlp не найден."_s,
    u"это не обычный файл"_s,
    u"на диске нет места"_s,
    u"Внутренняя ошибка: действие, при котором она случилась, прервано.\n\nПодробности: boom"_s,
    u"это каталог, а не обычный файл"_s,
    u"Зумбарок"_s,
    {u"&Игра: &Новая, С&даться, Н&астройки, В&ыход"_s, u"&Справка: &Вызов справки, &О программе"_s},
    u"Выберите в меню 'Игра' пункт 'Новая'"_s,
    u"Игрок загадал число 123456789"_s,
    u"Новая игра, 9 цифр. Вы загадали 1 2 3 4 5 6 7 8 9. Ваш ход."_s,
    u"1  123456789  Быков: 1  Коров: 8"_s,
    u"^1  [1-9]\\d{8}  Быков: \\d  Коров: \\d$"_s,
    u"Ход 1. Игрок, 1 2 3 4 5 6 7 8 9, быков 1, коров 8. Компьютер, "_s,
    {u"Победа!"_s, u"Ура! Вы победили."_s, u"Искусственному интеллекту далеко до Вашего."_s,
     u"Хотите сыграть еще раз?"_s, u"Угу"_s, u"Выход"_s},
};

const Texts kEnglish{
    u"Zumbarok"_s,
    u"Cancel"_s,
    u"About Zumbarok"_s,
    u"Game icon"_s,
    {u"Zumbarok"_s, u"Version 1.2"_s, u"October 14, 2000"_s, u"Original algorithm: May 2000"_s,
     u"OK"_s},
    u"Zumbarok Help"_s,
    u"Help"_s,
    u"The help file no-such-help.hlp was not found."_s,
    u"it is not a regular file"_s,
    u"the disk is full"_s,
    u"Internal error: the action in progress was cancelled.\n\nDetails: boom"_s,
    u"it is a directory, not a regular file"_s,
    u"Zumbarok"_s,
    {u"&Game: &New, &Give up, &Settings, E&xit"_s, u"&Help: &View Help, &About Zumbarok"_s},
    u"Choose 'New' from the 'Game' menu"_s,
    u"Player's number: 123456789"_s,
    u"New game, 9 digits. Your number is 1 2 3 4 5 6 7 8 9. Your move."_s,
    u"1  123456789  Bulls: 1  Cows: 8"_s,
    u"^1  [1-9]\\d{8}  Bulls: \\d  Cows: \\d$"_s,
    u"Move 1. Player, 1 2 3 4 5 6 7 8 9, bulls 1, cows 8. Computer, "_s,
    {u"Victory!"_s, u"Hooray! You won."_s, u"Artificial intelligence is no match for yours."_s,
     u"Want to play again?"_s, u"Uh-huh"_s, u"Exit"_s},
};

// A value that is no array gives an empty list, and an element that is no string gives an empty
// string.
QStringList Strings(const QJsonValue& array) {
  QStringList list;
  for (const QJsonValue& v : array.toArray()) list << v.toString();
  return list;
}

}  // namespace

// QTest finds the private slots by name and runs each test once for every row of the function with
// the same name and "_data". Since the class is declared in a .cpp file, its moc output has to be
// included at the end.
class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void choice_data();
  void choice();
  void desktopChoosesTheLanguage_data();
  void desktopChoosesTheLanguage();
  void helpFileNames_data();
  void helpFileNames();
  void englishHelpHasTheRussianOnesParts();
};

// The rule, on lists such as QLocale::uiLanguages() gives.
void LanguageTest::choice_data() {
  // A row's values must follow in the order and with the types of these columns.
  QTest::addColumn<QStringList>("preferred");
  QTest::addColumn<QStringList>("translated");
  QTest::addColumn<QString>("chosen");
  const QStringList en = {u"en"_s};
  QTest::newRow("English") << QStringList{u"en-US"_s, u"en-Latn-US"_s, u"en"_s} << en << u"en"_s;
  QTest::newRow("British English") << QStringList{u"en-GB"_s} << en << u"en"_s;
  QTest::newRow("Russian") << QStringList{u"ru-RU"_s, u"ru"_s} << en << u"ru"_s;
  // Russian is chosen although `translated` doesn't list it: it is the language of the source
  // texts and needs no catalogue.
  QTest::newRow("Russian before English") << QStringList{u"ru"_s, u"en"_s} << en << u"ru"_s;
  QTest::newRow("English before Russian") << QStringList{u"en"_s, u"ru"_s} << en << u"en"_s;
  // German has no catalogue here and is passed over, so the next language in the list gets its
  // turn.
  QTest::newRow("German, then English")
      << QStringList{u"de-DE"_s, u"de"_s, u"en"_s} << en << u"en"_s;
  // With the list used up and nothing matched, Russian is the default.
  QTest::newRow("German alone") << QStringList{u"de-DE"_s, u"de"_s} << en << u"ru"_s;
  // The player's order decides, not that of the catalogues: de-DE comes first in the one list, en
  // in the other, and German wins.
  QTest::newRow("German with a German catalogue")
      << QStringList{u"de-DE"_s, u"en"_s} << QStringList{u"en"_s, u"de"_s} << u"de"_s;
  QTest::newRow("C locale") << QStringList{u"C"_s} << en << u"ru"_s;
  QTest::newRow("nothing") << QStringList{} << en << u"ru"_s;
  // English can't be chosen without its catalogue, even as the sole wish.
  QTest::newRow("no catalogues") << QStringList{u"en-US"_s} << QStringList{} << u"ru"_s;
}

void LanguageTest::choice() {
  QFETCH(QStringList, preferred);
  QFETCH(QStringList, translated);
  QFETCH(QString, chosen);
  QCOMPARE(ChooseGameLanguage(preferred, translated), chosen);
}

// The game started under each environment: its language, and its texts in
// that language whole, Russian ones unchanged.
void LanguageTest::desktopChoosesTheLanguage_data() {
  QTest::addColumn<QStringList>("variables");
  QTest::addColumn<QString>("language");
  const auto row = [](const char* name, const QStringList& variables, const char* language) {
    QTest::newRow(name) << variables << QString::fromLatin1(language);
  };
  row("LANG=en_US.UTF-8", {u"LANG=en_US.UTF-8"_s}, "en");
  row("LANGUAGE=en", {u"LANGUAGE=en"_s}, "en");
  row("LANGUAGE=en_GB:en, LANG=en_GB.UTF-8", {u"LANGUAGE=en_GB:en"_s, u"LANG=en_GB.UTF-8"_s}, "en");
  // LC_ALL overrides LANG, and in the next row LC_MESSAGES does so for the language of messages.
  row("LC_ALL=en_US.UTF-8 over LANG=ru_RU.UTF-8", {u"LC_ALL=en_US.UTF-8"_s, u"LANG=ru_RU.UTF-8"_s},
      "en");
  row("LC_MESSAGES=en_US.UTF-8 over LANG=ru_RU.UTF-8",
      {u"LC_MESSAGES=en_US.UTF-8"_s, u"LANG=ru_RU.UTF-8"_s}, "en");
  row("LANGUAGE=de:en, LANG=de_DE.UTF-8", {u"LANGUAGE=de:en"_s, u"LANG=de_DE.UTF-8"_s}, "en");
  row("LANG=ru_RU.UTF-8", {u"LANG=ru_RU.UTF-8"_s}, "ru");
  // LANGUAGE goes before LANG, and its own order counts: ru stands ahead of en.
  row("LANGUAGE=ru:en, LANG=en_US.UTF-8", {u"LANGUAGE=ru:en"_s, u"LANG=en_US.UTF-8"_s}, "ru");
  row("LANG=C", {u"LANG=C"_s}, "ru");
  row("LC_ALL=POSIX", {u"LC_ALL=POSIX"_s}, "ru");
  row("LANG=C.UTF-8", {u"LANG=C.UTF-8"_s}, "ru");
  // An empty list still differs from the tester's own environment, because ReportUnder removes the
  // inherited locale variables.
  row("no locale set", {}, "ru");
  row("LANG=fr_FR.UTF-8 (no French catalogue)", {u"LANG=fr_FR.UTF-8"_s}, "ru");
  row("LANGUAGE=de, LANG=de_DE.UTF-8", {u"LANGUAGE=de"_s, u"LANG=de_DE.UTF-8"_s}, "ru");
}

void LanguageTest::desktopChoosesTheLanguage() {
  QFETCH(QStringList, variables);
  QFETCH(QString, language);
  QString failure;
  const QJsonObject r = ReportUnder(variables, &failure);
  // Checked first: after a failed child the object is empty, and the comparisons below would
  // report a wrong language instead of the cause.
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  QCOMPARE(r[u"language"].toString(), language);

  // The rows use "en" and "ru" alone, and the language has just been compared, so two tables are
  // enough.
  const Texts& t = language == u"en" ? kEnglish : kRussian;
  QCOMPARE(r[u"title"].toString(), t.title);
  QCOMPARE(r[u"qt"].toString(), t.qt);
  const QJsonObject about = r[u"about"].toObject();
  QCOMPARE(about[u"caption"].toString(), t.aboutCaption);
  QCOMPARE(Strings(about[u"texts"]), t.about);
  QCOMPARE(about[u"icon"].toString(), t.icon);
  // Every text of the About box whole, inside its frame, at this scale.
  QCOMPARE(Strings(about[u"clipped"]), QStringList());

  const QJsonObject help = r[u"help"].toObject();
  QCOMPARE(help[u"caption"].toString(), t.helpCaption);
  QCOMPARE(help[u"name"].toString(), t.helpName);
  QCOMPARE(help[u"missing"].toString(), t.missing);
  QCOMPARE(help[u"directory"].toString(), t.directory);
  // The help in the game's language first, wherever it is; the Russian one
  // otherwise.
  const QJsonObject found = help[u"found"].toObject();
  QVERIFY(found[u"both here"].toString().startsWith(u"here:"));
  QVERIFY(found[u"Russian only"].toString().startsWith(u"here:"));
  // The number is the child's process id, which the parent doesn't match exactly. As ".hlp" must
  // follow the digits at once, this pattern rejects the English name, language-test-42.en.hlp.
  const QRegularExpression russianFile(QStringLiteral("^here:language-test-\\d+\\.hlp$"));
  const QRegularExpression englishHere(QStringLiteral("^here:language-test-\\d+\\.en\\.hlp$"));
  const QRegularExpression englishBeside(QStringLiteral("^exe:language-test-\\d+\\.en\\.hlp$"));
  // Expected in both languages: an English game takes the Russian help when there is no other.
  QVERIFY2(russianFile.match(found[u"Russian only"].toString()).hasMatch(),
           qPrintable(found[u"Russian only"].toString()));
  const QString both = found[u"both here"].toString();
  const QString split = found[u"Russian here, English beside the game"].toString();
  if (language == u"en") {
    QVERIFY2(englishHere.match(both).hasMatch(), qPrintable(both));
    QVERIFY2(englishBeside.match(split).hasMatch(), qPrintable(split));
  } else {
    QVERIFY2(russianFile.match(both).hasMatch(), qPrintable(both));
    QVERIFY2(russianFile.match(split).hasMatch(), qPrintable(split));
  }

  QCOMPARE(r[u"systemError"].toString(), t.systemError);
  QCOMPARE(r[u"exception"].toString(), t.exception);
  QCOMPARE(r[u"save"].toString(), t.save);

  const QJsonObject main = r[u"main"].toObject();
  QCOMPARE(main[u"caption"].toString(), t.caption);
  QCOMPARE(Strings(main[u"menus"]), t.menus);
  QCOMPARE(main[u"noGame"].toString(), t.noGame);
  QCOMPARE(main[u"status"].toString(), t.status);
  QCOMPARE(main[u"startSaid"].toString(), t.startSaid);
  QCOMPARE(main[u"playerLog"].toString(), t.playerLog);
  const QString computerLog = main[u"computerLog"].toString();
  // The pattern is anchored at both ends without the multiline option, so the log must consist of
  // this one line.
  QVERIFY2(QRegularExpression(t.computerLog).match(computerLog).hasMatch(),
           qPrintable(computerLog));
  const QString moveSaid = main[u"moveSaid"].toString();
  QVERIFY2(moveSaid.startsWith(t.moveSaid), qPrintable(moveSaid));
  QCOMPARE(Strings(main[u"victory"]), t.victory);
}

void LanguageTest::helpFileNames_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("translated");
  QTest::newRow("English") << u"zumbhelp.hlp"_s << u"en"_s << u"zumbhelp.en.hlp"_s;
  QTest::newRow("Russian: the file itself") << u"zumbhelp.hlp"_s << u"ru"_s << u"zumbhelp.hlp"_s;
  // The language goes before the last suffix; earlier dots belong to the name.
  QTest::newRow("two suffixes") << u"help.v2.html"_s << u"en"_s << u"help.v2.en.html"_s;
  QTest::newRow("no suffix") << u"zumbhelp"_s << u"en"_s << u"zumbhelp.en"_s;
  // A leading dot starts a hidden file's name and is no suffix, so the language is added at the
  // end, not put in front as ".en.zumbhelp".
  QTest::newRow("a hidden file") << u".zumbhelp"_s << u"en"_s << u".zumbhelp.en"_s;
  QTest::newRow("a dot in the folder only")
      << u"help.d/zumbhelp"_s << u"en"_s << u"help.d/zumbhelp.en"_s;
}

void LanguageTest::helpFileNames() {
  QFETCH(QString, file);
  QFETCH(QString, language);
  QFETCH(QString, translated);
  QCOMPARE(HelpFileInLanguage(file, language), translated);
}

// The English help is the Russian one's translation: the same sections, the
// same links between them, the same tables, lists and examples, and no
// Russian left in it.
void LanguageTest::englishHelpHasTheRussianOnesParts() {
  QFile ru(QStringLiteral(ZUMBAROK_HELP_DIR "/zumbhelp.hlp"));
  QFile en(QStringLiteral(ZUMBAROK_HELP_DIR "/zumbhelp.en.hlp"));
  QVERIFY(ru.open(QIODevice::ReadOnly));
  QVERIFY(en.open(QIODevice::ReadOnly));
  const QString russian = QString::fromUtf8(ru.readAll());
  const QString english = QString::fromUtf8(en.readAll());
  QVERIFY(english.size() < kHelpSizeLimit);
  QString text;
  QCOMPARE(DecodeHelpText(english.toUtf8(), text), QString());
  QVERIFY(IsHtmlPage(english));

  const auto all = [](const QString& html, const char* pattern) {
    QStringList found;
    for (const auto& m : QRegularExpression(QString::fromLatin1(pattern)).globalMatch(html))
      found << m.captured(m.lastCapturedIndex());
    return found;
  };
  for (const char* part : {"<a name=\"([^\"]+)\"", "href=\"([^\"]+)\"",
                           "<(h[1-3]|table|tr|th|ul|ol|li|pre)[ >]", "<td>([0-9]+)</td>"})
    QCOMPARE(all(english, part), all(russian, part));
  QCOMPARE(all(english, "<title>([^<]*)</title>"), QStringList{u"Zumbarok Help"_s});
  QVERIFY(english.contains(u"<html lang=\"en\">"));
  // Nothing left untranslated.
  static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
  QVERIFY2(!cyrillic.match(english).hasMatch(), qPrintable(cyrillic.match(english).captured()));
  // The genre's terms.
  for (const char* word : {"bulls", "cows", "Bulls:", "Cows:"})
    QVERIFY2(english.contains(QLatin1String(word)), word);
}

int main(int argc, char** argv) {
  // Must come before the QApplication below: Report creates an application object of its own, and
  // a process can have just one at a time.
  if (argc > 1 && qstrcmp(argv[1], kReportFlag) == 0) return Report(argc, argv);
  // The help's checks lay text out, which needs the fonts of a GUI.
  QApplication app(argc, argv);
  LanguageTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "LanguageTest.moc"
