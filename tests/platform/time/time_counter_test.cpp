/*
 * Checks how a counter advances by elapsed steps, through its delay, its wraps and its end. Start
 * builds a running counter, the table feeds each row's steps to AdvanceCounter in order and
 * compares the final state, and the last test repeats the call on a stopped counter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/time/time_counter.h"

namespace {

TimeCounter Start(i32 loops, u32 end, u32 delay) {
  // Zeroing leaves current, delayElapsed and started at 0, which the expected values count from.
  TimeCounter c = {};
  c.loops = loops;
  c.end = end;
  c.delay = delay;
  c.active = 1;
  return c;
}

TEST(TimeCounter, Table) {
  struct Case {
    const char* what;
    i32 loops;
    u32 end, delay;
    std::vector<u32> steps;
    // A wrap needs current to pass end, not just reach it: with loops 1 and end 100, a step of 250
    // wraps twice, the first taking loops to 0, and leaves 50. An endless counter keeps -1.
    i32 loopsAfter;
    // started turns 1 only when a nonzero delay has run out; without a delay it stays 0.
    u32 active, current, started;
    // This is current / end while active, and 0 once stopped or when end is 0.
    double progress;
  } cases[] = {
      {"one-shot ends at its end", 0, 300, 0, {200, 200}, 0, 0, 300, 0, 0.0},
      {"one-shot half way", 0, 300, 0, {150}, 0, 1, 150, 0, 0.5},
      {"one-shot exactly at end", 0, 300, 0, {300}, 0, 0, 300, 0, 0.0},
      {"second wrap happens with loops 0", 1, 100, 0, {250}, 0, 1, 50, 0, 0.5},
      {"then it runs out as a one-shot", 1, 100, 0, {250, 60}, 0, 0, 100, 0, 0.0},
      {"current equal to end does not wrap", 2, 100, 0, {200}, 1, 1, 100, 0, 1.0},
      {"counted loops count down", 5, 100, 0, {150, 100}, 3, 1, 50, 0, 0.5},
      {"delay excess starts the count", 0, 300, 50, {80}, 0, 1, 30, 1, 0.1},
      {"delay not yet over", 0, 300, 50, {30}, 0, 1, 0, 0, 0.0},
      {"delay reached exactly", 0, 300, 50, {30, 20}, 0, 1, 0, 1, 0.0},
      {"endless never ends", -1, 100, 0, {99, 1000001}, -1, 1, 100, 0, 1.0},
      {"endless over a wrap of the clock range", -1, 1000, 0, {0xFFFFFFFFu, 0xFFFFFFFFu}, -1, 1, 590, 0, 0.59},
      {"zero step changes nothing", 0, 300, 0, {0}, 0, 1, 0, 0, 0.0},
      {"end 0 one-shot ends at once", 0, 0, 0, {1}, 0, 0, 0, 0, 0.0},
      {"end 0 endless stays at 0", -1, 0, 0, {5, 5}, -1, 1, 0, 0, 0.0},
      {"end 0 counted uses up its loops", 3, 0, 0, {5}, 0, 1, 0, 0, 0.0},
  };
  for (const Case& k : cases) {
    TimeCounter c = Start(k.loops, k.end, k.delay);
    for (u32 dt : k.steps) AdvanceCounter(&c, dt);
    EXPECT_EQ(c.loops, k.loopsAfter) << k.what;
    EXPECT_EQ(c.active, k.active) << k.what;
    EXPECT_EQ(c.current, k.current) << k.what;
    EXPECT_EQ(c.started, k.started) << k.what;
    EXPECT_DOUBLE_EQ(GetCounterProgress(&c), k.progress) << k.what;
  }
}

TEST(TimeCounter, InactiveCounterIsLeftAlone) {
  TimeCounter c = Start(0, 100, 20);
  c.active = 0;
  // If active, 50 would use up the delay of 20 and leave current at 30.
  AdvanceCounter(&c, 50);
  EXPECT_EQ(c.current, 0u);
  EXPECT_EQ(c.delayElapsed, 0u);
  EXPECT_EQ(c.delay, 20u);
}

}  // namespace
