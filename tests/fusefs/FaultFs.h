// SPDX-License-Identifier: GPL-3.0-or-later
// A test's handle on zumbarok-faultfs (FaultFs.cpp): mounts it over a folder
// of the test's own, switches its rules, waits for what it logs, and
// unmounts it again.  Plain C++ and POSIX, for GoogleTest and Qt Test alike.
// The program's path comes from the build (ZUMBAROK_FAULTFS).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#ifndef ZUMBAROK_FAULTFS
#error "ZUMBAROK_FAULTFS must name the zumbarok-faultfs program"
#endif

class FaultFs {
 public:
  // Mounts the file system at workDir/mnt over workDir/backing (both made
  // here); its rules and log are kept in workDir too.  ok() says whether it
  // is mounted, why() why not (no /dev/fuse, no permission, ...).
  explicit FaultFs(const std::string& workDir)
      : backing_(workDir + "/backing"),
        mount_(workDir + "/mnt"),
        rules_(workDir + "/rules"),
        log_(workDir + "/log"),
        errors_(workDir + "/errors") {
    ::mkdir(backing_.c_str(), 0755);
    ::mkdir(mount_.c_str(), 0755);
    SetRules("");
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = std::string("cannot use /dev/fuse: ") + std::strerror(errno);
      return;
    }
    struct stat before {};
    ::stat(mount_.c_str(), &before);
    pid_ = ::fork();
    if (pid_ < 0) {
      why_ = std::string("fork: ") + std::strerror(errno);
      return;
    }
    if (pid_ == 0) {
      // It goes when the test goes, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int errors = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors >= 0) ::dup2(errors, STDERR_FILENO);
      ::execl(ZUMBAROK_FAULTFS, ZUMBAROK_FAULTFS, backing_.c_str(), mount_.c_str(), rules_.c_str(),
              log_.c_str(), static_cast<char*>(nullptr));
      std::perror(ZUMBAROK_FAULTFS);
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        why_ = "zumbarok-faultfs could not mount: " + Slurp(errors_);
        return;
      }
      struct stat now {};
      if (::stat(mount_.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
        mounted_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    why_ = "zumbarok-faultfs did not mount within 10 s: " + Slurp(errors_);
  }

  // Lets every hanging operation go, then unmounts and ends the program.
  ~FaultFs() {
    SetRules("");
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      if (!Reaped(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        Reaped(std::chrono::seconds(5));
      }
    }
    // Should the program have gone without unmounting, the dead mount is
    // taken away (the kernel then fails whatever still waits on it).
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }

  FaultFs(const FaultFs&) = delete;
  FaultFs& operator=(const FaultFs&) = delete;

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Where the file system is mounted, and the folder it mirrors.
  const std::string& Mount() const { return mount_; }
  const std::string& Backing() const { return backing_; }

  // Replaces every rule at once (see FaultFs.cpp for their form), e.g.
  // "getattr /bulls.cfg hang\nwrite * error EIO\n"; "" for none.
  void SetRules(const std::string& rules) {
    const std::string next = rules_ + ".next";
    {
      std::ofstream file(next, std::ios::trunc);
      file << rules;
    }
    std::rename(next.c_str(), rules_.c_str());
  }

  // Every line logged so far ("getattr /bulls.cfg hang", "... released").
  std::string Log() const { return Slurp(log_); }
  // How many logged lines hold `text`.
  int Count(const std::string& text) const {
    std::istringstream lines(Log());
    int n = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  // Waits until a logged line holds `text` ("getattr /bulls.cfg hang": that
  // operation is hanging now); false after `ms` milliseconds without one.
  bool WaitFor(const std::string& text, int ms = 10000) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Count(text) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  static std::string Slurp(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  bool Reaped(std::chrono::seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string backing_, mount_, rules_, log_, errors_, why_;
  pid_t pid_ = -1;
  bool mounted_ = false;
};
