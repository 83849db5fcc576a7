// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpViewer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Accessibility.h"
#include "Form.h"
#include "Help.h"
#include "Logging.h"

// ---------------------------------------------------------------------------
// The help's browser

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Read by a screen reader from its first line, line by line as the page
  // has its lines, its dashes and quotation marks as pauses.
  ReadAsPage(this);
  // The sizes of the pictures are collected again once the page changes
  // (before it is laid out again).
  connect(document(), &QTextDocument::contentsChange, this, [this] { shownSizesKnown_ = false; });
  // Links are followed here, never by the desktop's URL opener.
  setOpenExternalLinks(false);
  setOpenLinks(false);
  // A caret the keyboard moves, line by line, that a screen reader follows;
  // Tab still goes from link to link.
  setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
  connect(this, &QTextBrowser::anchorClicked, this, &THelpBrowser::FollowLink);
}

QUrl THelpBrowser::UrlOf(const QByteArray& name) {
  QUrl url;
  url.setScheme(kHelpScheme);
  url.setPath(u'/' + QString::fromLatin1(name.toPercentEncoding("/")), QUrl::StrictMode);
  return url;
}

// The file in the help's folder that a URL of the help names, as bytes:
// its path is taken percent-encoded, so that whatever bytes the name has
// reach the disk as they are.  Names reach here resolved against the
// document's base URL; one that is still relative is resolved against the
// folder all the same.  Empty for a URL that is not one of the help's.
QByteArray THelpBrowser::FileOf(const QUrl& name) const {
  if (folder_.isEmpty()) return {};
  const QUrl url = name.isRelative() ? UrlOf({}).resolved(name) : name;
  if (url.scheme() != kHelpScheme) return {};
  QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  while (path.startsWith('/')) path.remove(0, 1);
  if (path.isEmpty() || path.contains('\0')) return {};
  return folder_ + path;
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

namespace {

// A side the page gives a picture, as a size it may be decoded at: none (0)
// unless it is a positive number; never more than the largest picture the
// help decodes, which is no smaller than a picture it shows.
qreal ShownSide(qreal side) {
  if (!std::isfinite(side) || side <= 0) return 0;
  return std::min(side, qreal(kHelpPictureSide));
}

}  // namespace

// The size the page gives a picture (its width and height attributes), each
// side 0 where it gives none.  Collected for every picture of the page in
// one pass over the page, the first time a picture is asked for after the
// page changed: Qt asks for each picture as it lays the page out.
QSizeF THelpBrowser::ShownSize(const QUrl& name) {
  if (!shownSizesKnown_) {
    shownSizes_.clear();
    const QTextDocument* doc = document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat()) continue;
        const QTextImageFormat image = format.toImageFormat();
        const QUrl url = doc->baseUrl().resolved(QUrl(image.name()));
        if (shownSizes_.contains(url)) continue;
        const QSizeF shown(ShownSide(image.width()), ShownSide(image.height()));
        if (shown.width() > 0 || shown.height() > 0) shownSizes_.insert(url, shown);
      }
    }
    shownSizesKnown_ = true;
  }
  return shownSizes_.value(name);
}

QImage THelpBrowser::LoadPicture(QByteArray bytes, const QByteArray& path, const QUrl& name) {
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // The size is read from the file's header, before anything is decoded.
  const QSize natural = reader.size();
  if (natural.isEmpty() || natural.width() > kHelpPictureSide ||
      natural.height() > kHelpPictureSide ||
      qint64(natural.width()) * natural.height() * 4 > kHelpPictureBytes) {
    qCDebug(lcHelp).noquote() << "picture" << ShownPath(path) << "refused: its size is" << natural;
    return MissingPicture();
  }
  // Decoded at the size the page shows it (at the screen's resolution), never
  // larger than the picture is.  The sides are at most kHelpPictureSide, so
  // that every product here is a small finite number.
  QSizeF shown = ShownSize(name);
  if (shown.width() > 0 || shown.height() > 0) {
    if (shown.width() <= 0) shown.setWidth(natural.width() * shown.height() / natural.height());
    if (shown.height() <= 0) shown.setHeight(natural.height() * shown.width() / natural.width());
    const qreal ratio = std::clamp(devicePixelRatioF(), qreal(1), qreal(16));
    const qreal w = shown.width() * ratio;
    const qreal h = shown.height() * ratio;
    if (w < natural.width() && h < natural.height())
      reader.setScaledSize(QSize(std::max(1, qCeil(w)), std::max(1, qCeil(h))));
  }
  const QByteArray key = path + '@' + QByteArray::number(reader.scaledSize().width()) + 'x' +
                         QByteArray::number(reader.scaledSize().height());
  // The bytes are at most kHelpSizeLimit: their digest costs little beside
  // the decoding it saves.
  const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
  if (const auto it = pictures_.constFind(key); it != pictures_.constEnd()) {
    if (it->Digest == digest) return it->Image;
    // The file has changed since: its old copy goes.
    pictureBytes_ -= it->Image.sizeInBytes();
    pictures_.erase(it);
  }
  const qint64 cost = reader.scaledSize().isValid()
                          ? qint64(reader.scaledSize().width()) * reader.scaledSize().height() * 4
                          : qint64(natural.width()) * natural.height() * 4;
  if (pictureBytes_ + cost > kHelpPicturesBytes) {
    qCDebug(lcHelp).noquote() << "picture" << ShownPath(path) << "refused: the viewer's pictures would take"
                              << pictureBytes_ + cost << "bytes";
    return MissingPicture();
  }
  QImage picture = reader.read();
  if (picture.isNull()) return MissingPicture();
  pictureBytes_ += picture.sizeInBytes();
  pictures_.insert(key, {digest, picture});
  return picture;
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  const bool page = type == QTextDocument::HtmlResource || type == QTextDocument::MarkdownResource;
  // The document THelpViewer has just read and checked: not read again.
  if (page && !prefetchedUrl_.isEmpty() && name == prefetchedUrl_) {
    prefetchedUrl_.clear();
    return std::exchange(prefetchedText_, QString());
  }
  const QByteArray file = FileOf(name);
  THelpRead read;
  QString why;
  if (file.isEmpty()) {
    why = name.scheme() == kHelpScheme || name.isLocalFile() || name.isRelative()
              ? QCoreApplication::translate("Help", "он лежит не в папке справки")
              : QCoreApplication::translate("Help", "справка открывает только свои страницы");
  } else {
    read = ReadForHelp(file, folder_);
    if (!read.Real.isEmpty() && !read.Real.startsWith(folder_))
      why = QCoreApplication::translate("Help", "он лежит не в папке справки");
    else
      why = WhyNotRead(read.File);
  }
  const QString shown = file.isEmpty() ? name.toDisplayString(QUrl::PreferLocalFile)
                                       : ShownPath(file.mid(folder_.size()));
  if (!why.isEmpty())
    qCDebug(lcHelp).noquote() << "refused" << shown << "(resource type" << type << "):" << why;
  if (type == QTextDocument::ImageResource) {
    // Decoded here, and never null: for a picture that it gets no image of,
    // Qt would read the file by its name on its own, from anywhere.
    return why.isEmpty() ? LoadPicture(std::move(read.File.Bytes), read.Real, name)
                         : MissingPicture();
  }
  QString text;
  if (why.isEmpty()) why = DecodeHelpText(read.File.Bytes, text);
  if (why.isEmpty()) return text;
  qCDebug(lcHelp).noquote() << "not shown:" << shown << ":" << why;
  if (page)
    return QCoreApplication::translate("Help", "<p>Файл %1 не показан: %2.</p>")
        .arg(shown.toHtmlEscaped(), why);
  return QString();  // a style sheet
}

