#include "platform/sound/sound_clock.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "platform/host/host_clock.h"
#include "platform/host/host_sound.h"

namespace {
std::mutex g_lock;                 // guards everything below
std::condition_variable g_tickCv;  // streaming threads wait here
std::condition_variable g_idleCv;  // the main thread waits for busy == 0
bool g_lockstep = false;
HostSoundDevice* g_device = nullptr;
u32 g_now = 0;
u64 g_elapsedMs = 0;       // clock time since the start, for the frame count
u64 g_renderedFrames = 0;
int g_busy = 0;            // threads inside a tick
std::vector<SoundTicker*> g_tickers;
std::vector<float>* g_sink = nullptr;

bool Reached(u32 now, u32 due) { return i32(now - due) >= 0; }

void Render(u32 ms) {
  g_elapsedMs += ms;
  u32 rate = HostSoundDeviceRate(g_device);
  u64 target = g_elapsedMs * rate / 1000;
  u32 frames = u32(target - g_renderedFrames);
  g_renderedFrames = target;
  if (!frames || !g_device) return;
  if (g_sink) {
    size_t at = g_sink->size();
    g_sink->resize(at + size_t(frames) * 2);
    HostRenderSound(g_device, g_sink->data() + at, frames);
  } else {
    HostRenderSound(g_device, nullptr, frames);
  }
}
}  // namespace

void SoundClockStart(bool lockstep, HostSoundDevice* device) {
  std::lock_guard<std::mutex> g(g_lock);
  g_lockstep = lockstep;
  g_device = device;
  g_now = HostTimeMs();
  g_elapsedMs = g_renderedFrames = 0;
}

void SoundClockStop() {
  std::lock_guard<std::mutex> g(g_lock);
  g_lockstep = false;
  g_device = nullptr;
}

bool SoundClockLockstep() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_lockstep;
}

u32 SoundClockNow() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_lockstep ? g_now : HostTimeMs();
}

void SoundClockJoin(SoundTicker* t) {
  std::lock_guard<std::mutex> g(g_lock);
  t->waiting = t->released = false;
  g_tickers.push_back(t);
  ++g_busy;
}

void SoundClockLeave(SoundTicker* t) {
  std::lock_guard<std::mutex> g(g_lock);
  g_tickers.erase(std::remove(g_tickers.begin(), g_tickers.end(), t), g_tickers.end());
  --g_busy;
  g_idleCv.notify_all();
}

void SoundClockSleep(SoundTicker* t, u32 ms) {
  std::unique_lock<std::mutex> g(g_lock);
  if (g_lockstep) {
    // Ticks fall on one grid, so every stream's tick of a step runs in the
    // same round and the mix is rendered in as few pieces as possible.
    u32 sinceStart = u32(g_elapsedMs);
    t->due = g_now - sinceStart % ms + ms;
  } else {
    t->due = HostTimeMs() + ms;
  }
  t->waiting = true;
  --g_busy;
  g_idleCv.notify_all();
  if (g_lockstep) {
    g_tickCv.wait(g, [t] { return t->released; });
  } else {
    g_tickCv.wait_for(g, std::chrono::milliseconds(ms), [t] { return t->released; });
    if (!t->released) ++g_busy;  // woke by time: nobody counted it
  }
  t->released = false;
  t->waiting = false;
}

void SoundClockWake(SoundTicker* t) {
  std::lock_guard<std::mutex> g(g_lock);
  if (t->waiting && !t->released) {
    t->released = true;
    ++g_busy;
  }
  g_tickCv.notify_all();
}

void SoundClockSettle() {
  std::unique_lock<std::mutex> g(g_lock);
  if (!g_lockstep) return;
  g_idleCv.wait(g, [] { return g_busy == 0; });
}

void SoundClockAdvance(u32 now) {
  std::unique_lock<std::mutex> g(g_lock);
  if (!g_lockstep) return;
  g_idleCv.wait(g, [] { return g_busy == 0; });
  while (g_now != now && Reached(now, g_now)) {
    // The next stop is the earliest tick due before now.
    u32 step = now;
    for (SoundTicker* t : g_tickers)
      if (t->waiting && !t->released && Reached(step, t->due) && !Reached(g_now, t->due)) step = t->due;
    Render(step - g_now);
    g_now = step;
    for (SoundTicker* t : g_tickers) {
      if (t->waiting && !t->released && Reached(g_now, t->due)) {
        t->released = true;
        ++g_busy;
      }
    }
    g_tickCv.notify_all();
    g_idleCv.wait(g, [] { return g_busy == 0; });
  }
}

void SoundClockListen(std::vector<float>* sink) {
  std::lock_guard<std::mutex> g(g_lock);
  g_sink = sink;
}
