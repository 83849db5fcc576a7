// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, the game's icon and the help viewer opened with F1.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QtMath>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "Guards.h"
#include "Help.h"
#include "HelpViewer.h"
#include "HostileHelp.h"
#include "ModalDriver.h"
#include "WindowFixture.h"
#ifdef ZUMBAROK_FAULTFS
#include "FaultFs.h"
#endif

namespace {

// Presses a key that types a character, with modifiers, as a keyboard with
// that layout would (used for the Cyrillic menu mnemonics).
void PressChar(QChar c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::sendKeyEvent(QTest::Click, ActiveWindowHandle(), Qt::Key(c.toUpper().unicode()),
                      QString(c), mods);
}

// The part of the game's state that the player can see or play on with.
QString GameState() {
  QString keys;
  for (int d = 0; d <= 9; ++d)
    if (Form1->DigitKey(d)->isEnabled()) keys += QChar(u'0' + d);
  return QStringLiteral("move %1, entered %2, edit '%3', keys %4, logs %5/%6, status '%7'")
      .arg(Engine->Move)
      .arg(Entered)
      .arg(Form1->Edit->Text(), keys)
      .arg(Form1->Memo->Lines().size())
      .arg(Form1->Memo1->Lines().size())
      .arg(Form1->StatusBar->SimpleText());
}

QImage Argb(const QPixmap& p) {
  return p.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Waits until key strokes go to that window.  (QWidget::isActiveWindow()
// would not do: it holds for the main window while its viewer is active.)
bool HasKeyboard(QWidget* window) {
  return QTest::qWaitFor(
      [window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 2000);
}

// The player clicks on the main window to play on.
bool BackToGame() {
  Form1->activateWindow();
  return HasKeyboard(Form1);
}

// The viewer's window, made in this process as the viewer's process makes
// it (OpenViewer, RaiseViewer): the page tests read what it shows.
std::unique_ptr<THelpViewer> shownViewer;

THelpViewer* Viewer() {
  return shownViewer.get();
}

// What F1 makes the viewer's process do: a viewer that is open comes
// forward; once closed, a new one (a new process) reads the help afresh.
void OpenHelp() {
  if (shownViewer != nullptr && shownViewer->isVisible()) {
    RaiseViewer(shownViewer.get());
    return;
  }
  shownViewer = std::make_unique<THelpViewer>();
  OpenViewer(shownViewer.get(), Application->HelpFile, HelpPlace(Form1));
}

// Escape in the viewer closes it.
void CloseHelp() {
  if (shownViewer != nullptr) QTest::keyClick(shownViewer.get(), Qt::Key_Escape);
}

THelpLauncher* Launcher() {
  return Form1->findChild<THelpLauncher*>(QString(), Qt::FindDirectChildrenOnly);
}

// Whether a process is there and not yet ended.
bool Alive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close > 0 && line.mid(close + 2, 1) != "Z";
}

// Runs the game's event loop for `ms` milliseconds, with `step` done first,
// and returns the longest time the loop did not answer meanwhile.
qint64 LongestDeadTime(const std::function<void()>& step, int ms) {
  const TDeadTime dead;
  step();
  QTest::qWait(ms);
  return dead.Longest();
}

QString ViewerText() {
  return Viewer() != nullptr ? Viewer()->Browser()->toPlainText() : QString();
}

QByteArray Page(const char* marker) {
  return QByteArray("<html><body><h1>") + marker +
         "</h1><p>Страница для проверки.</p></body></html>";
}

// A help file name of this run only, so that no installed copy is found.
QString PrivateHelpName() {
  return QStringLiteral("zumbhelp-test-%1.hlp").arg(QCoreApplication::applicationPid());
}

// A picture of one colour, as a PNG file.
bool WritePicture(const QString& path, QColor colour) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(colour);
  return picture.save(path, "PNG");
}

// The image that the viewer's document holds for a name in its page.  (The document asks the
// browser for it, as it does while laying the page out, and keeps what it got.)
QImage ImageOfPage(const QString& name) {
  const QVariant v =
      Viewer()->Browser()->document()->resource(QTextDocument::ImageResource, QUrl(name));
  if (v.userType() == QMetaType::QPixmap) return v.value<QPixmap>().toImage();
  if (v.userType() == QMetaType::QImage) return v.value<QImage>();
  return QImage::fromData(v.toByteArray());
}

// Clicks the link whose text is `text` in the viewer, as the player would.
bool ClickLink(const QString& text) {
  QTextBrowser* browser = Viewer()->Browser();
  const QTextCursor found = browser->document()->find(text);
  if (found.isNull()) return false;
  QTextCursor inside(browser->document());
  inside.setPosition(found.selectionStart() + 1);
  browser->ensureCursorVisible();
  const QRect at = browser->cursorRect(inside);
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
  return true;
}

// Records every URL handed to the desktop's URL opener (none should be).
class UrlOpenerSpy : public QObject {
  Q_OBJECT

 public:
  UrlOpenerSpy() {
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
  }
  ~UrlOpenerSpy() override {
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened << url; }
};

enum class CloseBy { OkClick, OkReturn, OkSpace, WindowReturn, CloseBox };
enum class Place { CurrentDir, ExecutableDir, Both, Nowhere };

}  // namespace

Q_DECLARE_METATYPE(CloseBy)
Q_DECLARE_METATYPE(THostileHelp)
Q_DECLARE_METATYPE(Place)

class AboutHelpTest : public QObject {
  Q_OBJECT

