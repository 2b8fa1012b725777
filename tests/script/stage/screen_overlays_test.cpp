// Captions, the ticker, the crosshairs and the screen frame: what they draw
// over the screen image on a driven clock, their refusals and their saves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_clock.h"
#include "script/stage/captions.h"
#include "script/stage/crosshairs.h"
#include "script/stage/screen_frame.h"
#include "script/stage/ticker.h"
#include "support/display_install.h"
#include "support/png_compare.h"
#include "support/stage_scene.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_opcodes.h"

namespace {

constexpr Rect kNowhere{-10, -10, -5, -5};

class ScreenOverlays : public DisplayInstallFolder {
 protected:
  void SetUp() override {
    DisplayInstallFolder::SetUp();
    WriteArchive("CHIP.ARC", {{"sepfrm.zel", BuildZel("ZELF", 24, {SolidFrame(1280, 720, 200, 150, 100)})},
                              {"sepfrm.msk", BuildZel("ZELF", 8, {FlatMask(640, 360, 255)})},
                              {"tvfrm.zel", BuildZel("ZELF", 24, {SolidFrame(1280, 720, 0, 0, 255)})},
                              {"tvfrm.msk", BuildZel("ZELF", 8, {FlatMask(1280, 720, 255)})}});
    FillSlotColor(kSlotScreenImage, 0xFFFFFF);
    CreateTicker();
    ClearCrosshairs();
    ScreenFrameState = ScreenFrameStateBlock{};
  }
  void TearDown() override {
    StopCaptions();
    DeleteTicker();
    ReleaseScreenFrame();
    ClearCrosshairs();
    DisplayInstallFolder::TearDown();
  }
  static u32 At(int x, int y) { return ScreenAt(x, y); }
  static int Grey(int x, int y) { return int(At(x, y) & 0xFF); }
  static void White() { FillSlotColor(kSlotScreenImage, 0xFFFFFF); }
  static void Black() { FillSlotColor(kSlotScreenImage, 0); }
  // Replaces a strip's rendered text with solid white coverage, so that what
  // is drawn does not depend on the installed fonts.
  static void SolidStrip(int slot, AlignedBuffer* plane) {
    FillSlotColor(slot, 0xFFFFFF);
    memset(plane->data, 255, plane->bytes);
  }
};

// ---- Captions ----

// Six full-width characters: a strip of 188 x 38; the cursor alone for
// 1.5 s, then one character per 100 ms, 2 s complete, a 1 s fade, off.
TEST_F(ScreenOverlays, CaptionTypesHoldsAndFades) {
  const char* title = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9";  // six kana
  Caption* c = &Captions[kCaptionChapter];
  SetCaption(c, kSlotChapterCaption, 32, 16, title);
  i32 w = 0, h = 0;
  ASSERT_TRUE(GetSlotSize(kSlotChapterCaption, &w, &h));
  EXPECT_EQ(w, 188);
  EXPECT_EQ(h, 38);
  Black();
  EXPECT_EQ(DrawCaption(c, 0), 1u);
  c->renderPending = 0;
  SolidStrip(kSlotChapterCaption, &c->plane);
  EXPECT_GE(Grey(40, 20), 254);  // the cursor block, at full strength
  u32 t = 0;
  auto runTo = [&](u32 ms) {
    for (; t < ms; t += 10) DrawCaption(c, 10);
  };
  runTo(1500);
  EXPECT_EQ(c->revealedBytes, 0u);
  runTo(1810);
  EXPECT_EQ(c->revealedBytes, 6u);  // three characters
  Black();
  DrawCaption(c, 0);
  EXPECT_GE(Grey(28 + 94, 48), 254);  // the strip shown: 15 x 6 + 5 pixels from x - 4
  EXPECT_EQ(At(28 + 95, 48), 0u);
  EXPECT_GT(Grey(32 + 15 * 6 + 4, 20), 20);  // the blinking cursor right after the last character
  runTo(2120);
  EXPECT_EQ(c->revealedBytes, 12u);
  EXPECT_TRUE(c->fade.active);
  // Held complete, dimmed by 255 / 256 already: a mask byte 255 becomes 254,
  // which blends white over black at 255 / 256.
  runTo(3000);
  Black();
  DrawCaption(c, 0);
  EXPECT_EQ(Grey(40, 20), 254);
  runTo(4100);
  EXPECT_EQ(c->on, 1u);
  runTo(4620);
  Black();
  DrawCaption(c, 0);
  EXPECT_NEAR(Grey(40, 20), 127, 12);
  runTo(5200);
  EXPECT_EQ(c->on, 0u);
  EXPECT_EQ(DrawCaption(c, 10), 0u);
}

// A cleared caption set again with a text of the same length (the clock) is
// drawn: its plane is made again although the slot still fits. The caption
// keeps its own copy of the text; an empty text only turns it on.
TEST_F(ScreenOverlays, CaptionSetAgainAfterAClear) {
  Caption* c = &Captions[kCaptionClock];
  char text[64];
  FormatClockCaption(13, 5, text, sizeof text);
  EXPECT_STREQ(text, "\x82\x6f\x82\x6c\x82\x4f\x82\x50:\x82\x4f\x82\x54");  // "PM01:05" in full width
  SetCaption(c, kSlotClockCaption, 482, 48, text);
  ClearCaption(c);
  EXPECT_EQ(c->plane.data, nullptr);
  SetCaption(c, kSlotClockCaption, 482, 48, text);
  ASSERT_NE(c->plane.data, nullptr);
  text[0] = 0;
  EXPECT_EQ(strlen(c->text), 13u);
  EXPECT_EQ(DrawCaption(c, 0), 1u);

  SetCaption(c, kSlotClockCaption, 482, 48, "");
  EXPECT_EQ(c->on, 1u);
  EXPECT_FALSE(c->reveal.active);
  EXPECT_FALSE(c->cursor.active);
  for (int i = 0; i < 500; ++i) DrawCaption(c, 15);
  EXPECT_EQ(c->on, 1u);  // nothing to type, nothing to fade

  SetCaption(c, kSlotClockCaption, 482, 48, "AB");
  ResetCaptionTiming(c);
  for (int i = 0; i < 70; ++i) DrawCaption(c, 15);
  EXPECT_EQ(c->on, 0u);
}

TEST_F(ScreenOverlays, CharacterCountsWalkDoubleByteText) {
  const struct {
    const char* text;
    u32 chars;
    u32 offsetOf2;
  } cases[] = {
      {"abc", 3, 2}, {"\x82\xa0\x82\xa2z", 3, 4}, {"\x82", 1, 1}, {"a\x82\x20", 3, 2}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountDbcsChars(c.text), c.chars) << c.text;
    EXPECT_EQ(DbcsCharOffset(c.text, 2), c.offsetOf2) << c.text;
  }
}

