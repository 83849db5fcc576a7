// SPDX-License-Identifier: GPL-3.0-or-later
#include "Help.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "FileTrouble.h"
#include "Form.h"
#include "Logging.h"
#include "ReadForHelp.h"

// ---------------------------------------------------------------------------
// The help's browser

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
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

// The local file that a URL of the help names, before links are followed:
// names reach here resolved against the document's base URL, and one that
// is still relative is resolved against the folder all the same.  Empty
// for a URL that is no local file.
static QString LocalFileIn(const QString& folder, const QUrl& url) {
  if (folder.isEmpty()) return {};
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  const QUrl full = url.isRelative() ? QUrl::fromLocalFile(prefix).resolved(url) : url;
  return full.isLocalFile() ? full.toLocalFile() : QString();
}

static QString FolderPrefix(const QString& folder) {
  return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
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

QImage THelpBrowser::LoadPicture(QByteArray bytes, const QString& path, const QUrl& name) {
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // The size is read from the file's header, before anything is decoded.
  const QSize natural = reader.size();
  if (natural.isEmpty() || natural.width() > kHelpPictureSide ||
      natural.height() > kHelpPictureSide ||
      qint64(natural.width()) * natural.height() * 4 > kHelpPictureBytes) {
    qCDebug(lcHelp).noquote() << "picture" << path << "refused: its size is" << natural;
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
  const QString key = path + u'@' + QString::number(reader.scaledSize().width()) + u'x' +
                      QString::number(reader.scaledSize().height());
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
    qCDebug(lcHelp).noquote() << "picture" << path << "refused: the viewer's pictures would take"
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
  // Every page is a fresh try of the disk; its pictures and style sheets
  // are not tried once one of them found the disk not answering.
  if (page) stalled_ = false;
  // The document THelpViewer has just read and checked: not read again.
  if (page && !prefetchedPath_.isEmpty() && name == QUrl::fromLocalFile(prefetchedPath_)) {
    prefetchedPath_.clear();
    return std::exchange(prefetchedText_, QString());
  }
  if (!page && stalled_)
    return type == QTextDocument::ImageResource ? QVariant(MissingPicture()) : QVariant(QString());
  const QString local = LocalFileIn(folder_, name);
  const QString prefix = FolderPrefix(folder_);
  std::optional<THelpRead> read;
  if (!local.isEmpty()) {
    read = ReadForHelp(local, prefix);
    if (!read.has_value()) stalled_ = true;
  }
  QString why;
  if (local.isEmpty() ||
      (read.has_value() && (read->Real.isEmpty() || !read->Real.startsWith(prefix))))
    why = name.isLocalFile() || name.isRelative()
              ? QCoreApplication::translate("Help", "он лежит не в папке справки")
              : QCoreApplication::translate("Help", "справка открывает только свои страницы");
  else if (!read.has_value())
    why = NotAnswering();
  else
    why = WhyNotRead(read->File);
  if (!why.isEmpty())
    qCDebug(lcHelp).noquote() << "refused" << name.toDisplayString() << "(resource type" << type
                              << "):" << why;
  if (type == QTextDocument::ImageResource) {
    // Decoded here, and never null: for a picture that it gets no image of,
    // Qt would read the file by its name on its own, from anywhere.
    return why.isEmpty() ? LoadPicture(std::move(read->File.Bytes), read->Real, name)
                         : MissingPicture();
  }
  QString text;
  if (why.isEmpty()) why = DecodeHelpText(read->File.Bytes, text);
  if (why.isEmpty() && page) why = CheckHelpPage(text, type == QTextDocument::HtmlResource);
  if (why.isEmpty()) return text;
  qCDebug(lcHelp).noquote() << "not shown:" << name.toDisplayString() << ":" << why;
  if (page)
    return QCoreApplication::translate("Help", "<p>Файл %1 не показан: %2.</p>")
        .arg((name.isLocalFile() ? ShownPath(name.toLocalFile()) : name.toDisplayString())
                 .toHtmlEscaped(),
             why);
  return QString();  // a style sheet
}

void THelpBrowser::ShowDocument(const QString& real, const QString& text, bool html) {
  SetFolder(QFileInfo(real).absolutePath());  // real is canonical: its folder is too
  const QUrl url = QUrl::fromLocalFile(real);
  prefetchedPath_ = real;
  prefetchedText_ = text;
  clearHistory();
  if (source() == url)
    reload();
  else
    setSource(url, html ? QTextDocument::HtmlResource : QTextDocument::MarkdownResource);
  prefetchedPath_.clear();
  prefetchedText_.clear();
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
  bool notAnswering = false;
  const QString path = FindHelpFile(helpFile, &notAnswering);
  if (notAnswering) {
    qCDebug(lcHelp).noquote() << "looking for" << helpFile << ": the disk does not answer";
    ShowMessage(QCoreApplication::translate("Help", "Файл справки %1 не найден: %2.")
                    .arg(helpFile, NotAnswering()));
    return;
  }
  if (path.isEmpty()) {
    qCDebug(lcHelp).noquote() << helpFile << "found nowhere";
    QString text =
        QCoreApplication::translate("Help", "Файл справки %1 не найден.\n\nОн искался здесь:\n")
            .arg(helpFile);
    for (const QString& place : HelpFileCandidates(helpFile))
      text += QStringLiteral("  ") + ShownPath(place) + u'\n';
    ShowMessage(text);
    return;
  }
  // Read and checked here, once; the browser shows what was read, and Qt
  // reads the page once, as it shows it.
  QString why;
  QString text;
  const std::optional<THelpRead> read = ReadForHelp(path);
  if (!read.has_value()) why = NotAnswering();
  if (why.isEmpty()) why = WhyNotRead(read->File);
  if (why.isEmpty() && read->Real.isEmpty()) why = QCoreApplication::translate("Help", "его нет");
  if (why.isEmpty()) why = DecodeHelpText(read->File.Bytes, text);
  const bool html = IsHtmlPage(text);
  if (why.isEmpty()) why = CheckHelpPage(text, html);
  if (!why.isEmpty()) {
    qCDebug(lcHelp).noquote() << "help document" << path << "not shown:" << why;
    ShowMessage(QCoreApplication::translate("Help", "Файл справки %1 не показан: %2.")
                    .arg(ShownPath(path), why));
    return;
  }
  // The document is HTML or Markdown.  What it refers to is looked for
  // relative to where the file really is, and only there.  Every opening
  // starts afresh from the document itself, whatever page was shown last.
  browser_->ShowDocument(read->Real, text, html);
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