 private slots:
  void aboutBoxAsDesigned();
  void aboutBoxKeys_data();
  void aboutBoxKeys();
  void iconIsTheBullsHead();
  void initTestCase();
  void helpIsAProcessOfItsOwn();
  void viewerEndsWhenTheGameIsGone();
  void gameOutlivesItsViewer_data();
  void gameOutlivesItsViewer();
  void helpFileLookup_data();
  void helpFileLookup();
  void shippedHelpIsShownAsAPage_data();
  void shippedHelpIsShownAsAPage();
  void helpFormats_data();
  void helpFormats();
  void helpInAFolderNamedInBytes();
  void helpRefusesWhatIsNotAHelpDocument_data();
  void helpRefusesWhatIsNotAHelpDocument();
  void helpLoadsOnlyFromItsOwnFolder();
  void hostileHelpLeavesTheGameLive_data();
  void hostileHelpLeavesTheGameLive();
  void helpOnADiskThatHangs_data();
  void helpOnADiskThatHangs();
  void helpPicturesAreBoundedAndDecodedOnce();
  void linksStayInsideTheHelp();
  void minimisedViewerComesBackOnF1();
  void cleanup() { shownViewer.reset(); }
};

// The viewer started is the game built beside this test; a viewer that
// does not answer is replaced after a quarter of a second, so that no test
// waits a real second for the disk it simulates.
void AboutHelpTest::initTestCase() {
  THelpLauncher::Program() = QStringLiteral(ZUMBAROK_GAME);
  THelpLauncher::AnswerTime() = std::chrono::milliseconds(250);
}

void AboutHelpTest::aboutBoxAsDesigned() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(Form1->About->shortcut().isEmpty());
  QVERIFY(Form1->About->isEnabled());

  TAboutBox* a = AboutBox;
  ModalDriver driver;
  QWidget* focus = nullptr;
  QStringList focusable;
  bool modal = false;
  driver.WhenActive(a, [&] {
    focus = QApplication::focusWidget();
    modal = QApplication::activeModalWidget() == a;
    for (QWidget* w : a->Client()->findChildren<QWidget*>())
      if (w->focusPolicy() != Qt::NoFocus) focusable << w->metaObject()->className();
    QTest::mouseClick(a->BitBtn1, Qt::LeftButton);
  });
  Form1->About->trigger();
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(modal);
  QCOMPARE(focus, a->BitBtn1);
  QCOMPARE(focusable, QStringList{QStringLiteral("TButton")});  // OK only

  QCOMPARE(a->Client()->size(), QSize(242, 164));
  const Qt::WindowFlags f = a->windowFlags();
  QVERIFY(f & Qt::WindowCloseButtonHint);
  QVERIFY(!(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QVERIFY(!(f & Qt::WindowStaysOnTopHint));

  struct Text {
    TLabel* label;
    QPoint at;
  };
  const Text texts[] = {
      {a->Label1, {66, 16}}, {a->Label2, {142, 40}}, {a->Label4, {134, 72}}, {a->Label5, {32, 96}}};
  const QRect inside = a->Bevel1->geometry().adjusted(1, 1, -1, -1);
  for (const Text& t : texts) {
    const QString text = t.label->text();
    QVERIFY(!text.isEmpty());
    QCOMPARE(t.label->pos(), t.at);
    // Sized to its text, whole and inside the frame.
    QVERIFY2(t.label->fontMetrics().horizontalAdvance(text) <= t.label->width(), qPrintable(text));
    QVERIFY2(inside.contains(t.label->geometry()), qPrintable(text));
  }
  QVERIFY(a->Label1->font().bold());
  QCOMPARE(a->Label1->font().pixelSize(), 16);
  QCOMPARE(a->Label1->height(), 20);
  QVERIFY(!a->Label2->font().bold());
  QCOMPARE(a->Label2->font().pixelSize(), 11);

  QCOMPARE(a->Bevel1->geometry(), QRect(8, 8, 225, 113));
  QCOMPARE(a->Bevel1->frameShape(), QFrame::Box);
  QCOMPARE(a->Bevel1->frameShadow(), QFrame::Sunken);
  // Beneath everything it frames.
  QCOMPARE(a->Client()->children().indexOf(a->Bevel1), 0);

  QCOMPARE(a->Image1->geometry(), QRect(14, 16, 32, 32));
  QVERIFY(inside.contains(a->Image1->geometry()));
  // The bull's head, drawn at the screen's own resolution (sharp on a
  // high-dpi screen, not the 32 x 32 pixels blown up).
  const QPixmap image = a->Image1->pixmap();
  const qreal dpr = a->Image1->devicePixelRatioF();
  QCOMPARE(image.devicePixelRatio(), dpr);
  QCOMPARE(image.size(), QSize(qRound(32 * dpr), qRound(32 * dpr)));
  if (dpr == 1.0) QCOMPARE(Argb(image), Argb(ZumbarokPixmap()));

  QCOMPARE(a->BitBtn1->geometry(), QRect(81, 128, 75, 25));
  QVERIFY(!a->BitBtn1->icon().isNull());  // the check mark
  QCOMPARE(a->DefaultButton, a->BitBtn1);
  QVERIFY(a->CancelButton == nullptr);
}

void AboutHelpTest::aboutBoxKeys_data() {
  QTest::addColumn<bool>("byKeyboard");  // Alt+С, О, else the menu item
  QTest::addColumn<CloseBy>("closeBy");
  QTest::addColumn<int>("result");
  QTest::newRow("OK clicked") << false << CloseBy::OkClick << int(mrOk);
  QTest::newRow("Return on OK") << false << CloseBy::OkReturn << int(mrOk);
  QTest::newRow("Space on OK") << false << CloseBy::OkSpace << int(mrOk);
  QTest::newRow("Return with no control focused") << false << CloseBy::WindowReturn << int(mrOk);
  QTest::newRow("close box") << false << CloseBy::CloseBox << int(mrCancel);
  QTest::newRow("opened by keyboard, Return") << true << CloseBy::OkReturn << int(mrOk);
}

// Opened in the middle of a game, closed every way; Escape is not one of
// them; the game is exactly as it was and goes on.
void AboutHelpTest::aboutBoxKeys() {
  QFETCH(bool, byKeyboard);
  QFETCH(CloseBy, closeBy);
  QFETCH(int, result);
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(5);
  Type(QStringLiteral("12"));
  const QString before = GameState();

  ModalDriver driver;
  bool escapeIgnored = false;
  bool windowHeldFocus = true;
  driver.WhenActive(AboutBox, [&] {
    CloseHelp();
    escapeIgnored = AboutBox->InModalLoop() && AboutBox->ModalResult == mrNone;
    switch (closeBy) {
      case CloseBy::OkClick:
        QTest::mouseClick(AboutBox->BitBtn1, Qt::LeftButton);
        break;
      case CloseBy::OkReturn:
        Press(Qt::Key_Return);
        break;
      case CloseBy::OkSpace:
        Press(Qt::Key_Space);
        break;
      case CloseBy::WindowReturn:
        TakeFocusOff(AboutBox->BitBtn1);
        windowHeldFocus = QApplication::focusWidget() == AboutBox;
        Press(Qt::Key_Return);
        break;
      case CloseBy::CloseBox:
        AboutBox->close();
        break;
    }
  });
  if (byKeyboard) {
    PressChar(QChar(u'с'), Qt::AltModifier);  // the menu "&Справка"
    PressChar(QChar(u'о'));                   // its item "&О программе"
  } else {
    Form1->About->trigger();
  }
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(escapeIgnored);
  QVERIFY(windowHeldFocus);
  QVERIFY(!AboutBox->isVisible());
  QCOMPARE(AboutBox->ModalResult, result);
  QCOMPARE(GameState(), before);
  Type(QStringLiteral("3"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("123"));
}

// One picture for every window: the bull's head of the XPM.
void AboutHelpTest::iconIsTheBullsHead() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  const QImage head = Argb(ZumbarokPixmap());
  QCOMPARE(head.size(), QSize(32, 32));
  int transparent = 0, darkRed = 0, yellow = 0, white = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb p = head.pixel(x, y);
      if (qAlpha(p) == 0) ++transparent;
      if (p == qRgb(0x8E, 0x12, 0x12)) ++darkRed;
      if (p == qRgb(0xFF, 0xD2, 0x1A)) ++yellow;
      if (p == qRgb(0xFF, 0xFF, 0xFF)) ++white;
    }
  QVERIFY(qAlpha(head.pixel(0, 0)) == 0);
  QVERIFY(transparent > 100 && darkRed > 50 && yellow > 20 && white > 50);

  for (const QIcon& icon : {Form1->windowIcon(), QApplication::windowIcon(), AboutBox->windowIcon(),
                            Form1->windowHandle()->icon()}) {
    QCOMPARE(Argb(icon.pixmap(QSize(32, 32), 1.0)), head);
    // The larger sizes are the same head drawn at that size: shrunk back to
    // 32 x 32 each is close to the bitmap.
    for (int size : {64, 128}) {
      QVERIFY(icon.availableSizes().contains(QSize(size, size)));
      const QImage big = Argb(icon.pixmap(QSize(size, size), 1.0));
      QCOMPARE(big.size(), QSize(size, size));
      const QImage small = big.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      int far = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const QRgb a = small.pixel(x, y), b = head.pixel(x, y);
          const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                        std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
          if (d > 200) ++far;
        }
      QVERIFY2(far < 32 * 32 / 10, qPrintable(QStringLiteral("%1 pixels differ").arg(far)));
    }
  }
}

