#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "display_test_env.h"
#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/files/zel_writer.h"
#include "platform/graphics/chip_frame_soft.h"
#include "platform/graphics/chip_spans.h"
#include "platform/graphics/chips.h"
#include "platform/host/host_renderer.h"
#include "platform/host/host_surface.h"
#include "platform/sound/sound_system.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/stage_waits.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/chip_frames.h"
#include "support/png_compare.h"
#include "support/sound_fixture.h"
#include "support/test_slots.h"

namespace {

std::vector<u8> Zom(const std::vector<ZelWriteFrame>& frames) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(ZelBuild("ZOMF", 32, frames, &out, &error)) << error;
  return out;
}

class ChipTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    char dir[] = "/tmp/kelt_chips_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    oldFolder_ = GetCurrentFolder();
    SetCurrentFolder(dir_.c_str());
    std::vector<u8> damaged = Zom({FlatChipFrame(40, 40, 0xFF102030)});
    for (size_t i = 8 + 24; i < damaged.size(); ++i) damaged[i] = 0xFF;  // every data byte
    std::vector<ZelWriteFrame> yesNo = {
        FlatChipFrame(400, 200, 0xFF404040), FlatChipFrame(100, 50, 0xFF00FF00, 20, 100),
        FlatChipFrame(100, 50, 0xFF0000FF, 200, 100), FlatChipFrame(100, 50, 0xFFFF0000, 20, 100),
        FlatChipFrame(100, 50, 0xFFFFFF00, 200, 100)};
    std::vector<ArcInputEntry> entries = {
        {"pic.zom", Zom({FlatChipFrame(8, 8, 0xFF000000), FlatChipFrame(300, 100, 0xFFAB5C17, 12, -7)})},
        {"bad.zom", damaged},
        {"tdfilt.zom", Zom({FlatChipFrame(16, 16, 0x80000000)})},
        {"YesNo0.zom", Zom(yesNo)},
        {"YesNo1.zom", Zom(yesNo)},
    };
    std::vector<u8> arc;
    std::string error;
    ASSERT_TRUE(ArcBuild(entries, &arc, &error)) << error;
    FILE* f = fopen((dir_ + "/Chip_3D.arc").c_str(), "wb");
    fwrite(arc.data(), 1, arc.size(), f);
    fclose(f);
    // The dialog's hit map: the yes button's rectangle holds 1, the no button's 2.
    ZelWriteFrame hit{400, 200, 0, 0, 0, std::vector<u8>(400 * 200, 0), std::vector<u8>(1024, 0)};
    for (int y = 100; y < 150; ++y)
      for (int x = 0; x < 100; ++x) hit.planes[size_t(y) * 400 + 20 + x] = 1, hit.planes[size_t(y) * 400 + 200 + x] = 2;
    std::vector<u8> msk;
    ASSERT_TRUE(ZelBuild("ZELF", 8, {hit}, &msk, &error)) << error;
    ASSERT_TRUE(ArcBuild({{"yesnoip.msk", msk}}, &arc, &error)) << error;
    f = fopen((dir_ + "/CHIP.ARC").c_str(), "wb");
    fwrite(arc.data(), 1, arc.size(), f);
    fclose(f);
    ChipManagerObject = new ChipManager;
    InitChipManager(ChipManagerObject);
    GameSettings.D3DTex16 = 0;
    QuitRequested = 0;
    YesNoOpen = 0;
    target_ = HostCreateTexture(1280, 720, 1);
    ASSERT_NE(target_, nullptr);
  }
  void TearDown() override {
    HostDestroyTexture(target_);
    DestroyChipManager(ChipManagerObject);
    delete ChipManagerObject;
    ChipManagerObject = nullptr;
    QuitRequested = 0;
    for (const char* f : {"/Chip_3D.arc", "/CHIP.ARC", "/info.txt"}) remove((dir_ + f).c_str());
    SetCurrentFolder(oldFolder_.c_str());
    rmdir(dir_.c_str());
    DisplayTest::TearDown();
  }
  // The chip drawn at (0, 0) over green, read back.
  std::vector<u32> Drawn(const Chip* chip) {
    HostSetRenderTarget(target_);
    HostClearTarget(0x0000FF00);
    DrawChip(ChipManagerObject, chip, 0, 0, 1.0f);
    std::vector<u32> px(1280 * 720);
    const Rect all{0, 0, 1280, 720};
    HostReadTargetPixels(&all, px.data(), 1280 * 4);
    HostSetRenderTarget(nullptr);
    return px;
  }
  static HostSurface* FlatSurface(int w, int h, int bpp, u32 value) {
    HostSurface* s = HostCreateSurface(w, h, bpp);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetTestPixel(s, x, y, value);
    return s;
  }
  // A shatter of noise into other noise: every texel differs from its
  // neighbours, so that a texel off by one shows.
  static void StartNoiseShatter(int w, int h, u32 seed) {
    HostSurface* from = HostCreateSurface(w, h, 32);
    HostSurface* to = HostCreateSurface(w, h, 32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        SetTestPixel(from, x, y, seed >> 8);
        SetTestPixel(to, x, y, (seed >> 4) ^ 0x5A5A5A);
      }
    StartChipTransition(kChipEffectShatter, 1000, from, to, 32);
    HostDestroySurface(from);
    HostDestroySurface(to);
  }
  std::string dir_, oldFolder_;
  HostTexture* target_ = nullptr;
};

