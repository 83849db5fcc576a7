// SPDX-License-Identifier: GPL-3.0-or-later
// Injects file-system faults into the process it is linked into: it
// interposes the C library's open, openat, read, write, fdatasync, fsync,
// close, rename and renameat, and makes one of them fail with a chosen
// errno, but only on files whose path contains a chosen word; every other
// call goes through untouched.  A path relative to a folder's descriptor
// counts with that folder's path in front, so that a file opened without a
// name (O_TMPFILE) counts by its folder's.  "tmpfile" makes such an open
// itself fail.
#include "FaultShim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex lock;
std::map<std::string, int> failing;  // call -> errno; empty: no fault
std::string pathWord;
std::set<int> watched;  // descriptors opened on a path with the word
std::set<std::string> interrupted;  // calls whose last try was interrupted

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool Watched(const char* path) {
  std::lock_guard guard(lock);
  return !pathWord.empty() && path != nullptr && std::strstr(path, pathWord.c_str()) != nullptr;
}

// The path of `path` relative to folder descriptor dir.
std::string FullPath(int dir, const char* path) {
  if (path == nullptr) return {};
  if (path[0] == '/' || dir == AT_FDCWD) return path;
  char folder[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(dir);
  const ssize_t n = ::readlink(link.c_str(), folder, sizeof folder - 1);
  if (n < 0) return path;
  return std::string(folder, size_t(n)) + "/" + path;
}

// True when `call` on a path must fail now; errno is set then.
bool PathFails(const char* call, const std::string& path) {
  if (!Watched(path.c_str())) return false;
  std::lock_guard guard(lock);
  const auto fault = failing.find(call);
  if (fault == failing.end()) return false;
  errno = fault->second;
  return true;
}

// True when an open of a file without a name must fail now; errno is set.
bool TmpfileFails(int flags, const std::string& path) {
  return (flags & O_TMPFILE) == O_TMPFILE && PathFails("tmpfile", path);
}

void Opened(int fd, const char* path) {
  if (fd >= 0 && Watched(path)) {
    std::lock_guard guard(lock);
    watched.insert(fd);
  }
}

// True when `call` on descriptor fd must fail now; errno is set then.  A
// call interrupted by a signal (EINTR) goes through when it is tried again,
// and the one after it is interrupted again.
bool Fails(const char* call, int fd) {
  std::lock_guard guard(lock);
  const auto fault = failing.find(call);
  if (fault == failing.end() || watched.count(fd) == 0) return false;
  if (fault->second == EINTR && interrupted.erase(call) != 0) return false;
  if (fault->second == EINTR) interrupted.insert(call);
  errno = fault->second;
  return true;
}

}  // namespace

void InjectFault(const std::string& call, int error, const std::string& word) {
  std::lock_guard guard(lock);
  if (word != pathWord) {
    failing.clear();
    watched.clear();
  }
  failing[call] = error;
  pathWord = word;
}

void ClearFault() {
  std::lock_guard guard(lock);
  failing.clear();
  pathWord.clear();
  watched.clear();
  interrupted.clear();
}

extern "C" {

// The mode argument that open and openat take only when they create a file.
#define MODE_ARGUMENT(flags, mode)                \
  mode_t mode = 0;                                \
  if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {   \
    va_list args;                                 \
    va_start(args, flags);                        \
    mode = va_arg(args, mode_t);                  \
    va_end(args);                                 \
  }

int open(const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode)
  if (TmpfileFails(flags, path)) return -1;
  static const auto real = Real<int (*)(const char*, int, ...)>("open");
  const int fd = real(path, flags, mode);
  Opened(fd, path);
  return fd;
}

int open64(const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode)
  return open(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode)
  const std::string full = FullPath(dir, path);
  if (TmpfileFails(flags, full)) return -1;
  static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  const int fd = real(dir, path, flags, mode);
  Opened(fd, full.c_str());
  return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode)
  return openat(dir, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (Fails("read", fd)) return -1;
  static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  if (Fails("write", fd)) return -1;
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, buffer, size);
}

int fdatasync(int fd) {
  if (Fails("fdatasync", fd)) return -1;
  static const auto real = Real<int (*)(int)>("fdatasync");
  return real(fd);
}

int fsync(int fd) {
  if (Fails("fsync", fd)) return -1;
  static const auto real = Real<int (*)(int)>("fsync");
  return real(fd);
}

int close(int fd) {
  // The descriptor is closed whatever is reported, as the kernel does.
  const bool fail = Fails("close", fd);
  const int saved = errno;
  {
    std::lock_guard guard(lock);
    watched.erase(fd);
  }
  static const auto real = Real<int (*)(int)>("close");
  const int result = real(fd);
  if (fail) {
    errno = saved;
    return -1;
  }
  return result;
}

int faccessat(int dir, const char* path, int mode, int flags) {
  if (PathFails("access", FullPath(dir, path))) return -1;
  static const auto real = Real<int (*)(int, const char*, int, int)>("faccessat");
  return real(dir, path, mode, flags);
}

int rename(const char* from, const char* to) {
  if (PathFails("rename", to)) return -1;
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (PathFails("rename", FullPath(toDir, to))) return -1;
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromDir, from, toDir, to);
}

}  // extern "C"
