#include <gtest/gtest.h>

#include <vector>

#include "message/glyph_fade.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "state/user_settings.h"
#include "support/display_fixture.h"
#include "support/temp_xdg.h"

namespace {

class GlyphFades : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearGlyphFades();
    GameSettings.MsgSpeed = 0;
  }
  int Add(Rect r, int flush = 0) { return AddGlyphFade(&r, flush, 0, 0, 0, 0, 0, 0, 0); }
};

TEST_F(GlyphFades, StepsBySpeedAndTheQueueLimits) {
  ASSERT_EQ(Add({10, 10, 40, 34}), 1);
  int frames = 0;
  while (GlyphFadeQueue.step[0] > 1) {
    AdvanceGlyphFades(1, 15);
    ++frames;
  }
  EXPECT_EQ(frames, 45);  // speed 0: a step every third frame
  // Instant text never queues; it completes what runs.
  GameSettings.MsgSpeed = 4;
  EXPECT_EQ(Add({0, 0, 5, 5}), 1);
  EXPECT_EQ(GlyphFadeQueue.count, 1);
  // A rectangle outside the window's clip is not queued.
  GameSettings.MsgSpeed = 2;
  EXPECT_EQ(Add({0, 230, 50, 260}), 0);
  Rect low{0, 230, 50, 260};
  EXPECT_EQ(AddGlyphFade(&low, 0, 0, 0, 0, 0, 0, 0, 1), 1);  // full-screen clip
  // A full queue takes no more.
  ClearGlyphFades();
  for (int i = 0; i < kGlyphFadeEntries; ++i) ASSERT_EQ(Add({0, 0, 4, 4}), 1);
  EXPECT_EQ(Add({0, 0, 4, 4}), 0);
  EXPECT_EQ(GlyphFadeQueue.count, kGlyphFadeEntries);
  EXPECT_TRUE(IsGlyphFadePending());
}

class GlyphFadeDraw : public GlyphFades {
 protected:
  void SetUp() override {
    GlyphFades::SetUp();
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    for (int s : {40, 41, 42}) ASSERT_EQ(CreateSlotSurface(s, 64, 16), 1);
    FillSlotColor(40, 0x000000);  // dst
    FillSlotColor(41, 0x000000);  // base
    FillSlotColor(42, 0xFFFFFF);  // text
    layer_.assign(64 * 16, 255);
  }
  void TearDown() override {
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  u32 Red(int x) { return ReadSurfacePixel(GetSlotSurface(40), x, 8) >> 16 & 0xFF; }
  TempXdgHome home_;
  HostWindow* window_ = nullptr;
  std::vector<u8> layer_;
};

TEST_F(GlyphFadeDraw, FadeInRampsLeftToRightAndAClickCompletesEverything) {
  GameSettings.MsgSpeed = 2;
  ASSERT_EQ(Add({0, 0, 8, 16}), 1);  // the ramp's whole steps show over a narrow piece
  ASSERT_EQ(Add({8, 0, 64, 16}), 1);
  for (int i = 0; i < 8; ++i) AdvanceGlyphFades(1, 15);  // step 8
  EXPECT_EQ(DrawGlyphFades(40, 41, 42, layer_.data()), 0);
  const u32 left = Red(0), right = Red(7);
  EXPECT_GT(left, right);  // brighter at the left edge
  EXPECT_GT(left, 100u);
  EXPECT_LT(left, 200u);
  EXPECT_EQ(layer_[5], 255);  // the layer is put back
  GlyphFadeSkip = 1;
  DrawGlyphFades(40, 41, 42, layer_.data());
  EXPECT_EQ(Red(63), 255u);
  EXPECT_FALSE(IsGlyphFadePending());
  // A page-end fade-out reports its completion.
  ClearGlyphFades();
  Rect r{0, 0, 64, 16};
  ASSERT_EQ(AddGlyphFade(&r, 0, 0, -1, 0, 0, 0, 0, 1), 1);
  GlyphFadeQueue.step[0] = 1;
  EXPECT_EQ(DrawGlyphFades(40, 41, 42, layer_.data()), 1);
}

}  // namespace