TEST(ChipGridTest, GridsAndSixteenBitQuantisation) {
  const struct {
    u32 w, h, columns, rows;
    int ok;
  } cases[] = {{1280, 720, 5, 3, 1}, {300, 100, 2, 1, 1}, {256, 256, 1, 1, 1}, {257, 1, 2, 1, 1},
               {0, 10, 0, 0, 0},     {10, 0, 0, 0, 0},     {20000, 1, 0, 0, 0}, {1, 0xFFFFFFFFu, 0, 0, 0}};
  for (const auto& c : cases) {
    u32 columns = 0, rows = 0;
    EXPECT_EQ(ChipGrid(c.w, c.h, &columns, &rows), c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      EXPECT_EQ(columns * 100 + rows, c.columns * 100 + c.rows) << c.w << "x" << c.h;
    }
  }
  u32 px[] = {0xABCDEF12u, 0x0F0F0F0Fu, 0xFFFFFFFFu};
  QuantiseArgb4444(px, 3);
  EXPECT_EQ(px[0], 0xAACCEE11u);
  EXPECT_EQ(px[1], 0x00000000u);
  EXPECT_EQ(px[2], 0xFFFFFFFFu);
}

TEST_F(ChipTest, CapturedChipCoversItsPictureAndNothingMore) {
  const struct {
    int bpp;
    u32 value;
    u32 expected;
  } cases[] = {{32, 0x00C08040u, 0xC08040u}, {16, 0xF800u, 0xF80000u}, {24, 0x0000FFu, 0x0000FFu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    HostSurface* s = FlatSurface(300, 100, c.bpp, c.value);
    Chip* chip = CreateChipFromSurface(nullptr, s, c.bpp);
    HostDestroySurface(s);
    ASSERT_EQ(chip->status, kChipOk);
    EXPECT_EQ(chip->columns, 2u);
    EXPECT_EQ(chip->rows, 1u);
    const std::vector<u32> px = Drawn(chip);
    EXPECT_EQ(px[50 * 1280 + 0] & 0xFFFFFF, c.expected);
    EXPECT_EQ(px[99 * 1280 + 299] & 0xFFFFFF, c.expected);
    EXPECT_EQ(px[50 * 1280 + 300] & 0xFFFFFF, 0x00FF00u) << "beyond the picture the tile is transparent";
    EXPECT_EQ(px[100 * 1280 + 10] & 0xFFFFFF, 0x00FF00u);
    FreeChip(chip);
  }
}

TEST_F(ChipTest, LoadedChipsAndTheirFailures) {
  for (u32 tex16 : {0u, 1u}) {
    GameSettings.D3DTex16 = tex16;
    Chip* chip = LoadChip(nullptr, "PIC.ZOM", 1);
    ASSERT_EQ(chip->status, kChipOk);
    EXPECT_EQ(chip->x, 12);
    EXPECT_EQ(chip->y, -7);
    EXPECT_EQ(chip->tileCount, 2u);
    EXPECT_EQ(Drawn(chip)[10 * 1280 + 10] & 0xFFFFFF, tex16 ? 0xAA5511u : 0xAB5C17u);
    FreeChip(chip);
  }
  EXPECT_EQ(QuitRequested, 0u);
  const struct {
    const char* entry;
    u32 frame;
    i32 status;
  } failures[] = {{"pic.zom", 2, kChipOpenFailed}, {"none.zom", 0, kChipOpenFailed}, {"bad.zom", 0, kChipUnknownFailure}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.entry);
    QuitRequested = 0;
    Chip* chip = LoadChip(nullptr, f.entry, f.frame);
    EXPECT_EQ(chip->status, f.status);
    EXPECT_EQ(QuitRequested, 1u) << "a chip failure ends the run";
    EXPECT_FALSE(ReadTextFile(dir_ + "/info.txt").empty()) << "and writes the device report";
    char text[256];
    ChipStatusText(chip->status, f.entry, text, sizeof text);
    if (f.status == kChipOpenFailed) {
      EXPECT_NE(std::string(text).find(std::string("[") + f.entry + "]"), std::string::npos);
    }
    FreeChip(chip);
  }
}

