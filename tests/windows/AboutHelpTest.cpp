// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, the game's icon and the help viewer opened with F1.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QtMath>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "Help.h"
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

THelpViewer* Viewer() {
  return Form1->findChild<THelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
}

int ViewerCount() {
  return static_cast<int>(
      Form1->findChildren<THelpViewer*>(QString(), Qt::FindDirectChildrenOnly).size());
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
  void helpIsNotModalAndOnlyOne();
  void helpFileLookup_data();
  void helpFileLookup();
  void shippedHelpIsShownAsAPage_data();
  void shippedHelpIsShownAsAPage();
  void helpFormats_data();
  void helpFormats();
  void helpRefusesWhatIsNotAHelpDocument_data();
  void helpRefusesWhatIsNotAHelpDocument();
  void helpLoadsOnlyFromItsOwnFolder();
  void viewerGoesWithTheMainWindow();
  void helpRefusesDeepNesting_data();
  void helpRefusesDeepNesting();
  void hostileHelpLeavesTheGameLive_data();
  void hostileHelpLeavesTheGameLive();
  void pageMeasureCountsNoLessThanQtBuilds_data();
  void pageMeasureCountsNoLessThanQtBuilds();
  void helpOnADiskThatHangs_data();
  void helpOnADiskThatHangs();
  void helpPicturesAreBoundedAndDecodedOnce();
  void linksStayInsideTheHelp();
  void minimisedViewerComesBackOnF1();
};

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
    Press(Qt::Key_Escape);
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

