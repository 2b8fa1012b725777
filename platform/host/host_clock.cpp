#include "platform/host/host_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<bool> g_driven{false};
std::atomic<u32> g_drivenNow{0};
const auto g_start = std::chrono::steady_clock::now();
}  // namespace

u32 HostTimeMs() {
  if (g_driven.load(std::memory_order_relaxed)) return g_drivenNow.load(std::memory_order_relaxed);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  return static_cast<u32>(static_cast<u64>(ms));
}

void HostSleepMs(u32 ms) {
  if (g_driven.load(std::memory_order_relaxed)) {
    g_drivenNow.fetch_add(ms, std::memory_order_relaxed);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HostClockDrive(u32 nowMs) {
  g_drivenNow.store(nowMs);
  g_driven.store(true);
}
void HostClockAdvance(u32 ms) { g_drivenNow.fetch_add(ms); }
void HostClockRelease() { g_driven.store(false); }
bool HostClockIsDriven() { return g_driven.load(); }