void THelpBrowser::ShowDocument(const QByteArray& real, const QString& text, bool html) {
  // real is canonical: its folder is too.
  const qsizetype slash = real.lastIndexOf('/');
  folder_ = real.left(slash + 1);
  const QUrl url = UrlOf(real.mid(slash + 1));
  prefetchedUrl_ = url;
  prefetchedText_ = text;
  clearHistory();
  if (source() == url)
    reload();
  else
    setSource(url, html ? QTextDocument::HtmlResource : QTextDocument::MarkdownResource);
  prefetchedUrl_.clear();
  prefetchedText_.clear();
}

void THelpBrowser::ShowMessage(const QString& text) {
  folder_.clear();
  clearHistory();
  document()->setBaseUrl(QUrl());
  setPlainText(text);
}

// ---------------------------------------------------------------------------
// The help's window

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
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

void THelpViewer::Load(const QString& helpFile) {
  const QByteArray path = FindHelpFile(helpFile);
  if (path.isEmpty()) {
    qCDebug(lcHelp).noquote() << helpFile << "found nowhere";
    QString text =
        QCoreApplication::translate("Help", "Файл справки %1 не найден.\n\nОн искался здесь:\n")
            .arg(helpFile);
    for (const QByteArray& place : HelpFileCandidates(helpFile))
      text += QStringLiteral("  ") + ShownPath(place) + u'\n';
    browser_->ShowMessage(text);
    return;
  }
  // Read and checked here, once; the browser shows what was read, and Qt
  // reads the page once, as it shows it.
  THelpRead read = ReadForHelp(path);
  QString why = WhyNotRead(read.File);
  if (why.isEmpty() && read.Real.isEmpty()) why = QCoreApplication::translate("Help", "его нет");
  QString text;
  if (why.isEmpty()) why = DecodeHelpText(read.File.Bytes, text);
  if (!why.isEmpty()) {
    qCDebug(lcHelp).noquote() << "help document" << ShownPath(path) << "not shown:" << why;
    browser_->ShowMessage(QCoreApplication::translate("Help", "Файл справки %1 не показан: %2.")
                              .arg(ShownPath(path), why));
    return;
  }
  // The document is HTML or Markdown.  What it refers to is looked for
  // relative to where the file really is, and only there.
  browser_->ShowDocument(read.Real, text, IsHtmlPage(text));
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

// ---------------------------------------------------------------------------
// What the game and its viewer do alike, wherever the viewer runs

QPoint HelpPlace(const QWidget* owner) {
  return owner->window()->frameGeometry().topLeft() + QPoint(40, 40);
}

THelpLauncher* ShowHelp(QWidget* owner, const QString& helpFile) {
  auto* launcher = owner->findChild<THelpLauncher*>(QString(), Qt::FindDirectChildrenOnly);
  if (launcher == nullptr) launcher = new THelpLauncher(owner);
  launcher->Show(helpFile);
  return launcher;
}

void OpenViewer(THelpViewer* viewer, const QString& helpFile, QPoint place) {
  PlaceWindow(viewer, place);
  viewer->Load(helpFile);
  RaiseViewer(viewer);
}