TEST_F(ChipTest, TransitionTimeIsCappedAndAZeroDurationEndsAtOnce) {
  HostSurface* s = FlatSurface(64, 64, 32, 0x00FF0000);
  const struct {
    u32 duration, frameMs, framesToEnd;
  } cases[] = {{2000, 33, 61}, {2000, 500, 23}, {0, 15, 1}, {90, 90, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration * 1000 + c.frameMs);
    TransitionState.shownSlot = kSlotCaptureFirst;
    TransitionState.nextSlot = kSlotCaptureSecond;
    TransitionState.on = 1;
    StartChipTransition(kChipEffectShatter, c.duration, s, s, 32);
    ASSERT_EQ(IsChipTransitionRunning(), 1u);
    u32 frames = 0;
    while (IsChipTransitionRunning() && frames < 1000) {
      UpdateChipEffects(c.frameMs);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToEnd);
    EXPECT_EQ(TransitionState.on, 0u);
    EXPECT_EQ(TransitionState.shownSlot, u32(kSlotCaptureSecond));
    EXPECT_EQ(ChipManagerObject->slots[kChipSlotTransitionFrom], nullptr);
  }
  // Done while a yes/no question is open: it stays until the answer.
  YesNoOpen = 1;
  StartChipTransition(kChipEffectShatter, 30, s, s, 32);
  UpdateChipEffects(90);
  UpdateChipEffects(90);
  EXPECT_EQ(IsChipTransitionRunning(), 1u);
  YesNoOpen = 0;
  UpdateChipEffects(15);
  EXPECT_EQ(IsChipTransitionRunning(), 0u);
  HostDestroySurface(s);
}

