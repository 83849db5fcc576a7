// SPDX-License-Identifier: GPL-3.0-or-later
// The test file system itself: it mirrors its backing folder, and each of
// its rules does what it says, switched while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "FaultFs.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs ordinary file calls through a mounted fault file system and checks their results against
// the backing folder and the log. Each test gets its own temporary folder and mount; calls go in
// through the mount path, while the backing path gets round the rules. Calls meant to hang run on
// a second thread, which leaves the test free to release them.
class FaultFsTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/faultfs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    work_ = pattern;
    fs_ = std::make_unique<FaultFs>(work_);
    // Where mounting is impossible the test is skipped, not failed; GoogleTest still calls
    // TearDown, so the folder is removed either way.
    if (!fs_->ok()) GTEST_SKIP() << fs_->why();
    std::ofstream(fs_->Backing() + "/file") << "content";
  }
  void TearDown() override {
    // Unmounting comes first because the mount lies inside work_: rm would otherwise walk into the
    // live mount.
    fs_.reset();
    std::system(("rm -rf " + work_).c_str());
  }
  std::string In(const char* name) const { return fs_->Mount() + "/" + name; }

  std::string work_;
  std::unique_ptr<FaultFs> fs_;
};

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

int StatErrno(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? 0 : errno;
}

TEST_F(FaultFsTest, MirrorsTheBackingFolder) {
  EXPECT_EQ(Contents(In("file")), "content");
  std::ofstream(In("new")) << "written";
  EXPECT_EQ(Contents(fs_->Backing() + "/new"), "written");
  EXPECT_EQ(::rename(In("new").c_str(), In("renamed").c_str()), 0);
  EXPECT_EQ(Contents(fs_->Backing() + "/renamed"), "written");
  EXPECT_EQ(fs_->Log(), "") << "no rule, nothing logged";
}

TEST_F(FaultFsTest, ErrorRuleFailsOnlyWhatItNames) {
  fs_->SetRules("getattr /file error EIO\nopen /other* error 13\n");
  EXPECT_EQ(StatErrno(In("file")), EIO);
  EXPECT_EQ(StatErrno(fs_->Mount()), 0) << "another path";
  std::ofstream(fs_->Backing() + "/other") << "x";
  EXPECT_EQ(::open(In("other").c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, EACCES);
  // The log gives the error as its number, so the rule's EIO shows up as 5.
  EXPECT_EQ(fs_->Count("getattr /file error 5"), 1);
  fs_->SetRules("");
  EXPECT_EQ(StatErrno(In("file")), 0) << "the rule is gone";
}

TEST_F(FaultFsTest, HangHoldsTheCallUntilTheRuleGoes) {
  fs_->SetRules("read /file hang\n");
  auto reading = std::async(std::launch::async, [this] { return Contents(In("file")); });
  // Once this line is logged, the timeout below means a held read, not a thread that has yet to
  // start.
  ASSERT_TRUE(fs_->WaitFor("read /file hang"));
  EXPECT_EQ(reading.wait_for(300ms), std::future_status::timeout);
  EXPECT_EQ(StatErrno(In("file")), 0) << "other operations go on meanwhile";
  fs_->SetRules("");
  ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(reading.get(), "content");
  EXPECT_EQ(fs_->Count("read /file released"), 1);
}

TEST_F(FaultFsTest, DelayAnswersLate) {
  fs_->SetRules("getattr /file delay 400\n");
  const auto start = Clock::now();
  EXPECT_EQ(StatErrno(In("file")), 0);
  EXPECT_GE(Clock::now() - start, 400ms);
}

// A test that ends while a call hangs leaves nothing stuck.
TEST_F(FaultFsTest, TheEndOfTheTestLetsAHangGo) {
  fs_->SetRules("getattr /file hang\n");
  auto looking = std::async(std::launch::async, [this] { return StatErrno(In("file")); });
  ASSERT_TRUE(fs_->WaitFor("getattr /file hang"));
  // The logged line shows that the other thread has already built its path from fs_, so fs_ can be
  // destroyed here.
  fs_.reset();
  ASSERT_EQ(looking.wait_for(10s), std::future_status::ready);
}

}  // namespace
