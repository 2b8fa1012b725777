#include "platform/graphics/picture_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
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

// A caller that helps while it waits may run other waiting jobs itself:
// each still runs once, and each one's own wait still returns.
TEST(PictureJobs, AHelpingWaitLeavesEveryJobRunOnceAndItsWaitAnswered) {
  constexpr int kJobs = 24;
  std::atomic<int> runs[kJobs] = {};
  int tickets[kJobs];
  for (int i = 0; i < kJobs; ++i)
    tickets[i] = StartPictureJob([&runs, i] {
      std::vector<int> work(size_t(30000 + i), i);
      runs[i].fetch_add(work.back() == i ? 1 : 100);
    });
  WaitPictureJobHelping(tickets[kJobs - 1]);
  EXPECT_EQ(runs[kJobs - 1].load(), 1);
  for (int i = 0; i < kJobs - 1; ++i) WaitPictureJob(tickets[i]);
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
}

}  // namespace