TEST_F(ChipTest, ShatterVerticesAtChosenProgress) {
  Chip chip{};
  chip.width = chip.height = 512;
  chip.columns = chip.rows = 2;
  const struct {
    float progress;
    u32 column, row;
    int i, j, k;  // square row and column in the tile, triangle A (0) or B (1)
    int alpha;
    float xy[6];
  } cases[] = {
      {0.0f, 0, 0, 0, 0, 0, 255, {-0.5f, -0.5f, 63.5f, -0.5f, -0.5f, 63.5f}},
      {0.2f, 0, 0, 0, 0, 0, 255, {-0.5f, -0.5f, 63.5f, -0.5f, -0.5f, 63.5f}},  // beyond 40 %: not yet moving
      {0.2f, 0, 0, 3, 3, 0, 226, {191.5f, 176.5f, 241.762f, 134.055f, 233.945f, 226.762f}},
      {0.2f, 1, 1, 0, 0, 1, 235, {328.5f, 264.5f, 298.9f, 322.594f, 240.806f, 292.993f}},
      {0.5f, 1, 0, 2, 1, 0, 191, {383.5f, 63.5f, 383.5f, -4.5f, 451.5f, 63.5f}},
      {1.0f, 1, 1, 3, 3, 1, 127, {767.5f, 703.5f, 767.5f, 631.5f, 839.5f, 631.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.progress << " tile " << c.column << "," << c.row << " square " << c.i << ","
                                    << c.j << " triangle " << c.k);
    HostVertex v[kShatterVerticesPerTile];
    BuildShatterTile(&chip, c.column, c.row, c.progress, v);
    const HostVertex* t = v + ((c.i * 4 + c.j) * 2 + c.k) * 3;
    for (int n = 0; n < 3; ++n) {
      EXPECT_NEAR(t[n].x, c.xy[n * 2], 0.05f);
      EXPECT_NEAR(t[n].y, c.xy[n * 2 + 1], 0.05f);
      EXPECT_FLOAT_EQ(t[n].alpha, c.alpha / 255.0f);
    }
    // Texture coordinates stay on the square's texels.
    EXPECT_EQ(t[0].u, 64.0f * c.j + (c.k ? 64.0f : 0.0f));
    EXPECT_EQ(t[0].v, 64.0f * c.i);
  }
}

// Two pictures of coloured cells: the shatter's middle frame.
TEST_F(ChipTest, ShatterMiddleFrameAndARendererResetNeverShowsWhite) {
  HostSurface* from = HostCreateSurface(1280, 720, 32);
  HostSurface* to = HostCreateSurface(1280, 720, 32);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const int cell = (x / 160) + (y / 180) * 8;
      SetTestPixel(from, x, y, ((cell * 37) & 0xFF) << 16 | ((cell * 91) & 0xFF) << 8 | 0x40);
      SetTestPixel(to, x, y, 0x202080 + ((x / 320 + y / 240) % 2) * 0x404000);
    }
  StartChipTransition(kChipEffectShatter, 1000, from, to, 32);
  HostDestroySurface(from);
  HostDestroySurface(to);
  for (int i = 0; i < 5; ++i) UpdateChipEffects(90);
  UpdateChipEffects(50);  // 500 ms: the middle
  HostSurface* s0 = GetSlotSurface(kSlotPresent);
  ASSERT_NE(s0, nullptr);
  std::string message;
  EXPECT_TRUE(ComparePngWithTolerance(XrgbToRgb(reinterpret_cast<u32*>(s0->pixels), 1280, 720, s0->pitch), 1280, 720,
                                      "tests/platform/graphics/ref/chip_shatter_middle.png", 3, &message))
      << message;

  // The renderer loses every texture; the next frames show the same pictures.
  HostRendererSimulateReset(kHostResetDevice);
  ASSERT_EQ(RestoreLostSurfaces(), 1);
  for (int frame = 0; frame < 3; ++frame) {
    UpdateChipEffects(15);
    s0 = GetSlotSurface(kSlotPresent);
    int white = 0;
    for (int y = 0; y < 720; y += 3)
      for (int x = 0; x < 1280; x += 3)
        if ((ReadSurfacePixel(s0, x, y) & 0xFFFFFF) == 0xFFFFFF) ++white;
    EXPECT_EQ(white, 0) << "frame " << frame;
  }
  EXPECT_EQ(QuitRequested, 0u);
}

