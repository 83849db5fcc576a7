// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX only: a file descriptor, closed on every way out.  The one class of
// its kind for the small-file reader and the name file.
#pragma once

#include <utility>

#include <unistd.h>

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Gives the descriptor up; the caller closes it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};