// ---- Ticker ----

TEST_F(ScreenOverlays, TickerSizesAndLimits) {
  const std::string twenty(20, 'x');
  ASSERT_EQ(SetTicker(twenty.c_str(), 24, 24, 3, 0, 4, 0, 10), 1);
  EXPECT_EQ(Ticker->stripWidth, 484u);
  EXPECT_EQ(Ticker->stripHeight, 28u);
  EXPECT_EQ(Ticker->width, kTickerMinWidth);
  // 300 bytes of double-byte text are cut after a whole character.
  std::string longText;
  for (int i = 0; i < 150; ++i) longText += "\x82\xa0";
  ASSERT_EQ(SetTicker(longText.c_str(), 0, 9999, 99, 0, -5, 0, 400), 1);
  EXPECT_EQ(strlen(Ticker->text), 254u);
  EXPECT_EQ(Ticker->colour, 15u);
  EXPECT_EQ(Ticker->charWidth, 1u);
  EXPECT_EQ(Ticker->charHeight, kTickerMaxCell);
  EXPECT_EQ(Ticker->speed, 0);
}

// The text enters at the window's right edge, fades at both edges, loops
// without a gap, and a one-shot ticker stops once its end has left.
TEST_F(ScreenOverlays, TickerScrollsThroughItsWindow) {
  Ticker->x = 100;
  Ticker->y = 300;
  ASSERT_EQ(SetTicker("abcdefghij", 20, 20, 15, 0, 10, 0, 300), 1);  // strip 204 wide
  Black();
  DrawTicker(&kNowhere, &kNowhere, &kNowhere);
  SolidStrip(kSlotTicker, &Ticker->plane);
  AdvanceTicker(5);  // 50 pixels in
  Black();
  const Rect message{0, 310, 1280, 320};
  EXPECT_EQ(DrawTicker(&message, &kNowhere, &kNowhere), 1u);
  EXPECT_EQ(At(340, 305), 0u);
  EXPECT_EQ(At(360, 305), 0xFFFFFFu);
  EXPECT_LT(Grey(396, 305), 150);  // the right edge zone ramps down
  AdvanceTicker(60);               // 650: full window, looping
  Black();
  DrawTicker(&kNowhere, &kNowhere, &kNowhere);
  EXPECT_LT(Grey(101, 305), 100);  // the left edge zone
  int lit = 0;
  for (int x = 132; x < 368; ++x) lit += At(x, 305) == 0xFFFFFFu;
  EXPECT_EQ(lit, 236);  // no gap where the text starts again
  EXPECT_EQ(Ticker->active, 1u);

  ASSERT_EQ(SetTicker("abcdefghij", 20, 20, 15, 0, 10, 1, 300), 1);
  DrawTicker(&kNowhere, &kNowhere, &kNowhere);
  AdvanceTicker(50);  // 500 < 204 + 300
  EXPECT_NE(DrawTicker(&message, &kNowhere, &kNowhere), 0u);
  AdvanceTicker(1);
  EXPECT_EQ(DrawTicker(&message, &kNowhere, &kNowhere), 0u);
  EXPECT_EQ(Ticker->active, 0u);
  EXPECT_EQ(GetSlotSurface(kSlotTicker), nullptr);
}

