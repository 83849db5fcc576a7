// SPDX-License-Identifier: GPL-3.0-or-later
// zumbarok-faultfs: a FUSE file system for tests that mirrors a backing
// folder, and whose operations a test can make hang, fail or answer slowly
// while it runs.
//
//   zumbarok-faultfs BACKING MOUNTPOINT RULES LOG
//
// RULES is a file outside the mount, read afresh at the start of every
// operation; each line is a rule
//
//   OPERATION PATTERN hang            wait until the rule is gone, then go on
//   OPERATION PATTERN error ERRNO     fail with ERRNO (a number or a name: EIO)
//   OPERATION PATTERN delay MS        wait MS milliseconds, then go on
//
// OPERATION is one of getattr readlink mknod mkdir unlink rmdir symlink rename
// link chmod chown truncate open create read write statfs flush release
// fsync opendir readdir releasedir fsyncdir access utimens, or "*" for any.
// PATTERN is matched with fnmatch(3) against the path inside the mount, which
// starts with "/" ("/bulls.cfg", "/.bulls.cfg.*", "*").  The first rule that
// matches counts.  A rule file that is replaced by rename(2) switches every
// rule at once; a hanging operation sees its rule go within 10 ms.
//
// LOG gets a line for every rule applied, as "OPERATION PATH ACTION", and
// "OPERATION PATH released" when a hang ends, so that a test can wait until
// an operation is hanging rather than guess.  A hang ends on its own after
// ten minutes, and at once when the file system is told to stop (SIGTERM,
// SIGINT, SIGHUP), with EIO: a test that dies leaves nothing stuck.
//
// The kernel is told to cache nothing (no attributes, names or pages), so
// that every call of a program under test reaches these operations.  The
// file system runs with default_permissions (the kernel checks modes as for
// a disk) and allow_other (processes of other users may use it).

// The interface of libfuse 3.12 (Debian 12 has 3.14, Debian 13 3.17): the
// loop's configuration made with fuse_loop_cfg_create(), which libfuse
// declares from that version on only.
#define FUSE_USE_VERSION 312

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

int backing = -1;  // the backing folder
std::string rulesPath;
int logFd = -1;
std::atomic<bool> stopping{false};

constexpr auto kLongestHang = std::chrono::minutes(10);

// The backing path of a path inside the mount: relative to `backing`.
std::string Backing(const char* path) {
  while (*path == '/') ++path;
  return *path == '\0' ? std::string(".") : std::string(path);
}

int ErrnoByName(const std::string& word) {
  static const std::map<std::string, int> names = {
      {"EIO", EIO},           {"ENOSPC", ENOSPC},       {"EDQUOT", EDQUOT},
      {"EACCES", EACCES},     {"EPERM", EPERM},         {"EROFS", EROFS},
      {"ENOENT", ENOENT},     {"ESTALE", ESTALE},       {"EINTR", EINTR},
      {"EAGAIN", EAGAIN},     {"EBUSY", EBUSY},         {"ENOTDIR", ENOTDIR},
      {"ENOTCONN", ENOTCONN}, {"ETIMEDOUT", ETIMEDOUT}, {"EOPNOTSUPP", EOPNOTSUPP},
      {"EFBIG", EFBIG},       {"EMFILE", EMFILE},       {"EXDEV", EXDEV},
      {"ELOOP", ELOOP},
  };
  if (const auto it = names.find(word); it != names.end()) return it->second;
  const int number = std::atoi(word.c_str());
  return number > 0 ? number : EIO;
}

struct Rule {
  enum class Action { None, Hang, Error, Delay } action = Action::None;
  int argument = 0;
};

// The first rule in the rule file for this operation on this path.
Rule Find(const char* operation, const char* path) {
  std::ifstream file(rulesPath);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string op, pattern, action, argument;
    if (!(words >> op >> pattern >> action)) continue;
    words >> argument;
    if (op != "*" && op != operation) continue;
    if (::fnmatch(pattern.c_str(), path, 0) != 0) continue;
    Rule rule;
    if (action == "hang") {
      rule.action = Rule::Action::Hang;
    } else if (action == "error") {
      rule.action = Rule::Action::Error;
      rule.argument = ErrnoByName(argument);
    } else if (action == "delay") {
      rule.action = Rule::Action::Delay;
      rule.argument = std::atoi(argument.c_str());
    } else {
      continue;
    }
    return rule;
  }
  return {};
}

void Log(const char* operation, const char* path, const std::string& what) {
  if (logFd < 0) return;
  const std::string line = std::string(operation) + ' ' + path + ' ' + what + '\n';
  // One write with O_APPEND: lines of operations at the same time never mix.
  [[maybe_unused]] const ssize_t n = ::write(logFd, line.data(), line.size());
}

