#include "script/stage/fairy_sparkles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "script/stage/atmosphere_opcodes.h"
#include "script/stage/stage_planes.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"
#include "support/display_fixture.h"

namespace {

// A ready effect made by hand: a 32x8 white picture (four cells) with a full
// mask, over a black screen image.
class FairySparkles : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    CreateSlotSurface(kSlotScreenImage, 1280, 720);
    FillSlotColor(kSlotScreenImage, 0);
    FairyEffectObject = new FairyEffect{};
    FairyEffect& f = *FairyEffectObject;
    f.slot = kSlotSparkle;
    CreateSlotSurface(f.slot, 32, 8);
    FillSlotColor(f.slot, 0xFFFFFF);
    f.frame.width = 32;
    f.frame.height = 8;
    ASSERT_EQ(AllocPlaneMask(&f.mask, 32, 8), 1);
    std::memset(f.mask.plane, 255, 32 * 8);
    srand(5);
  }
  void TearDown() override {
    DestroyFairyEffect();
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  static u32 At(int x, int y) { return ReadSurfacePixel(GetSlotSurface(kSlotScreenImage), x, y) & 0xFF; }
  HostWindow* window_ = nullptr;
};

const i32 kLine[8] = {100, 300, 300, 300, 700, 300, 1000, 300};

TEST_F(FairySparkles, TheCurvePassesThroughItsFourPoints) {
  const double t[4] = {0.0, 0.25, 0.7, 1.0}, v[4] = {10, -40, 250, 1000};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(InterpolateLagrange4(t[k], v[0], v[1], v[2], v[3]), v[k], 1e-9);
}

// 3000 ms at 15 ms: 200 sparkles, the first shown at once, the last 199 x 15
// ms later, all gone two seconds after that.
TEST_F(FairySparkles, AFlightSpawnsOneSparkleAnIntervalAndEachLivesTwoSeconds) {
  ASSERT_EQ(StartFairyEffect(1, 3000, 15, kLine, 0), 1);
  const FairyEffect& f = *FairyEffectObject;
  ASSERT_EQ(f.particles.size(), 200u);
  auto visible = [&](int i) {
    const TimeCounter& c = f.particles[size_t(i)].life;
    return c.started && c.active && c.current < c.end;
  };
  EXPECT_TRUE(visible(0));
  EXPECT_FALSE(visible(1));
  DrawFairyEffect(199 * 15 - 1);
  EXPECT_FALSE(visible(199));
  DrawFairyEffect(1);
  EXPECT_TRUE(visible(199));
  DrawFairyEffect(1999);
  EXPECT_TRUE(visible(199));
  DrawFairyEffect(1);
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(visible(i)) << i;
  EXPECT_EQ(IsFairyEffectActive(), 1u) << "a spent flight stays until cleared";
  ClearFairyEffect();
  EXPECT_EQ(IsFairyEffectActive(), 0u);
}

// A sparkle moves 100 left and 300 down over its life while it fades; with
// the mirror it is drawn at 1280 - x too.
TEST_F(FairySparkles, ASparkleDriftsFadesAndIsMirrored) {
  ASSERT_EQ(StartFairyEffect(0, 15, 0, kLine, 1), 1);  // interval 0 is 15: one sparkle
  const FairyParticle& p = FairyEffectObject->particles[0];
  DrawFairyEffect(1000);
  EXPECT_GT(At(p.x + 4, p.y + 4), 250u);
  EXPECT_GT(At(1280 - p.x + 4, p.y + 4), 250u);
  FillSlotColor(kSlotScreenImage, 0);
  DrawFairyEffect(0);
  const u32 half = At(p.x - 50 + 4, p.y + 150 + 4);
  EXPECT_NEAR(double(half), 128.0, 3.0);
  EXPECT_EQ(At(p.x + 4, p.y + 4), 0u);
}

// A flight of more sparkles than the list holds keeps its first 4096, each
// spawned at its own time and placed on the curve of the whole flight.
TEST_F(FairySparkles, ALongFlightKeepsItsFirstSparklesWhereTheWholeFlightPutsThem) {
  const u32 flightMs = 3 * 4096, intervalMs = 1;
  srand(11);
  ASSERT_EQ(StartFairyEffect(0, flightMs, intervalMs, kLine, 0), 1);
  const FairyEffect& f = *FairyEffectObject;
  ASSERT_EQ(f.particles.size(), size_t(kMaxFairyParticles));
  EXPECT_EQ(f.particleCount, i32(kMaxFairyParticles));
  srand(11);
  for (u32 i = 0; i < kMaxFairyParticles; ++i) {
    const double t = double(i) / flightMs;  // the last one a third of the way
    const i32 x = i32(std::trunc(InterpolateLagrange4(t, 100, 300, 700, 1000))) + (std::rand() & 0x7FFF) % 50;
    const i32 y = i32(std::trunc(InterpolateLagrange4(t, 300, 300, 300, 300))) + (std::rand() & 0x7FFF) % 50 - 25;
    const FairyParticle& p = f.particles[i];
    ASSERT_EQ(p.x, x) << i;
    ASSERT_EQ(p.y, y) << i;
    ASSERT_EQ(p.life.delay, i) << i;
  }
}

// The flight's numbers from the script, one row each: a cell outside the
// picture is refused and changes nothing; a flight of too many sparkles
// keeps what the list holds.
TEST_F(FairySparkles, CellsAndCountsFromTheScriptAreChecked) {
  struct Case {
    const char* what;
    i32 cell;
    u32 flightMs, intervalMs;
    int started;
  };
  const Case cases[] = {{"negative cell", -1, 300, 15, 0},   {"cell past the picture", 4, 300, 15, 0},
                        {"last cell", 3, 300, 15, 1},        {"four billion sparkles", 0, 0xFFFFFFFFu, 1, 1},
                        {"the most sparkles", 0, 4096, 1, 1}};
  for (const Case& c : cases) {
    ClearFairyEffect();
    EXPECT_EQ(StartFairyEffect(c.cell, c.flightMs, c.intervalMs, kLine, 0), c.started) << c.what;
    EXPECT_EQ(IsFairyEffectActive(), u32(c.started)) << c.what;
    EXPECT_LE(FairyEffectObject->particles.size(), size_t(kMaxFairyParticles)) << c.what;
  }
  // The record takes its points from variables 960-967 and goes on either way.
  for (int i = 0; i < 8; ++i) SetScriptVar(kVarSparklePointFirst + i, u16(kLine[i]));
  ScriptRecord rec{};
  rec.end = 11;
  const i32 operands[3] = {-5, 300, 15};
  std::memcpy(rec.value, operands, sizeof operands);
  ClearFairyEffect();
  EXPECT_EQ(OpFairyStart(rec, ScriptContext{0, 0}), kFlowContinue);
  EXPECT_EQ(IsFairyEffectActive(), 0u);
  rec.value[0] = 2;
  EXPECT_EQ(OpFairyStart(rec, ScriptContext{0, 0}), kFlowContinue);
  EXPECT_EQ(FairyEffectObject->particles.size(), 20u);
}

}  // namespace
