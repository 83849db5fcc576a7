// SPDX-License-Identifier: GPL-3.0-or-later
// A file operation that may never return (a file system that stopped
// answering: a FUSE mount, NFS mounted hard) run so that the window does not
// die with it.  The operation runs on a thread of its own; the caller waits
// for it at most a deadline, and gets nothing when it is not done by then.
// The operation then goes on in the background and its result is dropped;
// it must own everything it touches (capture by value) and be copyable.
//
// Every window, handler and game state stays on the user-interface thread:
// the operations run here only ever read or write files.  (The other thread
// the game has is Windows' own, which calls the console's control handler;
// that handler only queues a call to the user-interface thread.)
#pragma once

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

// How long the window may wait for the disk before it says that the disk is
// not answering.
inline constexpr std::chrono::milliseconds kFileDeadline{1000};

// kFileDeadline, or a shorter one set for tests in ZUMBAROK_FILE_DEADLINE_MS
// (whole milliseconds, 1 to 1000), so that a test of a disk that hangs
// waits tens of milliseconds instead of a second.  Never longer.
inline std::chrono::milliseconds FileDeadline() {
  const char* set = std::getenv("ZUMBAROK_FILE_DEADLINE_MS");
  if (set == nullptr || *set == '\0') return kFileDeadline;
  char* end = nullptr;
  const long ms = std::strtol(set, &end, 10);
  if (*end != '\0' || ms < 1 || ms > kFileDeadline.count()) return kFileDeadline;
  return std::chrono::milliseconds(ms);
}

// Runs operation() on a worker thread and returns its result if it finishes
// within `deadline`; nullopt otherwise.  Blocks the caller for at most
// `deadline`.  Where no thread can be had, the operation runs on the
// calling thread instead, and its result is returned however long it took.
template <class Operation>
auto WithinDeadline(Operation operation, std::chrono::milliseconds deadline = FileDeadline())
    -> std::optional<std::invoke_result_t<Operation&>> {
  using Result = std::invoke_result_t<Operation&>;
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result> result;
  };
  auto shared = std::make_shared<Shared>();
  // Detached: a thread stuck in the kernel cannot be joined, and must not
  // hold the game back from ending.  It keeps the shared state alive itself.
  auto work = [shared, operation = std::move(operation)]() mutable {
    Result result = operation();
    std::lock_guard lock(shared->mutex);
    shared->result.emplace(std::move(result));
    shared->done.notify_one();
  };
  try {
    std::thread(work).detach();  // a copy: `work` stays whole if this throws
  } catch (const std::system_error&) {
    // No thread to be had (a process or memory limit): the operation runs
    // here, as it would without a deadline, and is never taken for a disk
    // that does not answer: the wait below finds its result at once.
    work();
  }
  // The condition, not the wake-up, says whether the result is there: a
  // result set before this wait began woke nobody.
  std::unique_lock lock(shared->mutex);
  if (!shared->done.wait_for(lock, deadline, [&] { return shared->result.has_value(); }))
    return std::nullopt;
  return std::move(shared->result);
}
