#include "platform/graphics/picture_jobs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every job has run, completely, by the time its wait returns, whatever
// order the waits come in; ticket 0 (a job run on the spot) waits for nothing.
TEST(PictureJobs, AWaitReturnsOnceItsJobHasRun) {
  constexpr int kJobs = 12;
  std::vector<std::vector<int>> out(kJobs);
  int tickets[kJobs];
  for (int i = 0; i < kJobs; ++i)
    tickets[i] = StartPictureJob([&out, i] { out[size_t(i)].assign(size_t(20000 + i), i); });
  for (int i = kJobs - 1; i >= 0; i -= 2) WaitPictureJob(tickets[i]);
  for (int i = 0; i < kJobs; i += 2) WaitPictureJob(tickets[i]);
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_EQ(out[size_t(i)].size(), size_t(20000 + i));
    EXPECT_EQ(out[size_t(i)].back(), i);
  }
  WaitPictureJob(0);
}

}  // namespace
