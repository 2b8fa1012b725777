#include "script/stage/effect_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/host/host_clock.h"
#include "support/display_install.h"
#include "support/png_compare.h"

namespace {

constexpr u32 kT0 = 500000;
constexpr Rect kAll{0, 0, 1280, 720};
constexpr Rect kNowhere{-10, -10, -5, -5};


MatFile Mat(i32 passes, u32 flags, std::vector<u32> frames, std::vector<u32> ms, u32 fadeIn, u32 endMode) {
  MatFile m{};
  m.passCount = passes;
  m.flags = flags;
  m.stepCount = u32(frames.size());
  m.fadeInMode = fadeIn;
  m.endMode = endMode;
  for (size_t i = 0; i < frames.size(); ++i) m.frame[i] = frames[i], m.durationMs[i] = ms[i];
  return m;
}

std::vector<u8> MatBytes(const MatFile& m) {
  std::vector<u8> b(kMatFileBytes);
  EncodeMatFile(m, b.data());
  return b;
}

// effect.arc of the installation folder with a handful of definitions.
class EffectManagerTest : public DisplayInstallFolder {
 protected:
  void SetUp() override {
    DisplayInstallFolder::SetUp();
    HostClockDrive(kT0);
    const std::vector<ZelWriteFrame> rgb = {SolidFrame(40, 20, 255, 0, 0), SolidFrame(40, 20, 0, 255, 0, 0, 30),
                                            SolidFrame(40, 20, 0, 0, 255, 0, 60)};
    MatFile bad = Mat(0, 0, {0}, {100}, 0, 0);
    bad.stepCount = 0;
    MatFile many = Mat(0, 0, {0}, {100}, 0, 0);
    many.stepCount = 101;
    std::vector<ZelWriteFrame> tooMany(31, SolidFrame(4, 4, 9, 9, 9));
    entries_ = {
        {"three.mat", MatBytes(Mat(0, 0, {0, 1, 2}, {100, 100, 100}, 1, 1))},
        {"three.zel", BuildZel("ZELF", 24, rgb)},
        {"loop.mat", MatBytes(Mat(3, 0, {0, 1}, {100, 100}, 1, 0))},
        {"loop.zel", BuildZel("ZELF", 24, rgb)},
        {"hold.mat", MatBytes(Mat(1, 0, {0, 2}, {100, 100}, 0, 2))},
        {"hold.zel", BuildZel("ZELF", 24, rgb)},
        {"one.mat", MatBytes(Mat(0, 0, {1}, {100}, 0, 0))},
        {"one.zel", BuildZel("ZELF", 24, rgb)},
        {"masked.mat", MatBytes(Mat(-1, 2, {0}, {100}, 0, 0))},
        {"masked.zel", BuildZel("ZELF", 24, {SolidFrame(40, 20, 255, 255, 255)})},
        {"masked.msk", BuildZel("ZELF", 8, {FlatMask(40, 20, 127)})},
        // Refused: every one of these must leave the slot empty.
        {"nomask.mat", MatBytes(Mat(0, 3, {0}, {100}, 0, 0))},
        {"nomask.zel", BuildZel("ZELF", 24, rgb)},
        {"badmask.mat", MatBytes(Mat(0, 6, {0}, {100}, 0, 0))},
        {"badmask.zel", BuildZel("ZELF", 24, {SolidFrame(40, 20, 1, 2, 3)})},
        {"badmask.msk", BuildZel("ZELF", 8, {FlatMask(20, 20, 255)})},
        {"short.mat", std::vector<u8>(100, 1)},
        {"short.zel", BuildZel("ZELF", 24, rgb)},
        {"steps0.mat", MatBytes(bad)},
        {"steps0.zel", BuildZel("ZELF", 24, rgb)},
        {"steps101.mat", MatBytes(many)},
        {"steps101.zel", BuildZel("ZELF", 24, rgb)},
        {"frame30.mat", MatBytes(Mat(0, 0, {30}, {100}, 0, 0))},
        {"frame30.zel", BuildZel("ZELF", 24, rgb)},
        {"nozel.mat", MatBytes(Mat(0, 0, {0}, {100}, 0, 0))},
        {"frames31.mat", MatBytes(Mat(0, 0, {0}, {100}, 0, 0))},
        {"frames31.zel", BuildZel("ZELF", 24, tooMany)},
    };
    WriteArchive("effect.arc", entries_);
    CreateEffectManager();
    ASSERT_TRUE(EffectManagerExists());
    FillSlotColor(kSlotScreenImage, 0);
  }
  void TearDown() override {
    DeleteEffectManager();
    HostClockRelease();
    DisplayInstallFolder::TearDown();
  }
  // Draws at now over a black screen; returns the bits for the whole screen.
  static u32 DrawAt(u32 now, const Rect* message = &kAll) {
    HostClockDrive(now);
    FillSlotColor(kSlotScreenImage, 0);
    return DrawEffects(message, &kNowhere, &kNowhere);
  }
  static u32 At(int x, int y) { return ScreenAt(x, y); }
  static int Red(int x, int y) { return int(At(x, y) >> 16 & 0xFF); }
  // Full opacity blends at 255/256: a channel of 255 comes out as 254.
  static bool Shows(int x, int y, u32 rgb) {
    const u32 p = At(x, y);
    for (int sh = 0; sh < 24; sh += 8)
      if (std::abs(int(p >> sh & 0xFF) - int(rgb >> sh & 0xFF)) > 1) return false;
    return true;
  }
  std::vector<ArcInputEntry> entries_;
};

TEST_F(EffectManagerTest, DefinitionsThatCannotPlayAreRefused) {
  const struct {
    int slot;
    const char* name;
  } cases[] = {
      {0, "missing"},      {0, "short"},   {0, "steps0"},   {0, "steps101"}, {0, "frame30"},
      {0, "nozel"},        {0, "frames31"}, {0, "nomask"},  {0, "badmask"},  {0, "thirteen_char"},
      {3, "three"},        {-1, "three"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadEffectSlot(c.slot, c.name), 0) << c.name;
    if (c.slot >= 0 && c.slot < kEffectDefinitionSlots) {
      EXPECT_EQ(EffectManager->definition[c.slot], nullptr) << c.name;
      EXPECT_EQ(StartEffect(0, c.slot, 0, 0, 0, 0), 0) << c.name;
    }
    // Whatever it loaded before failing is gone too.
    for (int f = 0; f < kEffectMaxFrames; ++f) EXPECT_EQ(GetSlotSurface(EffectFirstSlot(0) + f), nullptr) << c.name;
  }
  ASSERT_EQ(LoadEffectSlot(0, "three"), 1);
  for (int instance : {-1, 16}) EXPECT_EQ(StartEffect(instance, 0, 0, 0, 0, 0), 0);
  for (int slot : {-1, 1, 3}) EXPECT_EQ(StartEffect(0, slot, 0, 0, 0, 0), 0);
}

// Three steps of 100 ms: the first fades in, the middle is opaque, the last
// fades out, then the instance ends and reports its place once more.
TEST_F(EffectManagerTest, StepsFadeInAndOutOnTheClock) {
  ASSERT_EQ(LoadEffectSlot(0, "three"), 1);
  ASSERT_EQ(StartEffect(2, 0, 100, 100, 0, 0), 1);
  EXPECT_EQ(DrawAt(kT0 + 50), 1u);
  EXPECT_NEAR(Red(110, 110), 127, 2);
  DrawAt(kT0 + 150);
  EXPECT_TRUE(Shows(110, 140, 0x00FF00u));  // frame 1 sits 30 pixels lower
  EXPECT_EQ(At(110, 110), 0u);
  DrawAt(kT0 + 275);
  EXPECT_NEAR(int(At(110, 170) & 0xFF), 63, 2);
  EXPECT_EQ(EffectManager->instance[2].step, 2);
  // Past the end: drawn once more at no opacity, then its place reported once.
  EXPECT_EQ(DrawAt(kT0 + 300), 1u);
  EXPECT_EQ(EffectManager->instance[2].active, 0u);
  EXPECT_EQ(At(110, 170), 0u);
  EXPECT_EQ(DrawAt(kT0 + 315), 1u);
  EXPECT_EQ(DrawAt(kT0 + 330), 0u);
  // The message window away from the effect: nothing to report.
  ASSERT_EQ(StartEffect(2, 0, 100, 100, 0, 0), 1);
  const Rect far{600, 600, 700, 700};
  EXPECT_EQ(DrawAt(kT0 + 320, &far), 0u);
}

// Only the first of three passes fades in, and a later start of the same
// definition does not fade either, until the definition is loaded again.
TEST_F(EffectManagerTest, FadeInOnlyOnTheFirstPass) {
  ASSERT_EQ(LoadEffectSlot(1, "loop"), 1);
  ASSERT_EQ(StartEffect(0, 1, 0, 0, 0, 0), 1);
  DrawAt(kT0 + 50);
  EXPECT_NEAR(Red(5, 5), 127, 2);
  DrawAt(kT0 + 250);  // the first pass ends on its last step
  DrawAt(kT0 + 260);
  EXPECT_GE(Red(5, 5), 254);
  EXPECT_EQ(EffectManager->instance[0].passesLeft, 2);
  DrawAt(kT0 + 450);
  DrawAt(kT0 + 650);
  EXPECT_EQ(EffectManager->instance[0].active, 0u);
  HostClockDrive(kT0 + 1000);
  ASSERT_EQ(StartEffect(0, 1, 0, 0, 0, 0), 1);
  DrawAt(kT0 + 1050);
  EXPECT_GE(Red(5, 5), 254);
  ASSERT_EQ(LoadEffectSlot(1, "loop"), 1);
  HostClockDrive(kT0 + 2000);
  ASSERT_EQ(StartEffect(0, 1, 0, 0, 0, 0), 1);
  DrawAt(kT0 + 2050);
  EXPECT_NEAR(Red(5, 5), 127, 2);
}

TEST_F(EffectManagerTest, EndModeTwoHoldsUntilStoppedWithAFade) {
  ASSERT_EQ(LoadEffectSlot(0, "hold"), 1);
  ASSERT_EQ(StartEffect(0, 0, 0, 0, 0, 0), 1);
  DrawAt(kT0 + 5000);
  EXPECT_EQ(EffectManager->instance[0].hold, 1u);
  EXPECT_TRUE(Shows(5, 65, 0x0000FFu));
  HostClockDrive(kT0 + 6000);
  StopEffect(0, 500, 1);
  DrawAt(kT0 + 6250);
  EXPECT_NEAR(int(At(5, 65) & 0xFF), 127, 2);
  DrawAt(kT0 + 6500);
  EXPECT_EQ(EffectManager->instance[0].active, 0u);
  EXPECT_EQ(At(5, 65), 0u);
  // Starting at the last step shows it at once and holds it.
  ASSERT_EQ(StartEffect(1, 0, 0, 0, 0, 1), 1);
  DrawAt(kT0 + 6501);
  EXPECT_TRUE(Shows(5, 65, 0x0000FFu));
  EXPECT_EQ(EffectManager->instance[1].hold, 1u);
}

// A delay draws nothing; a pause during it keeps what is left of it.
TEST_F(EffectManagerTest, DelaySurvivesAPause) {
  ASSERT_EQ(LoadEffectSlot(0, "one"), 1);
  ASSERT_EQ(StartEffect(0, 0, 0, 0, 1000, 0), 1);
  DrawAt(kT0 + 400);
  EXPECT_EQ(At(5, 35), 0u);
  SetEffectManagerPaused(1);
  DrawAt(kT0 + 5000);
  EXPECT_EQ(At(5, 35), 0u);
  SetEffectManagerPaused(0);
  ShiftEffectClocks(4600);
  DrawAt(kT0 + 5500);
  EXPECT_EQ(At(5, 35), 0u);  // 900 ms of the delay gone
  DrawAt(kT0 + 5650);
  EXPECT_TRUE(Shows(5, 35, 0x00FF00u));
}

// A definition loaded over a playing one with fewer steps, or freed, or
// failing to load, never leaves an instance on a step it does not have.
TEST_F(EffectManagerTest, InstancesFollowTheirDefinition) {
  ASSERT_EQ(LoadEffectSlot(0, "three"), 1);
  ASSERT_EQ(StartEffect(0, 0, 0, 0, 0, 1), 1);  // holding step 2
  ASSERT_EQ(LoadEffectSlot(0, "one"), 1);
  DrawAt(kT0 + 10);
  EXPECT_EQ(EffectManager->instance[0].step, 0);
  EXPECT_TRUE(Shows(5, 35, 0x00FF00u));
  EXPECT_EQ(LoadEffectSlot(0, "steps0"), 0);
  EXPECT_EQ(EffectManager->instance[0].active, 0u);
  EXPECT_EQ(DrawAt(kT0 + 20), 1u);  // its last place reported once

  ASSERT_EQ(LoadEffectSlot(1, "three"), 1);
  ASSERT_EQ(LoadEffectSlot(0, "one"), 1);
  ASSERT_EQ(StartEffect(3, 1, 0, 0, 0, 0), 1);
  FreeEffectSlot(1);
  EXPECT_EQ(EffectManager->instance[3].active, 0u);
  // Slot 1's frames went, slot 0's stayed.
  EXPECT_EQ(GetSlotSurface(EffectFirstSlot(1)), nullptr);
  EXPECT_NE(GetSlotSurface(EffectFirstSlot(0)), nullptr);
}

// A masked definition at half opacity against its reference picture.
TEST_F(EffectManagerTest, MaskedFrameMatchesItsReference) {
  ASSERT_EQ(LoadEffectSlot(2, "masked"), 1);
  ASSERT_EQ(StartEffect(5, 2, 620, 350, 0, 0), 1);
  FillSlotColor(kSlotScreenImage, 0x00402010);
  HostClockDrive(kT0 + 10);
  DrawEffects(&kNowhere, &kNowhere, &kNowhere);
  HostSurface* s = GetSlotSurface(kSlotScreenImage);
  const std::vector<u8> rgb = XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), 1280, 720, s->pitch);
  std::string msg;
  EXPECT_TRUE(ComparePngWithTolerance(rgb, 1280, 720, "tests/script/stage/ref/effect_masked.png", 3, &msg)) << msg;
  EXPECT_NEAR(Red(640, 360), (255 * 128 + 0x10 * 128) / 256, 2);
}

