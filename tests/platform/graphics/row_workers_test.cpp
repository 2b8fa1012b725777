#include <gtest/gtest.h>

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

}  // namespace
