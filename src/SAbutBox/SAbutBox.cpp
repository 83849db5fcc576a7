#include "SAbutBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The icon's pixels: a C array named zumbarok_xpm.  This is the one unit
// that includes it.
#include "zumbarok.xpm"

TAboutBox* AboutBox = nullptr;

QPixmap ZumbarokPixmap() {
  return QPixmap(zumbarok_xpm);
}

QIcon ZumbarokIcon() {
  QIcon icon(ZumbarokPixmap());
  // The scalable drawing rendered larger at build time, for high-dpi screens.
  for (int size : {64, 128})
    icon.addFile(QStringLiteral(":/icons/zumbarok-%1.png").arg(size), QSize(size, size));
  return icon;
}

// ---------------------------------------------------------------------------
// The About box

TAboutBox::TAboutBox() : TForm(QStringLiteral("О программе"), 242, 164) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetDesignedPosition(215, 135);  // not centred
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
  // Drawn at the screen's own resolution: sharp at any scale factor.
  Image1->setPixmap(ZumbarokIcon().pixmap(QSize(32, 32), Image1->devicePixelRatioF()));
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
    if (QFileInfo::exists(place)) return place;
  return {};
}

QString ReadHelpFile(const QString& path, QByteArray& bytes) {
  bytes.clear();
  const QByteArray name = QFile::encodeName(path);
  // Looked at before opening, as opening some devices does something; and
  // checked again on what was opened, in case the file was swapped meanwhile.
  struct stat st {};
  if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
    return QStringLiteral("это не обычный файл");
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return QStringLiteral("не удалось открыть: ") + QString::fromLocal8Bit(strerror(errno));
  const auto closeFile = qScopeGuard([fd] { ::close(fd); });
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return QStringLiteral("это не обычный файл");
  // At most one byte more than the limit is read: enough to tell a file that
  // is too large, however large it is or grows meanwhile.
  QByteArray buffer(kHelpSizeLimit + 1, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, size_t(buffer.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      return QStringLiteral("не удалось прочитать: ") + QString::fromLocal8Bit(strerror(errno));
    if (n == 0) break;
    got += n;
  }
  if (got > kHelpSizeLimit) return QStringLiteral("он больше %1 КБ").arg(kHelpSizeLimit / 1024);
  buffer.truncate(got);
  bytes = buffer;
  return {};
}

QString DecodeHelpText(const QByteArray& bytes, QString& text) {
  text.clear();
  QStringDecoder utf8(QStringConverter::Utf8);
  QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) return QStringLiteral("это не текст в кодировке UTF-8");
  for (const QChar c : std::as_const(decoded)) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\f' && u != u'\r')
      return QStringLiteral("это не текст в кодировке UTF-8");
  }
  text = std::move(decoded);
  return {};
}

// ---------------------------------------------------------------------------
// The help's browser

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {}

void THelpBrowser::SetFolder(const QString& folder) {
  folder_ = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

QString THelpBrowser::FileInFolder(const QUrl& url) const {
  if (folder_.isEmpty()) return {};
  // Names reach here resolved against the document's base URL; one that is
  // still relative is resolved against the folder all the same.
  const QString prefix = folder_.endsWith(u'/') ? folder_ : folder_ + u'/';
  const QUrl full = url.isRelative() ? QUrl::fromLocalFile(prefix).resolved(url) : url;
  if (!full.isLocalFile()) return {};
  // The real place, with links followed and "." and ".." gone; empty when
  // there is no such file.
  const QString real = QFileInfo(full.toLocalFile()).canonicalFilePath();
  if (real.isEmpty() || !real.startsWith(prefix)) return {};
  return real;
}

QImage THelpBrowser::MissingPicture() {
  QImage mark(16, 16, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  QPainter painter(&mark);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 15, 15);
  painter.drawLine(0, 0, 15, 15);
  painter.drawLine(0, 15, 15, 0);
  return mark;
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  const QString path = FileInFolder(name);
  QByteArray bytes;
  QString why =
      path.isEmpty() ? QStringLiteral("он лежит не в папке справки") : ReadHelpFile(path, bytes);
  if (type == QTextDocument::ImageResource) {
    // Decoded here, and never null: for a picture that it gets no image of,
    // Qt would read the file by its name on its own, from anywhere.
    QImage picture;
    if (why.isEmpty()) picture = QImage::fromData(bytes);
    return picture.isNull() ? MissingPicture() : picture;
  }
  QString text;
  if (why.isEmpty()) why = DecodeHelpText(bytes, text);
  if (why.isEmpty()) return text;
  if (type == QTextDocument::HtmlResource || type == QTextDocument::MarkdownResource)
    return QStringLiteral("<p>Файл %1 не показан: %2.</p>")
        .arg(name.toDisplayString(QUrl::PreferLocalFile).toHtmlEscaped(), why);
  return QString();  // a style sheet
}

// ---------------------------------------------------------------------------
// The help's window

THelpViewer::THelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QStringLiteral("Зумбарок — справка"));
  browser_ = new THelpBrowser(this);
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
  browser_->SetFolder(QString());
  browser_->document()->setBaseUrl(QUrl());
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
  QByteArray bytes;
  QString text;
  QString why = ReadHelpFile(path, bytes);
  if (why.isEmpty()) why = DecodeHelpText(bytes, text);
  if (!why.isEmpty()) {
    ShowMessage(QStringLiteral("Файл справки %1 не показан: %2.").arg(path, why));
    return;
  }
  // The document is HTML or Markdown.  What it refers to is looked for
  // relative to where the file really is, and only there.
  const QFileInfo real(QFileInfo(path).canonicalFilePath());
  browser_->SetFolder(real.absolutePath());
  browser_->document()->setBaseUrl(QUrl::fromLocalFile(real.absoluteFilePath()));
  if (Qt::mightBeRichText(text))
    browser_->setHtml(text);
  else
    browser_->setMarkdown(text);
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
    // On Wayland the compositor places every window; a move would be lost.
    if (CanPlaceWindows()) viewer->move(at);
  }
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}