// F1 opens the help in a viewer of its own, a process beside the game that
// shows the help of the game's current directory: the game plays on
// meanwhile, F1 and the menu item bring the same viewer forward, a viewer
// closed is started again on the next F1, and the viewer ends with the
// game's window.
void AboutHelpTest::helpIsAProcessOfItsOwn() {
  qint64 pid = 0;
  {
    WindowFixture fx;
    QVERIFY(fx.Show());
    QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), Page("Первая страница")));
    fx.Play(4);
    Type(QStringLiteral("12"));
    const QString before = GameState();

    QCOMPARE(Form1->CallHelp->shortcut(), QKeySequence(Qt::Key_F1));
    Press(Qt::Key_F1);
    THelpLauncher* launcher = Launcher();
    QVERIFY(launcher != nullptr);
    QSignalSpy shown(launcher, &THelpLauncher::ViewerShown);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 10000);
    pid = launcher->ViewerId();
    QVERIFY(Alive(pid));
    QVERIFY(pid != QCoreApplication::applicationPid());
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QVERIFY(command.open(QIODevice::ReadOnly));
    const QList<QByteArray> arguments = command.readAll().split('\0');
    QVERIFY2(arguments.contains(kHelpViewerOption.toUtf8()) && arguments.contains("zumbhelp.hlp"),
             command.fileName().toUtf8());
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(),
             QDir::current().canonicalPath());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(GameState(), before);

    // The game plays on with the viewer open.
    QVERIFY(BackToGame());
    Type(QStringLiteral("3"));
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    QCOMPARE(Form1->Edit->Text(), QStringLiteral("1234"));

    // F1 and the menu item bring the same viewer forward.
    Press(Qt::Key_F1);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 10000);
    Form1->CallHelp->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 3, 10000);
    QCOMPARE(launcher->ViewerId(), pid);
    QCOMPARE(Form1->findChildren<THelpLauncher*>().size(), 1);

    // Closed (its window's close ends its process), it is started anew.
    QSignalSpy gone(launcher, &THelpLauncher::ViewerGone);
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 10000);
    QCOMPARE(launcher->ViewerId(), 0);
    Press(Qt::Key_F1);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 4, 10000);
    QVERIFY(launcher->ViewerId() != pid);
    pid = launcher->ViewerId();
    QVERIFY(Alive(pid));
  }
  // The game's window gone, so is its viewer.
  QTRY_VERIFY_WITH_TIMEOUT(!Alive(pid), 10000);
}

// The viewer started on its own, as the game starts it, answers on its
// output once it is shown, and ends itself once its input ends: when the
// game is gone, however it went.
void AboutHelpTest::viewerEndsWhenTheGameIsGone() {
  QTemporaryDir dir;
  QProcess viewer;
  viewer.setWorkingDirectory(dir.path());
  viewer.start(THelpLauncher::Program(), {kHelpViewerOption, QStringLiteral("--"),
                                          QStringLiteral("zumbhelp.hlp")});
  QVERIFY(viewer.waitForStarted(20000));
  QTRY_VERIFY_WITH_TIMEOUT(viewer.canReadLine(), 10000);
  QCOMPARE(viewer.readLine(), QByteArray("shown\n"));
  viewer.write("show\n");
  QTRY_VERIFY_WITH_TIMEOUT(viewer.canReadLine(), 10000);
  QCOMPARE(viewer.readLine(), QByteArray("shown\n"));
  viewer.closeWriteChannel();
  QVERIFY(viewer.waitForFinished(20000));
  QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
  QCOMPARE(viewer.exitCode(), 0);
}

