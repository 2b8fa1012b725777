/*
 * Loads pictures from a small CHIP.ARC into one surface slot and reads single pixels back to check
 * what was drawn. The fixture builds the archive and marks the display ready; the tests then call
 * the slot loaders and compare pixels, SlotInfos for the size and SlotSources for the recorded
 * origin. Display is global, so its ready flag is saved and restored around each test, after the
 * slot is released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/files/image_loading.h"
#include "platform/graphics/surface_slots.h"
#include "support/test_slots.h"

namespace {

// Frames for overlay tests: a 8x4 base of one colour, and 2x2 overlays of
// colours of their own at places of their own.
ZelWriteFrame Solid(u32 w, u32 h, u8 b, u8 g, u8 r, i32 x = 0, i32 y = 0, u32 key = 0) {
  ZelWriteFrame f{w, h, x, y, key, {}, {}};
  // Planes are appended blue, green, red, the order the picture readers return them in.
  f.planes.insert(f.planes.end(), size_t(w) * h, b);
  f.planes.insert(f.planes.end(), size_t(w) * h, g);
  f.planes.insert(f.planes.end(), size_t(w) * h, r);
  return f;
}

class SlotLoading : public InstallFolder {
 protected:
  void SetUp() override {
    InstallFolder::SetUp();
    wasReady_ = Display.ready;
    Display.ready = 1;
    // Frame 5 goes to (6, 2) with its key set. One pixel is altered so that keying can be told
    // from a frame that wasn't drawn at all.
    ZelWriteFrame keyed = Solid(2, 2, 0, 255, 0, 6, 2, 1);  // pure green, transparent
    keyed.planes[0] = 9;  // pixel (0, 0): blue 9, green 255, red 0 -> not pure green
    WriteArchive("CHIP.ARC", {{"ov.zel", BuildZel("ZELF", 24, {Solid(8, 4, 10, 20, 30), Solid(2, 2, 1, 2, 3, 0, 0),
                                                                Solid(2, 2, 4, 5, 6, 3, 0), Solid(2, 2, 7, 8, 9, 0, 2),
                                                                keyed})},
                              {"odd.zel", BuildZel("ZELF", 24, {Solid(7, 2, 1, 1, 1, 4, 5)})}});
  }
  void TearDown() override {
    ReleaseSlot(kSlot);
    Display.ready = wasReady_;
    InstallFolder::TearDown();
  }
  // Packs to 0x00RRGGBB: Px(10, 20, 30) is 0x1E140A.
  static u32 Px(u8 b, u8 g, u8 r) { return u32(r) << 16 | u32(g) << 8 | b; }
  u32 At(int x, int y) { return GetTestPixel(GetSlotSurface(kSlot), x, y); }
  static constexpr int kSlot = 1900;
  TestSlots slots_{32};
  u32 wasReady_ = 0;
};

// Bit n stands for frame n + 2, frame 1 being the base: 0x5 draws frames 2 and 4.
TEST_F(SlotLoading, OverlaysByBit) {
  struct Case {
    u32 bits;
    u32 at00, at30, at02, at62, at72;  // pixels at (0,0) (3,0) (0,2) (6,2) (7,2)
  } cases[] = {
      {0x0, Px(10, 20, 30), Px(10, 20, 30), Px(10, 20, 30), Px(10, 20, 30), Px(10, 20, 30)},
      {0x5, Px(1, 2, 3), Px(10, 20, 30), Px(7, 8, 9), Px(10, 20, 30), Px(10, 20, 30)},
      {0x2, Px(10, 20, 30), Px(4, 5, 6), Px(10, 20, 30), Px(10, 20, 30), Px(10, 20, 30)},
      // Frame 5 keys out pure green; its one other pixel is drawn.
      {0x8, Px(10, 20, 30), Px(10, 20, 30), Px(10, 20, 30), Px(9, 255, 0), Px(10, 20, 30)},
  };
  for (const Case& c : cases) {
    // The base is drawn again on each pass, which is why (0, 0) returns to the base colour in the
    // case after 0x5.
    ASSERT_TRUE(LoadImageWithOverlays(kSlot, c.bits, "CHIP.ARC", "ov.zel", 0)) << c.bits;
    EXPECT_EQ(At(0, 0), c.at00) << c.bits;
    EXPECT_EQ(At(3, 0), c.at30) << c.bits;
    EXPECT_EQ(At(0, 2), c.at02) << c.bits;
    EXPECT_EQ(At(6, 2), c.at62) << c.bits;
    EXPECT_EQ(At(7, 2), c.at72) << c.bits;
    EXPECT_STREQ(SlotSources[kSlot].file, "ov.zel");
    EXPECT_EQ(SlotSources[kSlot].kind, c.bits ? 1u : 0u);
    if (c.bits) {
      EXPECT_EQ(SlotSources[kSlot].overlayBits, c.bits);
    }
  }
  // A bit whose frame is missing fails; what was drawn stays.
  EXPECT_FALSE(LoadImageWithOverlays(kSlot, 0x11, "CHIP.ARC", "ov.zel", 0));
  // Bit 0 drew frame 2 before bit 4 asked for frame 6 of a five-frame file.
  EXPECT_EQ(At(0, 0), Px(1, 2, 3));
}

TEST_F(SlotLoading, ToneAndSourceAreRecorded) {
  ASSERT_TRUE(LoadImageToSlot("ov.zel", kSlot, 1, "CHIP.ARC", 14));
  // Tone 14 turns the picture black, so a zero here shows the tone was applied.
  EXPECT_EQ(At(5, 3), 0u);
  EXPECT_EQ(SlotSources[kSlot].toneMode, 14u);
  EXPECT_STREQ(SlotSources[kSlot].archive, "CHIP.ARC");
  EXPECT_EQ(SlotInfos[kSlot].width, 8u);
  ASSERT_TRUE(LoadImageToSlot("ov.zel", kSlot, 3, "CHIP.ARC", 0));
  EXPECT_EQ(SlotInfos[kSlot].width, 2u);
  EXPECT_EQ(At(1, 1), Px(4, 5, 6));
  EXPECT_FALSE(LoadImageToSlot("none.zel", kSlot, 1, "CHIP.ARC", 0));
}

TEST_F(SlotLoading, OddWidthsOnlyWithTheRecord) {
  EXPECT_FALSE(LoadImageToSlot("odd.zel", kSlot, 1, "CHIP.ARC", 0));
  // The slot keeps the surface made before the width was checked.
  EXPECT_EQ(SlotInfos[kSlot].width, 7u);
  ZelFrameRecord rec{};
  u32 bpp = 0;
  ASSERT_TRUE(LoadImageToSlotWithRect("odd.zel", kSlot, 1, &rec, &bpp, "CHIP.ARC"));
  EXPECT_EQ(rec.width, 7u);
  EXPECT_EQ(rec.x, 4);
  EXPECT_EQ(rec.y, 5);
  EXPECT_EQ(bpp, 24u);
  // This is the last pixel of the 7x2 frame: the odd column is drawn as well.
  EXPECT_EQ(At(6, 1), Px(1, 1, 1));
}

}  // namespace
