#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "script/stage/depth_picture.h"
#include "screens/frame_composer.h"
#include "script/stage/plane_geometry.h"
#include "script/stage/stage_damage.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "state/system_ui_flags.h"
#include "script/vm/script_variables.h"
#include "support/display_fixture.h"
#include "support/png_compare.h"
#include "support/stage_scene.h"


namespace {

using namespace stage_scene;

class StageCompose : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    HostClockDrive(100000);
    ResetStagePlanes();
    TransitionState = TransitionStateBlock{};
    TransitionState.shownSlot = kSlotCaptureFirst;
    TransitionState.nextSlot = kSlotCaptureSecond;
    PlaneMotionState = PlaneEffectStateBlock{};
    PlaneTweenState = PlaneEffectStateBlock{};
    MakeStageSlots();
  }
  void TearDown() override {
    for (int v : {984, 985, 986, 999}) SetScriptVar(v, 0);
    ResetStagePlanes();
    HostClockRelease();
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  static std::vector<u8> Rgb(int slot) {
    HostSurface* s = GetSlotSurface(slot);
    return XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), s->width, s->height, s->pitch);
  }
  static u32 At(int slot, int x, int y) { return ReadSurfacePixel(GetSlotSurface(slot), x, y) & 0xFFFFFF; }
  // Composes, exchanges as the callers do, and compares the shown picture.
  void ComposeAndCompare(const char* ref) {
    ComposeStage(0);
    ExchangeCaptureSlots();
    std::string msg;
    EXPECT_TRUE(ComparePngWithTolerance(Rgb(int(TransitionState.shownSlot)), 1280, 720,
                                        std::string("tests/script/stage/ref/") + ref, 2, &msg))
        << msg;
  }
  HostWindow* window_ = nullptr;
};

// Background and six sprites: masks, a fading plane, an additive plane, a
// scaled, a turned and a half-hidden one.
void BusyScene() {
  MakeBackground(1600, 900);
  MakeSprite(0, 300, 420, 90, 200, 0xE0C0A0, 0x904030);
  MakeSprite(1, 260, 380, 420, 150, 0x60A0E0, 0x204070);
  MakeSprite(2, 240, 240, 700, 60, 0xFFE070, 0x806010);
  MakeSprite(3, 200, 300, 900, 300, 0x70E090, 0x207030);
  MakeSprite(4, 220, 320, 1100, 380, 0xC080E0, 0x502070);
  MakeSprite(5, 300, 200, -120, 560, 0xF0F0F0, 0x303030);
  StagePlanes[3].additive = 1;
  // Plane 2 fades in under effect A and is half-way at "now".
  PlaneMotionState.on = 1;
  PlaneMotionState.startTime = HostTimeMs() - 500;
  StagePlanes[2].motionOn = 1;
  StagePlanes[2].motionEndAction = 1;
  StagePlanes[2].motionFadeMs = 1000;
  // Plane 4 scaled by 1.5, plane 5 turned by 30 degrees at 0.8.
  StagePlane& scaled = StagePlanes[4];
  scaled.xScale = scaled.yScale = 1.5;
  scaled.transformOn = scaled.transformDirty = 1;
  ComputePlaneBounds(3, 1.5, 1.5, 0.0);
  StagePlane& turned = StagePlanes[5];
  turned.xScale = turned.yScale = 0.8;
  turned.angle = 30.0;
  turned.transformOn = turned.transformDirty = 1;
  ComputePlaneBounds(4, 0.8, 0.8, 30.0);
}

TEST_F(StageCompose, BusySceneMatchesReference) {
  BusyScene();
  ComposeAndCompare("busy_scene.png");
  // The transformed sprites are cached: a second composition gives the same picture.
  ComposeAndCompare("busy_scene.png");
}

