#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_clock.h"

namespace {

TEST(HostClock, FixedStepFromTheEnvironment) {
  struct Case {
    const char* text;  // null: unset
    bool ok;
    u32 step;
  } cases[] = {{nullptr, true, 0}, {"", true, 0},     {"15", true, 15},    {"1", true, 1},
               {"1000", true, 1000}, {"0", false, 0}, {"1001", false, 0}, {"-15", false, 0},
               {"15ms", false, 0},   {"x", false, 0}, {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    if (c.text) setenv("KELTIVANE_FIXED_STEP", c.text, 1);
    else unsetenv("KELTIVANE_FIXED_STEP");
    std::string error;
    EXPECT_EQ(HostClockConfigureFromEnvironment(&error), c.ok) << (c.text ? c.text : "unset");
    EXPECT_EQ(HostClockFixedStepMs(), c.step) << (c.text ? c.text : "unset");
    EXPECT_EQ(error.empty(), c.ok) << error;
    if (c.step) {
      EXPECT_EQ(HostTimeMs(), 0u) << "the fixed-step clock starts at 0";
      HostClockEndPass();
      HostClockEndPass();
      EXPECT_EQ(HostTimeMs(), 2 * c.step);
    }
    HostClockSetFixedStep(0);
  }
  unsetenv("KELTIVANE_FIXED_STEP");
}

}  // namespace

namespace {
// Time since a start wraps with the clock, and a start still ahead of it
// (moved on by a pause, or set for after a load's transition) is no time,
// never a huge one.
TEST(HostClock, TimeSinceAStart) {
  const struct {
    u32 now, start, elapsed;
  } cases[] = {
      {1500, 1000, 500},      {1000, 1000, 0},         {1000, 1500, 0},
      {0x100, 0xFFFFFF00u, 0x200}, {0xFFFFFF00u, 0x100, 0}, {0x80000000u, 1, 0x7FFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeSince(c.now, c.start), c.elapsed) << c.now << " " << c.start;
}
}  // namespace
