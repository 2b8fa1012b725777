/*
 * Serves the game's milliseconds from the steady clock, counted from program start, or from a
 * driven counter. Reading and sleeping both consult the shared atomics to choose. The fixed step
 * is a layer over driving: setting it restarts the counter at 0, and ending a pass adds the step.
 */
#include "platform/host/host_clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<bool> g_driven{false};
std::atomic<u32> g_drivenNow{0};
std::atomic<u32> g_fixedStep{0};
const auto g_start = std::chrono::steady_clock::now();
constexpr u32 kMaxFixedStepMs = 1000;
}  // namespace

u32 HostTimeMs() {
  if (g_driven.load(std::memory_order_relaxed)) return g_drivenNow.load(std::memory_order_relaxed);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  // Narrowing keeps the low 32 bits, so 4294967296 ms reads as 0.
  return static_cast<u32>(static_cast<u64>(ms));
}

void HostSleepMs(u32 ms) {
  // On the fixed-step clock only the end of a pass moves time.
  if (g_fixedStep.load(std::memory_order_relaxed)) return;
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

void HostClockSetFixedStep(u32 stepMs) {
  g_fixedStep.store(stepMs);
  if (stepMs) {
    HostClockDrive(0);
  } else {
    HostClockRelease();
  }
}

u32 HostClockFixedStepMs() { return g_fixedStep.load(std::memory_order_relaxed); }

void HostClockEndPass() {
  // With no step set this does nothing, so a clock driven by hand stays where it was put.
  if (u32 step = g_fixedStep.load(std::memory_order_relaxed)) HostClockAdvance(step);
}

bool HostClockConfigureFromEnvironment(std::string* error) {
  const char* text = getenv("KELTIVANE_FIXED_STEP");
  if (!text || !*text) return true;
  char* end = nullptr;
  long ms = strtol(text, &end, 10);
  // Text left over, as in "16ms", is refused, as are 0 and 1001; strtol clamps an overflowing
  // number, which then fails the range too.
  if (*end != '\0' || ms < 1 || ms > long(kMaxFixedStepMs)) {
    *error = std::string("KELTIVANE_FIXED_STEP not understood (milliseconds a pass, 1 to 1000): ") + text;
    return false;
  }
  HostClockSetFixedStep(u32(ms));
  return true;
}
