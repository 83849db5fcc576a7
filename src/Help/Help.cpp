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
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "Deadline.h"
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

QString FindHelpFile(const QString& helpFile, bool* notAnswering) {
  if (notAnswering != nullptr) *notAnswering = false;
  if (helpFile.isEmpty()) return {};
  // Looked for in one go, waited for at most kFileDeadline: a place on a disk
  // that does not answer holds up the lookup, never the window.
  const QStringList places = HelpFileCandidates(helpFile);
  const std::optional<QString> found = WithinDeadline([places] {
    for (const QString& place : places)
      if (QFileInfo::exists(place)) return place;
    return QString();
  });
  if (!found.has_value()) {
    if (notAnswering != nullptr) *notAnswering = true;
    return {};
  }
  return *found;
}

namespace {

QString NotAnswering() {
  return QCoreApplication::translate("Help", "диск не отвечает");
}

// Why a file read for the help is not shown; empty when it may be.
QString WhyNotRead(const TSmallFile& file) {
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
  return {};
}

// A file of the help read, with its real place (links followed): both in
// one operation on the disk, so that a disk that does not answer costs one
// wait.
struct THelpRead {
  QString Real;
  TSmallFile File;
};

// Reads `path` as ReadSmallFile does, waited for at most kFileDeadline;
// nothing when the disk does not answer by then.  Without `folder`, any
// path; with it, only a file inside that folder (canonical, ending in '/'):
// anything else is Missing.
std::optional<THelpRead> ReadForHelp(const QString& path, const QString& folder = {}) {
  return WithinDeadline([path, folder] {
    THelpRead read;
    read.Real = QFileInfo(path).canonicalFilePath();
    if (!folder.isEmpty() && (read.Real.isEmpty() || !read.Real.startsWith(folder)))
      return read;  // State Missing
    // What was checked is what is read.
    read.File = ReadSmallFile(folder.isEmpty() ? path : read.Real, kHelpSizeLimit);
    return read;
  });
}

}  // namespace

