// SPDX-License-Identifier: GPL-3.0-or-later
// What the portable half of the player-name file (the place it is kept in,
// the record, the deadline around the file work) asks of the system it runs
// on.  PlayerNameFile.cpp answers on the POSIX systems and
// PlayerNameFileWindows.cpp on Windows; nothing outside the name file uses
// this header.
#pragma once

#include <QByteArray>
#include <QString>

#include "PlayerNameFile.h"
#include "SmallFile.h"

#include <functional>
#include <optional>

namespace name_file_system {

// 0 when something stands at path, whatever it is (a link is not
// followed); else the system's error code, for SystemErrorText.
int LookAt(const QByteArray& path);
// True when error means that nothing stands there (no such file, no such
// folder on the way).
bool IsNothingThere(int error);

// The folder where the desktop keeps the user's settings, with no slash at
// its end (the root is the empty path); nullopt when there is none.
std::optional<QByteArray> SettingsFolder();
// The game's own folder in it.
extern const char kGameFolder[];

// The game's own temporary file beside target while a save writes it: the
// target's name hidden behind a dot, then ".zumbarok-", 16 hexadecimal
// digits and ".tmp", a name no player gives a copy of a file.  A fresh one
// each call.
QByteArray TemporaryName(const QByteArray& target);
// True when entry has the form of TemporaryName(target).  Only the form: a
// file of that name is taken for a killed save's only when what it holds
// could be one's too (SaveRecord's folder cleaning).
bool IsTemporaryName(const QByteArray& entry, const QByteArray& target);

// The system's reason, and the step of the save it stopped at (a text
// marked for translation in the context "PlayerNameFile").
QString StepFailed(const char* step, int error);

// The refusal of something that is not a regular file: kind says what it
// is, in words that fit "это ..." ("каталог", "именованный канал", ...).
QString NotARegularFile(const QString& kind);

// The refusal of a file its owner protected from writing; shown is its
// path as the player reads it.
QString ProtectedFromWriting(const QString& shown);

// The name read from the start of a file, or why there is none: a missing
// file is none without a problem, and something that turned out not to be a
// regular file is refused with notRegular.
TNameRead NameFromRead(const TSmallFile& read, const QString& notRegular);

// The error code of "out of memory", for SystemErrorText.
extern const int kOutOfMemory;

// SavePlayerNameAt once the name's record is made: writes it to the file at
// path, replacing it whole or not at all.  Where nothing stands at path,
// the file is made only with mayCreate; else nothing is written, and
// *nothingThere is set.
std::optional<QString> SaveRecord(const QByteArray& path, const QByteArray& record, bool mayCreate,
                                  bool* nothingThere);

// Runs work on the worker thread that does the file work: on the POSIX
// systems with the process's signals kept away from it, so that a thread
// stuck in the kernel never swallows a termination signal.
void RunAsWorker(const std::function<void()>& work);

}  // namespace name_file_system
