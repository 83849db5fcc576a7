// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file on Windows: reading it and its safe save, and what
// the portable half asks of the system (NameFileSystem.h).  Paths are held
// as UTF-8 bytes, which keep every name Windows can give a file.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <shlobj.h>
#include <windows.h>

#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileTrouble.h"
#include "Handle.h"
#include "NameFileSystem.h"
#include "PlayerNameFile.h"
#include "SmallFile.h"
#include "WindowsPaths.h"

namespace {

// A path as the system's calls take it: a full path longer than the old
// limit of MAX_PATH characters goes in the form that has no limit (\\?\).
std::wstring Native(const QString& path) {
  QString native = QDir::toNativeSeparators(path);
  if (native.size() >= MAX_PATH - 12 && !native.startsWith(QStringLiteral("\\\\?\\"))) {
    // The long form is taken as it is: "." and ".." must be gone before.
    native = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (native.size() > 2 && native[1] == u':' && native[2] == u'\\')
      native.prepend(QStringLiteral("\\\\?\\"));
    else if (native.startsWith(QStringLiteral("\\\\")))
      native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
  }
  return native.toStdWString();
}

// Every file the name file opens is opened with these: a named pipe that a
// path leads to learns nothing of the player's identity.
constexpr DWORD kNoImpersonation = SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS;

QString FromBytes(const QByteArray& path) {
  return QString::fromUtf8(path);
}

QString NotAFile(const QString& kind) {
  return name_file_system::NotARegularFile(kind);
}

QString DeviceOrPipe() {
  return NotAFile(QCoreApplication::translate("PlayerNameFile", "устройство или канал"));
}

// A path in Qt's form (forward slashes) split into where it starts (a
// drive's root "C:/" or a share "//server/share/") and the names after it.
struct SplitPath {
  QString root;
  QStringList names;
};
std::optional<SplitPath> Split(const QString& path) {
  const QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
  SplitPath split;
  qsizetype rest = 0;
  if (p.size() >= 3 && p[1] == u':' && p[2] == u'/') {
    split.root = p.left(3);
    rest = 3;
  } else if (p.startsWith(QStringLiteral("//"))) {
    const qsizetype server = p.indexOf(u'/', 2);
    if (server < 0) return std::nullopt;
    const qsizetype share = p.indexOf(u'/', server + 1);
    split.root = share < 0 ? p + u'/' : p.left(share + 1);
    rest = share < 0 ? p.size() : share + 1;
  } else {
    return std::nullopt;
  }
  split.names = p.mid(rest).split(u'/', Qt::SkipEmptyParts);
  return split;
}

// The player, as the system names the owners of files.
struct Player {
  std::vector<char> user;   // TOKEN_USER
  std::vector<char> owner;  // TOKEN_OWNER: what the player's new files are owned by
};
const Player& ThePlayer() {
  static const Player player = [] {
    Player p;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return p;
    for (auto [kind, buffer] : {std::pair{TokenUser, &p.user}, std::pair{TokenOwner, &p.owner}}) {
      DWORD size = 0;
      ::GetTokenInformation(token, kind, nullptr, 0, &size);
      buffer->resize(size);
      if (size == 0 || !::GetTokenInformation(token, kind, buffer->data(), size, &size))
        buffer->clear();
    }
    ::CloseHandle(token);
    return p;
  }();
  return player;
}

bool IsPlayer(PSID sid) {
  const Player& p = ThePlayer();
  return (!p.user.empty() &&
          ::EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(p.user.data())->User.Sid)) ||
         (!p.owner.empty() &&
          ::EqualSid(sid, reinterpret_cast<const TOKEN_OWNER*>(p.owner.data())->Owner));
}

// The system itself and its administrators, who may write everywhere
// anyway, and the owner of what is made (a rule for new entries only).
bool IsTrusted(PSID sid) {
  for (const WELL_KNOWN_SID_TYPE kind :
       {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid})
    if (::IsWellKnownSid(sid, kind)) return true;
  // A service's own account (TrustedInstaller is one).
  const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  const PSID_IDENTIFIER_AUTHORITY authority = ::GetSidIdentifierAuthority(sid);
  return std::equal(std::begin(nt.Value), std::end(nt.Value), authority->Value) &&
         *::GetSidSubAuthorityCount(sid) > 0 &&
         *::GetSidSubAuthority(sid, 0) == SECURITY_SERVICE_ID_BASE_RID;
}

