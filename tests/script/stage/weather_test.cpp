#include "script/stage/weather.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/lzss.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/row_workers.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "screens/save_blocks.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "script/stage/atmosphere_opcodes.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather_internal.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_variables.h"
#include "support/display_fixture.h"
#include "support/png_compare.h"
#include "support/stage_scene.h"

namespace {

constexpr u32 kT0 = 500000;

int gBoxes = 0;
int CountBox(u32, const char*, const char*) {
  ++gBoxes;
  return 1;
}

// A snow sheet whose cells are flat white squares, a full mask, and a black
// screen image: a drawn flake is a white square where nothing hides it.
class Weather : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    HostClockDrive(kT0);
    srand(7);
    stage_scene::MakeStageSlots();
    FillSlotColor(kSlotScreenImage, 0);
    CreateSlotSurface(kSlotWeatherSnow, 172, 116);
    FillSlotColor(kSlotWeatherSnow, 0xFFFFFF);
    ASSERT_EQ(AllocPlaneMask(&WeatherMasks[kWeatherSnow], 172, 116), 1);
    std::memset(WeatherMasks[kWeatherSnow].plane, 255, 172 * 116);
    ASSERT_EQ(AllocAlignedBuffer(&WeatherWorkBuffers[0], 172 * 116, true), 1);
    ReleaseWeather();
    ResetStagePlanes();
    TransitionState = TransitionStateBlock{};
    for (int v : {kVarWeatherEnd, kVarWeatherVariant, kVarWeatherRate}) SetScriptVar(v, 0);
    dir_ = std::filesystem::temp_directory_path() / ("kelt_weather_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    SetCurrentFolder(dir_.c_str());
    ScriptMessageSink = CountBox;
    gBoxes = 0;
  }
  void TearDown() override {
    ScriptMessageSink = nullptr;
    ReleaseWeather();
    ResetStagePlanes();
    for (MaskBuffer& m : WeatherMasks) FreeMaskBuffer(&m);
    for (AlignedBuffer& b : WeatherWorkBuffers) FreeAlignedBuffer(&b);
    std::filesystem::remove_all(dir_);
    HostClockRelease();
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  static u32 At(int x, int y) { return ReadSurfacePixel(GetSlotSurface(kSlotScreenImage), x, y) & 0xFFFFFF; }
  // One active flake of kind 3 (28x28) in layer at (x, y); no spawn this frame.
  static WeatherParticle& Flake(int layer, i32 x, i32 y) {
    WeatherState.on = 1;
    WeatherState.kind = 3;
    for (u32& t : WeatherState.spawnTime) t = kT0;  // nothing new this frame
    WeatherParticle& p = WeatherState.particles[layer][0];
    p = WeatherParticle{};
    p.active = 1;
    p.x = x;
    p.y = y;
    return p;
  }
  // A .fil file in the current folder.
  void WriteFil(const char* name, u32 w, u32 h, const std::vector<u8>& bits, u32 dataSizeOverride = 0) {
    std::vector<u8> data;
    LzssEncode(bits.data(), bits.size(), &data);
    std::vector<u8> file(12);
    const u32 words[3] = {w, h, dataSizeOverride ? dataSizeOverride : u32(data.size())};
    std::memcpy(file.data(), words, 12);
    file.insert(file.end(), data.begin(), data.end());
    FILE* f = fopen((dir_ / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
  }

  HostWindow* window_ = nullptr;
  std::filesystem::path dir_;
};

TEST_F(Weather, SwayRowsAreWholeSineSteps) {
  EXPECT_EQ(SwayTable[0][40], 4);
  EXPECT_EQ(SwayTable[0][280], -4);
  int eights = 0;
  for (int i = 0; i < 480; ++i) eights += SwayTable[0][i] == 8;
  EXPECT_EQ(eights, 1);
  EXPECT_EQ(SwayTable[0][120], 8);
  EXPECT_EQ(SwayTable[1][120], 6);
  EXPECT_EQ(SwayTable[2][360], -4);
}

// The flake of kind 3 (28x28 cells) falls by (layer speed + speed index) x
// steps and is drawn where it lands, with its sway.
TEST_F(Weather, AFlakeFallsByItsStepsAndIsDrawn) {
  WeatherParticle& p = Flake(2, 300, 100);
  ASSERT_EQ(DrawWeather(2), 1u);
  EXPECT_EQ(p.y, 108);  // layer 2 speed 4, two steps
  const i32 sway = SwayTable[2][(p.swayPhase + 108) % 480];
  EXPECT_EQ(At(300 + sway + 14, 108 + 14), 0xFFFFFFu);
  EXPECT_EQ(At(300 + sway + 14, 108 - 2), 0u);
  // At the bottom it ends without drawing.
  p.y = 719;
  FillSlotColor(kSlotScreenImage, 0);
  DrawWeather(1);
  EXPECT_EQ(p.active, 0u);
  EXPECT_EQ(At(310, 700), 0u);
}

// Layer 0 passes in front of a sprite without a filter and behind it with
// one; layers 1 and 2 always pass behind.
TEST_F(Weather, NearFlakesPassBehindSpritesOnlyWithAFilter) {
  stage_scene::MakeBackground(1280, 720);
  stage_scene::MakeSprite(0, 200, 200, 200, 0, 0x102030, 0x102030);
  std::memset(PlaneMasks[1].plane, 255, 200 * 200);
  struct Case {
    int layer;
    bool filter;
    bool drawn;
  };
  const Case cases[] = {{0, false, true}, {0, true, false}, {1, false, false}, {2, true, false}};
  for (const Case& c : cases) {
    ReleaseWeather();
    if (c.filter) {
      WriteFil("clear.fil", 1280, 720, std::vector<u8>(160 * 720, 0));
      ASSERT_EQ(LoadWeatherFilter("clear", ""), 1);
    }
    WeatherParticle& p = Flake(c.layer, 250, 50);
    p.swayPhase = 0;
    FillSlotColor(kSlotScreenImage, 0);
    DrawWeather(0);
    EXPECT_EQ(At(250 + 14, 50 + 14) == 0xFFFFFFu, c.drawn) << "layer " << c.layer << " filter " << c.filter;
  }
}

// A set filter bit hides exactly its pixel; the rest of the flake is drawn.
// The filter is in background coordinates.
TEST_F(Weather, FilterBitsHideTheirPixelsInBackgroundCoordinates) {
  stage_scene::MakeBackground(1600, 720);
  StagePlanes[0].srcRect = Rect{100, 0, 1380, 720};
  std::vector<u8> bits(200 * 720, 0);
  const int bx = 100 + 310, by = 60;  // screen (310, 60)
  bits[size_t(by) * 200 + bx / 8] = u8(0x80 >> (bx % 8));
  WriteFil("roof.fil", 1600, 720, bits);
  ASSERT_EQ(LoadWeatherFilter("roof", ""), 1);
  EXPECT_STREQ(WeatherState.filterName, "roof");
  EXPECT_EQ(WeatherState.filterStride, 200);
  WeatherParticle& p = Flake(1, 300, 50);
  p.swayPhase = 480 - 50;  // sway 0 at y 50
  DrawWeather(0);
  EXPECT_EQ(At(310, 60), 0u);
  EXPECT_EQ(At(311, 60), 0xFFFFFFu);
  EXPECT_EQ(At(310, 61), 0xFFFFFFu);
}

// A story's weather pictures and masks that do not fit each other, or a cell
// that does not fit them, draw nothing instead of reading past a buffer.
TEST_F(Weather, MismatchedPicturesMasksAndWorkPlanesDrawNothing) {
  struct Case {
    const char* what;
    u32 maskW, maskH;
    size_t workBytes;
    int drawn;
  };
  const Case cases[] = {{"all fit", 172, 116, 172 * 116, 1},
                        {"work plane smaller than its mask", 172, 116, 1000, 0},
                        {"mask narrower than its picture", 160, 116, 160 * 116, 0},
                        {"cell below the mask", 172, 30, 172 * 30, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(AllocPlaneMask(&WeatherMasks[kWeatherSnow], c.maskW, c.maskH), 1);
    std::memset(WeatherMasks[kWeatherSnow].plane, 255, size_t(c.maskW) * c.maskH);
    ASSERT_EQ(AllocAlignedBuffer(&WeatherWorkBuffers[0], c.workBytes, true), 1);
    WeatherParticle& p = Flake(1, 300, 100);
    p.swayPhase = 380;  // sway 0 at y 100
    FillSlotColor(kSlotScreenImage, 0);
    DrawWeather(0);
    EXPECT_EQ(At(310, 110) == 0xFFFFFFu, c.drawn == 1) << c.what;
  }
}

// A mask in front clears the alpha under it: every alpha byte under every
// mask byte, unfaded and at the fades of a sprite leaving, follows the
// formula (sixteen bytes at a time and the few left at the end alike).
TEST(WeatherCover, EveryAlphaUnderEveryMaskByteAtEachFade) {
  std::vector<u8> m, w;
  for (u32 mv = 0; mv < 256; ++mv)
    for (u32 wv = 0; wv < 256; ++wv) {
      m.push_back(u8(mv));
      w.push_back(u8(wv));
    }
  // An odd tail after the whole sixteens.
  for (u8 v : {255, 1, 128, 0, 77}) {
    m.push_back(v);
    w.push_back(u8(255 - v));
  }
  for (u32 fade : {256u, 255u, 128u, 1u, 0u}) {
    std::vector<u8> got = w;
    ClearSpanBehind(m.data(), i32(m.size()), fade, got.data());
    int wrong = 0;
    for (size_t i = 0; i < m.size(); ++i) {
      u32 mv = m[i];
      u32 expected = w[i];
      if (mv) {
        if (fade < 256) mv = (fade * mv) >> 8;
        expected = ((255 - mv) * expected) >> 8;
      }
      if (got[i] != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "fade " << fade;
  }
}

// Clipping moves the cell with the position and gives 0 when nothing is left.
TEST_F(Weather, BitMaskClipsAtTheBoundsAndMovesTheCell) {
  std::vector<u8> mask(16 * 16, 200), work(16 * 16, 0);
  Point size{8, 8}, cell{4, 4}, pos{-3, -2};
  ASSERT_EQ(BlitThroughBitMask(&size, &cell, &pos, nullptr, 100, 100, 0, work.data(), mask.data(), 16, 1, 1), 1u);
  EXPECT_EQ(size.x, 5);
  EXPECT_EQ(size.y, 6);
  EXPECT_EQ(cell.x, 7);
  EXPECT_EQ(cell.y, 6);
  EXPECT_EQ(work[6 * 16 + 7], 200);
  EXPECT_EQ(work[5 * 16 + 7], 0);
  Point s2{8, 8}, c2{0, 0}, p2{98, 200};
  EXPECT_EQ(BlitThroughBitMask(&s2, &c2, &p2, nullptr, 100, 100, 0, work.data(), mask.data(), 16, 1, 1), 0u);
}

// The frame's particles drawn row by row over their masks' runs, on any
// number of threads, give the pixels of particles drawn one after another
// through their work planes: across the screen's edges, through a filter of
// mixed bits, behind sprites (one fading, one transformed), plane extras
// and the view, where masks meet and where they do not, with and without a
// transition's fade.
TEST_F(Weather, RunsOnThreadsMatchParticlesThroughWorkPlanes) {
  std::mt19937 rng(99);
  auto noise = [&](HostSurface* s) {
    for (size_t i = 0; i < size_t(s->pitch) * s->height; ++i) s->pixels[i] = u8(rng());
  };
  auto pattern = [&](MaskBuffer* m, u32 w, u32 h) {
    ASSERT_EQ(AllocPlaneMask(m, w, h), 1);
    for (size_t i = 0; i < size_t(w) * h; ++i) m->plane[i] = rng() % 3 ? u8(rng()) : 0;
  };
  stage_scene::MakeBackground(1600, 900);
  StagePlanes[0].srcRect = Rect{160, 90, 1440, 810};
  stage_scene::MakeSprite(0, 300, 420, 90, 200, 0xE0C0A0, 0x904030);
  stage_scene::MakeSprite(1, 260, 380, 420, 150, 0x60A0E0, 0x204070);
  stage_scene::MakeSprite(2, 240, 240, 700, 60, 0xFFE070, 0x806010);
  StagePlane& turned = StagePlanes[3];
  turned.transformOn = 1;
  turned.transformBounds = Rect{650, 40, 950, 340};
  pattern(&PlaneTransformMasks[3], 300, 300);
  PlaneMotionState.on = 1;
  PlaneMotionState.startTime = kT0 - 500;
  StagePlanes[2].motionOn = 1;
  StagePlanes[2].motionEndAction = 1;
  StagePlanes[2].motionDelayMs = 100;
  StagePlanes[2].motionFadeMs = 1000;
  PlaneExtras[0] = PlaneExtra{};
  PlaneExtras[0].on = 1;
  PlaneExtras[0].width = 120;
  PlaneExtras[0].height = 80;
  PlaneExtras[0].xOffset = 40;
  PlaneExtras[0].yOffset = 60;
  pattern(&PlaneExtraMasks[0], 120, 80);
  // A second extra over the view, below the filter's mixed band: two masks
  // of partial bytes meet there.
  PlaneExtras[1] = PlaneExtras[0];
  PlaneExtras[1].xOffset = 500;
  PlaneExtras[1].yOffset = 300;
  pattern(&PlaneExtraMasks[1], 120, 80);
  // The filter: the top set, a band of random bytes, the rest clear.
  std::vector<u8> bits(200 * 900, 0);
  std::fill_n(bits.begin(), 200 * 150, u8(0xFF));
  for (size_t i = 200 * 300; i < 200 * 500; ++i) bits[i] = rng() % 2 ? u8(rng()) : 0;
  WriteFil("mixed.fil", 1600, 900, bits);
  ASSERT_EQ(LoadWeatherFilter("mixed", ""), 1);
  // Rain cells of streaks, of solid rows and of noise; snow added to the light.
  CreateSlotSurface(kSlotWeatherRain3, 452, 518);
  noise(GetSlotSurface(kSlotWeatherRain3));
  pattern(&WeatherMasks[kWeatherRain3], 452, 518);
  for (u32 y = 0; y < 518; ++y)
    for (u32 x = 0; x < 452; ++x) {
      u8& m = WeatherMasks[kWeatherRain3].plane[y * 452 + x];
      if (y % 3 == 0) m = (x + y / 3) % 25 < 2 ? u8(180 + y % 70) : 0;
      if (y % 7 == 1) m = u8(1 + x % 255);
      if (y % 11 == 5) m = 0;  // rows with nothing set
    }
  ASSERT_EQ(AllocAlignedBuffer(&WeatherWorkBuffers[2], 452 * 518, true), 1);
  noise(GetSlotSurface(kSlotWeatherSnow));
  pattern(&WeatherMasks[kWeatherSnow], 172, 116);
  std::vector<WeatherDraw> draws;
  for (int i = 0; i < 90; ++i) {
    const int layer = int(rng() % 3);
    const Point at{int(rng() % 1560) - 200, int(rng() % 1060) - 300};
    if (i % 3 == 2)
      draws.push_back(WeatherDraw{at, {kSlotWeatherSnow, &WeatherMasks[kWeatherSnow], &WeatherWorkBuffers[0],
                                       {28 * layer, 14}, {28, 28}, kAlphaBlitMask | kAlphaBlitAdditive}, layer});
    else
      draws.push_back(WeatherDraw{at, {kSlotWeatherRain3, &WeatherMasks[kWeatherRain3], &WeatherWorkBuffers[2],
                                       {150 * layer, i % 2 ? 259 : 0}, {150, 259}, kAlphaBlitMask}, layer});
  }
  HostSurface* screen = GetSlotSurface(kSlotScreenImage);
  noise(screen);
  const std::vector<u8> before(screen->pixels, screen->pixels + size_t(screen->pitch) * screen->height);
  auto draw = [&](u32 workPlanes, u32 plain, int threads) {
    std::memcpy(screen->pixels, before.data(), before.size());
    WeatherWorkPlaneCode = workPlanes;
    BlitterPlainCode = plain;
    SetRowWorkerCount(threads);
    DrawWeatherParticles(draws.data(), int(draws.size()));
    WeatherWorkPlaneCode = 0;
    BlitterPlainCode = 0;
    SetRowWorkerCount(0);
    return std::vector<u8>(screen->pixels, screen->pixels + before.size());
  };
  struct Case {
    const char* what;
    bool fading;
    bool viewMask;
  };
  for (const Case& c : {Case{"plain frame", false, true}, Case{"transition fade", true, true},
                        Case{"view without a mask", false, false}}) {
    ViewState = ViewStateBlock{};
    ViewState.on = 1;
    ViewState.dst = Rect{900, 400, 1200, 650};
    if (c.viewMask)
      pattern(&ViewMask, 300, 250);
    else
      FreeMaskBuffer(&ViewMask);
    TransitionState = TransitionStateBlock{};
    TransitionState.on = c.fading;
    TransitionState.kind = 25;
    TransitionState.step = 100;
    SetScriptVar(kVarWeatherEnd, c.fading ? 1 : 0);
    const std::vector<u8> expected = draw(1, 1, 1);
    ASSERT_NE(expected, before) << c.what;
    for (u32 plain : {0u, 1u})
      for (bool wide : {true, false})
        for (int threads : {1, 3}) {
          SetBlendRowsWide(wide);
          EXPECT_TRUE(draw(0, plain, threads) == expected)
              << c.what << ", plain code " << plain << ", wide unit " << wide << ", " << threads << " threads";
        }
    SetBlendRowsWide(true);
  }
  ViewState = ViewStateBlock{};
  FreeMaskBuffer(&ViewMask);
  PlaneMotionState = PlaneEffectStateBlock{};
  PlaneExtras[0] = PlaneExtras[1] = PlaneExtra{};
  FreeMaskBuffer(&PlaneExtraMasks[0]);
  FreeMaskBuffer(&PlaneExtraMasks[1]);
  FreeMaskBuffer(&PlaneTransformMasks[3]);
}

// What the drawing knows of a mask's rows follows the mask: one changed in
// place is taken again once the tables are dropped, one loaded anew (another
// plane) by itself; each frame gives the pixels of the work planes' way.
TEST_F(Weather, RowTablesFollowTheMaskDrawn) {
  CreateSlotSurface(kSlotWeatherRain3, 452, 518);
  FillSlotColor(kSlotWeatherRain3, 0x4080C0);
  ASSERT_EQ(AllocAlignedBuffer(&WeatherWorkBuffers[2], 452 * 518, true), 1);
  const WeatherDraw draw{{40, 20}, {kSlotWeatherRain3, &WeatherMasks[kWeatherRain3], &WeatherWorkBuffers[2],
                                    {0, 0}, {150, 259}, kAlphaBlitMask}, 0};
  HostSurface* screen = GetSlotSurface(kSlotScreenImage);
  const size_t bytes = size_t(screen->pitch) * screen->height;
  auto frame = [&](u32 workPlanes) {
    FillSlotColor(kSlotScreenImage, 0x102030);
    WeatherWorkPlaneCode = workPlanes;
    DrawWeatherParticles(&draw, 1);
    WeatherWorkPlaneCode = 0;
    return std::vector<u8>(screen->pixels, screen->pixels + bytes);
  };
  // Solid rows (drawn eight pixels a step), streaks and empty rows.
  auto shade = [](u8 solid, u8 streak) {
    MaskBuffer& m = WeatherMasks[kWeatherRain3];
    for (u32 y = 0; y < m.height; ++y)
      for (u32 x = 0; x < m.width; ++x) m.plane[y * m.width + x] = y % 4 == 0 ? solid : (x + y) % 25 < 2 ? streak : 0;
  };
  ASSERT_EQ(AllocPlaneMask(&WeatherMasks[kWeatherRain3], 452, 518), 1);
  shade(0, 0);
  const std::vector<u8> clear = frame(0);
  shade(200, 90);
  ForgetMaskRows();
  const std::vector<u8> shaded = frame(1);
  ASSERT_FALSE(shaded == clear);
  EXPECT_TRUE(frame(0) == shaded) << "changed in place, tables dropped";
  // A pixel of a solid row: red 0x30 under 0xC0 at alpha 201 (mask 200) is
  // (0x30 55 + 0xC0 201) >> 8, and so on.
  EXPECT_EQ(ReadSurfacePixel(screen, 40 + 10, 20 + 4) & 0xFFFFFF, 0xA16B35u);
  MaskBuffer loaded{};
  ASSERT_EQ(AllocPlaneMask(&loaded, 452, 518), 1);
  std::swap(loaded, WeatherMasks[kWeatherRain3]);
  FreeMaskBuffer(&loaded);
  shade(0, 255);
  const std::vector<u8> streaks = frame(1);
  EXPECT_TRUE(frame(0) == streaks) << "a mask loaded anew";
}

// Spawning by the clock: a full layer spawns nothing and keeps its time; the
// rain intervals lengthen with variable 989; with 0 steps nothing moves.
TEST_F(Weather, SpawnsFollowTheClockAndFreeParticles) {
  WeatherState.on = 1;
  WeatherState.kind = 2;
  WeatherState.spawnsPerTick = 1;
  for (u32& t : WeatherState.spawnTime) t = kT0;
  SetScriptVar(kVarWeatherRate, 500);  // 24, 12, 8 become 36, 18, 12
  HostClockDrive(kT0 + 36);
  DrawWeather(0);
  EXPECT_EQ(WeatherState.spawnTime[0], kT0);
  EXPECT_EQ(WeatherState.spawnTime[1], kT0 + 36);
  HostClockDrive(kT0 + 37);
  DrawWeather(0);
  EXPECT_EQ(WeatherState.spawnTime[0], kT0 + 37);
  const WeatherParticle spawned = WeatherState.particles[0][0];
  EXPECT_EQ(spawned.active, 1u);
  HostClockDrive(kT0 + 38);
  DrawWeather(0);
  EXPECT_EQ(WeatherState.particles[0][0].y, spawned.y) << "0 steps move nothing";

  for (WeatherParticle& p : WeatherState.particles[2]) p.active = 1, p.y = 10;
  const u32 before = WeatherState.spawnTime[2];
  HostClockDrive(kT0 + 1000);
  DrawWeather(0);
  EXPECT_EQ(WeatherState.spawnTime[2], before) << "a full layer spawns nothing";
}

// Variable 987 at 2 without a transition: nothing drawn and the glare does
// not age; the glare lives 512 steps.
TEST_F(Weather, SunGlareAgesUnlessTheWeatherIsEnding) {
  StartWeather(9, 0, 0);
  WeatherState.spawnTime[0] = 500;  // the next frame brings a glare
  DrawWeather(1);
  const WeatherParticle& g = WeatherState.particles[0][0];
  ASSERT_EQ(g.active, 1u);
  EXPECT_EQ(g.speedIndex, 1);
  SetScriptVar(kVarWeatherEnd, 2);
  DrawWeather(8);
  EXPECT_EQ(g.speedIndex, 1);
  SetScriptVar(kVarWeatherEnd, 0);
  int steps = 1;
  while (g.active && steps < 1000) DrawWeather(1), ++steps;
  EXPECT_EQ(steps, 512);
}

// The fade factor of a running transition: from the kind's step count, from
// the elapsed share of the time for kinds without one, never a division by 0.
TEST_F(Weather, TransitionFadeTakesTheStepCountOrTheTime) {
  struct Case {
    u32 kind, step, elapsedMs;
    double expected;
  };
  const Case cases[] = {{25, 51, 0, 51.0 / 255}, {125, 255, 0, 1.0}, {6, 200, 0, 1.0},
                        {60, 0, 250, 0.25},      {500, 9, 1000, 1.0}};
  for (const Case& c : cases) {
    TransitionState = TransitionStateBlock{};
    TransitionState.on = 1;
    TransitionState.kind = c.kind;
    TransitionState.step = c.step;
    TransitionState.durationMs = 1000;
    TransitionState.startTime = kT0 - c.elapsedMs;
    EXPECT_NEAR(WeatherTransitionFraction(), c.expected, 0.005) << c.kind;
  }
}

// The weather record: a change between kinds 3-5 keeps the particles, any
// other change clears them; variants above 1 set the rain's spawn count;
// the prefill seeds 17, 11 and 8 particles for an even variant.
TEST_F(Weather, TheWeatherRecordKeepsOrClearsParticles) {
  StartWeather(3, 0, 1);
  int seeded[3] = {0, 0, 0};
  for (int l = 0; l < 3; ++l)
    for (const WeatherParticle& p : WeatherState.particles[l]) seeded[l] += p.active;
  EXPECT_EQ(seeded[0], 17);
  EXPECT_EQ(seeded[1], 11);
  EXPECT_EQ(seeded[2], 8);
  StartWeather(5, 0, 0);
  EXPECT_EQ(WeatherState.particles[0][3].active, 1u);
  StartWeather(1, 4, 0);
  EXPECT_EQ(WeatherState.particles[0][3].active, 0u);
  EXPECT_EQ(WeatherState.variant, 1u);
  EXPECT_EQ(WeatherState.spawnsPerTick, 4u);
  StartWeather(0, 0, 0);
  EXPECT_EQ(WeatherState.on, 0u);
}

// The prefill's layer counts go by the parity of the variant as the record
// gives it: a variant above 1 becomes spawns per tick only afterwards.
TEST_F(Weather, PrefillCountsFollowTheVariantAsGiven) {
  const struct {
    i32 kind, variant;
    int counts[3];
  } cases[] = {{3, 0, {17, 11, 8}}, {2, 4, {17, 11, 8}}, {2, 1, {11, 8, 7}},
               {2, 3, {11, 8, 7}},  {1, -1, {11, 8, 7}}, {1, 2, {17, 11, 8}}};
  for (const auto& c : cases) {
    ReleaseWeather();
    StartWeather(c.kind, c.variant, 1);
    for (int l = 0; l < 3; ++l) {
      int seeded = 0;
      for (const WeatherParticle& p : WeatherState.particles[l]) seeded += int(p.active);
      EXPECT_EQ(seeded, c.counts[l]) << "kind " << c.kind << " variant " << c.variant << " layer " << l;
    }
  }
}

// Petals fall by their layer's speed; once their fall passes 20 they take the
// next frame and drift by that frame's table value, divided by the layer + 1
// and by 3, each toward zero; at the bottom they end.
TEST_F(Weather, PetalsStepThroughTheirFramesAndDrift) {
  WeatherState.on = 1;
  WeatherState.kind = 14;
  for (u32& t : WeatherState.spawnTime) t = kT0;  // nothing new
  WeatherParticle& near = WeatherState.particles[0][0];
  near = WeatherParticle{.shape = 4, .frame = 0, .active = 1, .x = 600, .y = 100};
  WeatherParticle& mid = WeatherState.particles[1][0];
  mid = WeatherParticle{.shape = 3, .frame = 1, .active = 1, .x = 300, .y = 0};
  WeatherParticle& last = WeatherState.particles[0][1];
  last = WeatherParticle{.shape = 0, .frame = 0, .active = 1, .x = 100, .y = 710};
  DrawWeather(1);  // layer 0 falls 24, layer 1 10
  EXPECT_EQ(near.y, 124);
  EXPECT_EQ(near.frame, 1);
  EXPECT_EQ(near.x, 600 - 100 / 3);
  EXPECT_EQ(near.fallCounter, 4);
  EXPECT_EQ(mid.y, 10);
  EXPECT_EQ(mid.frame, 1);
  EXPECT_EQ(last.active, 0u);
  DrawWeather(0);
  EXPECT_EQ(near.y, 124);
  EXPECT_EQ(near.x, 567);
  DrawWeather(1);
  EXPECT_EQ(near.frame, 2);
  EXPECT_EQ(near.x, 567 - 41 / 3);
  EXPECT_EQ(near.fallCounter, 8);
  EXPECT_EQ(mid.fallCounter, 20) << "20 is not past 20";
  EXPECT_EQ(mid.frame, 1);
  DrawWeather(1);
  EXPECT_EQ(mid.frame, 2);
  EXPECT_EQ(mid.x, 302) << "-17 / 2 / 3 is -2";
  EXPECT_EQ(mid.fallCounter, 10);
}

// Light spots circle their points: with the counter at 600 ms, t = 0.3 and
// the angle 108 degrees; spot k turns by another 45k degrees. At 2000 ms each
// spot's start becomes its old target and its new target lies within 100 of
// its point.
TEST_F(Weather, LightSpotsCircleTheirPointsAndMoveOnEveryTwoSeconds) {
  CreateSlotSurface(kSlotWeatherLight, 128, 128);
  FillSlotColor(kSlotWeatherLight, 0xFFFFFF);
  const i32 points[4][2] = {{400, 300}, {0, 0}, {0, 0}, {600, 200}};
  for (int k = 0; k < 4; ++k) {
    SetScriptVar(kVarWeatherPointFirst + 3 * k, k == 0 || k == 3);
    SetScriptVar(kVarWeatherPointFirst + 3 * k + 1, u16(points[k][0]));
    SetScriptVar(kVarWeatherPointFirst + 3 * k + 2, u16(points[k][1]));
  }
  StartWeather(10, 0, 0);
  WeatherState.spawnTime[0] = 600 - 8 * 15;
  DrawWeather(8);
  // Spot 0 (direction 0): 360 - 108 = 252 degrees; 50 sin and 50 cos of it
  // are -47.55 and -15.45. Spot 3: 252 + 135 = 387, that is 27 degrees:
  // 22.70 and 44.55.
  const struct {
    int x, y;
  } corners[] = {{352, 284}, {622, 244}};
  for (const auto& c : corners) {
    EXPECT_NEAR(double(At(c.x, c.y) & 0xFF), 153.0, 2.0) << c.x;
    EXPECT_EQ(At(c.x - 1, c.y), 0u) << c.x;
    EXPECT_EQ(At(c.x, c.y - 1), 0u) << c.x;
  }
  // The turn of the counter: the random draws the spots take, in their order.
  const unsigned seed = 99;
  srand(seed);
  i32 want[4][3];
  for (auto& w : want)
    for (int i = 0; i < 3; ++i) w[i] = (std::rand() & 0x7FFF) % (i == 0 ? 2 : 200);
  srand(seed);
  WeatherState.spawnTime[0] = 1985;
  DrawWeather(1);
  EXPECT_EQ(WeatherState.spawnTime[0], 0u);
  for (int k = 0; k < 4; ++k) {
    const WeatherParticle& s = WeatherState.particles[0][k];
    EXPECT_EQ(s.speedIndex, want[k][0]) << k;
    EXPECT_EQ(s.startX, points[k][0]) << k;
    EXPECT_EQ(s.startY, points[k][1]) << k;
    EXPECT_EQ(s.x, points[k][0] + want[k][1] - 100) << k;
    EXPECT_EQ(s.y, points[k][1] + want[k][2] - 100) << k;
  }
}

// A ".fil" file is refused, leaving no filter, when its header or data do
// not hold together; sizes are checked before anything is allocated.
TEST_F(Weather, DamagedFilterFilesAreRefused) {
  const std::vector<u8> good(2 * 4, 0);
  struct Case {
    const char* what;
    u32 w, h, dataSize;
    std::vector<u8> bits;
  };
  const Case cases[] = {
      {"zero width", 0, 4, 0, good},
      {"negative width", 0xFFFFFFF0u, 4, 0, good},
      {"huge height", 16, 0x40000000u, 0, good},
      {"data too short for the size", 64, 64, 0, good},
      {"data size past the file", 16, 4, 100000, good},
  };
  EXPECT_EQ(LoadWeatherFilter("missing", ""), 0);
  WriteFil("ok.fil", 16, 4, good);
  for (const Case& c : cases) {
    WriteFil("bad.fil", c.w, c.h, c.bits, c.dataSize);
    ASSERT_EQ(LoadWeatherFilter("ok", ""), 1);
    EXPECT_EQ(LoadWeatherFilter("bad", ""), 0) << c.what;
    EXPECT_EQ(WeatherFilterLoaded(), 0u) << c.what;
    EXPECT_EQ(WeatherState.filterName[0], 0) << c.what;
    EXPECT_EQ(WeatherState.filterWidth, 0) << c.what;
  }
  EXPECT_EQ(LoadWeatherFilter("a_name_of_sixteen", ""), 0);
}

// The filter record: a name too long for its field is reported and the
// story goes on; so is a missing file.
TEST_F(Weather, TheFilterRecordReportsWhatItCannotLoad) {
  ScriptRecord rec{};
  rec.end = 7;
  for (const char* name : {"a_name_of_sixteen", "missing"}) {
    gBoxes = 0;
    rec.str[0] = name;
    EXPECT_EQ(OpWeatherFilter(rec, ScriptContext{kT0, 0}), kFlowContinue) << name;
    EXPECT_EQ(gBoxes, 1) << name;
  }
}

// The saved record: every field the tables index is range-checked; a good
// record reads back byte for byte with its placeholders cleared.
TEST_F(Weather, SavedRecordsAreCheckedAndRoundTrip) {
  const SaveBlock* block = FindSaveBlock("WeatherState");
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->size, sizeof(WeatherStateBlock));
  StartWeather(14, 0, 1);
  std::memcpy(WeatherState.filterName, "roof", 5);
  std::vector<u8> bytes(block->size);
  block->write(bytes.data());
  EXPECT_EQ(block->check(bytes.data()), nullptr);
  const WeatherStateBlock saved = WeatherState;
  ReleaseWeather();
  block->read(bytes.data());
  EXPECT_EQ(std::memcmp(&saved, &WeatherState, sizeof saved), 0);

  struct Case {
    const char* what;
    void (*spoil)(WeatherStateBlock*);
  };
  const Case cases[] = {
      {"variant", [](WeatherStateBlock* w) { w->variant = 2; }},
      {"spawns", [](WeatherStateBlock* w) { w->spawnsPerTick = 100000; }},
      {"shape", [](WeatherStateBlock* w) { w->particles[1][2].shape = 6; }},
      {"frame", [](WeatherStateBlock* w) { w->particles[0][0].shape = 5, w->particles[0][0].frame = 6; }},
      {"sway", [](WeatherStateBlock* w) { w->particles[2][69].swayPhase = -1; }},
      {"speed", [](WeatherStateBlock* w) { w->particles[0][1].speedIndex = 0x7FFFFFFF; }},
      {"position", [](WeatherStateBlock* w) { w->particles[0][1].y = 0x7FFFFFF0; }},
      {"fall", [](WeatherStateBlock* w) { w->particles[0][1].fallCounter = -5; }},
      {"name end", [](WeatherStateBlock* w) { std::memset(w->filterName, 'a', 16); }},
      {"name path", [](WeatherStateBlock* w) { std::memcpy(w->filterName, "../x", 5); }},
  };
  for (const Case& c : cases) {
    WeatherStateBlock w = saved;
    c.spoil(&w);
    std::memcpy(bytes.data(), &w, sizeof w);
    EXPECT_NE(block->check(bytes.data()), nullptr) << c.what;
  }
  // A kind the script stored outside 1-16 draws nothing and still loads.
  WeatherStateBlock odd = saved;
  odd.kind = 0xFFFFFFECu;
  std::memcpy(bytes.data(), &odd, sizeof odd);
  EXPECT_EQ(block->check(bytes.data()), nullptr);
  block->read(bytes.data());
  EXPECT_EQ(DrawWeather(1), 1u);
}

// A frame of snow over a sprite with a filter, drawn on a driven clock.
TEST_F(Weather, SnowOverTheStageMatchesItsReference) {
  stage_scene::MakeBackground(1280, 720);
  stage_scene::MakeSprite(0, 300, 400, 480, 200, 0xC05070, 0x903050);
  std::vector<u8> bits(160 * 720, 0);
  for (int y = 0; y < 120; ++y) std::memset(&bits[size_t(y) * 160], 0xFF, 160);  // an eave over the top
  WriteFil("eave.fil", 1280, 720, bits);
  ASSERT_EQ(LoadWeatherFilter("eave", ""), 1);
  // Flakes are round: a soft disc in every cell.
  for (int y = 0; y < 116; ++y)
    for (int x = 0; x < 172; ++x) {
      const int cx = x < 56 ? x % 14 : (x - 56) % 14, cy = y % 14;
      const double d = std::hypot(cx - 6.5, cy - 6.5);
      WeatherMasks[kWeatherSnow].plane[y * 172 + x] = u8(d < 6 ? 255 - d * 30 : 0);
    }
  StartWeather(1, 1, 1);
  TransitionState.shownSlot = kSlotCaptureFirst;
  TransitionState.nextSlot = kSlotCaptureSecond;
  for (int f = 0; f < 40; ++f) {
    HostClockDrive(kT0 + 15 * u32(f));
    ComposeStage(0);
    const Rect full{0, 0, 1280, 720};
    const BlitCommand list[2] = {{kSlotScreenImage, int(TransitionState.nextSlot), &full, &full, 0},
                                 {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(list);
    DrawWeather(1);
  }
  HostSurface* s = GetSlotSurface(kSlotScreenImage);
  std::string msg;
  EXPECT_TRUE(ComparePngWithTolerance(XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), 1280, 720, s->pitch), 1280,
                                      720, "tests/script/stage/ref/weather_snow.png", 3, &msg))
      << msg;
}

}  // namespace
