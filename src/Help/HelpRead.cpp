// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpRead.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <utility>

#include "Deadline.h"
#include "ReadForHelp.h"

QString NotAnswering() {
  return QCoreApplication::translate("Help", "диск не отвечает");
}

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

std::optional<THelpRead> ReadForHelp(const QString& path, const QString& folder) {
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
    return QCoreApplication::translate("Help", "в нем больше %1 картинок").arg(kHelpPictureLimit);
  if (shape.Nesting > kHelpNestingLimit)
    return QCoreApplication::translate("Help",
                                       "в нем таблицы, списки или цитаты вложены глубже %1 уровней")
        .arg(kHelpNestingLimit);
  if (shape.Depth > kHelpDepthLimit)
    return QCoreApplication::translate("Help", "в нем элементы разметки вложены глубже %1 уровней")
        .arg(kHelpDepthLimit);
  if (shape.Elements > kHelpElementLimit)
    return QCoreApplication::translate("Help", "в нем больше %1 элементов разметки")
        .arg(kHelpElementLimit);
  return {};
}
