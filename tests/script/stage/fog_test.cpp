#include "script/stage/fog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/row_workers.h"
#include "platform/graphics/surface_slots.h"
#include "screens/save_blocks.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/atmosphere_opcodes.h"
#include "script/stage/stage_planes.h"
#include "script/vm/script_file.h"
#include "support/display_fixture.h"

namespace {

constexpr int kTarget = 9;
constexpr Rect kWholeScreen{0, 0, 1280, 720};

// A mask whose byte says where it was read: (x + 3y) mod 256, so a tile read
// from the wrong place shows.
class Fog : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    ASSERT_EQ(AllocPlaneMask(&FogMask, 800, 600), 1);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) FogMask.plane[y * 800 + x] = u8(x + 3 * y);
    CreateFogEffect();
    ASSERT_NE(FogEffectObject, nullptr);
    CreateSlotSurface(kTarget, 1280, 720);
    FillSlotColor(kTarget, 0);
  }
  void TearDown() override {
    DestroyFogEffect();
    FreeMaskBuffer(&FogMask);
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  static void Start(u8 from, u8 to, u16 opacityCycle, i16 swayX, u16 xCycle, i16 swayY, u16 yCycle) {
    StartFogEffect(255, 255, 255, from, to, opacityCycle, swayX, xCycle, swayY, yCycle);
  }
  static void Placement(i32* x, i32* y, u32* opacity) { GetFogPlacement(x, y, opacity); }
  HostWindow* window_ = nullptr;
};

TEST_F(Fog, OpacityPulsesBetweenItsTwoValues) {
  Start(64, 192, 2000, 0, 0, 0, 0);
  const u32 expected[] = {64, 128, 192, 128, 64};
  for (u32 e : expected) {
    i32 x = 0, y = 0;
    u32 opacity = 0;
    Placement(&x, &y, &opacity);
    EXPECT_EQ(opacity, e);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    AdvanceFogEffect(500);
  }
}

// The faults of the fog's numbers, one row each: cycles above 32767 ms stay
// positive, a falling pulse does not wrap, a negative amplitude wraps to the
// other side, a zero cycle keeps its offset at 0.
TEST_F(Fog, OffsetsAndOpacitiesStayInRange) {
  struct Case {
    const char* what;
    u8 from, to;
    u16 opacityCycle;
    i16 swayX;
    u16 xCycle;
    i16 swayY;
    u16 yCycle;
    u32 advance;
    i32 x, y;
    u32 opacity;
  };
  const Case cases[] = {
      {"long cycle", 0, 0, 0, 400, 40000, 0, 0, 10000, 200, 0, 0},
      {"falling pulse", 200, 100, 1000, 0, 0, 0, 0, 500, 0, 0, 100},
      {"negative amplitude", 0, 0, 0, -100, 1000, -50, 1000, 500, 700, 550, 0},
      {"no cycle", 10, 10, 0, 300, 0, 300, 0, 700, 0, 0, 10},
  };
  for (const Case& c : cases) {
    Start(c.from, c.to, c.opacityCycle, c.swayX, c.xCycle, c.swayY, c.yCycle);
    AdvanceFogEffect(c.advance);
    i32 x = -1, y = -1;
    u32 opacity = 0;
    Placement(&x, &y, &opacity);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_EQ(opacity, c.opacity) << c.what;
  }
}

// With offsets of 500 and 500 the target shows fog pixel
// ((x + 500) mod 800, (y + 500) mod 600) through the mask scaled by the
// opacity, in every one of the three columns and rows of pieces.
TEST_F(Fog, TilesCoverTheTargetFromTheirOffsets) {
  Start(200, 200, 0, 1000, 2000, 1000, 2000);
  AdvanceFogEffect(500);
  i32 ox = 0, oy = 0;
  u32 opacity = 0;
  Placement(&ox, &oy, &opacity);
  ASSERT_EQ(ox, 500);
  ASSERT_EQ(oy, 500);
  DrawFogEffect(kTarget);
  const int xs[] = {0, 299, 300, 1099, 1100, 1279}, ys[] = {0, 99, 100, 699, 700, 719};
  for (int y : ys)
    for (int x : xs) {
      const u32 m = FogMask.plane[((y + 500) % 600) * 800 + (x + 500) % 800];
      const u32 dimmed = (m * 200) >> 8;
      const u32 alpha = dimmed ? dimmed + 1 : 0;
      const u32 expected = (255 * alpha) >> 8;
      const u32 got = ReadSurfacePixel(GetSlotSurface(kTarget), x, y) & 0xFF;
      EXPECT_NEAR(double(got), double(expected), 1.0) << x << "," << y;
    }
}

