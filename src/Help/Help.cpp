// SPDX-License-Identifier: GPL-3.0-or-later
#include "Help.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "Form.h"
#include "Language.h"
#include "SmallFile.h"

// ---------------------------------------------------------------------------
// Finding and reading the help

QString HelpFileInLanguage(const QString& helpFile, const QString& language) {
  if (helpFile.isEmpty() || language == kSourceLanguage) return helpFile;
  const qsizetype slash = helpFile.lastIndexOf(u'/');
  const qsizetype dot = helpFile.lastIndexOf(u'.');
  if (dot <= slash + 1) return helpFile + u'.' + language;
  return helpFile.left(dot) + u'.' + language + helpFile.mid(dot);
}

namespace {

// The places of one file name, in the order of the lookup.
QStringList PlacesOf(const QString& name) {
  const QDir exe(QCoreApplication::applicationDirPath());
  QStringList places = {
      QDir::current().absoluteFilePath(name), exe.absoluteFilePath(name),
      QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/zumbarok/") + name))};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    places << QDir(data).absoluteFilePath(QStringLiteral("zumbarok/") + name);
#ifdef ZUMBAROK_DATADIR
  places << QDir(QStringLiteral(ZUMBAROK_DATADIR)).absoluteFilePath(name);
#endif
  return places;
}

}  // namespace

QStringList HelpFileCandidates(const QString& helpFile) {
  // The help in the game's language wherever it is, before the Russian one
  // anywhere: a player reads the help in the language the game speaks when
  // it has been written.
  QStringList places;
  const QString translated = HelpFileInLanguage(helpFile, GameLanguage());
  if (translated != helpFile) places = PlacesOf(translated);
  places << PlacesOf(helpFile);
  places.removeDuplicates();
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
  TSmallFile file = ReadSmallFile(path, kHelpSizeLimit);
  switch (file.State) {
    case TSmallFile::Status::Ok:
      break;
    case TSmallFile::Status::Missing:
      return QCoreApplication::translate("Help", "его нет");
    case TSmallFile::Status::NotRegular:
      return QCoreApplication::translate("Help", "это не обычный файл");
    case TSmallFile::Status::OpenFailed:
      return QCoreApplication::translate("Help", "не удалось открыть: %1")
          .arg(SystemErrorText(file.Error));
    case TSmallFile::Status::ReadFailed:
      return QCoreApplication::translate("Help", "не удалось прочитать: %1")
          .arg(SystemErrorText(file.Error));
  }
  if (file.Truncated)
    return QCoreApplication::translate("Help", "он больше %1 КБ").arg(kHelpSizeLimit / 1024);
  bytes = std::move(file.Bytes);
  return {};
}

QString DecodeHelpText(const QByteArray& bytes, QString& text) {
  text.clear();
  QStringDecoder utf8(QStringConverter::Utf8);
  QString decoded = utf8.decode(bytes);
  const QString notText = QCoreApplication::translate("Help", "это не текст в кодировке UTF-8");
  if (utf8.hasError()) return notText;
  for (const QChar c : std::as_const(decoded)) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\f' && u != u'\r') return notText;
  }
  text = std::move(decoded);
  return {};
}

bool IsHtmlPage(const QString& text) {
  return Qt::mightBeRichText(text);
}

namespace {

// How deeply a block stands in its page: the frames (tables) around it, its
// list's level, its indentation and its level of quotation.
int NestingOf(const QTextBlock& block) {
  int depth = 0;
  const QTextDocument* doc = block.document();
  for (QTextFrame* f = doc->frameAt(block.position()); f != nullptr && f != doc->rootFrame();
       f = f->parentFrame())
    ++depth;
  if (const QTextList* list = block.textList()) depth += list->format().indent();
  depth += block.blockFormat().indent();
  depth += block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel);
  return depth;
}

