// SPDX-License-Identifier: GPL-3.0-or-later
// The named mutex that tells the installer and the uninstaller that the game
// runs (Running.h).  Its name comes from the build (src/CMakeLists.txt),
// which gives the same one to the installer.  The mutex is in the session's
// namespace: the game installed for one user is run in that user's session.
// Nobody waits on it; it only has to exist while the game does.  When it
// cannot be made (no such name can be), the game runs all the same: the
// installer then still finds the game's file in use.
#include "Running.h"

#include <windows.h>

TRunningMark::TRunningMark()
    : handle_(::CreateMutexW(nullptr, FALSE, L"Local\\" ZUMBAROK_RUNNING_MUTEX)) {}

TRunningMark::~TRunningMark() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}