// While two sprites tween, their transformed pictures are made again at a new
// size every frame, in memory kept from the frame before and beside the main
// thread: each frame must be exactly the frame made from fresh slots and masks.
TEST_F(StageCompose, TweenFramesMatchFramesFromFreshSlots) {
  BusyScene();
  const struct {
    double scale, turnedScale, angle;
  } steps[] = {{1.5, 0.8, 30.0}, {1.2, 0.7, 45.0}, {1.7, 0.9, 10.0}, {0.6, 1.3, -20.0}, {1.5, 0.8, 30.0}};
  for (const auto& step : steps) {
    StagePlane& scaled = StagePlanes[4];
    StagePlane& turned = StagePlanes[5];
    auto pose = [&] {
      scaled.xScale = scaled.yScale = step.scale;
      ComputePlaneBounds(3, step.scale, step.scale, 0.0);
      turned.xScale = turned.yScale = step.turnedScale;
      turned.angle = step.angle;
      ComputePlaneBounds(4, step.turnedScale, step.turnedScale, step.angle);
      scaled.transformDirty = turned.transformDirty = 1;
    };
    pose();
    ComposeStage(0);
    const std::vector<u8> kept = Rgb(int(TransitionState.nextSlot));
    for (int p : {4, 5}) {
      ReleaseSlot(kSlotSpriteTransform.first + p - 1);
      FreePlaneMask(&PlaneTransformMasks[p]);
    }
    pose();
    ComposeStage(0);
    ASSERT_TRUE(kept == Rgb(int(TransitionState.nextSlot))) << "scale " << step.scale << " angle " << step.angle;
  }
}

// The busy scene without its fade, with the depth picture between the
// sprites: a plain stage, which is drawn again only where it changed.
void PlainScene() {
  ReleaseDepthPicture();
  ResetStagePlanes();
  for (int k = 0; k < kSpritePlaneCount; ++k) ReleaseSlot(kSlotSpriteTransform.first + k);
  ResetStageDamage();
  BusyScene();
  PlaneMotionState.on = 0;
  CreateSlotSurface(kSlotDepthPicture, 1280, 720);
  FillSlotColor(kSlotDepthPicture, 0x2080F0);
  AllocPlaneMask(&DepthPictureMask, 1280, 720);
  for (size_t i = 0; i < size_t(1280) * 720; ++i) DepthPictureMask.plane[i] = u8((i % 1280) / 5);
  DepthPicture.on = 1;
  DepthPicture.depth = 2;
}

void Tween(double scale, double turnedScale, double angle) {
  StagePlane& scaled = StagePlanes[4];
  StagePlane& turned = StagePlanes[5];
  scaled.xScale = scaled.yScale = scale;
  ComputePlaneBounds(3, scale, scale, 0.0);
  turned.xScale = turned.yScale = turnedScale;
  turned.angle = angle;
  ComputePlaneBounds(4, turnedScale, turnedScale, angle);
  scaled.transformDirty = turned.transformDirty = 1;
}

// Each frame drawn again where the stage changed since the capture slot last
// got it (the picture of two frames before) must be the frame drawn whole;
// the screen image, brought up by comparing only those places, is checked
// whole by the damage test aid.
TEST_F(StageCompose, ChangedPlacesDrawnAgainMakeTheWholeStage) {
  const struct {
    const char* name;
    void (*change)();
  } steps[] = {
      {"first", [] {}},
      {"same", [] {}},
      {"tween", [] { Tween(1.3, 0.7, 40.0); }},
      {"tween again", [] { Tween(1.2, 0.75, 35.0); }},
      {"sprite moved", [] {
         Rect& d = StagePlanes[1].dstRect;
         d = Rect{d.left + 37, d.top - 11, d.right + 37, d.bottom - 11};
       }},
      {"picture drawn over", [] { FillSlotColor(PlanePictureSlot(3), 0x3050A0); }},
      {"capture written", [] {
         const Rect r{600, 300, 700, 400};
         FillSlotRectBlack(int(TransitionState.nextSlot), &r);
       }},
      {"sprite hidden", [] { StagePlanes[2].present = 0; }},
      {"depth picture moved behind", [] { DepthPicture.depth = -1; }},
      {"background scrolled", [] { StagePlanes[0].srcRect = Rect{40, 20, 1320, 740}; }},
      {"tween after", [] { Tween(1.5, 0.8, 30.0); }},
      {"nothing after", [] {}},
  };
  std::vector<std::vector<u8>> frames[2];
  for (int whole = 1; whole >= 0; --whole) {
    PlainScene();
    for (const auto& step : steps) {
      step.change();
      if (whole) ResetStageDamage();
      ComposeStage(0);
      ExchangeCaptureSlots();
      DrawFrame(16, HostTimeMs(), 0);
      frames[whole].push_back(Rgb(int(TransitionState.shownSlot)));
    }
  }
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_TRUE(frames[0][i] == frames[1][i]) << steps[i].name;
  // Only the changed places are drawn: a pixel far from them, changed behind
  // every record's back, stays.
  const bool check = HostDamageCheck();
  HostSetDamageCheck(false);
  HostSurface* next = GetSlotSurface(int(TransitionState.nextSlot));
  reinterpret_cast<u32*>(next->pixels + 5 * size_t(next->pitch))[5] = 0x123456;
  Tween(1.4, 0.85, 25.0);
  ComposeStage(0);
  EXPECT_EQ(0x123456u, At(int(TransitionState.nextSlot), 5, 5));
  HostSetDamageCheck(check);
  ReleaseDepthPicture();
}

