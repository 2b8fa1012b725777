#include <gtest/gtest.h>

#include "platform/graphics/slot_table.h"
#include "script/stage/screen_ops.h"
#include "script/stage/transitions.h"
#include "support/test_slots.h"

namespace {

// Every pixel tells where it came from: its value is (x + 7 y) in the low
// bits, plus a tag for the picture.
u32 Tagged(int x, int y, u32 tag, int bits) {
  const u32 v = u32(x + 7 * y) & 0x3FFF;
  return bits == 16 ? (v | (tag << 14)) & 0xFFFF : v | (tag << 20);
}

// The transitions' pixel copies on 16- and 24-bit screens: patterns, turns
// and waves move whole pixels of any size.
TEST(ScreenOpsDepths, PatternsTurnsAndWavesMoveWholePixels) {
  for (int bits : {16, 24}) {
    TestSlots slots(bits);
    HostSurface* screen = slots.Make(kSlotScreenImage, 1280, 720);
    HostSurface* old = slots.Make(9, 1280, 720);
    HostSurface* add = slots.Make(10, 1280, 720);
    HostSurface* work = slots.Make(kSlotMenuCapture, 1280, 720);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        SetTestPixel(old, x, y, Tagged(x, y, 1, bits));
        SetTestPixel(add, x, y, Tagged(x, y, 2, bits));
      }
    // Horizontal blinds at 8 of 16: the top half of each band is new.
    DrawTransitionPattern(1, kSlotScreenImage, 10, 9, 8);
    EXPECT_EQ(GetTestPixel(screen, 100, 3), Tagged(100, 3, 2, bits)) << bits;
    EXPECT_EQ(GetTestPixel(screen, 100, 12), Tagged(100, 12, 1, bits)) << bits;
    // The dissolve's last phase: rows 0 and 2 whole, rows 1 and 3 from pixel 1.
    DrawTransitionPattern(8, kSlotScreenImage, 10, 9, 16);
    EXPECT_EQ(GetTestPixel(screen, 0, 2), Tagged(0, 2, 2, bits)) << bits;
    EXPECT_EQ(GetTestPixel(screen, 0, 1), Tagged(0, 1, 1, bits)) << bits;
    EXPECT_EQ(GetTestPixel(screen, 5, 1), Tagged(5, 1, 2, bits)) << bits;
    // A quarter turn that wraps, as on 32-bit screens.
    RotateScreenEffect(kSlotMenuCapture, 10, 90, true);
    EXPECT_EQ(GetTestPixel(work, 0, 0), Tagged(1000, 440, 2, bits)) << bits;
    // A wave of no amplitude copies.
    WaveScreenEffect(kSlotScreenImage, 9, 0, 0, 0);
    EXPECT_EQ(GetTestPixel(screen, 77, 500), Tagged(77, 500, 1, bits)) << bits;
    WaveScreenEffect(kSlotScreenImage, 9, 1, 0, 0);
    EXPECT_EQ(GetTestPixel(screen, 1200, 11), Tagged(1200, 11, 1, bits)) << bits;
  }
}

}  // namespace