QString ReadHelpFile(const QString& path, QByteArray& bytes) {
  bytes.clear();
  std::optional<THelpRead> read = ReadForHelp(path);
  if (!read.has_value()) return NotAnswering();
  QString why = WhyNotRead(read->File);
  if (why.isEmpty()) bytes = std::move(read->File.Bytes);
  return why;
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

// ---- What a page would make Qt build, measured on its source ----
//
// Qt's HTML reader takes time that grows with the square of a page's
// elements in several shapes (inline elements nested deep, one long list,
// many spans, a big table), and its layout doubles with each level of
// nested tables.  So a page is measured before Qt reads it, in one pass over
// its text: how many elements and pictures it has, how deeply its elements
// nest, and how deeply its tables, lists, quotes and divisions nest.  The
// pass reads the tags as Qt's reader does (every '<' opens a tag, quoted
// attribute values, "/>" closing a tag) and follows Qt's rules for where an
// element goes (a cell outside a row makes a table and a row around it, a
// paragraph closes the one it is in, a closing tag closes up to its element,
// ...), so that it never counts fewer levels than Qt builds.

enum class TDisplay { Inline, Block, Table, None };

// Qt's own table of the elements it knows and how it shows each; any other
// name is an inline element to Qt.
TDisplay DisplayOf(const QString& tag) {
  static const QHash<QString, TDisplay> kKnown = [] {
    QHash<QString, TDisplay> known;
    const auto add = [&](const char* tags, TDisplay display) {
      for (const QString& tag : QString::fromLatin1(tags).split(u' ')) known.insert(tag, display);
    };
    add("blockquote body caption center dd div dl dt h1 h2 h3 h4 h5 h6 hr li ol p pre qt td th ul",
        TDisplay::Block);
    add("table tbody tfoot thead tr", TDisplay::Table);
    add("head link meta script style title", TDisplay::None);
    return known;
  }();
  return kKnown.value(tag, TDisplay::Inline);
}

// Elements that Qt never puts anything in.
bool IsEmptyElement(const QString& tag) {
  return tag == u"img" || tag == u"hr" || tag == u"br" || tag == u"meta";
}

// The elements whose nesting makes layout slow: tables, lists, quotes and
// divisions.
bool IsNestingBlock(const QString& tag) {
  return tag == u"table" || tag == u"ul" || tag == u"ol" || tag == u"dl" || tag == u"blockquote" ||
         tag == u"div";
}

// Qt's rule for the elements that only go inside certain others.
bool AllowedIn(const QString& tag, const QString& parent) {
  if (tag == u"dd" || tag == u"dt") return parent == u"dl";
  if (tag == u"tr")
    return parent == u"table" || parent == u"thead" || parent == u"tbody" || parent == u"tfoot";
  if (tag == u"td" || tag == u"th") return parent == u"tr";
  if (tag == u"thead" || tag == u"tbody" || tag == u"tfoot" || tag == u"caption")
    return parent == u"table";
  if (tag == u"body") return parent != u"head";
  return true;
}

class TPageMeasure {
 public:
  TPageMeasure(const QString& text, bool followDisplay) : s_(text), followDisplay_(followDisplay) {}

  THelpPageShape Html() {
    while (pos_ < s_.size() && !Over()) {
      if (s_[pos_++] == u'<') Tag();
    }
    return shape_;
  }

  // The elements a Markdown page makes, and the HTML inside it.
  THelpPageShape Markdown() {
    for (qsizetype at = 0; at < s_.size() && !Over();) {
      qsizetype end = s_.indexOf(u'\n', at);
      if (end < 0) end = s_.size();
      MarkdownLine(QStringView(s_).mid(at, end - at));
      at = end + 1;
    }
    for (qsizetype at = s_.indexOf(QLatin1String("![")); at >= 0 && !Over();
         at = s_.indexOf(QLatin1String("!["), at + 2))
      ++shape_.Pictures;
    // Inline HTML is read by Qt's HTML reader; counted as if it were one page.
    return Html();
  }

 private:
  struct TNode {
    QString tag;
    TDisplay display;
  };

  bool Over() const {
    return shape_.Elements > kHelpElementLimit || shape_.Depth > kHelpDepthLimit ||
           shape_.Nesting > kHelpNestingLimit || shape_.Pictures > kHelpPictureLimit;
  }

  static bool Space(QChar c) { return c.isSpace() && c != QChar::ParagraphSeparator; }
  void EatSpace() {
    while (pos_ < s_.size() && Space(s_[pos_])) ++pos_;
  }
  bool At(char16_t c, qsizetype ahead = 0) const {
    return pos_ + ahead < s_.size() && s_[pos_ + ahead] == c;
  }

  // One word as Qt's reader takes it: quoted, or up to a space, '>', "/>",
  // '<' or '='.
  QString Word() {
    const qsizetype from = pos_;
    if (At(u'"')) {
      const qsizetype end = s_.indexOf(u'"', pos_ + 1);
      pos_ = end < 0 ? s_.size() : end + 1;
      return s_.mid(from + 1, pos_ - from - 2);
    }
    if (At(u'\'')) {
      // An escaped quote does not end it.
      ++pos_;
      while (pos_ < s_.size()) {
        const QChar c = s_[pos_++];
        if (c == u'\'' && s_[pos_ - 2] != u'\\') break;
      }
      return s_.mid(from + 1, pos_ - from - 2);
    }
    while (pos_ < s_.size()) {
      const QChar c = s_[pos_];
      if (c == u'>' || (c == u'/' && At(u'>', 1)) || c == u'<' || c == u'=' || c.isSpace()) break;
      ++pos_;
    }
    return s_.mid(from, pos_ - from);
  }

  void Tag() {
    EatSpace();
    if (At(u'!')) {  // a comment or a declaration
      ++pos_;
      if (At(u'-') && At(u'-', 1)) {
        const qsizetype end = s_.indexOf(QLatin1String("-->"), pos_ + 2);
        pos_ = end < 0 ? s_.size() : end + 3;
      } else {
        const qsizetype end = s_.indexOf(u'>', pos_);
        pos_ = end < 0 ? s_.size() : end + 1;
      }
      return;
    }
    if (At(u'/')) {
      ++pos_;
      const QString tag = Word().toLower().trimmed();
      const qsizetype end = s_.indexOf(u'>', pos_);
      pos_ = end < 0 ? s_.size() : end + 1;
      Close(tag);
      return;
    }
    QString tag = Word().toLower();
    // A name Qt decodes (a character reference in it) may be any element:
    // taken as a cell outside any table, the element that builds most.
    const bool encoded = tag.contains(u'&');
    if (encoded) tag = QStringLiteral("td");
    bool background = false;
    if (pos_ < s_.size() && s_[pos_].isSpace()) {
      while (pos_ < s_.size()) {
        EatSpace();
        if (At(u'>') || At(u'/')) break;
        const QString key = Word().toLower();
        if (key.isEmpty()) break;
        if (key == u"background") background = true;
        EatSpace();
        if (At(u'=')) {
          ++pos_;
          EatSpace();
          Word();
        }
      }
    }
    bool closed = false;
    while (pos_ < s_.size() && s_[pos_] != u'>') closed |= s_[pos_++] == u'/';
    ++pos_;
    Open(tag, closed, encoded);
    if (tag == u"img" || background) ++shape_.Pictures;
  }

  void Open(const QString& tag, bool closed, bool encoded) {
    ++shape_.Elements;
    // Qt does not put anything in an element without a name.
    if (tag.isEmpty()) return;
    const TDisplay display = DisplayOf(tag);
    // The element's parent, as an index into chain_ (-1: the page itself).
    qsizetype parent = chain_.size() - 1;
    const auto find = [&](qsizetype from, const char16_t* name) {
      while (from >= 0 && chain_[from].tag != name) --from;
      return from;
    };
    // A cell outside a row, and a row outside a table, get a table (and
    // a row) made around them.  Where a style sheet may change how elements
    // are shown, every cell and row is taken to get them.
    const bool always = !followDisplay_ || encoded;
    if ((tag == u"td" && (always || find(parent, u"tr") < 0)) ||
        (tag == u"tr" && (always || find(parent, u"table") < 0))) {
      chain_.resize(parent + 1);
      Push({QStringLiteral("table"), TDisplay::Table});
      ++shape_.Elements;
      if (tag == u"td") {
        Push({QStringLiteral("tr"), TDisplay::Table});
        ++shape_.Elements;
      }
      parent = chain_.size() - 1;
    }
    // A paragraph inside inline elements of a paragraph ends that paragraph.
    if (tag == u"p") {
      qsizetype block = parent;
      if (followDisplay_)
        while (block >= 0 && chain_[block].display != TDisplay::Block) --block;
      if (block >= 0 && chain_[block].tag == u"p") parent = block;
    }
    const auto id = [](const QString& t) { return t == u"qt" ? QStringLiteral("body") : t; };
    if (parent >= 0 && (tag == u"p" || tag == u"li") && id(chain_[parent].tag) == tag) --parent;
    while (parent >= 0 && !AllowedIn(id(tag), id(chain_[parent].tag))) --parent;
    chain_.resize(parent + 1);
    if (IsEmptyElement(tag)) return;
    Push({tag, display});
    if (closed) Pop();
  }

  void Close(const QString& tag) {
    if (tag.isEmpty()) return;
    for (qsizetype i = chain_.size() - 1; i >= 0; --i) {
      if (chain_[i].tag != tag) continue;
      while (chain_.size() > i) Pop();
      return;
    }
  }

  void Push(TNode node) {
    if (IsNestingBlock(node.tag)) ++nesting_;
    chain_.push_back(std::move(node));
    shape_.Depth = std::max<int>(shape_.Depth, chain_.size());
    shape_.Nesting = std::max(shape_.Nesting, nesting_);
  }
  void Pop() {
    if (IsNestingBlock(chain_.back().tag)) --nesting_;
    chain_.pop_back();
  }

  // A line of Markdown: the quotes and list items it opens, each an element
  // and a level; its indentation may nest it in the list items above, a
  // level for every two columns at most; a line that may begin a block of
  // its own (not the next line of a paragraph); and its table cells.
  void MarkdownLine(QStringView line) {
    int levels = 0;
    int columns = 0;
    qsizetype i = 0;
    for (;;) {
      while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        columns += line[i++] == u'\t' ? 4 : 1;
      if (i >= line.size()) break;
      const auto spaceAt = [&](qsizetype k) {
        return k >= line.size() || line[k] == u' ' || line[k] == u'\t';
      };
      qsizetype digits = i;
      while (digits < line.size() && digits - i < 9 && line[digits].isDigit()) ++digits;
      if (line[i] == u'>') {
        ++i;
      } else if ((line[i] == u'-' || line[i] == u'+' || line[i] == u'*') && spaceAt(i + 1)) {
        ++i;
      } else if (digits > i && digits < line.size() &&
                 (line[digits] == u'.' || line[digits] == u')') && spaceAt(digits + 1)) {
        i = digits + 1;
      } else {
        break;
      }
      ++levels;
      ++shape_.Elements;
    }
    const bool blank = i >= line.size();
    if (!blank && (levels > 0 || afterBlank_ || columns > 0 || !line[i].isLetterOrNumber()))
      ++shape_.Elements;
    afterBlank_ = blank;
    shape_.Elements += int(line.count(u'|'));
    shape_.Nesting = std::max(shape_.Nesting, levels + columns / 2);
  }

  const QString& s_;
  const bool followDisplay_;
  qsizetype pos_ = 0;
  QList<TNode> chain_;
  int nesting_ = 0;
  bool afterBlank_ = true;  // the Markdown line before was blank, or there was none
  THelpPageShape shape_;
};

}  // namespace