// F1 opens the help beside the game: the game takes the keyboard and the
// mouse again as soon as the player comes back to it, and a second F1 brings
// up the same viewer instead of another one.
void AboutHelpTest::helpIsNotModalAndOnlyOne() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), Page("Первая страница")));
  fx.Play(4);
  Type(QStringLiteral("12"));
  const QString before = GameState();

  QCOMPARE(Form1->CallHelp->shortcut(), QKeySequence(Qt::Key_F1));
  Press(Qt::Key_F1);
  QPointer<THelpViewer> viewer = Viewer();
  QVERIFY(viewer != nullptr);
  QVERIFY(viewer->isWindow());
  QVERIFY(viewer->isVisible());
  QVERIFY(HasKeyboard(viewer));
  QCOMPARE(viewer->windowModality(), Qt::NonModal);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(QApplication::focusWidget(), viewer->Browser());  // reachable by keyboard
  QVERIFY2(ViewerText().contains(QStringLiteral("Первая страница")), qPrintable(ViewerText()));
  QCOMPARE(GameState(), before);

  // Back to the game with the viewer still open: keys and clicks play.
  QVERIFY(BackToGame());
  Type(QStringLiteral("3"));
  QTest::mouseClick(Form1->Button4, Qt::LeftButton);
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("1234"));
  QVERIFY(viewer->isVisible());

  // A second F1, and the menu item, raise the one viewer, which keeps its
  // page although the file has changed.
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), Page("Вторая страница")));
  QVERIFY(BackToGame());
  Press(Qt::Key_F1);
  QVERIFY(HasKeyboard(viewer));
  Form1->CallHelp->trigger();
  QCOMPARE(ViewerCount(), 1);
  QCOMPARE(Viewer(), viewer.data());
  QVERIFY(ViewerText().contains(QStringLiteral("Первая страница")));

  // Escape closes it and gives the keyboard back to the game.
  QVERIFY(HasKeyboard(viewer));
  Press(Qt::Key_Escape);
  QVERIFY(!viewer->isVisible());
  QVERIFY(HasKeyboard(Form1));
  Type(QStringLiteral("<"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("123"));

  // Opened again, the same viewer reads the file anew.
  Press(Qt::Key_F1);
  QCOMPARE(ViewerCount(), 1);
  QVERIFY(viewer->isVisible());
  QVERIFY(ViewerText().contains(QStringLiteral("Вторая страница")));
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

  Press(Qt::Key_F1);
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
  Press(Qt::Key_F1);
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
  Press(Qt::Key_F1);
  QVERIFY(Viewer() != nullptr);
  QTextDocument* doc = Viewer()->Browser()->document();
  QCOMPARE(Viewer()->Browser()->source(),
           QUrl::fromLocalFile(QFileInfo(QStringLiteral("zumbhelp.hlp")).canonicalFilePath()));
  QCOMPARE(doc->baseUrl().resolved(QUrl(QStringLiteral("bull.png"))),
           QUrl::fromLocalFile(QDir::current().canonicalPath() + QStringLiteral("/bull.png")));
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

  Press(Qt::Key_F1);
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

  Press(Qt::Key_F1);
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

void AboutHelpTest::viewerGoesWithTheMainWindow() {
  QPointer<THelpViewer> viewer;
  {
    WindowFixture fx;
    QVERIFY(fx.Show());
    Press(Qt::Key_F1);
    viewer = Viewer();
    QVERIFY(viewer != nullptr);
    QCOMPARE(viewer->parentWidget(), Form1);
  }
  QVERIFY(viewer.isNull());
}

// A page whose tables, lists or quotes nest deeper than a help needs is
// refused before it is laid out (24 nested tables took Qt minutes), as the
// help document and as a page it links to; the help's own depth is shown.
void AboutHelpTest::helpRefusesDeepNesting_data() {
  QTest::addColumn<QByteArray>("page");
  QTest::addColumn<bool>("shown");
  const auto nested = [](int levels, const char* open, const char* close) {
    QByteArray page = "<html><body><p>Вложенная страница</p>";
    for (int i = 0; i < levels; ++i) page += open;
    page += "глубоко";
    for (int i = 0; i < levels; ++i) page += close;
    return page + "</body></html>";
  };
  QTest::newRow("24 nested tables") << nested(24, "<table><tr><td>", "</td></tr></table>") << false;
  QTest::newRow("9 nested tables") << nested(9, "<table><tr><td>", "</td></tr></table>") << false;
  QTest::newRow("8 nested tables") << nested(8, "<table><tr><td>", "</td></tr></table>") << true;
  QTest::newRow("12 nested lists") << nested(12, "<ul><li>", "</li></ul>") << false;
  QTest::newRow("tables in lists, 5 + 5") << nested(5, "<ul><li><table><tr><td>",
                                                        "</td></tr></table></li></ul>")
                                           << false;
  QByteArray quotes = "Вложенная страница\n\n";
  for (int i = 0; i < 12; ++i) quotes += "> ";
  QTest::newRow("12 nested quotes in Markdown") << quotes + "глубоко\n" << false;
}

void AboutHelpTest::helpRefusesDeepNesting() {
  QFETCH(QByteArray, page);
  QFETCH(bool, shown);
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  Type(QStringLiteral("1"));
  const QString before = GameState();

  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), page));
  Press(Qt::Key_F1);
  QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
  const QString refused = QStringLiteral("вложены глубже 8 уровней");
  if (shown) {
    QVERIFY2(ViewerText().contains(QStringLiteral("глубоко")), qPrintable(ViewerText()));
  } else {
    QVERIFY2(ViewerText().startsWith(QStringLiteral("Файл справки ")) &&
                 ViewerText().contains(refused),
             qPrintable(ViewerText()));
  }

  // The same page reached by a link from a harmless help (a page's name
  // tells the browser its kind).
  const QByteArray linked = page.startsWith("<html>") ? "deep.html" : "deep.md";
  QVERIFY(WriteFile(QString::fromLatin1(linked), page));
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"),
                    "<html><body><p><a href=\"" + linked + "\">Дальше</a></p></body></html>"));
  Press(Qt::Key_Escape);
  Press(Qt::Key_F1);
  QVERIFY(ClickLink(QStringLiteral("Дальше")));
  QTRY_VERIFY2(ViewerText().contains(shown ? QStringLiteral("глубоко") : refused),
               qPrintable(ViewerText()));
  QCOMPARE(GameState(), before);
  QVERIFY(BackToGame());
  Type(QStringLiteral("2"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
}

// Documents made to freeze the game (Qt reads some shapes in a time that
// grows with their square: 20,000 nested <b> took 13 s, a list of 12,000
// items 20 s; 3,000 pictures took 25 s, each looked up in the whole page) or
// to overflow the sizes of a picture (width="2000000000" is undefined
// behaviour that the sanitizer build aborts on): each is refused with a
// word in the viewer or shown, the same documents at the limits are shown
// whole, and the game plays on.  (HelpTiming measures how long each takes.)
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

  Press(Qt::Key_F1);
  QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
  const QString text = ViewerText();
  if (!help.Refused.isEmpty()) {
    QVERIFY2(text.startsWith(QStringLiteral("Файл справки ")) && text.contains(help.Refused),
             qPrintable(text.left(300)));
  } else {
    QVERIFY2(text.contains(help.Shows), qPrintable(text.left(300)));
    // Laid out whole: every picture it shows is the picture, decoded no
    // larger than it is.
    Viewer()->Browser()->document()->size();
    for (const QString& name : {QStringLiteral("s.png"), QStringLiteral("s.png?0")}) {
      if (!help.Bytes.contains(("\"" + name + "\"").toUtf8())) continue;
      const QImage picture = ImageOfPage(name);
      QVERIFY2(picture != THelpBrowser::MissingPicture(), qPrintable(name));
      QVERIFY2(!picture.isNull() && picture.width() <= 16 && picture.height() <= 16,
               qPrintable(name));
      QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::darkBlue));
    }
  }
  QCOMPARE(GameState(), before);
  QVERIFY(BackToGame());
  Type(QStringLiteral("2"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
}

namespace {

// How deeply Qt nests the blocks of a page it has read: the tables around
// each, its list's level and its quotation level.
int QtNesting(const QString& page, bool html) {
  QTextDocument doc;
  if (html)
    doc.setHtml(page);
  else
    doc.setMarkdown(page);
  int deepest = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    int depth = 0;
    for (QTextFrame* f = doc.frameAt(b.position()); f != nullptr && f != doc.rootFrame();
         f = f->parentFrame())
      ++depth;
    if (const QTextList* list = b.textList()) depth += list->format().indent();
    depth += b.blockFormat().intProperty(QTextFormat::BlockQuoteLevel);
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

QByteArray Nested(int levels, const QByteArray& open, const QByteArray& close = {}) {
  return Repeated(open, levels) + "x" + Repeated(close, levels);
}

}  // namespace

// The measure of a page before Qt reads it reads the tags as Qt does, so a
// page cannot hide its nesting from it (in a quoted attribute, behind a
// character reference, in tags that Qt closes on its own), and it does not
// refuse what Qt builds flat (paragraphs and items left open, elements
// closed with "/>", comments).  Each page is also read by Qt: the measure
// is never below the nesting Qt builds.
void AboutHelpTest::pageMeasureCountsNoLessThanQtBuilds_data() {
  QTest::addColumn<QByteArray>("page");
  QTest::addColumn<bool>("html");
  QTest::addColumn<bool>("shown");
  const QByteArray cell = "<table><tr><td>";
  QTest::newRow("9 nested tables") << Nested(9, cell) << true << false;
  QTest::newRow("9 tables in quoted \"/>\"")
      << Nested(9, "<table title=\"/>\"><tr title='/>'><td title=\"a>b\">") << true << false;
  QTest::newRow("9 tables named by references")
      << Nested(9, "<&#116;able><tr><td>") << true << false;
  QTest::newRow("9 tables, their cells left open, style with display")
      << "<style>td { display: block }</style>" + Nested(9, "<table><tr><td><p>") << true << false;
  QTest::newRow("40 <b> in quoted \"/>\"") << Nested(40, "<b title=\"/>\">") << true << false;
  QTest::newRow("40 <b> closed with />") << Repeated("<b/>", 40) + "x" << true << true;
  QTest::newRow("40 <b> in a comment") << "<!--" + Nested(40, "<b>") + "-->x" << true << true;
  QTest::newRow("200 paragraphs left open") << Repeated("<p>x<b>y", 200) << true << true;
  QTest::newRow("200 items left open") << "<ul>" + Repeated("<li>x", 200) << true << true;
  QTest::newRow("200 cells left open")
      << "<table>" + Repeated("<tr><td>x<td>y", 100) + "</table>" << true << true;
  QTest::newRow("8 tables, cells left open") << Nested(8, cell) << true << true;
  QTest::newRow("12 lists in Markdown") << [] {
    QByteArray md;
    for (int i = 0; i < 12; ++i) md += QByteArray(2 * i, ' ') + "- x\n";
    return md;
  }() << false << false;
  QTest::newRow("6 lists in Markdown") << [] {
    QByteArray md;
    for (int i = 0; i < 6; ++i) md += QByteArray(2 * i, ' ') + "- x\n";
    return md;
  }() << false << true;
  QTest::newRow("9 quotes in Markdown") << QByteArray(">>>>>>>>> x\n") << false << false;
  QTest::newRow("9 tables in Markdown's HTML") << "Text\n\n" + Nested(9, cell) + "\n"
                                               << false << false;
}

void AboutHelpTest::pageMeasureCountsNoLessThanQtBuilds() {
  QFETCH(QByteArray, page);
  QFETCH(bool, html);
  QFETCH(bool, shown);
  const QString text = QString::fromUtf8(page);
  const THelpPageShape shape = MeasureHelpPage(text, html);
  // (The measure stops as soon as the page is over a limit.)
  const int qt = std::min(QtNesting(text, html), kHelpNestingLimit + 1);
  QVERIFY2(shape.Nesting >= qt, qPrintable(QStringLiteral("%1 < %2").arg(shape.Nesting).arg(qt)));
  QCOMPARE(CheckHelpPage(text, html).isEmpty(), shown);
}

// The help on a disk that stops answering (a FUSE mount or NFS, here the
// test file system): whichever of its files hangs (looking for the
// document, opening or reading it, a picture, a style sheet, a page it
// links to), the viewer says within about a second that the disk does not
// answer, the game plays on, a page's other pictures and style sheets are
// not waited for again, and once the disk answers again F1 shows the help.
void AboutHelpTest::helpOnADiskThatHangs_data() {
  QTest::addColumn<QString>("rule");     // of the test file system
  QTest::addColumn<QString>("said");     // in the viewer, after the first F1
  QTest::addColumn<QString>("hanging");  // the operation that hangs, as logged
  QTest::newRow("looking for the document")
      << "getattr /zumbhelp.hlp hang"
      << "Файл справки zumbhelp.hlp не найден: диск не отвечает."
      << "getattr /zumbhelp.hlp";
  QTest::newRow("opening the document") << "open /zumbhelp.hlp hang"
                                        << "не показан: диск не отвечает."
                                        << "open /zumbhelp.hlp";
  QTest::newRow("reading the document") << "read /zumbhelp.hlp hang"
                                        << "не показан: диск не отвечает."
                                        << "read /zumbhelp.hlp";
  QTest::newRow("reading its pictures") << "read /s.png hang"
                                        << "Начало справки"
                                        << "read /s.png";
  QTest::newRow("reading its style sheets") << "read /a.css hang"
                                            << "Начало справки"
                                            << "read /a.css";
  QTest::newRow("reading a page it links to") << "read /second.html hang"
                                              << "second.html не показан: диск не отвечает."
                                              << "read /second.html";
}

void AboutHelpTest::helpOnADiskThatHangs() {
#ifndef ZUMBAROK_FAULTFS
  QSKIP("built without the test file system (libfuse3)");
#else
  QFETCH(QString, rule);
  QFETCH(QString, said);
  QFETCH(QString, hanging);
  WindowFixture fx;
  QVERIFY(fx.Show());
  QTemporaryDir work;
  FaultFs fs(work.path().toStdString());
  if (!fs.ok()) QSKIP(fs.why().c_str());
  const QString backing = QString::fromStdString(fs.Backing());
  QByteArray pictures;
  for (int i = 0; i < 5; ++i) pictures += "<img src=\"s.png?" + QByteArray::number(i) + "\">";
  QByteArray styles;
  for (int i = 0; i < 5; ++i)
    styles +=
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"a.css?" + QByteArray::number(i) + "\">";
  QVERIFY(WriteFile(backing + "/a.css", "p { color: black }"));
  QVERIFY(WriteFile(backing + "/zumbhelp.hlp",
                    "<html><head>" + styles + "</head><body><p>Начало справки</p>" + pictures +
                        "<p><a href=\"second.html\">Вторая</a></p></body></html>"));
  QVERIFY(WriteFile(backing + "/second.html", Page("Вторая страница")));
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

  fs.SetRules(rule.toStdString() + "\n");
  Press(Qt::Key_F1);
  QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
  if (hanging.contains(QStringLiteral("second"))) QVERIFY(ClickLink(QStringLiteral("Вторая")));
  QTRY_VERIFY2(ViewerText().contains(said), qPrintable(ViewerText()));
  QVERIFY2(fs.Count(hanging.toStdString() + " hang") >= 1, fs.Log().c_str());
  if (hanging.contains(QStringLiteral("s.png")) || hanging.contains(QStringLiteral("a.css"))) {
    // Laid out: the pictures are asked for, the disk is waited for once.
    Viewer()->Browser()->document()->size();
    for (int i = 0; i < 5; ++i)
      QVERIFY(ImageOfPage(QStringLiteral("s.png?%1").arg(i)) == THelpBrowser::MissingPicture());
    QCOMPARE(fs.Count(hanging.toStdString() + " hang"), 1);
  }
  // The game plays on meanwhile.
  QCOMPARE(GameState(), before);
  QVERIFY(BackToGame());
  Type(QStringLiteral("2"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));

  // The disk answers again: the help is shown, pictures and all.
  fs.SetRules("");
  Press(Qt::Key_F1);
  Press(Qt::Key_Escape);
  Press(Qt::Key_F1);
  QVERIFY2(ViewerText().contains(QStringLiteral("Начало справки")), qPrintable(ViewerText()));
  Viewer()->Browser()->document()->size();
  QCOMPARE(ImageOfPage(QStringLiteral("s.png?4")).pixelColor(0, 0), QColor(Qt::darkBlue));
  Viewer()->close();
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
  Press(Qt::Key_F1);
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
  Press(Qt::Key_Escape);
  QVERIFY(!Viewer()->isVisible());
  {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QVERIFY(image.save(QStringLiteral("photo.png"), "PNG"));
  }
  Press(Qt::Key_F1);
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
  const QUrl help = QUrl::fromLocalFile(QDir::current().canonicalPath() + "/zumbhelp.hlp");

  for (const QString& link : {QStringLiteral("Сайт"), QStringLiteral("Почта")}) {
    Press(Qt::Key_F1);
    QVERIFY(ViewerText().contains(QStringLiteral("Начало справки")));
    QVERIFY(ClickLink(link));
    QTRY_VERIFY2(ViewerText().contains(QStringLiteral("не показан")), qPrintable(ViewerText()));
    QVERIFY(spy.opened.isEmpty());
    // Closed and opened again: the help document, and its own links work.
    Press(Qt::Key_Escape);
    QVERIFY(!Viewer()->isVisible());
    Press(Qt::Key_F1);
    QCOMPARE(Viewer()->Browser()->source(), help);
    QVERIFY2(ViewerText().contains(QStringLiteral("Начало справки")), qPrintable(ViewerText()));
    QVERIFY(ClickLink(QStringLiteral("Вторая")));
    QTRY_VERIFY2(ViewerText().contains(QStringLiteral("Вторая страница")),
                 qPrintable(ViewerText()));
    Press(Qt::Key_Escape);
  }

  Press(Qt::Key_F1);
  QScrollBar* bar = Viewer()->Browser()->verticalScrollBar();
  QCOMPARE(bar->value(), 0);
  QVERIFY(ClickLink(QStringLiteral("Вниз")));
  QTRY_VERIFY(bar->value() > 0);
  QCOMPARE(Viewer()->Browser()->source().adjusted(QUrl::RemoveFragment), help);
  QVERIFY(spy.opened.isEmpty());
  QVERIFY(BackToGame());
}

void AboutHelpTest::minimisedViewerComesBackOnF1() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(WriteFile(QStringLiteral("zumbhelp.hlp"), Page("Страница")));
  Press(Qt::Key_F1);
  QPointer<THelpViewer> viewer = Viewer();
  QVERIFY(viewer != nullptr);
  viewer->showMinimized();
  QTRY_VERIFY(viewer->isMinimized());
  QVERIFY(BackToGame());
  Press(Qt::Key_F1);
  QTRY_VERIFY(!viewer->isMinimized());
  QVERIFY(viewer->isVisible());
  QVERIFY(HasKeyboard(viewer));
  QCOMPARE(ViewerCount(), 1);
}

QTEST_MAIN(AboutHelpTest)
#include "AboutHelpTest.moc"
