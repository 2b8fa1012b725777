#include "platform/graphics/picture_jobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <sched.h>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// Two workers at least: a frame rarely has more than two pictures to turn or
// scale. Row bands of whole-screen work use up to three beside the caller.
int WorkerCount() { return std::clamp(int(std::thread::hardware_concurrency()) - 1, 2, 3); }

// The cores this process may run on: fewer than the machine's when it is
// pinned to some (as CI pins the tests).
int UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return int(std::thread::hardware_concurrency());
}

// A job that fails (out of memory) leaves its picture unfinished; it must not
// end the program from a worker.
void RunJob(std::function<void()>& job) {
  try {
    job();
  } catch (...) {
  }
}

struct Pool {
  std::mutex lock;
  std::condition_variable wake, done;
  std::deque<std::pair<int, std::function<void()>>> queue;
  std::vector<int> finished;  // tickets run and not yet waited for
  std::vector<std::thread> threads;
  int nextTicket = 1;
  bool stopping = false;
  std::atomic<int> queued{0};  // the queue's length, read without the lock
  std::atomic<unsigned> completions{0};  // jobs run so far
  // Only with a core to spare for each worker besides the caller's.
  const bool spin = UsableCores() > WorkerCount() + 1;

  Pool() {
    try {
      for (int i = 0, n = WorkerCount(); i < n; ++i) threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer workers (or none: jobs then run on the caller's thread).
    }
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }

  void Work() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      if (queue.empty() && !stopping && spin) {
        // The jobs of a frame come in bursts: a worker that has just run one
        // looks out for the next a little while before it sleeps, as waking
        // a sleeping thread costs the caller more than that.
        hold.unlock();
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(60);
        while (queued.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < until) Pause();
        hold.lock();
      }
      wake.wait(hold, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      auto [ticket, job] = std::move(queue.front());
      queue.pop_front();
      queued.store(int(queue.size()), std::memory_order_relaxed);
      hold.unlock();
      RunJob(job);
      hold.lock();
      finished.push_back(ticket);
      completions.fetch_add(1, std::memory_order_release);
      done.notify_all();
    }
  }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

int StartPictureJob(std::function<void()> job) {
  Pool& pool = ThePool();
  if (pool.threads.empty()) {
    RunJob(job);
    return 0;
  }
  int ticket;
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    ticket = pool.nextTicket++;
    if (pool.nextTicket <= 0) pool.nextTicket = 1;
    pool.queue.emplace_back(ticket, std::move(job));
    pool.queued.store(int(pool.queue.size()), std::memory_order_relaxed);
  }
  pool.wake.notify_one();
  return ticket;
}

void StartPictureJobs(int count, const std::function<void(int)>& job, int* tickets) {
  Pool& pool = ThePool();
  if (pool.threads.empty()) {
    for (int i = 0; i < count; ++i) {
      std::function<void()> one = [&job, i] { job(i); };
      RunJob(one);
      tickets[i] = 0;
    }
    return;
  }
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    for (int i = 0; i < count; ++i) {
      tickets[i] = pool.nextTicket++;
      if (pool.nextTicket <= 0) pool.nextTicket = 1;
      pool.queue.emplace_back(tickets[i], [job, i] { job(i); });
    }
    pool.queued.store(int(pool.queue.size()), std::memory_order_relaxed);
  }
  pool.wake.notify_all();
}

namespace {

void Wait(int ticket, bool help) {
  if (ticket <= 0) return;
  Pool& pool = ThePool();
  std::unique_lock<std::mutex> hold(pool.lock);
  // A job no worker has taken yet (the machine is busy) is run here rather
  // than waited for.
  for (auto it = pool.queue.begin(); it != pool.queue.end(); ++it) {
    if (it->first != ticket) continue;
    std::function<void()> job = std::move(it->second);
    pool.queue.erase(it);
    pool.queued.store(int(pool.queue.size()), std::memory_order_relaxed);
    hold.unlock();
    RunJob(job);
    return;
  }
  for (;;) {
    for (size_t i = 0; i < pool.finished.size(); ++i)
      if (pool.finished[i] == ticket) {
        pool.finished[i] = pool.finished.back();
        pool.finished.pop_back();
        return;
      }
    if (help && !pool.queue.empty()) {
      auto [other, job] = std::move(pool.queue.front());
      pool.queue.pop_front();
      pool.queued.store(int(pool.queue.size()), std::memory_order_relaxed);
      hold.unlock();
      RunJob(job);
      hold.lock();
      pool.finished.push_back(other);
      pool.completions.fetch_add(1, std::memory_order_release);
      pool.done.notify_all();
      continue;
    }
    if (pool.spin) {
      // The job is most often a moment from its end: looked out for before
      // sleeping, as for the workers.
      const unsigned seen = pool.completions.load(std::memory_order_relaxed);
      hold.unlock();
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(60);
      auto waiting = [&] {
        return pool.completions.load(std::memory_order_acquire) == seen &&
               !(help && pool.queued.load(std::memory_order_relaxed) > 0);
      };
      while (waiting() && std::chrono::steady_clock::now() < until) Pause();
      hold.lock();
      if (!waiting()) continue;
    }
    pool.done.wait(hold);
  }
}

}  // namespace

void WaitPictureJob(int ticket) { Wait(ticket, false); }

void WaitPictureJobHelping(int ticket) { Wait(ticket, true); }
