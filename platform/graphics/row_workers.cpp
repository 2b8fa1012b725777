#include "platform/graphics/row_workers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxThreads = 4;
// Below this many rows a job costs less than waking the workers.
constexpr i32 kMinRowsToSplit = 32;

int DefaultThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp(int(n), 1, kMaxThreads);
}

thread_local bool InsideBand = false;

class RowPool {
 public:
  ~RowPool() { Stop(); }

  void Run(i32 rows, void (*band)(void*, i32, i32), void* ctx, int threads) {
    std::lock_guard<std::mutex> one(runMutex_);
    std::unique_lock<std::mutex> lock(mutex_);
    Resize(threads - 1, lock);
    const int helpers = int(workers_.size());
    job_ = Job{band, ctx, rows, helpers + 1};
    nextBand_ = 0;
    pending_ = helpers + 1;
    ++generation_;
    wake_.notify_all();
    lock.unlock();
    Work();
    lock.lock();
    done_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  struct Job {
    void (*band)(void*, i32, i32) = nullptr;
    void* ctx = nullptr;
    i32 rows = 0;
    int bands = 1;
  };

  // Takes bands until none is left, then reports done.
  void Work() {
    InsideBand = true;
    for (;;) {
      int index;
      Job job;
      {
        std::lock_guard<std::mutex> g(mutex_);
        index = nextBand_++;
        job = job_;
      }
      if (index >= job.bands) break;
      const i32 first = i32(i64(job.rows) * index / job.bands), end = i32(i64(job.rows) * (index + 1) / job.bands);
      if (end > first) job.band(job.ctx, first, end);
    }
    InsideBand = false;
    std::lock_guard<std::mutex> g(mutex_);
    if (--pending_ == 0) done_.notify_all();
  }

  void Loop(u64 seen) {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
      }
      Work();
    }
  }

  void Resize(int helpers, std::unique_lock<std::mutex>& lock) {
    if (int(workers_.size()) == helpers) return;
    lock.unlock();
    Stop();
    lock.lock();
    stop_ = false;
    // A new worker waits for the next job, not for the one already run.
    for (int i = 0; i < helpers; ++i)
      workers_.emplace_back([this, start = generation_] { Loop(start); });
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      stop_ = true;
      wake_.notify_all();
    }
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

  std::mutex runMutex_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;
  Job job_;
  int nextBand_ = 0;
  int pending_ = 0;
  u64 generation_ = 0;
  bool stop_ = false;
};

int Threads = 0;

RowPool& Pool() {
  static RowPool pool;
  return pool;
}

}  // namespace

void SetRowWorkerCount(int count) { Threads = std::clamp(count, 0, kMaxThreads); }

int RowWorkerCount() { return Threads ? Threads : DefaultThreads(); }

void RunRowBands(i32 rows, void (*band)(void* ctx, i32 first, i32 end), void* ctx) {
  if (rows <= 0) return;
  const int threads = RowWorkerCount();
  if (threads <= 1 || rows < kMinRowsToSplit || InsideBand) return band(ctx, 0, rows);
  Pool().Run(rows, band, ctx, threads);
}