// The chip frame drawn on the processor is the software renderer's frame,
// pixel for pixel, at every stage of the shatter: full-screen noise (every
// texel differs from its neighbours, so a texel off by one shows), a picture
// smaller than the screen (black around it, transparent texels beyond it)
// and 16-bit textures; drawn eight pixels at a time and one at a time, and
// with the yes/no box laid over it by the renderer.
TEST_F(ChipTest, ProcessorFrameIsTheRenderersFrame) {
  struct Case {
    int width, height, tex16;
    bool wide, box;
  };
  const Case cases[] = {{1280, 720, 0, true, false}, {700, 300, 0, true, false}, {1280, 720, 1, true, false},
                        {1280, 720, 0, false, false}, {700, 300, 1, false, false}, {1280, 720, 0, true, true}};
  const u32 progressMs[] = {0, 1, 40, 125, 250, 333, 500, 640, 777, 900, 999};
  for (const Case& c : cases) {
    if (c.wide && !ChipSpansWideAvailable()) continue;  // the processor has no wider unit
    SetChipSpansWide(c.wide);
    GameSettings.D3DTex16 = c.tex16;
    StartNoiseShatter(c.width, c.height, 12345);
    if (c.box) {
      ASSERT_EQ(LoadYesNoChips(0, 1), 1);
    }
    ChipManager* m = ChipManagerObject;
    for (u32 ms : progressMs) {
      m->transition.current = ms;
      DrawChipFrameWholeOnRenderer(m);
      HostSurface* s0 = GetSlotSurface(kSlotPresent);
      ASSERT_NE(s0, nullptr);
      std::vector<u32> renderer(1280 * 720);
      for (int y = 0; y < 720; ++y) memcpy(&renderer[size_t(y) * 1280], s0->pixels + size_t(y) * s0->pitch, 1280 * 4);
      if (c.box) {
        DrawChipFrameOnRenderer(m);
      } else {
        ASSERT_EQ(DrawChipFrameSoft(m, s0), 1);
      }
      int differ = 0, firstX = -1, firstY = -1;
      for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
          if (ReadSurfacePixel(s0, x, y) != renderer[size_t(y) * 1280 + x] && differ++ == 0) firstX = x, firstY = y;
      EXPECT_EQ(differ, 0) << c.width << "x" << c.height << " tex16 " << c.tex16 << " wide " << c.wide << " box "
                           << c.box << " at " << ms << " ms, first (" << firstX << ", " << firstY << "): " << std::hex
                           << ReadSurfacePixel(s0, firstX, firstY) << " against "
                           << renderer[size_t(firstY) * 1280 + firstX];
    }
    FreeYesNoChips(m);
    FreeAllChips(m);
    m->running = 0;
  }
  SetChipSpansWide(true);
}

// Where only the renderer can draw the frame, the processor leaves it alone:
// a tile of the yes/no box or of the pictures lost in a renderer reset.
TEST_F(ChipTest, ProcessorFrameLeavesLostTilesToTheRenderer) {
  HostSurface* s = FlatSurface(1280, 720, 32, 0x336699);
  StartChipTransition(kChipEffectShatter, 1000, s, s, 32);
  HostDestroySurface(s);
  UpdateChipEffects(15);
  HostSurface* s0 = GetSlotSurface(kSlotPresent);
  ASSERT_NE(s0, nullptr);
  EXPECT_EQ(DrawChipFrameSoft(ChipManagerObject, s0), 1);
  EXPECT_EQ(ReadSurfacePixel(s0, 640, 360) & 0xFFFFFF, 0x336699u);
  SetTestPixel(s0, 640, 360, 0x123456);  // a mark that only a drawn frame covers
  ASSERT_EQ(LoadYesNoChips(0, 1), 1);
  Chip* box = ChipManagerObject->slots[kChipSlotYesNoBox];
  HostDestroyTexture(box->tiles[1]);
  box->tiles[1] = nullptr;
  EXPECT_EQ(DrawChipFrameSoft(ChipManagerObject, s0), 0);
  FreeYesNoChips(ChipManagerObject);
  ReleaseChipTextures();
  EXPECT_EQ(DrawChipFrameSoft(ChipManagerObject, s0), 0);
  EXPECT_EQ(ReadSurfacePixel(s0, 640, 360) & 0xFFFFFF, 0x123456u);
}