// Whatever becomes of the viewer, the game answers within a second and
// plays on: a viewer killed is started again on the next F1; one that stops
// answering (stopped, here) is ended and replaced on the first F1 after
// its answer time.  (One that cannot be started: ReactivationTest, which
// runs on Windows too.)
void AboutHelpTest::gameOutlivesItsViewer_data() {
  QTest::addColumn<QString>("fate");
  QTest::newRow("killed") << "killed";
  QTest::newRow("stopped") << "stopped";
}

void AboutHelpTest::gameOutlivesItsViewer() {
  QFETCH(QString, fate);
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), Page("Страница")));
  fx.Play(4);
  Type(QStringLiteral("1"));
  const int answer = int(THelpLauncher::AnswerTime().count());

  Press(Qt::Key_F1);
  THelpLauncher* launcher = Launcher();
  QSignalSpy shown(launcher, &THelpLauncher::ViewerShown);
  QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 10000);
  const qint64 first = launcher->ViewerId();
  if (fate == u"killed") {
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(launcher->ViewerId(), 0, 10000);
    QVERIFY(LongestDeadTime([] { Press(Qt::Key_F1); }, 200) < 1000);
  } else {
    QCOMPARE(::kill(pid_t(first), SIGSTOP), 0);
    // Asked, it does not answer; asked again once its time is up, it is
    // ended and another takes its place.
    QVERIFY(LongestDeadTime([] { Press(Qt::Key_F1); }, 50) < 1000);
    QTest::qWait(answer + 50);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(launcher->ViewerId(), first);
    QVERIFY(LongestDeadTime([] { Press(Qt::Key_F1); }, 200) < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!Alive(first), 10000);
  }
  QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 10000);
  QVERIFY(launcher->ViewerId() != first && Alive(launcher->ViewerId()));
  QVERIFY(BackToGame());
  Type(QStringLiteral("2"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
}

void AboutHelpTest::helpFileLookup_data() {
  QTest::addColumn<Place>("place");
  QTest::newRow("current directory") << Place::CurrentDir;
  QTest::newRow("beside the executable") << Place::ExecutableDir;
  QTest::newRow("both: the current directory first") << Place::Both;
  QTest::newRow("nowhere") << Place::Nowhere;
}

void AboutHelpTest::helpFileLookup() {
  QFETCH(Place, place);
  WindowFixture fx;
  QVERIFY(fx.Show());
  const QString name = PrivateHelpName();
  Application->HelpFile = name;
  const QString here = QDir::current().absoluteFilePath(name);
  const QString besideExe = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
  const auto cleanup = qScopeGuard([&] { QFile::remove(besideExe); });
  if (place == Place::CurrentDir || place == Place::Both)
    QVERIFY(WriteFile(here, Page("Справка из текущего каталога")));
  if (place == Place::ExecutableDir || place == Place::Both)
    QVERIFY(WriteFile(besideExe, Page("Справка из каталога программы")));
  fx.Play(3);
  Type(QStringLiteral("9"));
  const QString before = GameState();

  OpenHelp();
  QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
  const QString text = ViewerText();
  switch (place) {
    case Place::CurrentDir:
    case Place::Both:
      QVERIFY2(text.contains(QStringLiteral("Справка из текущего каталога")), qPrintable(text));
      break;
    case Place::ExecutableDir:
      QVERIFY2(text.contains(QStringLiteral("Справка из каталога программы")), qPrintable(text));
      break;
    case Place::Nowhere: {
      // Said in the viewer, with every place that was searched, in order.
      QVERIFY2(text.contains(QStringLiteral("Файл справки %1 не найден").arg(name)),
               qPrintable(text));
      QStringList places = {here, besideExe};
#ifdef ZUMBAROK_DATADIR
      places << QDir(QStringLiteral(ZUMBAROK_DATADIR)).absoluteFilePath(name);
#endif
      qsizetype from = 0;
      for (const QString& p : places) {
        from = text.indexOf(p, from);
        QVERIFY2(from >= 0, qPrintable(p));
      }
      break;
    }
  }
  QCOMPARE(GameState(), before);
  QVERIFY(BackToGame());
  Type(QStringLiteral("8"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("98"));
}

// The help documents that ship with the game are read as UTF-8 HTML and
// shown as pages, not as their source, whole to their last line.
void AboutHelpTest::shippedHelpIsShownAsAPage_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("words");
  QTest::addColumn<QString>("title");
  QTest::newRow("Russian") << "zumbhelp.hlp"
                           << QStringList{"Правила", "Настройки", "bulls.cfg", "О программе",
                                          "К началу"}
                           << "Зумбарок — справка";
  QTest::newRow("English") << "zumbhelp.en.hlp"
                           << QStringList{"Rules", "Settings", "bulls.cfg", "Back to the top"}
                           << "";
}

void AboutHelpTest::shippedHelpIsShownAsAPage() {
  QFETCH(QString, file);
  QFETCH(QStringList, words);
  QFETCH(QString, title);
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(
      QFile::copy(QStringLiteral(ZUMBAROK_HELP_DIR "/") + file, QStringLiteral("zumbhelp.hlp")));
  QCOMPARE(Application->HelpFile, QStringLiteral("zumbhelp.hlp"));
  OpenHelp();
  QVERIFY(Viewer() != nullptr);
  const QString text = ViewerText();
  for (const QString& word : words) QVERIFY2(text.contains(word), qPrintable(word));
  QVERIFY(!text.contains(QStringLiteral("<h1>")));
  QVERIFY(!text.contains(QStringLiteral("<p>")));
  if (!title.isEmpty()) QCOMPARE(Viewer()->Browser()->documentTitle(), title);
}

// Markdown and HTML are both shown as pages, and what the page refers to is
// found beside the help file: the document's base is the file itself.
void AboutHelpTest::helpFormats_data() {
  QTest::addColumn<QByteArray>("document");
  QTest::newRow("Markdown") << QByteArray(
      "# Правила\n\nЧисло из *разных* цифр.\n\n![Бык](bull.png)\n");
  QTest::newRow("HTML") << QByteArray(
      "<html><body><h1>Правила</h1><p>Число из <i>разных</i> цифр.</p>"
      "<p><img src=\"bull.png\" alt=\"Бык\"></p></body></html>");
}

void AboutHelpTest::helpFormats() {
  QFETCH(QByteArray, document);
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), document));
  QVERIFY(WritePicture(QStringLiteral("bull.png"), Qt::darkRed));
  OpenHelp();
  QVERIFY(Viewer() != nullptr);
  QTextDocument* doc = Viewer()->Browser()->document();
  QCOMPARE(Viewer()->Browser()->source(), THelpBrowser::UrlOf("zumbhelp.hlp"));
  QCOMPARE(doc->baseUrl().resolved(QUrl(QStringLiteral("bull.png"))),
           THelpBrowser::UrlOf("bull.png"));
  QCOMPARE(Viewer()->Browser()->Folder(), QFile::encodeName(QDir::current().canonicalPath()) + '/');
  // A heading and an emphasised word, not the marks that make them.
  const QTextBlock heading = doc->begin();
  QCOMPARE(heading.text(), QStringLiteral("Правила"));
  QCOMPARE(heading.blockFormat().headingLevel(), 1);
  const QString text = doc->toPlainText();
  QVERIFY2(!text.contains(u'#') && !text.contains(u'*') && !text.contains(u'<'), qPrintable(text));
  const QTextCursor found = doc->find(QStringLiteral("разных"));
  QVERIFY(!found.isNull());
  QVERIFY(found.charFormat().fontItalic());
  // The picture beside the help file is the one in the page.
  const QImage bull = ImageOfPage(QStringLiteral("bull.png"));
  QVERIFY(!bull.isNull());
  QCOMPARE(bull.pixelColor(0, 0), QColor(Qt::darkRed));
}