// Every pixel of the target, whatever the number of threads sharing its
// rows, is the fog through its mask scaled by the opacity, exactly (every
// mask byte meets each opacity).
TEST_F(Fog, EveryPixelOnAnyThreadsIsTheMaskScaledByTheOpacity) {
  for (u8 opacity : {1, 128, 255})
    for (int threads : {1, 3}) {
      SetRowWorkerCount(threads);
      Start(opacity, opacity, 0, 1000, 2000, 1000, 2000);
      AdvanceFogEffect(500);
      FillSlotColor(kTarget, 0);
      DrawFogEffect(kTarget);
      SetRowWorkerCount(0);
      int wrong = 0;
      for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
          const u32 m = FogMask.plane[((y + 500) % 600) * 800 + (x + 500) % 800];
          const u32 dimmed = (m * opacity) >> 8;
          const u32 alpha = dimmed ? dimmed + 1 : 0;
          if ((ReadSurfacePixel(GetSlotSurface(kTarget), x, y) & 0xFF) != (255 * alpha) >> 8) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "opacity " << int(opacity) << ", " << threads << " threads";
    }
}

// The fog over a window of a picture gives the bytes of that window copied
// into the target and the fog drawn over it, on both blender codes and any
// threads; a fog that is not drawn leaves the target as it was.
TEST_F(Fog, OverAPictureWindowEqualsTheCopyThenTheFog) {
  constexpr int kPicture = 10;
  std::mt19937 rng(7);
  auto noise = [&](int slot) {
    HostSurface* s = GetSlotSurface(slot);
    for (size_t i = 0; i < size_t(s->pitch) * s->height; ++i) s->pixels[i] = u8(rng());
  };
  auto pixels = [](int slot) {
    HostSurface* s = GetSlotSurface(slot);
    return std::vector<u8>(s->pixels, s->pixels + size_t(s->pitch) * s->height);
  };
  ASSERT_EQ(CreateSlotSurface(kPicture, 1600, 900), 1);
  noise(kPicture);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) FogMask.plane[y * 800 + x] = u8(rng());
  Start(90, 90, 0, 1000, 2000, 1000, 2000);
  AdvanceFogEffect(500);
  const Rect window{160, 90, 1440, 810};
  const BlitCommand copy[2] = {{kTarget, kPicture, &window, &kWholeScreen, 0},
                               {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  for (u32 plain : {0u, 1u})
    for (int threads : {1, 3}) {
      BlitterPlainCode = plain;
      SetRowWorkerCount(threads);
      noise(kTarget);
      RunBlitList(copy);
      DrawFogEffect(kTarget);
      const std::vector<u8> expected = pixels(kTarget);
      noise(kTarget);
      EXPECT_EQ(DrawFogEffectOver(kTarget, kPicture, Point{160, 90}), 1u);
      EXPECT_TRUE(pixels(kTarget) == expected) << "plain code " << plain << ", " << threads << " threads";
      BlitterPlainCode = 0;
      SetRowWorkerCount(0);
    }
  StopFogEffect();
  const std::vector<u8> before = pixels(kTarget);
  EXPECT_EQ(DrawFogEffectOver(kTarget, kPicture, Point{160, 90}), 0u);
  EXPECT_TRUE(pixels(kTarget) == before);
}

// A mask that is not 800x600 draws nothing.
TEST_F(Fog, AMaskOfAnotherSizeIsNotDrawn) {
  ASSERT_EQ(AllocPlaneMask(&FogMask, 640, 480), 1);
  std::memset(FogMask.plane, 255, 640 * 480);
  Start(255, 255, 0, 0, 0, 0, 0);
  DrawFogEffect(kTarget);
  EXPECT_EQ(ReadSurfacePixel(GetSlotSurface(kTarget), 10, 10) & 0xFFFFFF, 0u);
}

// The save block keeps each sway on its own axis and clamps opacities
// from a file to 0-255; the record starts the fog with these values.
TEST_F(Fog, TheSaveBlockRoundTripsAndClamps) {
  const SaveBlock* block = FindSaveBlock("Fog");
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->size, kFogBlockBytes);
  ScriptRecord rec{};
  const i32 values[10] = {10, 20, 30, 5, 250, 3000, 120, 4000, -30, 6000};
  std::memcpy(rec.value, values, sizeof values);
  rec.end = 17;
  OpFogStart(rec, ScriptContext{0, 0});
  std::vector<u8> bytes(block->size, 0);
  block->write(bytes.data());
  EXPECT_EQ(block->check(bytes.data()), nullptr);
  StopFogEffect();
  block->read(bytes.data());
  const FogEffect& f = *FogEffectObject;
  EXPECT_EQ(f.active, 1u);
  EXPECT_EQ(f.tintRed, 10);
  EXPECT_EQ(f.tintBlue, 30);
  EXPECT_EQ(f.swayX, 120);
  EXPECT_EQ(f.swayXCycleMs, 4000u);
  EXPECT_EQ(f.swayY, -30);
  EXPECT_EQ(f.swayYCycleMs, 6000u);
  EXPECT_EQ(f.swayXClock.end, 4000u);
  EXPECT_EQ(f.swayYClock.end, 6000u);
  EXPECT_EQ(f.refill, 1u);
  bytes[4] = 0x2C, bytes[5] = 0x01;  // opacityFrom 300
  block->read(bytes.data());
  EXPECT_EQ(FogEffectObject->opacityFrom, 255u);
  bytes[0] = 7;
  EXPECT_NE(block->check(bytes.data()), nullptr);
}

}  // namespace