THelpPageShape MeasureHelpPage(const QString& text, bool html) {
  // Qt's reader decides where a paragraph goes by which elements are blocks,
  // and a style sheet can change that: in a page whose styles mention it,
  // the rules that would close elements are not relied on.
  const bool followDisplay = html && !text.contains(QLatin1String("display"), Qt::CaseInsensitive);
  TPageMeasure measure(text, followDisplay);
  THelpPageShape shape = html ? measure.Html() : measure.Markdown();
  shape.Pictures += int(text.count(QLatin1String("url("), Qt::CaseInsensitive));
  return shape;
}

QString CheckHelpPage(const QString& text, bool html) {
  const THelpPageShape shape = MeasureHelpPage(text, html);
  if (shape.Pictures > kHelpPictureLimit)
    return QCoreApplication::translate("Help", "в нём больше %1 картинок").arg(kHelpPictureLimit);
  if (shape.Nesting > kHelpNestingLimit)
    return QCoreApplication::translate("Help",
                                       "в нём таблицы, списки или цитаты вложены глубже %1 уровней")
        .arg(kHelpNestingLimit);
  if (shape.Depth > kHelpDepthLimit)
    return QCoreApplication::translate("Help", "в нём элементы разметки вложены глубже %1 уровней")
        .arg(kHelpDepthLimit);
  if (shape.Elements > kHelpElementLimit)
    return QCoreApplication::translate("Help", "в нём больше %1 элементов разметки")
        .arg(kHelpElementLimit);
  return {};
}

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
      qint64(natural.width()) * natural.height() * 4 > kHelpPictureBytes)
    return MissingPicture();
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
  if (page)
    return QCoreApplication::translate("Help", "<p>Файл %1 не показан: %2.</p>")
        .arg(name.toDisplayString(QUrl::PreferLocalFile).toHtmlEscaped(), why);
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
    ShowMessage(QCoreApplication::translate("Help", "Файл справки %1 не найден: %2.")
                    .arg(helpFile, NotAnswering()));
    return;
  }
  if (path.isEmpty()) {
    QString text =
        QCoreApplication::translate("Help", "Файл справки %1 не найден.\n\nОн искался здесь:\n")
            .arg(helpFile);
    for (const QString& place : HelpFileCandidates(helpFile))
      text += QStringLiteral("  ") + place + u'\n';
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
    ShowMessage(
        QCoreApplication::translate("Help", "Файл справки %1 не показан: %2.").arg(path, why));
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
