// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's WithinDeadline: found before SmallFile/Deadline.h by the web
// build (its include folder comes first), with the same interface.
//
// In the browser the game runs on a single thread and its files are in the
// page's own memory, so no file operation can stop answering: there is
// nothing to wait for and no thread to wait on.  The operation runs here and
// its result is always returned.
#pragma once

#include <chrono>
#include <optional>
#include <type_traits>

inline constexpr std::chrono::milliseconds kFileDeadline{1000};

inline std::chrono::milliseconds FileDeadline() {
  return kFileDeadline;
}

template <class Operation>
auto WithinDeadline(Operation operation, std::chrono::milliseconds = FileDeadline())
    -> std::optional<std::invoke_result_t<Operation&>> {
  return operation();
}