// A current directory whose name is not UTF-8 holds a help like any other:
// the document, its pictures and the pages it links to are found there by
// the bytes of its name.
void AboutHelpTest::helpInAFolderNamedInBytes() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  const QByteArray folder = QFile::encodeName(QDir::currentPath()) + "/\xE8\xE3\xF0\xE0-\xff";
  QCOMPARE(::mkdir(folder.constData(), 0755), 0);
  QCOMPARE(::chdir(folder.constData()), 0);
  // (Qt's temporary folder would not find the files in it by their names.)
  const auto back = qScopeGuard([&] {
    QVERIFY(::chdir("..") == 0);
    for (const char* file : {"/zumbhelp.hlp", "/second.html", "/bull.png"})
      ::unlink((folder + file).constData());
    ::rmdir(folder.constData());
  });
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"),
                    "<html><body><p>Справка в папке</p><img src=\"bull.png\">"
                    "<p><a href=\"second.html\">Вторая</a></p></body></html>"));
  QVERIFY(WriteFile(QStringLiteral("second.html"), Page("Вторая страница")));
  QVERIFY(WritePicture(QStringLiteral("bull.png"), Qt::darkRed));
  OpenHelp();
  QVERIFY2(ViewerText().contains(QStringLiteral("Справка в папке")), qPrintable(ViewerText()));
  QCOMPARE(Viewer()->Browser()->Folder(), folder + '/');
  Viewer()->Browser()->document()->size();
  QCOMPARE(ImageOfPage(QStringLiteral("bull.png")).pixelColor(0, 0), QColor(Qt::darkRed));
  QVERIFY(ClickLink(QStringLiteral("Вторая")));
  QTRY_VERIFY2(ViewerText().contains(QStringLiteral("Вторая страница")), qPrintable(ViewerText()));
}

// What cannot be a help document is refused at once with a short word in the
// viewer, and the game goes on.  (Before, a megabyte of binary froze the game
// for half a minute, and a FIFO named like the help would block it forever.)
void AboutHelpTest::helpRefusesWhatIsNotAHelpDocument_data() {
  QTest::addColumn<QString>("make");  // what stands at zumbhelp.hlp
  QTest::addColumn<QString>("said");  // empty: shown as the page it is
  QTest::newRow("a page of exactly the limit") << "limit"
                                               << "";
  QTest::newRow("one byte over the limit") << "over"
                                           << "он больше 64 КБ";
  QTest::newRow("binary") << "binary"
                          << "это не текст в кодировке UTF-8";
  QTest::newRow("invalid UTF-8 in a page") << "invalid"
                                           << "это не текст в кодировке UTF-8";
  QTest::newRow("a page in Windows-1251") << "cp1251"
                                          << "это не текст в кодировке UTF-8";
  QTest::newRow("zero bytes in a page") << "zeros"
                                        << "это не текст в кодировке UTF-8";
  QTest::newRow("a FIFO") << "fifo"
                          << "это не обычный файл";
  QTest::newRow("a link to a device") << "device"
                                      << "это не обычный файл";
  QTest::newRow("a folder") << "folder"
                            << "это не обычный файл";
  QTest::newRow("a file that fails to read") << "unreadable"
                                             << "не удалось прочитать: ";
  QTest::newRow("a file without read permission") << "noaccess"
                                                  << "не удалось открыть: ";
}

