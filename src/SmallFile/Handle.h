// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only: a handle of the system's, closed on every way out.  The one
// class of its kind for the small-file reader and the name file.
#pragma once

#include <windows.h>

#include <utility>

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // False (GetLastError set) when closing reports an error.
  bool Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE handle_;
};