TEST_F(StageCompose, ZoomedBackgroundAndScriptZoomMatchReference) {
  MakeBackground(1280, 720);
  MakeSprite(0, 300, 400, 500, 200, 0xE0C0A0, 0x904030);
  StagePlane& bg = StagePlanes[0];
  bg.xScale = bg.yScale = 1.6;
  bg.transformOn = bg.transformDirty = 1;
  ComputeZoomRect(1.6, 1.6, 500, 300);
  ComposeAndCompare("zoomed_background.png");
  SetScriptVar(kVarZoom, 2000);
  SetScriptVar(kVarZoomCentreX, 1200);
  SetScriptVar(kVarZoomCentreY, 100);
  ComposeAndCompare("script_zoom.png");
}

TEST_F(StageCompose, BackgroundEdgesAndFillColour) {
  MakeBackground(1280, 720);
  StagePlane& bg = StagePlanes[0];
  // Scrolled past the right edge: black where the picture ends.
  bg.srcRect = Rect{200, 0, 1480, 720};
  ComposeStage(0);
  const int next = int(TransitionState.nextSlot);
  EXPECT_EQ(0u, At(next, 1279, 300));
  EXPECT_NE(0u, At(next, 1070, 300));
  // White after a fade-out to white.
  bg.motionEndAction = -2;
  ComposeStage(0);
  EXPECT_EQ(0xFFFFFFu, At(next, 1279, 300));
  // No background: the fill colour.
  bg.present = 0;
  bg.fillColour = 0x00402010;  // 0x00BBGGRR
  ComposeStage(0);
  EXPECT_EQ(0x102040u, At(next, 640, 360));
}

TEST_F(StageCompose, SpritesFadingTogetherUnderEffectA) {
  MakeBackground(1280, 720);
  MakeSprite(0, 200, 200, 100, 100, 0xFF0000, 0xFF0000);  // fades in
  MakeSprite(1, 200, 200, 600, 100, 0x0000FF, 0x0000FF);  // fades out
  PlaneMotionState.on = 1;
  PlaneMotionState.startTime = HostTimeMs() - 250;
  for (int p : {1, 2}) {
    StagePlanes[p].motionOn = 1;
    StagePlanes[p].motionFadeMs = 1000;
  }
  StagePlanes[1].motionEndAction = 1;
  StagePlanes[2].motionEndAction = -1;
  ComposeStage(0);
  const int next = int(TransitionState.nextSlot);
  const u32 in = At(next, 200, 200), out = At(next, 700, 200);
  // A quarter of the way: the incoming plane shows about a quarter, the
  // outgoing one about three quarters.
  EXPECT_NEAR(int(in >> 16), int(0.25 * 255 + 0.75 * ((ReadSurfacePixel(GetSlotSurface(kSlotBackground), 200, 200) >> 16) & 0xFF)), 6);
  EXPECT_NEAR(int(out & 0xFF), int(0.75 * 255 + 0.25 * (ReadSurfacePixel(GetSlotSurface(kSlotBackground), 700, 200) & 0xFF)), 6);
}

TEST_F(StageCompose, ExtraPictureOnlyWithItsPlaneAndMask) {
  MakeBackground(1280, 720);
  MakeSprite(0, 100, 100, 300, 300, 0x00FF00, 0x00FF00);
  CreateSlotSurface(kSlotPlaneExtra.first, 40, 40);
  FillSlotColor(kSlotPlaneExtra.first, 0x000000FF);  // red
  PlaneExtras[0] = PlaneExtra{1, 40, 40, -50, 0, 0, 0, "extra"};
  ComposeStage(0);
  const int next = int(TransitionState.nextSlot);
  EXPECT_NE(0xFF0000u, At(next, 260, 310));  // no mask yet
  AllocPlaneMask(&PlaneExtraMasks[0], 40, 40);
  memset(PlaneExtraMasks[0].plane, 255, 1600);
  ComposeStage(0);
  EXPECT_EQ(0xFF0000u, At(next, 260, 310));
  StagePlanes[1].present = 0;
  ComposeStage(0);
  EXPECT_NE(0xFF0000u, At(next, 260, 310));
}