// How deeply the HTML source nests its tables, lists, quotes and divisions,
// counted on the tags as written: Qt closes some of them on its own, so
// this can only count more levels than Qt builds, never fewer.
int TagNesting(const QString& html) {
  static const QStringList kNesting = {QStringLiteral("table"),      QStringLiteral("ul"),
                                       QStringLiteral("ol"),         QStringLiteral("dl"),
                                       QStringLiteral("blockquote"), QStringLiteral("div")};
  int depth = 0;
  int deepest = 0;
  for (qsizetype i = html.indexOf(u'<'); i >= 0; i = html.indexOf(u'<', i + 1)) {
    if (html.mid(i, 4) == QLatin1String("<!--")) {
      i = html.indexOf(QLatin1String("-->"), i + 4);
      if (i < 0) break;
      continue;
    }
    qsizetype at = i + 1;
    const bool closing = at < html.size() && html[at] == u'/';
    if (closing) ++at;
    qsizetype end = at;
    while (end < html.size() && html[end].isLetterOrNumber()) ++end;
    if (!kNesting.contains(html.mid(at, end - at).toLower())) continue;
    depth = closing ? std::max(0, depth - 1) : depth + 1;
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

}  // namespace

QString CheckHelpPage(const QString& text, bool html) {
  // Parsed into a document of its own, which is never laid out: parsing
  // costs little at any depth, laying out is what takes the time.
  QTextDocument scratch;
  if (html)
    scratch.setHtml(text);
  else
    scratch.setMarkdown(text);
  int deepest = html ? TagNesting(text) : 0;
  for (QTextBlock b = scratch.begin(); b.isValid(); b = b.next())
    deepest = std::max(deepest, NestingOf(b));
  if (deepest > kHelpNestingLimit)
    return QCoreApplication::translate("Help",
                                       "в нём таблицы, списки или цитаты вложены глубже %1 уровней")
        .arg(kHelpNestingLimit);
  return {};
}

// ---------------------------------------------------------------------------
// The help's browser

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Links are followed here, never by the desktop's URL opener.
  setOpenExternalLinks(false);
  setOpenLinks(false);
  // A caret the keyboard moves, line by line, that a screen reader follows;
  // Tab still goes from link to link.
  setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
  connect(this, &QTextBrowser::anchorClicked, this, &THelpBrowser::FollowLink);
}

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

// A place in this page scrolls there; anything else is opened as a page of
// the help, where loadResource decides what may be shown.
void THelpBrowser::FollowLink(const QUrl& link) {
  const QUrl target = source().isEmpty() ? link : source().resolved(link);
  if (target.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment) &&
      target.hasFragment()) {
    scrollToAnchor(target.fragment());
    return;
  }
  setSource(target);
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

// The size the page gives a picture (its width and height attributes), or
// an invalid size when it gives none.
QSize THelpBrowser::ShownSize(const QUrl& name) const {
  const QTextDocument* doc = document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QTextImageFormat image = format.toImageFormat();
      if (doc->baseUrl().resolved(QUrl(image.name())) != name) continue;
      const int w = qRound(image.width());
      const int h = qRound(image.height());
      if (w > 0 || h > 0) return QSize(w, h);
    }
  }
  return {};
}