// A frame of the chip box over pieces at rest: the veil's corner, the box and
// a button, shown and half faded in, against colours worked by hand from the
// flat pictures (the veil is black at alpha 128; the renderer weighs a
// texel's alpha in 256ths at full alpha and in 255ths below it).
TEST_F(ChipTest, ProcessorBoxHasTheWorkedColours) {
  HostSurface* s = FlatSurface(1280, 720, 32, 0x336699);
  StartChipTransition(kChipEffectShatter, 1000, s, s, 32);
  HostDestroySurface(s);
  ASSERT_EQ(LoadYesNoChips(0, 0), 1);
  SetYesNoSelection(1);
  ChipManager* m = ChipManagerObject;
  UpdateChipEffects(0);
  HostSurface* s0 = GetSlotSurface(kSlotPresent);
  ASSERT_NE(s0, nullptr);
  const struct {
    u32 fadeMs;
    int x, y;
    u32 colour;
  } cases[] = {
      // Shown: 0x33 * 127 >> 8 = 0x19, 0x66 * 127 >> 8 = 0x32, 0x99 * 127 >> 8 = 0x4B.
      {600, 10, 10, 0x19324B}, {600, 404 + 5, 133 + 5, 0x404040}, {600, 404 + 20 + 5, 133 + 100 + 5, 0x00FF00},
      {600, 900, 600, 0x336699},
      // Half in (alpha 128): the veil's alpha 128 * 128 / 255 = 64, so
      // 0x33 * 191 / 255 = 0x26, 0x66 * 191 / 255 = 0x4C, 0x99 * 191 / 255 = 0x72;
      // the box 0x40 * 128 / 255 + 0x33 * 127 / 255 = 0x39, 0x20 + 0x66 * 127 / 255 =
      // 0x52, 0x20 + 0x99 * 127 / 255 = 0x6C.
      {300, 10, 10, 0x264C72}, {300, 404 + 5, 133 + 5, 0x39526C}, {300, 900, 600, 0x336699}};
  // The same after the renderer has lost every texture and made them again.
  for (int reset = 0; reset < 2; ++reset) {
    if (reset) {
      HostRendererSimulateReset(kHostResetDevice);
      ASSERT_EQ(RestoreLostSurfaces(), 1);
      s0 = GetSlotSurface(kSlotPresent);
    }
    for (const auto& c : cases) {
      m->transition.current = 0;
      m->yesNoFade.current = c.fadeMs;
      ASSERT_EQ(DrawChipFrameSoft(m, s0), 1) << "reset " << reset;
      EXPECT_EQ(ReadSurfacePixel(s0, c.x, c.y) & 0xFFFFFF, c.colour)
          << "fade " << c.fadeMs << " at (" << c.x << ", " << c.y << "), reset " << reset;
    }
  }
}

