#include "SAbutBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// The icon's pixels: a C array named zumbarok_xpm.  This is the one unit
// that includes it.
#include "zumbarok.xpm"

TAboutBox* AboutBox = nullptr;

QPixmap ZumbarokPixmap() {
  return QPixmap(zumbarok_xpm);
}

QIcon ZumbarokIcon() {
  return QIcon(ZumbarokPixmap());
}

// ---------------------------------------------------------------------------
// The About box

TAboutBox::TAboutBox() : TForm(QStringLiteral("О программе"), 242, 164) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QWidget* c = Client();

  // Made first, so that it lies beneath the icon and the texts it frames.
  Bevel1 = new QFrame(c);
  Bevel1->setGeometry(8, 8, 225, 113);
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);  // an etched, lowered line
  Bevel1->setLineWidth(1);
  Bevel1->setMidLineWidth(0);

  Label1 = new TLabel(c, QStringLiteral("Зумбарок"), 66, 16, 0, 20, true);
  QFont title = DesignFont(true);
  title.setPixelSize(16);
  Label1->setFont(title);
  Label1->SetCaption(Label1->Caption());  // sizes itself again, in its own font

  Label2 = new TLabel(c, QStringLiteral("Версия 1.2"), 142, 40, 55, 13, true);
  Label4 = new TLabel(c, QStringLiteral("14 октября 2000 г."), 134, 72, 94, 13, true);

  Image1 = new QLabel(c);
  Image1->setPixmap(ZumbarokPixmap());
  Image1->setGeometry(14, 16, 32, 32);
  Image1->setAccessibleName(QStringLiteral("Значок игры"));

  Label5 =
      new TLabel(c, QStringLiteral("Оригинальный алгоритм - май 2000 г."), 32, 96, 193, 13, true);

  BitBtn1 = new TButton(c, QStringLiteral("OK"), 81, 128, 75, 25);
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtn1->setDefault(true);  // drawn as the default button
  DefaultButton = BitBtn1;    // Return closes the box; there is no cancel button

  BitBtn1->OnClick = [this](QObject* s) { BitBtn1Click(s); };
}

void TAboutBox::BitBtn1Click(QObject*) {
  ModalResult = mrOk;
  Close();
}

// ---------------------------------------------------------------------------
// Help

QStringList HelpFileCandidates(const QString& helpFile) {
  QStringList places = {QDir::current().absoluteFilePath(helpFile),
                        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(helpFile)};
#ifdef ZUMBAROK_DATADIR
  places << QDir(QStringLiteral(ZUMBAROK_DATADIR)).absoluteFilePath(helpFile);
#endif
  return places;
}

QString FindHelpFile(const QString& helpFile) {
  if (helpFile.isEmpty()) return {};
  for (const QString& place : HelpFileCandidates(helpFile))
    if (QFileInfo(place).isFile()) return place;
  return {};
}

THelpViewer::THelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QStringLiteral("Зумбарок — справка"));
  browser_ = new QTextBrowser(this);
  browser_->setOpenExternalLinks(true);
  browser_->setAccessibleName(QStringLiteral("Справка"));
  // The windows' design font is small for reading pages of text.
  QFont reading = browser_->font();
  reading.setPixelSize(14);
  browser_->setFont(reading);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  setFocusProxy(browser_);
  resize(620, 480);
}

void THelpViewer::ShowMessage(const QString& text) {
  browser_->setPlainText(text);
}

void THelpViewer::Load(const QString& helpFile) {
  const QString path = FindHelpFile(helpFile);
  if (path.isEmpty()) {
    QString text =
        QStringLiteral("Файл справки %1 не найден.\n\nОн искался здесь:\n").arg(helpFile);
    for (const QString& place : HelpFileCandidates(helpFile))
      text += QStringLiteral("  ") + place + u'\n';
    ShowMessage(text);
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessage(
        QStringLiteral("Не удалось открыть файл справки %1: %2").arg(path, file.errorString()));
    return;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    ShowMessage(
        QStringLiteral("Не удалось прочитать файл справки %1: %2").arg(path, file.errorString()));
    return;
  }
  // The help document is HTML or Markdown, in UTF-8; links inside it are
  // resolved against the file's own directory.
  const QString text = QString::fromUtf8(bytes);
  browser_->document()->setBaseUrl(QUrl::fromLocalFile(path));
  if (Qt::mightBeRichText(text))
    browser_->setHtml(text);
  else
    browser_->setMarkdown(text);
  browser_->document()->setBaseUrl(QUrl::fromLocalFile(path));
}

// Escape closes the viewer.  This is a convenience of our own help window,
// not one of the game's key rules: the game's windows never see the key.
void THelpViewer::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

// The keyboard goes back to the window that opened the help.
void THelpViewer::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (e->isAccepted() && parentWidget() != nullptr && parentWidget()->isVisible())
    parentWidget()->activateWindow();
}

THelpViewer* ShowHelp(QWidget* owner, const QString& helpFile) {
  auto* viewer = owner->findChild<THelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
  const bool fresh = viewer == nullptr || !viewer->isVisible();
  if (viewer == nullptr) viewer = new THelpViewer(owner);
  if (fresh) {
    // A viewer that was closed reads the file again: it may have changed
    // or appeared meanwhile.  An open one keeps its page and its place.
    viewer->Load(helpFile);
    // Beside the owner, a little down and to the right, within the screen.
    QPoint at = owner->frameGeometry().topLeft() + QPoint(40, 40);
    if (const QScreen* screen = owner->screen()) {
      const QRect area = screen->availableGeometry();
      at.setX(
          std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - viewer->width())));
      at.setY(
          std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - viewer->height())));
    }
    viewer->move(at);
  }
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}
