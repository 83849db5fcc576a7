// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the help's files safely: a file that is not what it claims, too
// large, not text, or a page that would take Qt too long, is refused with
// the reason why.
#pragma once

#include <QByteArray>
#include <QString>

// The largest file the help reads: the help document itself, and each page,
// style sheet or image it refers to.  The help is a document of a few
// kilobytes (the one that ships is 12 KB).  Laying text out costs Qt time
// that grows with the square of a paragraph's length when the paragraph mixes
// many scripts: 20 KB of such text takes a third of a second, 100 KB four
// seconds and 300 KB half a minute, during which the game cannot be used.
inline constexpr qint64 kHelpSizeLimit = 64 * 1024;

// The deepest nesting of tables, lists and quoted blocks a page may have.
// Qt lays nested tables out in a time that doubles with each level (16
// levels take half a second, 22 levels most of a minute); the help that
// ships nests one level.
inline constexpr int kHelpNestingLimit = 8;

// The most elements (tags, list items, table cells, ...), elements nested in
// each other, and pictures a page may have.  Qt reads a page in a time that
// grows with the square of these in some shapes (20,000 nested <b> took 13 s,
// a list of 12,000 items 20 s), and each picture is a file to read.  The
// help that ships has at most 275 elements, nests them 6 deep and shows no
// pictures; a list of 2,000 items is shown in a fifth of a second.
inline constexpr int kHelpElementLimit = 2000;
inline constexpr int kHelpDepthLimit = 32;
inline constexpr int kHelpPictureLimit = 100;

// Reads a file for the help without ever waiting on it: only a regular file
// of at most kHelpSizeLimit bytes is read, and it is opened without blocking,
// so that a FIFO or a device in its place is refused at once; a disk that
// does not answer within kFileDeadline is given up ("диск не отвечает").
// Returns why the file was not read (a short phrase in the game's language),
// or an empty string when `bytes` holds its contents.
QString ReadHelpFile(const QString& path, QByteArray& bytes);

// Decodes the bytes of a help document or page: they must be UTF-8 text, with
// no control characters other than tab, line and page breaks.  Returns why
// they are not (a short phrase in the game's language), or an empty string
// when `text` holds the decoded text.
QString DecodeHelpText(const QByteArray& bytes, QString& text);

// Whether a page's text is HTML; anything else is read as Markdown.
bool IsHtmlPage(const QString& text);

// What a page would make Qt build, measured on its text before Qt reads it:
// never less than Qt builds.
struct THelpPageShape {
  int Elements = 0;  // elements, those Qt adds of its own included
  int Depth = 0;     // the deepest nesting of elements
  int Nesting = 0;   // the deepest nesting of tables, lists, quotes and divisions
  int Pictures = 0;  // pictures and background pictures
};
THelpPageShape MeasureHelpPage(const QString& text, bool html);

// Checks a page before Qt reads it: why it may not be shown (more elements
// or pictures than the limits above, or nested deeper), or an empty string
// when it may.  It costs a pass over the text; Qt reads the page once, when
// it is shown.
QString CheckHelpPage(const QString& text, bool html);
