// SPDX-License-Identifier: GPL-3.0-or-later
// The game's mark that it is running, for the programs that must not change
// its files under it.  On Windows it is a named mutex that lives as long as
// the process: the installer and the uninstaller look for it and ask the
// player to close the game first (a running program's files can be neither
// replaced nor removed there).  The POSIX systems need none: a package
// manager replaces a running program's files as a matter of course.
#pragma once

class TRunningMark {
 public:
  TRunningMark();
  ~TRunningMark();
  TRunningMark(const TRunningMark&) = delete;
  TRunningMark& operator=(const TRunningMark&) = delete;

 private:
  void* handle_ = nullptr;
};
