// SPDX-License-Identifier: GPL-3.0-or-later
// A fault-injecting shim over the C library's file calls (FaultShim.cpp),
// linked into a test program of its own.
#pragma once

#include <string>

// From now on, `call` ("read", "write", "fdatasync", "close" or "rename")
// fails with `error` on every file whose path contains `word` and that is
// opened (or, for rename, renamed onto) after this call.
void InjectFault(const std::string& call, int error, const std::string& word);
// Every call goes through again.
void ClearFault();