QImage THelpBrowser::LoadPicture(const QString& path, const QUrl& name) {
  QByteArray bytes;
  if (!ReadHelpFile(path, bytes).isEmpty()) return MissingPicture();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // The size is read from the file's header, before anything is decoded.
  const QSize natural = reader.size();
  if (natural.isEmpty() || natural.width() > kHelpPictureSide ||
      natural.height() > kHelpPictureSide ||
      qint64(natural.width()) * natural.height() * 4 > kHelpPictureBytes)
    return MissingPicture();
  // Decoded at the size the page shows it (at the screen's resolution), never
  // larger than the picture is.
  QSize shown = ShownSize(name);
  if (shown.width() > 0 || shown.height() > 0) {
    if (shown.width() <= 0) shown.setWidth(natural.width() * shown.height() / natural.height());
    if (shown.height() <= 0) shown.setHeight(natural.height() * shown.width() / natural.width());
    const qreal ratio = devicePixelRatioF();
    shown = QSize(qCeil(shown.width() * ratio), qCeil(shown.height() * ratio));
    if (shown.width() < natural.width() && shown.height() < natural.height() && !shown.isEmpty())
      reader.setScaledSize(shown);
  }
  const QString key = path + u'@' + QString::number(reader.scaledSize().width()) + u'x' +
                      QString::number(reader.scaledSize().height());
  if (const auto it = pictures_.constFind(key); it != pictures_.constEnd()) return *it;
  const qint64 cost = reader.scaledSize().isValid()
                          ? qint64(reader.scaledSize().width()) * reader.scaledSize().height() * 4
                          : qint64(natural.width()) * natural.height() * 4;
  if (pictureBytes_ + cost > kHelpPicturesBytes) return MissingPicture();
  QImage picture = reader.read();
  if (picture.isNull()) return MissingPicture();
  pictureBytes_ += picture.sizeInBytes();
  pictures_.insert(key, picture);
  return picture;
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  const QString path = FileInFolder(name);
  if (type == QTextDocument::ImageResource) {
    // Decoded here, and never null: for a picture that it gets no image of,
    // Qt would read the file by its name on its own, from anywhere.
    return path.isEmpty() ? MissingPicture() : LoadPicture(path, name);
  }
  QByteArray bytes;
  QString why;
  if (path.isEmpty())
    why = name.isLocalFile() || name.isRelative()
              ? QCoreApplication::translate("Help", "он лежит не в папке справки")
              : QCoreApplication::translate("Help", "справка открывает только свои страницы");
  else
    why = ReadHelpFile(path, bytes);
  QString text;
  if (why.isEmpty()) why = DecodeHelpText(bytes, text);
  const bool page = type == QTextDocument::HtmlResource || type == QTextDocument::MarkdownResource;
  if (why.isEmpty() && page) why = CheckHelpPage(text, type == QTextDocument::HtmlResource);
  if (why.isEmpty()) return text;
  if (page)
    return QCoreApplication::translate("Help", "<p>Файл %1 не показан: %2.</p>")
        .arg(name.toDisplayString(QUrl::PreferLocalFile).toHtmlEscaped(), why);
  return QString();  // a style sheet
}

// ---------------------------------------------------------------------------
// The help's window

THelpViewer::THelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QCoreApplication::translate("Help", "Зумбарок — справка"));
  browser_ = new THelpBrowser(this);
  browser_->setAccessibleName(QCoreApplication::translate("Help", "Справка"));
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
  browser_->clearHistory();
  browser_->document()->setBaseUrl(QUrl());
  browser_->setPlainText(text);
}

void THelpViewer::Load(const QString& helpFile) {
  const QString path = FindHelpFile(helpFile);
  if (path.isEmpty()) {
    QString text =
        QCoreApplication::translate("Help", "Файл справки %1 не найден.\n\nОн искался здесь:\n")
            .arg(helpFile);
    for (const QString& place : HelpFileCandidates(helpFile))
      text += QStringLiteral("  ") + place + u'\n';
    ShowMessage(text);
    return;
  }
  QByteArray bytes;
  QString text;
  QString why = ReadHelpFile(path, bytes);
  if (why.isEmpty()) why = DecodeHelpText(bytes, text);
  const bool html = IsHtmlPage(text);
  if (why.isEmpty()) why = CheckHelpPage(text, html);
  if (!why.isEmpty()) {
    ShowMessage(
        QCoreApplication::translate("Help", "Файл справки %1 не показан: %2.").arg(path, why));
    return;
  }
  // The document is HTML or Markdown.  What it refers to is looked for
  // relative to where the file really is, and only there.  Every opening
  // starts afresh from the document itself, whatever page was shown last.
  const QFileInfo real(QFileInfo(path).canonicalFilePath());
  browser_->SetFolder(real.absolutePath());
  const QUrl url = QUrl::fromLocalFile(real.absoluteFilePath());
  browser_->clearHistory();
  if (browser_->source() == url)
    browser_->reload();
  else
    browser_->setSource(url, html ? QTextDocument::HtmlResource : QTextDocument::MarkdownResource);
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
  // The owner deletes the viewer, but the window system does not know the
  // viewer as the owner's: a dialog shown modally over the game blocks the
  // game's windows only, and the help stays usable beside it.
  viewer->winId();
  viewer->windowHandle()->setTransientParent(nullptr);
  if (fresh) {
    // A viewer that was closed reads the file again: it may have changed
    // or appeared meanwhile.  An open one keeps its page and its place.
    viewer->Load(helpFile);
    // Beside the owner, a little down and to the right, within the screen.
    PlaceWindow(viewer, owner->frameGeometry().topLeft() + QPoint(40, 40));
  }
  // A minimised viewer comes back as it was.
  if (viewer->isMinimized()) viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}