TEST_F(StageCompose, DrawFrameShowsTheStageAndComposesOnlyWhenDirty) {
  // The present slot is kept only while the damage aid checks the frames.
  const bool aid = HostDamageCheck();
  HostSetDamageCheck(true);
  BusyScene();
  PlaneMotionState.on = 0;  // a running plane effect composes every frame
  ComposeStage(0);
  ExchangeCaptureSlots();
  const u32 shown = TransitionState.shownSlot;
  FillSlotColor(1, 0);
  DrawFrame(16, HostTimeMs(), 0);
  // Nothing changed: no composition, the shown capture copied into the screen image.
  EXPECT_EQ(shown, TransitionState.shownSlot);
  for (auto [x, y] : {std::pair{200, 400}, {640, 360}, {1279, 719}}) {
    EXPECT_EQ(At(int(shown), x, y), At(kSlotScreenImage, x, y));
    // and into the damage aid's copy, kept through the written records alone
    EXPECT_EQ(At(kSlotScreenImage, x, y), At(kSlotPresent, x, y));
  }
  // The noise filter composes every frame.
  CreateSlotSurface(kSlotChatNoise, 1280, 720);
  FillSlotColor(kSlotChatNoise, 0x00FFFFFF);
  SetScriptVar(kVarFilterMode, 7);
  DrawFrame(16, HostTimeMs(), 0);
  EXPECT_NE(shown, TransitionState.shownSlot);
  DrawFrame(16, HostTimeMs(), 0);
  EXPECT_EQ(shown, TransitionState.shownSlot);
  EXPECT_EQ(At(int(shown), 640, 360), At(kSlotScreenImage, 640, 360));
  HostSetDamageCheck(aid);
}

TEST_F(StageCompose, OpenScreenKeepsTheStage) {
  BusyScene();
  PlaneMotionState.on = 0;  // a running plane effect composes every frame
  ComposeStage(0);
  ExchangeCaptureSlots();
  SetScriptVar(kVarFilterMode, 7);  // would compose, were no screen open
  SystemUiFlags.LoadScreenOpen = 1;
  const u32 shown = TransitionState.shownSlot;
  DrawFrame(16, HostTimeMs(), 0);
  EXPECT_EQ(shown, TransitionState.shownSlot);
  EXPECT_EQ(At(int(shown), 640, 360), At(kSlotScreenImage, 640, 360));
  // The return to the game composes the stage again (once: nothing else is dirty).
  SetScriptVar(kVarFilterMode, 0);
  SystemUiFlags.LoadScreenOpen = 0;
  ReturningToGame = 1;
  DrawFrame(16, HostTimeMs(), 0);
  EXPECT_EQ(0u, ReturningToGame);
  EXPECT_NE(shown, TransitionState.shownSlot);
}

TEST_F(StageCompose, RestoreDisplayAssetsRebuildsTheStage) {
  BusyScene();
  CreateSlotSurface(kSlotDarkFill, 8, 8);
  TransitionState.on = 1;
  StagePlanes[4].transformDirty = 0;
  const u32 shown = TransitionState.shownSlot;
  RestoreDisplayAssets();
  EXPECT_EQ(0u, TransitionState.on);
  EXPECT_EQ(0x002040u, At(kSlotDarkFill, 3, 3));  // 0x00BBGGRR 0x00402000 is red 0, green 0x20, blue 0x40
  EXPECT_NE(shown, TransitionState.shownSlot);
  std::string msg;
  EXPECT_TRUE(ComparePngWithTolerance(Rgb(int(TransitionState.shownSlot)), 1280, 720,
                                      "tests/script/stage/ref/busy_scene.png", 2, &msg))
      << msg;
}

TEST(FrameComposer, StepsAndCaptureExchange) {
  struct {
    u32 dt;
    int steps, raw;
  } cases[] = {{0, 1, 1}, {14, 1, 1}, {15, 1, 1}, {31, 2, 2}, {200, 8, 13}, {100000, 8, 6666}};
  for (auto& c : cases) {
    int s = 0, r = 0;
    FrameSteps(c.dt, &s, &r);
    EXPECT_EQ(c.steps, s) << c.dt;
    EXPECT_EQ(c.raw, r) << c.dt;
  }
  TransitionState.shownSlot = kSlotCaptureFirst;
  TransitionState.nextSlot = kSlotCaptureSecond;
  ExchangeCaptureSlots();
  EXPECT_EQ(10u, TransitionState.shownSlot);
  EXPECT_EQ(9u, TransitionState.nextSlot);
  ExchangeCaptureSlots();
  EXPECT_EQ(9u, TransitionState.shownSlot);
  EXPECT_EQ(10u, TransitionState.nextSlot);
}

}  // namespace