// The owner of what handle is open on; null when it cannot be told.  The
// description that holds it is freed with LocalFree.
PSID OwnerOf(HANDLE handle, PSECURITY_DESCRIPTOR* description, PACL* rules = nullptr) {
  PSID owner = nullptr;
  const SECURITY_INFORMATION asked =
      OWNER_SECURITY_INFORMATION | (rules != nullptr ? DACL_SECURITY_INFORMATION : 0);
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, asked, &owner, nullptr, rules, nullptr,
                        description) != ERROR_SUCCESS) {
    *description = nullptr;
    return nullptr;
  }
  return owner;
}

// The link rule, as the POSIX systems' protected_symlinks: in a folder that
// others may write in (its access rules let someone other than the player,
// the folder's owner or the system make an entry there), a link is
// followed only when it is the player's own or the folder's owner's.
bool MayFollow(HANDLE link, HANDLE folder) {
  PSECURITY_DESCRIPTOR linkDescription = nullptr;
  PSECURITY_DESCRIPTOR folderDescription = nullptr;
  PACL rules = nullptr;
  const PSID linkOwner = OwnerOf(link, &linkDescription);
  const PSID folderOwner = OwnerOf(folder, &folderDescription, &rules);
  bool may = false;
  if (linkOwner != nullptr && IsPlayer(linkOwner)) {
    may = true;
  } else if (linkOwner != nullptr && folderOwner != nullptr) {
    may = ::EqualSid(linkOwner, folderOwner);
    // No access rules at all let everyone write.
    bool othersWrite = rules == nullptr;
    constexpr ACCESS_MASK kMakesEntries = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | GENERIC_WRITE |
                                          GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
    for (DWORD i = 0; rules != nullptr && i < rules->AceCount && !othersWrite; ++i) {
      void* entry = nullptr;
      if (!::GetAce(rules, i, &entry)) continue;
      const auto* header = static_cast<const ACE_HEADER*>(entry);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
        continue;
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      const PSID who = &allowed->SidStart;
      if ((allowed->Mask & kMakesEntries) != 0 && !IsPlayer(who) && !IsTrusted(who) &&
          !::EqualSid(who, folderOwner))
        othersWrite = true;
    }
    may = may || !othersWrite;
  }
  ::LocalFree(linkDescription);
  ::LocalFree(folderDescription);
  return may;
}

// What a reparse point that stands for another place (a symbolic link or a
// junction) leads to, as the system reads it: a full path, or one relative
// to the link's folder; nullopt when it is of no form known here.
struct LinkTarget {
  QString path;
  bool relative = false;
};
std::optional<LinkTarget> ReadLink(HANDLE link) {
  std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  if (!::DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                         DWORD(buffer.size()), &size, nullptr) ||
      size < 16)
    return std::nullopt;
  // The reparse data: tag, lengths, then the names; a symbolic link's have
  // its flags before them.
  const auto Word = [&](std::size_t at) {
    USHORT v;
    std::memcpy(&v, buffer.data() + at, sizeof v);
    return v;
  };
  ULONG tag;
  std::memcpy(&tag, buffer.data(), sizeof tag);
  std::size_t names = 16;
  LinkTarget target;
  if (tag == IO_REPARSE_TAG_SYMLINK) {
    ULONG flags;
    std::memcpy(&flags, buffer.data() + 16, sizeof flags);
    target.relative = (flags & 1) != 0;  // SYMLINK_FLAG_RELATIVE
    names = 20;
  } else if (tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return std::nullopt;
  }
  const std::size_t offset = names + Word(8);
  const std::size_t length = Word(10);
  if (offset + length > size) return std::nullopt;
  QString name = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(buffer.data() + offset),
                                         qsizetype(length / sizeof(wchar_t)));
  if (!target.relative) {
    if (name.startsWith(QStringLiteral("\\??\\UNC\\")))
      name = QStringLiteral("\\\\") + name.mid(8);
    else if (name.startsWith(QStringLiteral("\\??\\")))
      name = name.mid(4);
    if (!Split(name)) return std::nullopt;  // a volume named by its identifier
  }
  target.path = QDir::fromNativeSeparators(name);
  return target;
}