void AboutHelpTest::helpRefusesWhatIsNotAHelpDocument() {
  QFETCH(QString, make);
  QFETCH(QString, said);
  WindowFixture fx;
  QVERIFY(fx.Show());
  const QString name = QStringLiteral("zumbhelp.hlp");
  const QByteArray line = "Строка справки.\n";
  QByteArray page;  // whole lines, and line breaks up to exactly the limit
  while (page.size() + line.size() <= kHelpSizeLimit) page += line;
  page += QByteArray(kHelpSizeLimit - page.size(), '\n');
  if (make == u"limit") {
    QCOMPARE(page.size(), kHelpSizeLimit);
    QVERIFY(WriteFile(name, page));
  } else if (make == u"over") {
    QVERIFY(WriteFile(name, page + '\n'));
  } else if (make == u"binary") {
    QByteArray bytes(4096, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131 + 7) % 256);
    QVERIFY(WriteFile(name, bytes));
  } else if (make == u"invalid") {
    QVERIFY(WriteFile(name, line + "\xC0\xAF" + line));
  } else if (make == u"cp1251") {
    QVERIFY(WriteFile(name, "\xCF\xF0\xE0\xE2\xE8\xEB\xE0 \xE8\xE3\xF0\xFB\n"));
  } else if (make == u"zeros") {
    QVERIFY(WriteFile(name, line + QByteArray(16, '\0') + line));
  } else if (make == u"fifo") {
    QCOMPARE(::mkfifo(qPrintable(name), 0644), 0);
  } else if (make == u"device") {
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
  } else if (make == u"folder") {
    QVERIFY(QDir().mkdir(name));
  } else if (make == u"unreadable") {
    // A regular file by its kind whose reading fails, for root too.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), name));
  } else if (make == u"noaccess") {
    if (::geteuid() == 0) QSKIP("root reads a file without read permission");
    QVERIFY(WriteFile(name, line));
    QVERIFY(QFile::setPermissions(name, QFileDevice::WriteOwner));
  }
  fx.Play(4);
  Type(QStringLiteral("5"));
  const QString before = GameState();

  OpenHelp();
  QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
  const QString text = ViewerText();
  if (said.isEmpty()) {
    QVERIFY2(text.startsWith(QStringLiteral("Строка справки.")), qPrintable(text.left(200)));
  } else {
    const QString path = QDir::current().absoluteFilePath(name);
    QVERIFY2(text.startsWith(QStringLiteral("Файл справки %1 не показан: %2").arg(path, said)),
             qPrintable(text));
    QVERIFY(text.size() < 300);
  }
  QCOMPARE(GameState(), before);
  QVERIFY(BackToGame());
  Type(QStringLiteral("6"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("56"));
}

// Pictures and pages come only from regular files in the help's own folder
// (or below it), none larger than the help may be.  (Before, a page with
// <img src="/dev/zero"> read the device until memory ran out.)
void AboutHelpTest::helpLoadsOnlyFromItsOwnFolder() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QDir root = QDir::current();
  QVERIFY(root.mkpath(QStringLiteral("help/pictures")));
  QVERIFY(root.mkpath(QStringLiteral("help2")));  // beside the help, its name longer
  QVERIFY(WritePicture(QStringLiteral("outside.png"), Qt::red));
  QVERIFY(WritePicture(QStringLiteral("help2/sibling.png"), Qt::red));
  QVERIFY(WritePicture(QStringLiteral("help/inside.png"), Qt::green));
  QVERIFY(WritePicture(QStringLiteral("help/pictures/below.png"), Qt::blue));
  QVERIFY(QFile::link(root.absoluteFilePath(QStringLiteral("outside.png")),
                      QStringLiteral("help/link-out.png")));
  QVERIFY(QFile::link(QStringLiteral("inside.png"), QStringLiteral("help/link-in.png")));
  QCOMPARE(::mkfifo("help/fifo.png", 0644), 0);
  QByteArray big;
  QVERIFY(WritePicture(QStringLiteral("help/big.png"), Qt::yellow));
  {
    QFile f(QStringLiteral("help/big.png"));  // a picture with a long tail
    QVERIFY(f.open(QIODevice::Append));
    QVERIFY(f.write(QByteArray(kHelpSizeLimit, '\0')) == kHelpSizeLimit);
  }
  const QString outside = root.absoluteFilePath(QStringLiteral("outside.png"));
  QByteArray page = "<html><body><p>Картинки</p>";
  for (const QString& src :
       {QStringLiteral("inside.png"), QStringLiteral("pictures/below.png"),
        QStringLiteral("link-in.png"), QStringLiteral("../outside.png"),
        QStringLiteral("pictures/../../outside.png"), outside,
        QUrl::fromLocalFile(outside).toString(), QStringLiteral("link-out.png"),
        QStringLiteral("/dev/zero"), QStringLiteral("fifo.png"), QStringLiteral("big.png"),
        QStringLiteral("qrc:/outside.png"), QStringLiteral("../help2/sibling.png")})
    page += "<img src=\"" + src.toUtf8() + "\">";
  page += "<p><a href=\"/dev/zero\">Ссылка</a></p></body></html>";
  QVERIFY(WriteFile(QStringLiteral("help/zumbhelp.hlp"), page));
  QVERIFY(QDir::setCurrent(QStringLiteral("help")));

  OpenHelp();
  QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
  QVERIFY2(ViewerText().contains(QStringLiteral("Картинки")), qPrintable(ViewerText()));
  // Laying the page out loads its pictures: that is done and over.
  Viewer()->Browser()->document()->size();

  QCOMPARE(ImageOfPage(QStringLiteral("inside.png")).pixelColor(0, 0), QColor(Qt::green));
  QCOMPARE(ImageOfPage(QStringLiteral("pictures/below.png")).pixelColor(0, 0), QColor(Qt::blue));
  QCOMPARE(ImageOfPage(QStringLiteral("link-in.png")).pixelColor(0, 0), QColor(Qt::green));
  for (const QString& refused :
       {QStringLiteral("../outside.png"), QStringLiteral("pictures/../../outside.png"), outside,
        QUrl::fromLocalFile(outside).toString(), QStringLiteral("link-out.png"),
        QStringLiteral("/dev/zero"), QStringLiteral("fifo.png"), QStringLiteral("big.png"),
        QStringLiteral("qrc:/outside.png"), QStringLiteral("../help2/sibling.png")})
    QVERIFY2(ImageOfPage(refused) == THelpBrowser::MissingPicture(), qPrintable(refused));

  // A link out of the folder shows why it is not followed, in the viewer.
  Viewer()->Browser()->setSource(QUrl::fromLocalFile(QStringLiteral("/dev/zero")),
                                 QTextDocument::HtmlResource);
  QVERIFY2(ViewerText().contains(QStringLiteral("не показан: он лежит не в папке справки")),
           qPrintable(ViewerText()));
  QVERIFY(BackToGame());
}

// Documents that take Qt's layout seconds or for ever, and documents that
// overflow a picture's sizes: the game answers within a second of F1 and
// plays on, whatever the viewer's process does with them; those the viewer
// can lay out are shown whole, every picture decoded no larger than it is.
// (HelpTiming measures what the viewer does with each.)
void AboutHelpTest::hostileHelpLeavesTheGameLive_data() {
  QTest::addColumn<THostileHelp>("help");
  for (const THostileHelp& help : HostileHelps()) QTest::newRow(qPrintable(help.Name)) << help;
}