TEST_F(ScreenOverlays, TickerSaveRoundTripsAndDamageIsTamed) {
  Ticker->x = 12;
  Ticker->y = 34;
  ASSERT_EQ(SetTicker("news", 16, 18, 4, 1, 3, 1, 500), 1);
  std::vector<u8> block(kTickerSaveBytes);
  SaveTicker(block.data());
  EXPECT_EQ(CheckTickerBlock(block.data()), nullptr);
  StopTicker();
  LoadTicker(block.data());
  EXPECT_EQ(Ticker->active, 1u);
  EXPECT_STREQ(Ticker->text, "news");
  EXPECT_EQ(Ticker->x, 12);
  EXPECT_EQ(Ticker->charHeight, 18u);
  EXPECT_EQ(Ticker->fontChoice, 1u);
  EXPECT_EQ(Ticker->width, 500);
  EXPECT_EQ(Ticker->position, 0);

  std::vector<u8> bad = block;
  memset(&bad[20], 'z', 256);  // no end to the text
  memset(&bad[12], 0xFF, 4);   // speed -1
  LoadTicker(bad.data());
  EXPECT_EQ(Ticker->active, 1u);
  EXPECT_EQ(strlen(Ticker->text), 255u);
  EXPECT_EQ(Ticker->speed, 0);
  bad = block;
  memset(&bad[276], 0xFF, 8);  // cells of four billion pixels
  LoadTicker(bad.data());
  EXPECT_EQ(Ticker->active, 1u);
  EXPECT_EQ(Ticker->charWidth, kTickerMaxCell);
  EXPECT_EQ(Ticker->stripWidth, 4 * kTickerMaxCell + 4);
  bad[8] = 2;
  EXPECT_NE(CheckTickerBlock(bad.data()), nullptr);
}

// ---- Crosshairs ----

TEST_F(ScreenOverlays, CrosshairGlidesAndItsRingCloses) {
  ASSERT_EQ(CrosshairOn(0, 100, 100), 1);
  ASSERT_EQ(ShowCrosshair(0, 300, 500), 1);
  White();
  DrawCrosshairs(100);
  White();
  EXPECT_EQ(DrawCrosshairs(0), 1u);
  EXPECT_EQ(At(10, 300), 0x00E100u);  // halfway: (200, 300)
  EXPECT_EQ(At(200, 10), 0x00E100u);
  EXPECT_EQ(At(200 + 165, 300 - 1), 0x00E100u);  // ring radius 165 while gliding
  DrawCrosshairs(100);
  White();
  DrawCrosshairs(0);
  HostSurface* s = GetSlotSurface(kSlotScreenImage);
  std::string msg;
  EXPECT_TRUE(ComparePngWithTolerance(XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), 1280, 720, s->pitch), 1280,
                                      720, "tests/script/stage/ref/crosshair_ring.png", 3, &msg))
      << msg;
  // Two crosshairs draw two crosses; one switched off draws nothing.
  ASSERT_EQ(CrosshairOn(5, 900, 200), 1);
  White();
  DrawCrosshairs(0);
  EXPECT_EQ(At(900, 700), 0x00E100u);
  ASSERT_EQ(CrosshairOff(5), 1);
  White();
  DrawCrosshairs(0);
  EXPECT_EQ(At(900, 700), 0xFFFFFFu);
}

TEST_F(ScreenOverlays, CrosshairIndexesOutsideTheSixAreRefused) {
  for (i32 i : {-1, 6, 127}) {
    EXPECT_EQ(CrosshairOn(i, 1, 1), 0) << i;
    EXPECT_EQ(SetCrosshairTarget(i, 1, 1), 0) << i;
    EXPECT_EQ(ShowCrosshair(i, 1, 1), 0) << i;
    EXPECT_EQ(CrosshairOff(i), 0) << i;
  }
  for (const Crosshair& c : Crosshairs) EXPECT_EQ(c.on, 0u);
}

