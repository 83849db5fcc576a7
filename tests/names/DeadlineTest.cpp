// SPDX-License-Identifier: GPL-3.0-or-later
// A file operation that does not return in time leaves its caller free.
#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <future>

#include "Deadline.h"

using namespace std::chrono_literals;

TEST(DeadlineTest, AResultInTimeIsReturned) {
  const auto result = WithinDeadline([] { return QStringLiteral("Игрок"); }, 10s);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, QStringLiteral("Игрок"));
}

TEST(DeadlineTest, AnOperationThatHangsIsLeftBehindAndFinishesHarmlessly) {
  // The operation waits until the test lets it go, long after the deadline.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> finished;
  auto finishedSignal = std::make_shared<std::promise<void>>(std::move(finished));
  std::future<void> hasFinished = finishedSignal->get_future();

  const auto result = WithinDeadline(
      [released, finishedSignal] {
        released.wait();
        finishedSignal->set_value();
        return 7;
      },
      20ms);
  EXPECT_FALSE(result.has_value());

  // Its late result goes nowhere; the shared state outlives the caller.
  release.set_value();
  EXPECT_EQ(hasFinished.wait_for(10s), std::future_status::ready);
}
