// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only: telling a device from a file by its path alone.
#pragma once

#include <string>

// True when path names something in the device namespace (\\.\...): a
// device name that stands in every folder (CON, NUL, COM1, LPT1, ...), a
// pipe or a console.  Such a path is never opened as a file.
bool IsDevicePath(const std::wstring& path);