TEST_F(ScreenOverlays, CrosshairSaveRestsEachAtItsPoint) {
  ASSERT_EQ(CrosshairOn(2, 10, 20), 1);
  ASSERT_EQ(ShowCrosshair(2, 600, 400), 1);
  std::vector<u8> block(kCrosshairSaveBytes);
  SaveCrosshairs(block.data());
  ClearCrosshairs();
  LoadCrosshairs(block.data());
  EXPECT_EQ(Crosshairs[2].on, 1u);
  EXPECT_EQ(Crosshairs[2].ring, 1u);
  EXPECT_EQ(Crosshairs[2].x, 600);
  EXPECT_EQ(Crosshairs[2].y, 400);
  EXPECT_FALSE(Crosshairs[2].glide.active);
  EXPECT_EQ(Crosshairs[0].on, 0u);
}

// ---- Screen frame ----

TEST_F(ScreenOverlays, LetterboxFadesInWithTheTransition) {
  ASSERT_EQ(SetScreenFrame(1), 1);
  White();
  EXPECT_EQ(RenderScreenFrame(15), 1u);  // pending: drawn at full strength
  EXPECT_EQ(At(10, 10), 0u);
  StartScreenFrameFade(1000);
  White();
  RenderScreenFrame(500);
  EXPECT_NEAR(Grey(10, 10), 128, 2);
  EXPECT_EQ(At(10, 300), 0xFFFFFFu);
  White();
  RenderScreenFrame(500);
  EXPECT_EQ(At(10, 700), 0u);
  EXPECT_EQ(ScreenFrameState.fading, 0u);
  // The same style again changes nothing; style 0 with no transition goes at once.
  ASSERT_EQ(SetScreenFrame(1), 1);
  ASSERT_EQ(SetScreenFrame(0), 1);
  White();
  EXPECT_EQ(RenderScreenFrame(15), 0u);
  EXPECT_EQ(At(10, 10), 0xFFFFFFu);
}

TEST_F(ScreenOverlays, TvFrameFadesOutInItsBorders) {
  ASSERT_EQ(SetScreenFrame(3), 1);
  StartScreenFrameFade(0);
  White();
  RenderScreenFrame(15);
  EXPECT_EQ(At(5, 5), 0x0000FFu);       // border: the blue picture
  EXPECT_EQ(At(400, 300), 0xFFFFFFu);   // the screen inside it
  ASSERT_EQ(SetScreenFrame(0), 1);
  StartScreenFrameFade(1000);
  White();
  RenderScreenFrame(250);
  EXPECT_NEAR(int(At(5, 5) >> 16), 255 - 192 * 255 / 256, 3);
  White();
  RenderScreenFrame(750);
  EXPECT_EQ(At(5, 5), 0xFFFFFFu);
}

TEST_F(ScreenOverlays, FrameStylesThatCannotShowAreRefused) {
  ASSERT_EQ(SetScreenFrame(1), 1);
  for (int bad : {-1, 4, 991}) {
    EXPECT_EQ(SetScreenFrame(bad), 0) << bad;
    EXPECT_EQ(ScreenFrameState.index, 1u) << bad;
  }
  // The sepia frame's mask is not the screen's size: no frame, no fade.
  EXPECT_EQ(SetScreenFrame(2), 0);
  EXPECT_EQ(ScreenFrameState.index, 0u);
  EXPECT_EQ(ScreenFrameState.fading, 0u);
  EXPECT_EQ(ScreenFrameMask.plane, nullptr);
  EXPECT_EQ(GetSlotSurface(kSlotScreenFrame), nullptr);
  White();
  EXPECT_EQ(RenderScreenFrame(15), 0u);
}

// ---- Picture scroll ----

// The stick moves the background's window by a hundredth of the axis, the
// wheel by 8 pixels; it never leaves the picture, and the scene is shown at once.
TEST_F(ScreenOverlays, PictureScrollStaysInsideTheBackground) {
  ResetStagePlanes();
  TransitionState.shownSlot = kSlotCaptureFirst;
  TransitionState.nextSlot = kSlotCaptureSecond;
  stage_scene::MakeStageSlots();
  stage_scene::MakeBackground(1600, 900);
  BackgroundScroll = 1;
  EXPECT_EQ(PictureScrollMode(), 1);
  const Rect& r = StagePlanes[0].srcRect;
  ScrollPictureByStick(1000, 5000);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(TransitionState.shownSlot, u32(kSlotCaptureSecond));
  ScrollPictureByWheel(3);
  EXPECT_EQ(r.top, 42);
  ScrollPictureByStick(-100000, 100000);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 180);
  EXPECT_EQ(r.bottom, 900);
  ScrollPictureByWheel(-1);
  EXPECT_EQ(r.top, 180);
  BackgroundScroll = 0;
  EXPECT_EQ(PictureScrollMode(), 0);
  ResetStagePlanes();
}

}  // namespace
