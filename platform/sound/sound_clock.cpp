#include "platform/sound/sound_clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/host/host_clock.h"
#include "platform/host/host_sound.h"

namespace {
constexpr u32 kTickMs = 16;

std::mutex g_lock;                 // guards everything below
std::condition_variable g_tickCv;  // streaming threads sleep here in real time
bool g_lockstep = false;
HostSoundDevice* g_device = nullptr;
u32 g_now = 0;
u64 g_elapsedMs = 0;  // lockstep clock time since the start
u64 g_renderedFrames = 0;
std::vector<SoundTicker*> g_tickers;  // lockstep, in the order they were added
std::vector<float>* g_sink = nullptr;

bool Reached(u32 now, u32 due) { return i32(now - due) >= 0; }

// Ticks fall on one grid from the clock's start, so the streams due at a
// step all run in it and the mix is rendered in as few pieces as possible.
u32 NextGridTick() { return g_now - u32(g_elapsedMs % kTickMs) + kTickMs; }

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
  g_tickers.clear();
}

void SoundClockStop() {
  std::lock_guard<std::mutex> g(g_lock);
  g_lockstep = false;
  g_device = nullptr;
  g_tickers.clear();
}

bool SoundClockLockstep() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_lockstep;
}

u32 SoundClockNow() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_lockstep ? g_now : HostTimeMs();
}

void SoundClockSleep(SoundTicker* t, u32 ms) {
  std::unique_lock<std::mutex> g(g_lock);
  t->waiting = true;
  g_tickCv.wait_for(g, std::chrono::milliseconds(ms), [t] { return t->released; });
  t->released = false;
  t->waiting = false;
}

void SoundClockWake(SoundTicker* t) {
  std::lock_guard<std::mutex> g(g_lock);
  t->released = true;
  g_tickCv.notify_all();
}

void SoundClockAdd(SoundTicker* t) {
  std::lock_guard<std::mutex> g(g_lock);
  t->due = NextGridTick();
  g_tickers.push_back(t);
}

void SoundClockRemove(SoundTicker* t) {
  std::lock_guard<std::mutex> g(g_lock);
  g_tickers.erase(std::remove(g_tickers.begin(), g_tickers.end(), t), g_tickers.end());
}

void SoundClockAdvance(u32 now) {
  std::unique_lock<std::mutex> g(g_lock);
  if (!g_lockstep) return;
  while (g_now != now && Reached(now, g_now)) {
    u32 step = now;
    for (SoundTicker* t : g_tickers)
      if (Reached(step, t->due)) step = t->due;
    Render(step - g_now);
    g_now = step;
    std::vector<SoundTicker*> due;
    for (SoundTicker* t : g_tickers)
      if (Reached(g_now, t->due)) due.push_back(t);
    // The steps read the clock: they run without its lock. Only the main
    // thread adds, removes or steps tickers in lockstep.
    g.unlock();
    std::vector<SoundTicker*> over;
    for (SoundTicker* t : due)
      if (!t->step(t->owner)) over.push_back(t);
    g.lock();
    for (SoundTicker* t : due) t->due = NextGridTick();
    for (SoundTicker* t : over)
      g_tickers.erase(std::remove(g_tickers.begin(), g_tickers.end(), t), g_tickers.end());
    g.unlock();
    for (SoundTicker* t : over) t->end(t->owner);
    g.lock();
  }
}

void SoundClockListen(std::vector<float>* sink) {
  std::lock_guard<std::mutex> g(g_lock);
  g_sink = sink;
}
