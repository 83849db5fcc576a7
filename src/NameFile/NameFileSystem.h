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
#include <memory>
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

// The refusal of a file its owner protected from writing (the message it
// goes into names the file).
QString ProtectedFromWriting();

// The refusal of a link that the link rule (PlayerNameFile.h) does not
// follow; shown is its path as the player reads it.
QString LinkOfAnotherInASharedFolder(const QString& shown);
// More links than this in a row count as a loop, as for the system's own
// path lookup.
inline constexpr int kMaxLinks = 40;
// The refusal of a chain of links too long to be anything but a loop.
QString TooManyLinks();

// The name read from the start of a file, or why there is none: a missing
// file is none without a problem, and something that turned out not to be a
// regular file is refused with notRegular.
TNameRead NameFromRead(const TSmallFile& read, const QString& notRegular);

// The error code of "out of memory", for SystemErrorText.
extern const int kOutOfMemory;

// The save, written once in NameFileCommon.cpp, runs these steps, which
// each system does in its own way.  One save's place and temporary file, as
// the system reaches them: a walk's folder and its last entry on the POSIX
// systems, a resolved path on Windows.
struct SaveSite;
struct SaveSiteDeleter {
  void operator()(SaveSite* site) const;
};
using SaveSitePtr = std::unique_ptr<SaveSite, SaveSiteDeleter>;

// The place a save to path goes to: links followed where they may be,
// missing folders made, and what stands at the end checked (only nothing,
// or a regular file that is not protected from writing, will do).  Where
// nothing stands there the file is made only with mayCreate: else
// nothingThere is set.  No site when the save may not go on; refusal then
// says why.
struct OpenedSite {
  SaveSitePtr site;
  std::optional<QString> refusal;
  bool nothingThere = false;
};
OpenedSite OpenSaveSite(const QByteArray& path, bool mayCreate);

// Removes what killed saves left beside the file (IsTemporaryName).
void RemoveLeftovers(SaveSite& site);

// The steps on the temporary file; each returns 0, or the system's error
// code of what failed.
int CreateTemporary(SaveSite& site);
// The old file's permissions or access rules, to the temporary file.
int CarryOverAccess(SaveSite& site);
// Writes some of size bytes at data; *written says how many (0: the disk
// is full).  A write that a signal interrupted is tried again.
int WriteSome(SaveSite& site, const char* data, qsizetype size, qsizetype* written);
// Every byte written is on the disk.
int FlushTemporary(SaveSite& site);
// The temporary file gets its name, where it was made without one.
int NameTemporary(SaveSite& site);
int CloseTemporary(SaveSite& site);
// Just before the replacement: what stands at the place now must still be
// nothing or a regular file; otherwise why the save stops.
std::optional<QString> CheckAgain(SaveSite& site);
// The temporary file takes the old one's place in one step.
int Replace(SaveSite& site);
// The replacement itself is on the disk.
int SyncFolder(SaveSite& site);

// The error code of a full disk.
extern const int kDiskFull;

// Once a save has put the record at path: whatever else the system
// needs for it to outlast the program (a browser keeps the page's files in
// memory, and copies them to its own storage on request).  nullopt, or why
// the record will not last.  KeepSaved.cpp on the desktop, KeepSavedWeb.cpp
// in the browser.
std::optional<QString> KeepSaved(const QByteArray& path);

// Runs work on the worker thread that does the file work: on the POSIX
// systems with the process's signals kept away from it, so that a thread
// stuck in the kernel never swallows a termination signal.
void RunAsWorker(const std::function<void()>& work);

}  // namespace name_file_system