void AboutHelpTest::hostileHelpLeavesTheGameLive() {
  QFETCH(THostileHelp, help);
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  Type(QStringLiteral("1"));
  const QString before = GameState();
  QVERIFY(help.Write());
  QVERIFY(help.Bytes.size() <= kHelpSizeLimit);

  const qint64 dead = LongestDeadTime([] { Press(Qt::Key_F1); }, 1500);
  QVERIFY2(dead < 1000, qPrintable(QStringLiteral("dead for %1 ms").arg(dead)));
  QVERIFY(Launcher() != nullptr && Alive(Launcher()->ViewerId()));
  QCOMPARE(GameState(), before);
  QVERIFY(BackToGame());
  Type(QStringLiteral("2"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
  if (help.Freezes) return;

  OpenHelp();
  QVERIFY2(ViewerText().contains(help.Shows), qPrintable(ViewerText().left(300)));
  Viewer()->Browser()->document()->size();
  for (const QString& name : {QStringLiteral("s.png"), QStringLiteral("s.png?2")}) {
    if (!help.Bytes.contains(("\"" + name + "\"").toUtf8())) continue;
    const QImage picture = ImageOfPage(name);
    QVERIFY2(picture != THelpBrowser::MissingPicture(), qPrintable(name));
    QVERIFY2(!picture.isNull() && picture.width() <= 16 && picture.height() <= 16,
             qPrintable(name));
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::darkBlue));
  }
}

// The help on a disk that stops answering (a FUSE mount or NFS, here the
// test file system) or answers slowly: whichever of its files hangs
// (looking for the document, opening or reading it, a picture, a style
// sheet), the game answers within a second of each F1, plays on and starts
// no thread for it; a viewer stuck on the disk is replaced once its time is
// up, and once the disk answers again F1 shows the help.
void AboutHelpTest::helpOnADiskThatHangs_data() {
  QTest::addColumn<QString>("rule");     // of the test file system
  QTest::addColumn<QString>("hanging");  // the operation that hangs, as logged; empty: none
  QTest::newRow("looking for the document") << "getattr /zumbhelp.hlp hang"
                                            << "getattr /zumbhelp.hlp";
  QTest::newRow("opening the document") << "open /zumbhelp.hlp hang"
                                        << "open /zumbhelp.hlp";
  QTest::newRow("reading the document") << "read /zumbhelp.hlp hang"
                                        << "read /zumbhelp.hlp";
  QTest::newRow("reading its pictures") << "read /s.png hang"
                                        << "read /s.png";
  QTest::newRow("reading its style sheets") << "read /a.css hang"
                                            << "read /a.css";
  QTest::newRow("every operation taking 60 ms")
      << "getattr * delay 60\nopen * delay 60\nread * delay 60\nlookup * delay 60" << "";
}

int ThreadCount() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                 .size());
}

void AboutHelpTest::helpOnADiskThatHangs() {
#ifndef ZUMBAROK_FAULTFS
  QSKIP("built without the test file system (libfuse3)");
#else
  QFETCH(QString, rule);
  QFETCH(QString, hanging);
  WindowFixture fx;
  QVERIFY(fx.Show());
  QTemporaryDir work;
  FaultFs fs(work.path().toStdString());
  if (!fs.ok()) QSKIP(fs.why().c_str());
  const QString backing = QString::fromStdString(fs.Backing());
  QByteArray pictures;
  for (int i = 0; i < 40; ++i) pictures += "<img src=\"s.png?" + QByteArray::number(i) + "\">";
  QVERIFY(WriteFile(backing + "/a.css", "p { color: black }"));
  QVERIFY(WriteFile(backing + "/zumbhelp.hlp",
                    "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"a.css\">"
                    "</head><body><p>Начало справки</p>" + pictures + "</body></html>"));
  QVERIFY(WritePicture(backing + "/s.png", Qt::darkBlue));
  // The game's current directory is on that disk; back out of it before
  // the disk goes.
  const QString home = QDir::currentPath();
  QVERIFY(QDir::setCurrent(QString::fromStdString(fs.Mount())));
  const auto leave = qScopeGuard([&] {
    fs.SetRules("");
    QDir::setCurrent(home);
  });
  fx.Play(4);
  Type(QStringLiteral("1"));
  const QString before = GameState();
  const int threads = ThreadCount();
  const int answer = int(THelpLauncher::AnswerTime().count());

  fs.SetRules(rule.toStdString() + "\n");
  QVERIFY(LongestDeadTime([] { Press(Qt::Key_F1); }, 50) < 1000);
  THelpLauncher* launcher = Launcher();
  QVERIFY(launcher != nullptr);
  if (!hanging.isEmpty()) QVERIFY2(fs.WaitFor(hanging.toStdString() + " hang", 10000), fs.Log().c_str());
  // F1 again once the viewer's time is up: it is replaced, answered at
  // once, and no thread more.
  QTest::qWait(answer + 50);
  QVERIFY(LongestDeadTime([] { Press(Qt::Key_F1); }, 50) < 1000);
  QCOMPARE(ThreadCount(), threads);
  QCOMPARE(GameState(), before);
  QVERIFY(BackToGame());
  Type(QStringLiteral("2"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));

  // The disk answers again: the viewer that was waiting shows the help,
  // and answers F1.
  QSignalSpy shown(launcher, &THelpLauncher::ViewerShown);
  fs.SetRules("");
  QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0 && launcher->Answered(), 10000);
  Press(Qt::Key_F1);
  QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 1 && launcher->Answered(), 10000);
  QVERIFY(Alive(launcher->ViewerId()));
#endif
}

