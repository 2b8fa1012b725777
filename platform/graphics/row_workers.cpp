#include "platform/graphics/row_workers.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/graphics/picture_jobs.h"

namespace {

constexpr int kMaxThreads = 4;
// Below this many rows a job costs less than waking the workers.
constexpr i32 kMinRowsToSplit = 32;

// Asked once: the library reads the count from a system file on every call,
// which costs more than a small band of rows.
int DefaultThreads() {
  static const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxThreads);
  return threads;
}

int Threads = 0;

}  // namespace

void SetRowWorkerCount(int count) { Threads = std::clamp(count, 0, kMaxThreads); }

int RowWorkerCount() { return Threads ? Threads : DefaultThreads(); }

// The bands are jobs of the picture-job pool; the caller takes the first and
// then waits for the others, running any that no worker has begun, so a call
// from inside a band (or from a picture job) never waits on a busy worker.
void RunRowBands(i32 rows, void (*band)(void* ctx, i32 first, i32 end), void* ctx) {
  if (rows <= 0) return;
  const int bands = RowWorkerCount();
  if (bands <= 1 || rows < kMinRowsToSplit) return band(ctx, 0, rows);
  auto edge = [&](int i) { return i32(i64(rows) * i / bands); };
  int tickets[kMaxThreads] = {};
  StartPictureJobs(bands - 1, [=](int i) { band(ctx, edge(i + 1), edge(i + 2)); }, tickets + 1);
  band(ctx, 0, edge(1));
  for (int i = 1; i < bands; ++i) WaitPictureJob(tickets[i]);
}

void RunSharedRowBands(i32 rows, i32 bandRows, void (*band)(void* ctx, i32 first, i32 end), void* ctx) {
  if (rows <= 0) return;
  if (bandRows < 1) bandRows = rows;
  struct Shared {
    std::atomic<i64> next{0};
    i32 rows, bandRows;
    void (*band)(void*, i32, i32);
    void* ctx;
  } shared;
  shared.rows = rows;
  shared.bandRows = bandRows;
  shared.band = band;
  shared.ctx = ctx;
  RunRowBands(
      rows,
      [](void* c, i32, i32) {
        Shared& s = *static_cast<Shared*>(c);
        for (;;) {
          const i64 top = s.next.fetch_add(s.bandRows);
          if (top >= s.rows) return;
          s.band(s.ctx, i32(top), i32(std::min<i64>(top + s.bandRows, s.rows)));
        }
      },
      &shared);
}