// With the yes/no box over the shatter the processor draws the whole frame,
// pixel for pixel the renderer's: the box's chips laid one-to-one and the
// veil stretched over the screen and filtered, at every stage of the fade in
// and out, eight pixels at a time and one at a time. The pictures are noise
// with every alpha; the veil is wider than its tile (its last texel column
// is held to the screen's edge) and shorter (its lower edge is filtered
// against the tile's transparent texels); the buttons lie partly off the
// screen, and one so far to the right that its place does not fit beside the
// box's (it is left out).
TEST_F(ChipTest, ProcessorFrameWithTheBoxIsTheRenderersFrame) {
  const auto noise = [](u32 w, u32 h, u32 seed, i32 x = 0, i32 y = 0) {
    ZelWriteFrame f{w, h, x, y, 0, {}, {}};
    std::vector<u8> rgba(size_t(w) * h * 4);
    for (u8& b : rgba) {
      seed = seed * 1103515245u + 12345u;
      b = u8(seed >> 16);
    }
    f.planes = PlanesFromRgba(rgba.data(), w, h);
    return f;
  };
  std::vector<u8> arc;
  std::string error;
  const std::vector<ZelWriteFrame> box = {noise(400, 200, 1), noise(100, 50, 2, 20, 100), noise(100, 50, 3, 200, -150),
                                          noise(100, 50, 4, -460, 100), noise(100, 50, 5, 2147483600, 100)};
  ASSERT_TRUE(ArcBuild({{"tdfilt.zom", Zom({noise(300, 30, 7)})}, {"YesNo0.zom", Zom(box)}}, &arc, &error)) << error;
  FILE* f = fopen((dir_ + "/Chip_3D.arc").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(arc.data(), 1, arc.size(), f);
  fclose(f);
  StartNoiseShatter(1280, 720, 99);
  ASSERT_EQ(LoadYesNoChips(0, 0), 1);
  ChipManager* m = ChipManagerObject;
  const struct {
    u32 shatterMs, fadeMs;
    int direction, selection;
    bool wide;
  } stages[] = {{0, 0, 1, 0, true},       {250, 150, 1, 1, true},  {500, 300, 1, 0, true},  {640, 599, 1, 1, true},
                {777, 600, 1, 0, true},   {900, 100, -1, 1, true}, {999, 319, -1, 0, true}, {250, 150, 1, 1, false},
                {640, 599, 1, 0, false}, {777, 600, 1, 1, false}};
  for (const auto& st : stages) {
    if (st.wide && !ChipSpansWideAvailable()) continue;
    SetChipSpansWide(st.wide);
    m->transition.current = st.shatterMs;
    m->yesNoDirection = st.direction;
    m->yesNoFade.end = st.direction > 0 ? 600 : 320;
    m->yesNoFade.current = st.fadeMs;
    m->yesNoFade.active = st.fadeMs < m->yesNoFade.end ? 1 : 0;
    SetYesNoSelection(st.selection);
    DrawChipFrameWholeOnRenderer(m);
    HostSurface* s0 = GetSlotSurface(kSlotPresent);
    ASSERT_NE(s0, nullptr);
    std::vector<u32> renderer(1280 * 720);
    for (int y = 0; y < 720; ++y) memcpy(&renderer[size_t(y) * 1280], s0->pixels + size_t(y) * s0->pitch, 1280 * 4);
    ASSERT_EQ(DrawChipFrameSoft(m, s0), 1);
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        if (ReadSurfacePixel(s0, x, y) != renderer[size_t(y) * 1280 + x] && differ++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(differ, 0) << "at " << st.shatterMs << " ms, fade " << st.fadeMs << " wide " << st.wide << ", first ("
                         << firstX << ", "
                         << firstY << "): " << std::hex << ReadSurfacePixel(s0, firstX, firstY) << " against "
                         << renderer[size_t(firstY) * 1280 + firstX];
  }
  SetChipSpansWide(true);
}

TEST_F(ChipTest, YesNoBoxFadesFollowsTheSelectionAndGoes) {
  HostSurface* s = FlatSurface(1280, 720, 32, 0x000000);
  StartChipTransition(0, 10000, s, s, 32);
  HostDestroySurface(s);
  ASSERT_EQ(LoadYesNoChips(0, 0), 1);
  for (int i = 0; i < 7; ++i) UpdateChipEffects(90);  // past the 600 ms fade-in
  HostSurface* s0 = GetSlotSurface(kSlotPresent);
  const int yesX = 404 + 20 + 50, yesY = 133 + 100 + 25;
  SetYesNoSelection(1);
  UpdateChipEffects(15);
  EXPECT_EQ(ReadSurfacePixel(s0, yesX, yesY) & 0xFFFFFF, 0x00FF00u) << "yes, not selected";
  SetYesNoSelection(0);
  UpdateChipEffects(15);
  ASSERT_EQ(YesNoSelection(), 0);
  EXPECT_EQ(ReadSurfacePixel(s0, yesX, yesY) & 0xFFFFFF, 0xFF0000u) << "yes, selected";
  StartYesNoChipFadeOut();
  for (int i = 0; i < 5; ++i) UpdateChipEffects(90);  // past the 320 ms fade-out
  for (int n = kChipSlotYesNoBox; n <= kChipSlotYesNoFilter; ++n) EXPECT_EQ(ChipManagerObject->slots[n], nullptr) << n;
  EXPECT_EQ(ReadSurfacePixel(s0, yesX, yesY) & 0xFFFFFF, 0u);
}

}  // namespace

namespace {

// A question asked over the chip transition is the chip box: the flat
// dialog draws nothing, the answer fades the chips out and frees them.
TEST_F(ChipTest, AQuestionOverTheChipTransitionIsTheChipBox) {
  HostSurface* s = FlatSurface(1280, 720, 32, 0x000000);
  StartChipTransition(0, 10000, s, s, 32);
  HostDestroySurface(s);
  GameSettings.Dialog = 1;
  GameSettings.EffectSkip = 0;
  GameSettings.InstallType = 2;  // the hit map's archive is an installed one
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
  ASSERT_EQ(OpenYesNo(0, 1), 1);
  EXPECT_EQ(YesNoDialogState.chipForm, 1u);
  EXPECT_NE(ChipManagerObject->slots[kChipSlotYesNoBox], nullptr);
  EXPECT_EQ(YesNoHitTest(404 + 250, 133 + 120), 1) << "the hit map answers for the chip box";
  for (int i = 0; i < 7; ++i) UpdateChipEffects(90);
  const int yesX = 404 + 20 + 50, yesY = 133 + 100 + 25;
  EXPECT_EQ(ReadSurfacePixel(GetSlotSurface(kSlotPresent), yesX, yesY) & 0xFFFFFF, 0xFF0000u) << "yes, selected";
  BeginYesNoClose();
  EXPECT_EQ(YesNoOpen, 0u);
  EXPECT_EQ(YesNoDialogState.chipForm, 0u);
  for (int i = 0; i < 5; ++i) UpdateChipEffects(90);
  for (int n = kChipSlotYesNoBox; n <= kChipSlotYesNoFilter; ++n) EXPECT_EQ(ChipManagerObject->slots[n], nullptr) << n;
  YesNoDone = 0;
  CloseYesNo();
}

// A question over the chip transition while the script holds the input
// stops the scene's sound until it is answered, as the flat box does; with
// the input free the sound plays on.
TEST_F(ChipTest, AChipQuestionWithTheInputLockedPausesTheSound) {
  HostSurface* s = FlatSurface(1280, 720, 32, 0x000000);
  StartChipTransition(0, 100000, s, s, 32);
  HostDestroySurface(s);
  for (u32 locked : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "input locked " << locked);
    SoundListener ear;
    ear.Archive("se.arc", {{"TONE.OGG", ToneOgg({.ms = 8000})}});
    std::filesystem::copy_file(dir_ + "/CHIP.ARC", ear.Folder() + "/CHIP.ARC");  // the hit map
    GameSettings.Dialog = 1;
    GameSettings.EffectSkip = 0;
    ASSERT_EQ(PlaySeOrVoice(0, "tone.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 1);
    ear.Run(300);
    SystemUiFlags.InputLocked = locked;
    ASSERT_EQ(OpenYesNo(0, 1), 1);
    EXPECT_EQ(YesNoDialogState.chipForm, 1u);
    const u32 asked = ear.Now();
    ear.Run(600);
    EXPECT_NEAR(ear.Level(0, asked + 100, asked + 600), locked ? 0.0 : 0.25 / M_SQRT2, 0.01);
    BeginYesNoClose();
    const u32 answered = ear.Now();
    ear.Run(600);
    EXPECT_NEAR(ear.Level(0, answered + 100, answered + 600), 0.25 / M_SQRT2, 0.01) << "the sound goes on";
    YesNoDone = 0;
    CloseYesNo();
    SystemUiFlags.InputLocked = 0;
  }
}

}  // namespace
