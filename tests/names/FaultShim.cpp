// SPDX-License-Identifier: GPL-3.0-or-later
// Injects file-system faults into the process it is linked into: it
// interposes the C library's open, read, write, fdatasync, close and rename,
// and makes one of them fail with a chosen errno, but only on files whose
// path contains a chosen word; every other call goes through untouched.
#include "FaultShim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex lock;
std::string failingCall;  // empty: no fault
int failingErrno = 0;
std::string pathWord;
std::set<int> watched;  // descriptors opened on a path with the word

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool Watched(const char* path) {
  std::lock_guard guard(lock);
  return !pathWord.empty() && path != nullptr && std::strstr(path, pathWord.c_str()) != nullptr;
}

void Opened(int fd, const char* path) {
  if (fd >= 0 && Watched(path)) {
    std::lock_guard guard(lock);
    watched.insert(fd);
  }
}

// True when `call` on descriptor fd must fail now; errno is set then.
bool Fails(const char* call, int fd) {
  std::lock_guard guard(lock);
  if (failingCall != call || watched.count(fd) == 0) return false;
  errno = failingErrno;
  return true;
}

}  // namespace

void InjectFault(const std::string& call, int error, const std::string& word) {
  std::lock_guard guard(lock);
  failingCall = call;
  failingErrno = error;
  pathWord = word;
  watched.clear();
}

void ClearFault() {
  InjectFault({}, 0, {});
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
  static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  const int fd = real(dir, path, flags, mode);
  Opened(fd, path);
  return fd;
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

int rename(const char* from, const char* to) {
  if (Watched(to)) {
    std::lock_guard guard(lock);
    if (failingCall == "rename") {
      errno = failingErrno;
      return -1;
    }
  }
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

}  // extern "C"
