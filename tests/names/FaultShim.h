// SPDX-License-Identifier: GPL-3.0-or-later
// A fault-injecting shim over the C library's file calls (FaultShim.cpp),
// linked into a test program of its own.
#pragma once

#include <string>

// From now on, `call` ("read", "write", "fdatasync", "fsync", "close",
// "rename", "access" or "tmpfile") fails with `error` on every file whose
// path contains `word` and that is opened (for rename, renamed onto; for
// access, asked about with faccessat; for tmpfile, opened without a name in
// a folder of that path) after this call.  With EINTR a read or write fails
// every other time, as a call that a signal interrupts and that goes
// through when it is tried again.  Faults of several calls on the same word
// hold together.
void InjectFault(const std::string& call, int error, const std::string& word);
// Every call goes through again.
void ClearFault();