// Where a path leads.  The path is followed name by name, each opened
// without being followed where it is a reparse point, so that every link
// and junction on the way is checked by MayFollow.  Every folder on the
// way stays open, shared for reading and writing but not for deleting, for
// as long as the walk is kept: none of them can be renamed, removed or
// replaced by a junction meanwhile, so the paths the walk found stay
// where they lead.  With makeFolders, missing folders are made.
struct Walked {
  std::vector<std::unique_ptr<Handle>> held;  // the folders on the way
  QString folder;                             // the last folder, links resolved
  QString name;                               // the last name in it
  QString shown;                              // the path as the player gave it
  std::unique_ptr<Handle> file;               // what stands there, when anything
  DWORD attributes = 0;
  std::optional<QString> refusal;
  bool linkRefused = false;  // refused by the link rule
  bool reached = false;      // the last name's folder was found
  bool exists() const { return file != nullptr; }
  QString Path() const { return folder.endsWith(u'/') ? folder + name : folder + u'/' + name; }
};

HANDLE OpenEntry(const QString& path, DWORD sharing) {
  return ::CreateFileW(Native(path).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                       sharing, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | kNoImpersonation,
                       nullptr);
}

void Walk(Walked& w, const QString& path, bool makeFolders) {
  w.shown = path;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // A device or a pipe is refused before anything opens it.
  if (IsDevicePath(Native(absolute))) {
    w.refusal = DeviceOrPipe();
    return;
  }
  std::optional<SplitPath> split = Split(absolute);
  if (!split || split->names.isEmpty()) {
    w.refusal = SystemErrorText(ERROR_INVALID_NAME);
    return;
  }
  QString folder = split->root;
  QStringList todo = split->names;
  int links = 0;
  const auto Join = [](const QString& f, const QString& n) {
    return f.endsWith(u'/') ? f + n : f + u'/' + n;
  };
  while (!todo.isEmpty()) {
    const QString part = todo.takeFirst();
    if (part == QStringLiteral(".")) continue;
    if (part == QStringLiteral("..")) {  // the system's own paths take it by name
      if (!Split(folder)->names.isEmpty()) folder = QFileInfo(folder).path();
      continue;
    }
    const bool last = todo.isEmpty();
    const QString at = Join(folder, part);
    w.folder = folder;
    w.name = part;
    // The file itself is shared for deleting too: the save replaces it.
    const DWORD sharing =
        FILE_SHARE_READ | FILE_SHARE_WRITE | (last ? FILE_SHARE_DELETE : DWORD(0));
    auto entry = std::make_unique<Handle>(OpenEntry(at, sharing));
    if (entry->get() == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      if (missing && (last || !makeFolders)) {  // a new file (in new folders)
        w.reached = true;
        return;
      }
      if (missing && ::CreateDirectoryW(Native(at).c_str(), nullptr)) {
        todo.prepend(part);
        continue;
      }
      const DWORD failed = missing ? ::GetLastError() : error;
      if (missing && failed == ERROR_ALREADY_EXISTS) {
        todo.prepend(part);
        continue;
      }
      w.refusal = missing
                      ? QCoreApplication::translate("PlayerNameFile", "%1 (при создании папки %2)")
                            .arg(SystemErrorText(int(failed)), ShownPath(at))
                      : SystemErrorText(int(error));
      return;
    }
    if (::GetFileType(entry->get()) != FILE_TYPE_DISK) {
      w.refusal = DeviceOrPipe();
      return;
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(entry->get(), FileAttributeTagInfo, &info, sizeof info)) {
      w.refusal = SystemErrorText(int(::GetLastError()));
      return;
    }
    if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        IsReparseTagNameSurrogate(info.ReparseTag)) {
      const Handle rootFolder(
          w.held.empty() ? OpenEntry(folder, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
                         : INVALID_HANDLE_VALUE);
      const HANDLE in = w.held.empty() ? rootFolder.get() : w.held.back()->get();
      if (!MayFollow(entry->get(), in)) {
        w.linkRefused = true;
        w.refusal = name_file_system::LinkOfAnotherInASharedFolder(ShownPath(at));
        return;
      }
      if (++links > name_file_system::kMaxLinks) {
        w.linkRefused = true;
        w.refusal = name_file_system::TooManyLinks();
        return;
      }
      const std::optional<LinkTarget> target = ReadLink(entry->get());
      if (!target) {
        w.refusal = SystemErrorText(ERROR_CANT_RESOLVE_FILENAME);
        return;
      }
      QStringList more;
      if (target->relative) {
        more = target->path.split(u'/', Qt::SkipEmptyParts);
      } else {
        const std::optional<SplitPath> to = Split(target->path);
        folder = to->root;
        more = to->names;
      }
      for (qsizetype i = more.size() - 1; i >= 0; --i) todo.prepend(more[i]);
      if (todo.isEmpty()) {  // a link to a drive's root
        w.refusal = NotAFile(QCoreApplication::translate("PlayerNameFile", "каталог"));
        return;
      }
      w.held.push_back(std::move(entry));  // the link stays as it is, too
      continue;
    }
    const bool isFolder = (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (last) {
      w.reached = true;
      w.file = std::move(entry);
      w.attributes = info.FileAttributes;
      if (isFolder)
        w.refusal = NotAFile(QCoreApplication::translate("PlayerNameFile", "каталог"));
      else if ((info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        w.refusal = name_file_system::ProtectedFromWriting();
      return;
    }
    if (!isFolder) {
      w.refusal = SystemErrorText(ERROR_DIRECTORY);
      return;
    }
    w.held.push_back(std::move(entry));
    folder = at;
  }
}

// A replacement that another program holds up is tried this many times,
// this far apart: well within the deadline of the save.
constexpr int kReplaceAttempts = 6;
constexpr DWORD kReplacePauseMs = 50;

// How long a temporary file of the game's that nobody holds open must have
// stood unchanged before it counts as what a killed save left.
constexpr ULONGLONG kStaleTicks = 10ULL * 10'000'000;  // 10 s in 100 ns

// Removes what killed saves left beside baseName in folder: files of the
// game's temporary name, no larger than a record, unchanged for a while.
// A save at work holds its own open without sharing, so it is not removed.
void RemoveStaleTemporaries(const QString& folder, const QString& baseName) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern =
      Native(QDir(folder).filePath(QStringLiteral(".%1.zumbarok-*.tmp").arg(baseName)));
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  const auto Ticks = [](const FILETIME& t) {
    return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  do {
    const QString name = QString::fromWCharArray(found.cFileName);
    if (!name_file_system::IsTemporaryName(name.toUtf8(), baseName.toUtf8())) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    if (found.nFileSizeHigh != 0 || found.nFileSizeLow > DWORD(kNameRecordSize)) continue;
    if (Ticks(nowTime) - Ticks(found.ftLastWriteTime) < kStaleTicks) continue;
    ::DeleteFileW(Native(QDir(folder).filePath(name)).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// A temporary file beside the one it will replace, hidden like the game's
// other files there, removed again unless it was moved over it.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    file_.Close();
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
  }
  // Creates it in folder under a fresh name; GetLastError says why not.
  bool Create(const QString& folder, const QString& baseName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QString name = QString::fromUtf8(name_file_system::TemporaryName(baseName.toUtf8()));
      const std::wstring path = Native(QDir(folder).filePath(name));
      // No one else may open it while it is written.  Its access rules are
      // written too (CarryOverAccess), and it is renamed by its handle.
      file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC | DELETE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | kNoImpersonation, nullptr));
      if (file_.get() != INVALID_HANDLE_VALUE) {
        path_ = path;
        return true;
      }
      if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return false;
  }
  HANDLE get() const { return file_.get(); }
  const std::wstring& path() const { return path_; }
  bool Close() { return file_.Close(); }
  // The file now has the name it was moved to: nothing to remove.
  void Keep() { path_.clear(); }

 private:
  Handle file_;
  std::wstring path_;
};

// A path that names one place whatever the current folder and drive: a
// drive and its root (C:\...) or a share (\\server\share...).  Qt takes
// "\folder", which lies on the current drive, for an absolute path too.
bool IsFullPath(const QString& path) {
  const QString p = QDir::fromNativeSeparators(path);
  if (p.size() >= 3 && p[0].isLetter() && p[0].unicode() < 128 && p[1] == u':' && p[2] == u'/')
    return true;
  return p.size() > 2 && p.startsWith(QStringLiteral("//")) && p[2] != u'/';
}

}  // namespace

namespace name_file_system {

int LookAt(const QByteArray& path) {
  if (::GetFileAttributesW(Native(FromBytes(path)).c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
  return int(::GetLastError());
}

bool IsNothingThere(int error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::optional<QByteArray> SettingsFolder() {
  // The roaming application data folder, where Windows keeps a user's
  // settings: %APPDATA%, as the user and scripts see it, else where the
  // system says it is.
  QString folder = qEnvironmentVariable("APPDATA");
  if (!IsFullPath(folder)) {
    folder.clear();
    wchar_t* known = nullptr;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known)))
      folder = QString::fromWCharArray(known);
    ::CoTaskMemFree(known);
  }
  if (folder.isEmpty()) return std::nullopt;
  folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  if (folder.endsWith(u'/')) folder.chop(1);  // a drive's root, "C:/"
  return folder.toUtf8();
}

const char kGameFolder[] = "Zumbarok";

const int kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;

// No signal is sent to a chosen thread on Windows: the session's end comes
// to the window's thread as a message.
void RunAsWorker(const std::function<void()>& work) {
  work();
}

}  // namespace name_file_system

QString DisplayPath(const QByteArray& path) {
  return ShownPath(FromBytes(path));
}

TNameRead ReadPlayerNameFile(const QByteArray& path) {
  if (path.isEmpty()) return {};
  // The link rule holds for reading too: the file is read where the walk
  // leads.
  Walked w;
  Walk(w, FromBytes(path), false);
  if (w.linkRefused) return {std::nullopt, w.refusal};
  const QString file = w.reached ? w.Path() : FromBytes(path);
  const TSmallFile read = ReadSmallFile(file, kNameRecordSize);
  if (read.State != TSmallFile::Status::NotRegular) return name_file_system::NameFromRead(read, {});
  return {std::nullopt,
          NotAFile(QFileInfo(file).isDir()
                       ? QCoreApplication::translate("PlayerNameFile", "каталог")
                       : QCoreApplication::translate("PlayerNameFile", "устройство или канал"))};
}

namespace name_file_system {

// The walk to the file, whose folders stay held until the save is over;
// what stands at the place just before the replacement.
struct SaveSite {
  Walked w;
  TemporaryFile temporary;  // destroyed first: it removes itself
  DWORD attributesNow = 0;
};

void SaveSiteDeleter::operator()(SaveSite* site) const {
  delete site;
}

OpenedSite OpenSaveSite(const QByteArray& path, bool mayCreate) {
  OpenedSite opened;
  if (path.isEmpty()) {
    opened.refusal = SystemErrorText(ERROR_FILE_NOT_FOUND);
    return opened;
  }
  SaveSitePtr site(new SaveSite);
  Walk(site->w, FromBytes(path), mayCreate);
  if ((opened.refusal = site->w.refusal)) return opened;
  if (!site->w.exists() && !mayCreate) {
    opened.nothingThere = true;
    opened.refusal = SystemErrorText(ERROR_FILE_NOT_FOUND);
    return opened;
  }
  opened.site = std::move(site);
  return opened;
}

void RemoveLeftovers(SaveSite& site) {
  RemoveStaleTemporaries(site.w.folder, site.w.name);
}

int CreateTemporary(SaveSite& site) {
  return site.temporary.Create(site.w.folder, site.w.name) ? 0 : int(::GetLastError());
}

// The old file's access rules go with the name, as its permissions do on
// the POSIX systems: a file the player had shared or locked down stays so.
// They are read from the file the walk opened.
int CarryOverAccess(SaveSite& site) {
  if (!site.w.exists()) return 0;
  DWORD size = 0;
  ::GetKernelObjectSecurity(site.w.file->get(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  if (size == 0) return 0;  // nothing to carry over
  std::vector<char> rules(size);
  if (!::GetKernelObjectSecurity(site.w.file->get(), DACL_SECURITY_INFORMATION, rules.data(), size,
                                 &size))
    return 0;
  if (!::SetKernelObjectSecurity(site.temporary.get(), DACL_SECURITY_INFORMATION, rules.data()))
    return int(::GetLastError());
  return 0;
}

int WriteSome(SaveSite& site, const char* data, qsizetype size, qsizetype* written) {
  DWORD done = 0;
  if (!::WriteFile(site.temporary.get(), data, DWORD(size), &done, nullptr))
    return int(::GetLastError());
  *written = done;
  return 0;
}

int FlushTemporary(SaveSite& site) {
  return ::FlushFileBuffers(site.temporary.get()) ? 0 : int(::GetLastError());
}

// It has had its name from the start.
int NameTemporary(SaveSite&) {
  return 0;
}

// It stays open: it is renamed by its handle, and closed with the site.
int CloseTemporary(SaveSite&) {
  return 0;
}

// What stands at the name in the held folder now, not followed: nothing, or
// a regular file that is not protected from writing.  A link put there
// would be replaced itself, not what it leads to, but a save that finds
// its file swapped says so rather than go on.
std::optional<QString> CheckAgain(SaveSite& site) {
  const Handle now(
      OpenEntry(site.w.Path(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
  if (now.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    return SystemErrorText(int(error));
  }
  if (::GetFileType(now.get()) != FILE_TYPE_DISK) return DeviceOrPipe();
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(now.get(), FileAttributeTagInfo, &info, sizeof info))
    return SystemErrorText(int(::GetLastError()));
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      IsReparseTagNameSurrogate(info.ReparseTag))
    return QCoreApplication::translate("PlayerNameFile",
                                       "файл %1 заменили символической ссылкой во время записи")
        .arg(ShownPath(site.w.shown));
  if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return NotAFile(QCoreApplication::translate("PlayerNameFile", "каталог"));
  if ((info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
    return name_file_system::ProtectedFromWriting();
  site.attributesNow = info.FileAttributes;
  return std::nullopt;
}

// Renames file to name in folder by its handle, replacing what stands
// there: relative to the held folder where the file system takes that,
// else by the full path (whose folders are held just as well).  False, with
// GetLastError set, when it fails.
bool RenameByHandle(HANDLE file, HANDLE folder, const QString& name, const QString& full) {
  for (const bool relative : {true, false}) {
    const std::wstring target = relative ? name.toStdWString() : Native(full);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = relative ? folder : nullptr;
    rename->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, target.data(), rename->FileNameLength);
    if (::SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(buffer.size())))
      return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_INVALID_FUNCTION)
      return false;
  }
  return false;
}

// The temporary file takes the old one's place by its handle, so nothing
// swapped in on the way since the walk can send it elsewhere.  Where the
// file system cannot rename by handle, the move goes by the path the walk
// found (and holds).  A program that holds the old file for a moment (an
// indexer, a virus scanner) is waited for a little.  (ReplaceFileW would
// keep more of the old file, but where it fails it can leave files of its
// own behind.)
int Replace(SaveSite& site) {
  const QString final = site.w.Path();
  const HANDLE folder = site.w.held.empty() ? nullptr : site.w.held.back()->get();
  // The file the walk opened is let go: a file held open cannot be
  // replaced everywhere.
  site.w.file.reset();
  bool byHandle = true;
  DWORD error = 0;
  for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
    if (attempt > 0) ::Sleep(kReplacePauseMs);
    const bool moved = byHandle
                           ? RenameByHandle(site.temporary.get(), folder, site.w.name, final)
                           : ::MoveFileExW(site.temporary.path().c_str(), Native(final).c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (moved) {
      error = 0;
      break;
    }
    error = ::GetLastError();
    if (byHandle && (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
                     error == ERROR_INVALID_FUNCTION)) {
      byHandle = false;
      site.temporary.Close();  // the move opens it by its path
      --attempt;
      continue;
    }
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) break;
  }
  if (error != 0) return int(error);
  site.temporary.Keep();
  // The file is not hidden as its temporary was, unless the old one was.
  DWORD attributes = site.attributesNow & ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  if (byHandle) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    ::SetFileInformationByHandle(site.temporary.get(), FileBasicInfo, &basic, sizeof basic);
  } else {
    ::SetFileAttributesW(Native(final).c_str(), attributes);
  }
  return 0;
}

// The renamed file's entry is committed with it; the move by path was
// written through.
int SyncFolder(SaveSite& site) {
  if (site.temporary.get() != INVALID_HANDLE_VALUE && !::FlushFileBuffers(site.temporary.get()))
    return int(::GetLastError());
  return 0;
}

const int kDiskFull = ERROR_DISK_FULL;

}  // namespace name_file_system