// A picture is measured before it is decoded: one too large to be a help's
// picture is refused; one shown smaller than it is is decoded at the size
// shown; one shown twice is decoded once; the pictures a viewer has decoded
// take kHelpPicturesBytes at most together, and a picture changed on the
// disk is decoded again.
void AboutHelpTest::helpPicturesAreBoundedAndDecodedOnce() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  const auto picture = [](const char* name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image.save(QString::fromLatin1(name), "PNG");
  };
  QVERIFY(picture("wide.png", 3000, 4));         // a side over 2048
  QVERIFY(picture("heavy.png", 2048, 600));      // 4.7 MB decoded
  QVERIFY(picture("fits.png", 2048, 500));       // 3.9 MB decoded
  QVERIFY(picture("photo.png", 400, 300));
  QVERIFY(QFileInfo(QStringLiteral("heavy.png")).size() < kHelpSizeLimit);
  // Four more as large as fits.png: with it, five are more than the pictures
  // may take together, four are not.
  for (const char* copy : {"fits2.png", "fits3.png", "fits4.png", "fits5.png"})
    QVERIFY(QFile::copy(QStringLiteral("fits.png"), QString::fromLatin1(copy)));
  static_assert(4 * 2048 * 500 * 4 < kHelpPicturesBytes && 5 * 2048 * 500 * 4 > kHelpPicturesBytes);
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"),
                    "<html><body><p>Картинки</p>"
                    "<img src=\"wide.png\"><img src=\"heavy.png\"><img src=\"fits.png\">"
                    "<img src=\"photo.png\" width=\"40\" height=\"30\">"
                    "<img src=\"./photo.png\" width=\"40\" height=\"30\">"
                    "<img src=\"photo.png\" width=\"80\">"
                    "<img src=\"fits2.png\"><img src=\"fits3.png\"><img src=\"fits4.png\">"
                    "<img src=\"fits5.png\">"
                    "</body></html>"));
  OpenHelp();
  QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
  Viewer()->Browser()->document()->size();  // lays the page out: its pictures are loaded

  QVERIFY(ImageOfPage(QStringLiteral("wide.png")) == THelpBrowser::MissingPicture());
  QVERIFY(ImageOfPage(QStringLiteral("heavy.png")) == THelpBrowser::MissingPicture());
  QCOMPARE(ImageOfPage(QStringLiteral("fits.png")).size(), QSize(2048, 500));
  const qreal dpr = Viewer()->Browser()->devicePixelRatioF();
  const QImage small = ImageOfPage(QStringLiteral("photo.png"));
  QCOMPARE(small.size(), QSize(qCeil(40 * dpr), qCeil(30 * dpr)));
  QCOMPARE(small.pixelColor(0, 0), QColor(Qt::darkGreen));
  QCOMPARE(ImageOfPage(QStringLiteral("./photo.png")).cacheKey(), small.cacheKey());
  for (const char* copy : {"fits2.png", "fits3.png", "fits4.png"})
    QCOMPARE(ImageOfPage(QString::fromLatin1(copy)).size(), QSize(2048, 500));
  QVERIFY(ImageOfPage(QStringLiteral("fits5.png")) == THelpBrowser::MissingPicture());

  // Changed while the viewer was closed: shown as it is now, where a copy
  // decoded before would show the old one.
  CloseHelp();
  QVERIFY(!Viewer()->isVisible());
  {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QVERIFY(image.save(QStringLiteral("photo.png"), "PNG"));
  }
  OpenHelp();
  QVERIFY(Viewer()->isVisible());
  Viewer()->Browser()->document()->size();
  QCOMPARE(ImageOfPage(QStringLiteral("photo.png")).pixelColor(0, 0), QColor(Qt::darkRed));
  QVERIFY(BackToGame());
}

// Links never leave the help: a web or mail link is not handed to the
// desktop and shows why; a place in the page scrolls there; a page beside
// the help opens; and every new opening starts from the help document,
// whatever was refused before.
void AboutHelpTest::linksStayInsideTheHelp() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  UrlOpenerSpy spy;
  QByteArray filler;
  for (int i = 0; i < 80; ++i) filler += "<p>Строка " + QByteArray::number(i) + "</p>";
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"),
                    "<html><body><p>Начало справки</p>"
                    "<p><a href=\"https://example.org/x\">Сайт</a> "
                    "<a href=\"mailto:a@example.org\">Почта</a> "
                    "<a href=\"second.html\">Вторая</a> <a href=\"#end\">Вниз</a></p>" +
                        filler + "<p><a name=\"end\"></a>Конец справки</p></body></html>"));
  QVERIFY(WriteFile(QStringLiteral("second.html"), Page("Вторая страница")));
  const QUrl help = THelpBrowser::UrlOf("zumbhelp.hlp");

  for (const QString& link : {QStringLiteral("Сайт"), QStringLiteral("Почта")}) {
    OpenHelp();
    QVERIFY(ViewerText().contains(QStringLiteral("Начало справки")));
    QVERIFY(ClickLink(link));
    QTRY_VERIFY2(ViewerText().contains(QStringLiteral("не показан")), qPrintable(ViewerText()));
    QVERIFY(spy.opened.isEmpty());
    // Closed and opened again: the help document, and its own links work.
    CloseHelp();
    QVERIFY(!Viewer()->isVisible());
    OpenHelp();
    QCOMPARE(Viewer()->Browser()->source(), help);
    QVERIFY2(ViewerText().contains(QStringLiteral("Начало справки")), qPrintable(ViewerText()));
    QVERIFY(ClickLink(QStringLiteral("Вторая")));
    QTRY_VERIFY2(ViewerText().contains(QStringLiteral("Вторая страница")),
                 qPrintable(ViewerText()));
    CloseHelp();
  }

  OpenHelp();
  QScrollBar* bar = Viewer()->Browser()->verticalScrollBar();
  QCOMPARE(bar->value(), 0);
  QVERIFY(ClickLink(QStringLiteral("Вниз")));
  QTRY_VERIFY(bar->value() > 0);
  QCOMPARE(Viewer()->Browser()->source().adjusted(QUrl::RemoveFragment), help);
  QVERIFY(spy.opened.isEmpty());
  QVERIFY(BackToGame());
}

// A later F1 brings the viewer back as it was, minimised or not.
void AboutHelpTest::minimisedViewerComesBackOnF1() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), Page("Страница")));
  OpenHelp();
  THelpViewer* viewer = Viewer();
  QVERIFY(viewer != nullptr);
  viewer->showMinimized();
  QTRY_VERIFY(viewer->isMinimized());
  QVERIFY(BackToGame());
  OpenHelp();
  QCOMPARE(Viewer(), viewer);
  QTRY_VERIFY(!viewer->isMinimized());
  QVERIFY(viewer->isVisible());
  QVERIFY(HasKeyboard(viewer));
}

QTEST_MAIN(AboutHelpTest)
#include "AboutHelpTest.moc"
