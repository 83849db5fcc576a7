// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file: one 21-byte record holding the name in Windows-1251
// (at most 20 bytes), a 0x00 terminator and 0x00 filler up to the record's
// end.  Readers take the bytes before the first 0x00 as the name.  This unit
// owns the file: its name, the record, the reader and the writer.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <chrono>
#include <functional>
#include <optional>

// The player-name file's name.
inline const QString kPlayerNameFile = QStringLiteral("bulls.cfg");

// Paths are bytes here, as the system has them: a folder whose name is not
// valid UTF-8 (an old KOI8-R or Windows-1251 home) is kept as it is and
// never decoded, except for showing it (DisplayPath).

// Where the player's name is kept: bulls.cfg in the current directory when
// anything stands there (whatever it is: the reader and the writer say why
// they cannot use something that is not a regular file), so that existing
// files keep working; otherwise zumbarok/bulls.cfg in the folder where the
// desktop keeps settings ($XDG_CONFIG_HOME when it is absolute, else
// .config in the home folder: $HOME when it is absolute, else the one the
// user database gives).  Only "nothing there" moves the name away from the
// current directory: any other error in looking there is a problem.
struct TNameFilePlace {
  QByteArray path;                 // empty when there is no place
  std::optional<QString> problem;  // why not, in the game's language
};
TNameFilePlace PlayerNameFilePath();

// A path as the player reads it in a message.
QString DisplayPath(const QByteArray& path);

inline constexpr int kNameRecordSize = 21;
inline constexpr int kMaxNameLength = 20;

// True when a name may hold c: it has a byte in Windows-1251 and is not a
// control character (0x00 would even end the name early).
bool IsStorableNameCharacter(QChar c);

// The name held by a record.  Only the first kNameRecordSize bytes count; the
// name is the bytes before the first 0x00 among them (all of them when there
// is none), at most kMaxNameLength.  A byte that stands for no character or
// for a control character becomes U+FFFD, so the result never holds a
// control character.
QString NameFromRecord(QByteArrayView bytes);

// Symbolic links on the way to the player-name file, in its folders and at
// its end, are followed only where the system's protected_symlinks rule
// would follow them, whatever the system is set to: in a folder that is
// sticky and writable by everyone (/tmp) only a link of the player's own or
// of the folder's owner.  Reading and saving follow the same rule.

// The record at the start of the file at path.  name is none when the file
// is missing, or when it cannot be used; problem then says why, in the
// game's language (a file that is simply missing is no problem).  A file
// shorter than a record yields the name among the bytes it has; an empty
// file yields an empty name.  An error is never taken for a short file.
struct TNameRead {
  std::optional<QString> name;
  std::optional<QString> problem;
};
TNameRead ReadPlayerNameFile(const QByteArray& path);

// The kNameRecordSize-byte record of name.  nullopt when the name is longer
// than kMaxNameLength or holds a character that is not storable.
std::optional<QByteArray> RecordFromName(QStringView name);

// Writes the record of name to the file at path, at once, on the calling
// thread (the windows use SavePlayerNameWithinDeadline), replacing it whole
// or not at all: the old file stays as it was unless the new one was
// written in full.  Missing folders are made (the settings folder, on the
// first save, readable by the player alone on the POSIX systems).  A
// symbolic link that may be followed is followed, and the file it leads to
// is replaced; only a regular file is ever replaced: when path is, or leads
// to, a directory, a device, a FIFO or a socket, nothing is written.  A file
// that is protected from writing (no write permission in its mode or a
// read-only attribute, or none for the player) is kept as it is, as a
// desktop's own file dialogs keep it unless told otherwise.
//
// The record goes to a temporary file of the game's own beside the target
// (TemporaryName in NameFileSystem.h, hidden), which replaces the old file
// once every byte of it is on the disk; what a killed save left there is
// removed by the next one.  On the POSIX systems the file has no name until
// it is complete where the file system allows (O_TMPFILE), the old file's
// permissions are carried over and the folder is synced after the rename,
// so that a power cut cannot bring back the old name after the game has
// said that the new one is saved; on Windows the old file's attributes and
// access rules are carried over, and the move is written through.  nullopt
// on success, otherwise why nothing was saved, in the game's language
// whatever the process's locale.
std::optional<QString> SavePlayerNameAt(const QByteArray& path, const QString& name);

// The player-name file as the windows use it: every step, from choosing
// the place to the last byte, runs on a thread of its own and is waited for
// at most FileDeadline() (Deadline.h), so that a disk that stops answering
// never leaves the window dead.  While an operation on the file is still
// running after its deadline, no other one is started on it.
struct TNameLoad {
  enum class State { Read, Missing, Failed, NotAnswering };
  State state = State::Missing;
  QString name;     // with Read
  QString problem;  // with Failed
  QByteArray path;  // the file, when it is known
};
TNameLoad LoadPlayerNameWithinDeadline();

struct TNameStore {
  enum class State { Saved, Failed, NotAnswering, StillBusy };
  State state = State::Failed;
  QString reason;   // with Failed, NotAnswering and StillBusy
  QByteArray path;  // the file, when it is known
};
TNameStore SavePlayerNameWithinDeadline(const QString& name);

// True while an operation on the player-name file is still running after
// its deadline.
bool PlayerNameFileBusy();

// Waits while an operation on the player-name file is still running after
// its deadline, at most `limit`: the game does so before it ends, so that a
// save that is late but under way is not cut short.  True when none runs.
bool WaitForPlayerNameFile(std::chrono::milliseconds limit);

// For tests: when set, SavePlayerNameWithinDeadline calls it once the place is chosen,
// before anything is written there.
extern std::function<void()> AfterPlayerNamePlaceChosen;

// For tests: when set, SavePlayerNameAt calls it once the record stands in the
// temporary file, just before that file is checked and renamed over the old
// one.
extern std::function<void()> BeforePlayerNameCommit;
