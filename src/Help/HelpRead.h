// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the help's files safely: a file that is not what it claims, too
// large, or not text, is refused with the reason why.  Paths are bytes, as
// the system has them (UTF-8 on Windows): a folder whose name is not UTF-8
// holds a help like any other.
#pragma once

#include <QByteArray>
#include <QString>

#include "SmallFile.h"

// The largest file the help reads: the help document itself, and each page,
// style sheet or picture it refers to.  The help is a document of a few
// kilobytes (the one that ships is 12 KB); the limit keeps what a page may
// make the viewer hold in memory small.
inline constexpr qint64 kHelpSizeLimit = 64 * 1024;

// Why a file read for the help is not shown (a short phrase in the game's
// language); empty when it may be.
QString WhyNotRead(const TSmallFile& file);

// A file of the help read, with its real place (links followed, ".."
// resolved); Real is empty when there is nothing there.
struct THelpRead {
  QByteArray Real;
  TSmallFile File;
};

// Reads `path` as ReadSmallFile does: only a regular file of at most
// kHelpSizeLimit bytes, opened without blocking, so that a FIFO or a device
// in its place is refused at once.  Without `folder`, any path; with it
// (canonical, ending in '/'), only a file whose real place is inside that
// folder: anything else is Missing.
THelpRead ReadForHelp(const QByteArray& path, const QByteArray& folder = {});

// The real place of `path`, links followed and ".." resolved; empty when
// nothing is there.
QByteArray RealPath(const QByteArray& path);

// A path as the player reads it in a message.
QString ShownPath(const QByteArray& path);

// Decodes the bytes of a help document or page: they must be UTF-8 text, with
// no control characters other than tab, line and page breaks.  Returns why
// they are not (a short phrase in the game's language), or an empty string
// when `text` holds the decoded text.
QString DecodeHelpText(const QByteArray& bytes, QString& text);

// Whether a page's text is HTML; anything else is read as Markdown.
bool IsHtmlPage(const QString& text);