// Applies the rules to an operation that is about to run: 0 to go on, or the
// negated errno it must fail with.
int Gate(const char* operation, const char* path) {
  Rule rule = Find(operation, path);
  switch (rule.action) {
    case Rule::Action::None:
      return 0;
    case Rule::Action::Error:
      Log(operation, path, "error " + std::to_string(rule.argument));
      return -rule.argument;
    case Rule::Action::Delay:
      Log(operation, path, "delay " + std::to_string(rule.argument));
      std::this_thread::sleep_for(std::chrono::milliseconds(rule.argument));
      return 0;
    case Rule::Action::Hang: {
      Log(operation, path, "hang");
      const auto until = std::chrono::steady_clock::now() + kLongestHang;
      while (Find(operation, path).action == Rule::Action::Hang) {
        if (stopping || std::chrono::steady_clock::now() > until) {
          Log(operation, path, "abandoned");
          return -EIO;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      Log(operation, path, "released");
      return 0;
    }
  }
  return 0;
}

#define GATE(operation, path) \
  if (const int gated = Gate(operation, path); gated != 0) return gated

int Result(int returned) {
  return returned < 0 ? -errno : returned;
}

// Operations run as root, on behalf of the caller: what the caller makes
// belongs to the caller.
void ChownToCaller(const std::string& relative) {
  const fuse_context* context = fuse_get_context();
  [[maybe_unused]] const int r =
      ::fchownat(backing, relative.c_str(), context->uid, context->gid, AT_SYMLINK_NOFOLLOW);
}

void* Init(fuse_conn_info*, fuse_config* config) {
  config->use_ino = 1;
  config->entry_timeout = 0;
  config->negative_timeout = 0;
  config->attr_timeout = 0;
  config->direct_io = 1;
  config->kernel_cache = 0;
  config->hard_remove = 1;
  return nullptr;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info* fi) {
  GATE("getattr", path);
  if (fi != nullptr) return Result(::fstat(int(fi->fh), info));
  return Result(::fstatat(backing, Backing(path).c_str(), info, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* buffer, size_t size) {
  GATE("readlink", path);
  const ssize_t n = ::readlinkat(backing, Backing(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}

int MkNod(const char* path, mode_t mode, dev_t device) {
  GATE("mknod", path);
  const std::string relative = Backing(path);
  if (::mknodat(backing, relative.c_str(), mode, device) != 0) return -errno;
  ChownToCaller(relative);
  return 0;
}

int MkDir(const char* path, mode_t mode) {
  GATE("mkdir", path);
  const std::string relative = Backing(path);
  if (::mkdirat(backing, relative.c_str(), mode) != 0) return -errno;
  ChownToCaller(relative);
  return 0;
}

int Unlink(const char* path) {
  GATE("unlink", path);
  return Result(::unlinkat(backing, Backing(path).c_str(), 0));
}

int RmDir(const char* path) {
  GATE("rmdir", path);
  return Result(::unlinkat(backing, Backing(path).c_str(), AT_REMOVEDIR));
}

int SymLink(const char* target, const char* path) {
  GATE("symlink", path);
  const std::string relative = Backing(path);
  if (::symlinkat(target, backing, relative.c_str()) != 0) return -errno;
  ChownToCaller(relative);
  return 0;
}

int Rename(const char* from, const char* to, unsigned int flags) {
  GATE("rename", to);
  return Result(::renameat2(backing, Backing(from).c_str(), backing, Backing(to).c_str(), flags));
}

int Link(const char* from, const char* to) {
  GATE("link", to);
  return Result(::linkat(backing, Backing(from).c_str(), backing, Backing(to).c_str(), 0));
}

int ChMod(const char* path, mode_t mode, fuse_file_info* fi) {
  GATE("chmod", path);
  if (fi != nullptr) return Result(::fchmod(int(fi->fh), mode));
  return Result(::fchmodat(backing, Backing(path).c_str(), mode, 0));
}

int ChOwn(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  GATE("chown", path);
  if (fi != nullptr) return Result(::fchown(int(fi->fh), uid, gid));
  return Result(::fchownat(backing, Backing(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  GATE("truncate", path);
  if (fi != nullptr) return Result(::ftruncate(int(fi->fh), size));
  const int fd = ::openat(backing, Backing(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int r = Result(::ftruncate(fd, size));
  ::close(fd);
  return r;
}

int UTimeNs(const char* path, const timespec times[2], fuse_file_info* fi) {
  GATE("utimens", path);
  if (fi != nullptr) return Result(::futimens(int(fi->fh), times));
  return Result(::utimensat(backing, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Open(const char* path, fuse_file_info* fi) {
  GATE("open", path);
  const int fd = ::openat(backing, Backing(path).c_str(), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  fi->direct_io = 1;
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  GATE("create", path);
  const std::string relative = Backing(path);
  const int fd = ::openat(backing, relative.c_str(), fi->flags | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  ChownToCaller(relative);
  fi->fh = uint64_t(fd);
  fi->direct_io = 1;
  return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  GATE("read", path);
  return int(Result(int(::pread(int(fi->fh), buffer, size, offset))));
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  GATE("write", path);
  return int(Result(int(::pwrite(int(fi->fh), buffer, size, offset))));
}

int StatFs(const char* path, struct statvfs* info) {
  GATE("statfs", path);
  return Result(::fstatvfs(backing, info));
}

int Flush(const char* path, fuse_file_info*) {
  GATE("flush", path);
  return 0;
}

int Release(const char* path, fuse_file_info* fi) {
  // The kernel does not wait for this answer; a hang here holds only the
  // descriptor of the backing file.
  Gate("release", path);
  ::close(int(fi->fh));
  return 0;
}

int FSync(const char* path, int dataOnly, fuse_file_info* fi) {
  GATE("fsync", path);
  return Result(dataOnly != 0 ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh)));
}

int OpenDir(const char* path, fuse_file_info* fi) {
  GATE("opendir", path);
  const int fd = ::openat(backing, Backing(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
            fuse_readdir_flags) {
  GATE("readdir", path);
  const int fd = ::dup(int(fi->fh));
  if (fd < 0) return -errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return -error;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    info.st_ino = entry->d_ino;
    info.st_mode = mode_t(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &info, 0, fuse_fill_dir_flags(0)) != 0) break;
  }
  ::closedir(dir);
  return 0;
}

int ReleaseDir(const char* path, fuse_file_info* fi) {
  Gate("releasedir", path);
  ::close(int(fi->fh));
  return 0;
}

int FSyncDir(const char* path, int dataOnly, fuse_file_info* fi) {
  GATE("fsyncdir", path);
  return Result(dataOnly != 0 ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh)));
}

int Access(const char* path, int mode) {
  GATE("access", path);
  return Result(::faccessat(backing, Backing(path).c_str(), mode, AT_SYMLINK_NOFOLLOW));
}

fuse_session* session = nullptr;

// Ends the loop, as libfuse's own handler does, and lets every hanging
// operation go with an error first.
void Stop(int) {
  stopping = true;
  if (session != nullptr) fuse_session_exit(session);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT RULES LOG\n", argv[0]);
    return 2;
  }
  backing = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (backing < 0) {
    std::perror(argv[1]);
    return 1;
  }
  rulesPath = argv[3];
  logFd = ::open(argv[4], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // What the caller makes gets the caller's own mode, not less the daemon's
  // umask.
  ::umask(0);

  fuse_operations operations{};
  operations.init = Init;
  operations.getattr = GetAttr;
  operations.readlink = ReadLink;
  operations.mknod = MkNod;
  operations.mkdir = MkDir;
  operations.unlink = Unlink;
  operations.rmdir = RmDir;
  operations.symlink = SymLink;
  operations.rename = Rename;
  operations.link = Link;
  operations.chmod = ChMod;
  operations.chown = ChOwn;
  operations.truncate = Truncate;
  operations.utimens = UTimeNs;
  operations.open = Open;
  operations.create = Create;
  operations.read = Read;
  operations.write = Write;
  operations.statfs = StatFs;
  operations.flush = Flush;
  operations.release = Release;
  operations.fsync = FSync;
  operations.opendir = OpenDir;
  operations.readdir = ReadDir;
  operations.releasedir = ReleaseDir;
  operations.fsyncdir = FSyncDir;
  operations.access = Access;

  // In the foreground, with several threads (a hanging operation holds up
  // no other) and the options described above.
  char* fuseArgv[] = {argv[0], const_cast<char*>("-o"),
                      const_cast<char*>("default_permissions,allow_other,fsname=zumbarok-faultfs"),
                      nullptr};
  fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
  fuse* fs = fuse_new(&args, &operations, sizeof operations, nullptr);
  if (fs == nullptr) return 1;
  if (fuse_mount(fs, argv[2]) != 0) {
    fuse_destroy(fs);
    return 1;
  }
  session = fuse_get_session(fs);
  struct sigaction action {};
  action.sa_handler = Stop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  fuse_loop_config* loop = fuse_loop_cfg_create();
  fuse_loop_cfg_set_max_threads(loop, 64);
  const int result = fuse_loop_mt(fs, loop);
  fuse_loop_cfg_destroy(loop);
  fuse_unmount(fs);
  fuse_destroy(fs);
  return result == 0 ? 0 : 1;
}
