// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file for the help, shared by the help's reading and its viewer
// (which reads the pages, pictures and style sheets a document refers to).
#pragma once

#include <QString>

#include <optional>

#include "SmallFile.h"

// "диск не отвечает", in the game's language.
QString NotAnswering();

// Why a file read for the help is not shown; empty when it may be.
QString WhyNotRead(const TSmallFile& file);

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
std::optional<THelpRead> ReadForHelp(const QString& path, const QString& folder = {});