TEST_F(EffectManagerTest, SaveBlockRoundTripsAndRestartsThePass) {
  ASSERT_EQ(LoadEffectSlot(0, "three"), 1);
  ASSERT_EQ(LoadEffectSlot(2, "hold"), 1);
  ASSERT_EQ(StartEffect(4, 0, 30, 40, 0, 0), 1);
  ASSERT_EQ(StartEffect(9, 2, 50, 60, 0, 1), 1);
  DrawAt(kT0 + 120);
  std::vector<u8> block(kEffectSaveBytes);
  SaveEffects(block.data(), kT0 + 150);
  EXPECT_EQ(CheckEffectsBlock(block.data()), nullptr);
  FreeEffectDefinitions();
  EXPECT_EQ(EffectManager->instance[4].active, 0u);

  LoadEffects(block.data(), kT0 + 10000);
  ASSERT_NE(EffectManager->definition[0], nullptr);
  EXPECT_STREQ(EffectManager->definition[0]->name, "three");
  EXPECT_EQ(EffectManager->definition[1], nullptr);
  const EffectInstance& a = EffectManager->instance[4];
  EXPECT_EQ(a.active, 1u);
  EXPECT_EQ(a.x, 30);
  EXPECT_EQ(a.elapsedMs, 150u);
  EXPECT_EQ(a.startTime, kT0 + 10000 - 150);
  EXPECT_EQ(a.totalMs, 300u);
  EXPECT_EQ(EffectManager->instance[9].hold, 1u);
  EXPECT_EQ(EffectManager->instance[9].step, 1);

  // A definition that no longer loads stops its instances.
  std::vector<u8> gone = block;
  memcpy(&gone[4], "missing", 8);
  LoadEffects(gone.data(), kT0 + 20000);
  EXPECT_EQ(EffectManager->instance[4].active, 0u);
  EXPECT_EQ(EffectManager->instance[9].active, 1u);
}

