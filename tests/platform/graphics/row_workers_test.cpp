#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

#include "platform/graphics/row_workers.h"

namespace {

// Every row is handed out exactly once, whatever the number of workers and
// rows, and a job started from inside a band runs there.
TEST(RowWorkers, EveryRowOnceAndNestedJobsInline) {
  for (int workers : {1, 2, 4})
    for (i32 rows : {0, 1, 31, 32, 33, 720}) {
      SetRowWorkerCount(workers);
      std::vector<int> seen(size_t(rows) + 1);
      std::vector<int> nested(size_t(rows) + 1);
      ForRowBands(rows, [&](i32 first, i32 end) {
        for (i32 y = first; y < end; ++y) ++seen[size_t(y)];
        // A nested job must not wait for the workers busy with this one.
        ForRowBands(end - first, [&](i32 a, i32 b) {
          for (i32 i = a; i < b; ++i) ++nested[size_t(first + i)];
        });
      });
      for (i32 y = 0; y < rows; ++y) {
        ASSERT_EQ(seen[size_t(y)], 1) << workers << " workers, " << rows << " rows, row " << y;
        ASSERT_EQ(nested[size_t(y)], 1) << workers << " workers, " << rows << " rows, row " << y;
      }
      EXPECT_EQ(seen[size_t(rows)], 0);
    }
  SetRowWorkerCount(0);
}

// Shared bands cover every row once, each band whole and of the asked size
// but the last, whatever the number of threads.
TEST(RowWorkers, SharedBandsCoverEveryRowOnce) {
  for (int workers : {1, 2, 4})
    for (auto [rows, bandRows] : {std::pair{0, 64}, {1, 64}, {720, 64}, {700, 64}, {100, 1}, {50, 0}}) {
      SetRowWorkerCount(workers);
      std::vector<std::atomic<int>> seen(size_t(rows) + 1);
      std::atomic<int> badBands{0};
      ForSharedRowBands(rows, bandRows, [&](i32 first, i32 end) {
        const i32 want = bandRows < 1 ? rows : bandRows;
        if (first % want != 0 || (end - first != want && end != rows)) ++badBands;
        for (i32 y = first; y < end; ++y) ++seen[size_t(y)];
      });
      for (i32 y = 0; y < rows; ++y)
        ASSERT_EQ(seen[size_t(y)].load(), 1) << workers << " workers, " << rows << " rows, row " << y;
      EXPECT_EQ(seen[size_t(rows)].load(), 0);
      EXPECT_EQ(badBands.load(), 0) << rows << " rows in bands of " << bandRows;
    }
  SetRowWorkerCount(0);
}

}  // namespace