TEST_F(EffectManagerTest, DamagedSaveBlocksAreRefused) {
  ASSERT_EQ(LoadEffectSlot(0, "three"), 1);
  ASSERT_EQ(StartEffect(4, 0, 0, 0, 0, 0), 1);
  std::vector<u8> good(kEffectSaveBytes);
  SaveEffects(good.data(), kT0);
  const u32 inst4 = 51 + 4 * 60;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    u32 offset;
    std::vector<u8> bytes;
  } cases[] = {
      {"present flag 2", 0, {2}},
      {"name without its end", 4, std::vector<u8>(13, 'a')},
      {"name with a folder", 4, {'.', '.', '/', 'x', 0}},
      {"empty name", 4, {0}},
      {"definition slot 3", inst4, {3}},
      {"step 100", inst4 + 32, {100}},
      {"step -1", inst4 + 32, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"opacity not a number", inst4 + 36, std::vector<u8>(reinterpret_cast<const u8*>(&nan),
                                                           reinterpret_cast<const u8*>(&nan) + 8)},
  };
  for (const auto& c : cases) {
    std::vector<u8> b = good;
    memcpy(&b[c.offset], c.bytes.data(), c.bytes.size());
    EXPECT_NE(CheckEffectsBlock(b.data()), nullptr) << c.what;
  }
}

}  // namespace
