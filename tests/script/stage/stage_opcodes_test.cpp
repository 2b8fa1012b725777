/*
 * Runs the stage opcode handlers one record at a time and checks the planes, masks, slots and flow
 * codes they leave behind. Setup first collects small generated pictures in a shared map, then
 * packs them into archives in a temporary folder that the settings name as the installation
 * folder, and the handlers load from there by name. One test also composes the resulting scene and
 * compares it with a reference picture. Stage state is global, so setup clears it before each
 * test; script variables and captions are not part of that, and the tests that set them put them
 * back.
 */
#include "script/stage/stage_opcodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/graphics/picture_filters.h"
#include "platform/files/zel_writer.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "script/stage/captions.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_motion.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/transitions.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/display_fixture.h"
#include "support/png_compare.h"
#include "support/stage_scene.h"

namespace {

// Takes the place of the message box: it shows nothing and answers 1, so a handler that reports an
// error comes straight back to the test.
int CountBox(u32, const char*, const char*) { return 1; }

// Fixture files by archive: backgrounds in the picture archive, sprites in
// the archive of their first letter, as the game looks them up.
std::map<std::string, std::vector<ArcInputEntry>> gArchives;

// Nothing reaches the disk here. Only the file name part of the path is kept, and it picks the
// archive: mina.zel and mina.msk both land in Chip_m.arc, lamp.anm joins lamp.zel in Chip_l.arc,
// and sky.zel goes to CHIP.ARC.
void WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string arc = name.rfind("sky", 0) == 0 ? "CHIP.ARC" : std::string("Chip_") + name[0] + ".arc";
  gArchives[arc].push_back({name, bytes});
}

// Has to run after the last WriteFile of a setup, because each archive is built whole from the
// entries collected so far. A failed ASSERT leaves this helper only; the caller carries on.
void WriteArchives(const std::string& dir) {
  for (const auto& [arc, entries] : gArchives) {
    std::vector<u8> bytes;
    std::string err;
    ASSERT_TRUE(ArcBuild(entries, &bytes, &err)) << err;
    FILE* f = fopen((dir + "/" + arc).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
  }
  // The map outlives the test, so without this the next setup would add a second copy of each file
  // to the same archives.
  gArchives.clear();
}

// A picture of w x h frames: frame 1 a gradient of the colour, frames 2 on
// small squares; and its mask, an ellipse (size maskW x maskH).
void WritePicture(const std::string& dir, const std::string& name, u32 w, u32 h, u8 r, u8 g, u8 b, int extraFrames,
                  u32 maskW, u32 maskH) {
  std::vector<ZelWriteFrame> frames;
  std::vector<u8> rgb(size_t(w) * h * 3);
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      u8* p = &rgb[(size_t(y) * w + x) * 3];
      // Red grows down the rows and green along the columns, each from half to nearly full
      // strength. Red 120 at height 720 gives 60 in the top row and 120 * 1439 / 1440 = 119 in the
      // bottom one.
      p[0] = u8(r * (y + h) / (2 * h)), p[1] = u8(g * (x + w) / (2 * w)), p[2] = b;
    }
  frames.push_back({w, h, 0, 0, 0, PlanesFromRgb(rgb.data(), w, h), {}});
  for (int k = 0; k < extraFrames; ++k) {
    // The first extra frame is grey 80 at x 8, the second grey 160 at x 28. Each is 16 wide, so on
    // the 60 x 40 lamp they lie side by side without touching.
    std::vector<u8> sq(16 * 16 * 3, u8(80 * (k + 1)));
    frames.push_back({16, 16, 8 + 20 * k, 8, 0, PlanesFromRgb(sq.data(), 16, 16), {}});
  }
  std::vector<u8> bytes;
  std::string err;
  ASSERT_TRUE(ZelBuild("ZELF", 24, frames, &bytes, &err)) << err;
  WriteFile(dir + "/" + name + ".zel", bytes);
  // A mask width of 0 means the picture gets no mask file, as for the background.
  if (maskW == 0) return;
  std::vector<u8> grey(size_t(maskW) * maskH);
  for (u32 y = 0; y < maskH; ++y)
    for (u32 x = 0; x < maskW; ++x) {
      // Pixel centres are scaled to between -0.5 and 0.5 on both axes, so the radius is 0.5 and
      // its square 0.25 whatever the proportions. A corner comes to nearly 0.5 and stays 0.
      const double dx = (x + 0.5) / maskW - 0.5, dy = (y + 0.5) / maskH - 0.5;
      grey[size_t(y) * maskW + x] = dx * dx + dy * dy < 0.25 ? 255 : 0;
    }
  ASSERT_TRUE(ZelBuild("ZELF", 8, {{maskW, maskH, 0, 0, 0, grey, GreyPalette()}}, &bytes, &err)) << err;
  WriteFile(dir + "/" + name + ".msk", bytes);
}

class StageOpcodes : public ::testing::Test {
 protected:
  // The window must exist before the display is set up on it. The clock is held at 100000, the
  // same time that Op hands to the handlers, so the start of an animation is known exactly.
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    HostClockDrive(100000);
    ResetStagePlanes();
    memset(PlaneAnims, 0, sizeof PlaneAnims);
    TransitionState = TransitionStateBlock{};
    TransitionState.shownSlot = kSlotCaptureFirst;
    TransitionState.nextSlot = kSlotCaptureSecond;
    PlaneMotionState = PlaneEffectStateBlock{};
    PlaneTweenState = PlaneEffectStateBlock{};
    stage_scene::MakeStageSlots();
    ScriptMessageSink = CountBox;
    QuitRequested = 0;
    // The process id keeps test processes that run side by side out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("kelt_stage_ops_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    SetCurrentFolder(dir_.c_str());
    savedInstallType_ = GameSettings.InstallType;
    GameSettings.InstallType = 2;  // archives from the installation folder
    // Copied before the folder is overwritten, since the setting is global and TearDown has to
    // restore it.
    snprintf(savedInstallDir_, sizeof savedInstallDir_, "%s", GameSettings.InstallDir);
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
    WritePicture(dir_, "sky", 1280, 720, 120, 180, 240, 0, 0, 0);
    WritePicture(dir_, "mina", 200, 300, 250, 120, 140, 0, 200, 300);
    WritePicture(dir_, "wrong", 200, 300, 40, 200, 40, 0, 100, 300);  // its mask does not fit
    WritePicture(dir_, "lamp", 60, 40, 200, 200, 60, 2, 60, 40);
    static PlaneAnimBlock anm;
    // The block is static and still holds what the last test put there.
    memset(&anm, 0, sizeof anm);
    strcpy(anm.name, "lamp");
    // Zeroed entries are not end markers, so every sequence is filled with markers first and only
    // sequence 0 then gets frames.
    for (AnimSequence& s : anm.sequences) std::fill(std::begin(s.frame), std::end(s.frame), kAnimEndMarker);
    anm.sequences[0] = AnimSequence{1, {1, 2, kAnimEndMarker}, {100, 100}, {}};
    WriteFile(dir_ + "/lamp.anm", EncodeAnm(anm));
    WriteArchives(dir_);
  }
  void TearDown() override {
    // Frames are freed while the plane state and the display still exist; both go away further
    // down.
    for (int p = 0; p < kPlaneCount; ++p) FreePlaneFrames(p, 0);
    ResetStagePlanes();
    ScriptMessageSink = nullptr;
    QuitRequested = 0;
    HostClockRelease();
    ReleaseDisplay();
    DestroyTestWindow(window_);
    std::filesystem::remove_all(dir_);
    GameSettings.InstallType = savedInstallType_;
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", savedInstallDir_);
  }
  // Runs one record of opcode with the given operands.
  ScriptFlow Op(ScriptOpcodeHandler fn, std::initializer_list<i32> values, const char* text = nullptr,
                int textIndex = -1) {
    ScriptRecord rec{};
    int i = 0;
    for (i32 v : values) rec.value[i++] = v;
    // The index is the operand's place in the record: a text that follows six numbers is operand
    // 6. With -1 no text is set.
    if (textIndex >= 0) rec.str[textIndex] = text;
    rec.end = 1;
    return fn(rec, ScriptContext{100000, 0});
  }
  // The slot must hold a surface. The pitch is passed on because a row in memory can be longer
  // than the picture is wide.
  static std::vector<u8> Rgb(int slot) {
    HostSurface* s = GetSlotSurface(slot);
    return XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), s->width, s->height, s->pitch);
  }
  HostWindow* window_ = nullptr;
  std::string dir_;
  u32 savedInstallType_ = 0;
  // Sized like the setting itself, so the copy cannot be cut short.
  char savedInstallDir_[sizeof GameSettings.InstallDir] = {};
};

// Out-of-range planes, sprites, sequences, frames, filter kinds and depths,
// motion codes naming no plane, and names that do not fit their field are
// refused as a corrupt record; nothing is touched.
TEST_F(StageOpcodes, OutOfRangeOperandsAreCorruptRecords) {
  // Sixteen characters take 17 bytes with the terminating zero.
  const char* longName = "a_name_of_16_chr";
  // Sprite numbers run one behind plane numbers: sprite 0 is plane 1 and sprite 5 is plane 6.
  // Sprite 6 would be plane 7, which the opcodes that take a plane number refuse as well.
  const struct {
    const char* what;
    ScriptOpcodeHandler fn;
    std::vector<i32> values;
    const char* text;
    int textIndex;
  } cases[] = {
      {"anim plane 7", OpAnimLoad, {7, 0, 0, 0}, "lamp", 4},
      {"anim name too long", OpAnimLoad, {1, 0, 0, 0}, longName, 4},
      {"anim sequence 100", OpAnimStart, {1, 100, 0}, nullptr, -1},
      {"anim sequence -1", OpAnimStop, {1, -1, 0}, nullptr, -1},
      {"anim reset plane -1", OpAnimReset, {-1, 0, 0}, nullptr, -1},
      {"frame 99", OpAnimFramePos, {1, 99, 0, 0, 0}, nullptr, -1},
      {"frame -2", OpAnimFramePos, {1, -2, 0, 0, 0}, nullptr, -1},
      {"bg name too long", OpBg, {0, 0, 0, 0}, longName, 4},
      {"sprite 6", OpSprite, {6, 0, 0, 0, 0, 0}, "mina", 6},
      {"sprite show -1", OpSpriteShow, {-1, 1}, nullptr, -1},
      {"sprite pos 6", OpSpritePos, {6, 0, 0, 0}, nullptr, -1},
      {"additive 6", OpSpriteAdditive, {6, 1}, nullptr, -1},
      {"extra 6", OpPlaneExtra, {6, 0, 0}, "mina", 3},
      {"extra show 6", OpPlaneExtraShow, {6, 1}, nullptr, -1},
      {"tone 6", OpToneMode, {6, 1}, nullptr, -1},
      {"filter kind 2", OpPlaneFilter, {0, 2, 1}, nullptr, -1},
      {"filter strength -1", OpPlaneFilter, {0, 0, -1}, nullptr, -1},
      {"filter plane 7", OpPlaneFilter, {7, 0, 1}, nullptr, -1},
      {"swap 6", OpPlaneSwap, {0, 6}, nullptr, -1},
      {"depth 7", OpDepthLoad, {7}, "sky", 1},
      {"depth -2", OpDepthLoad, {-2}, "sky", 1},
      {"motion code 217", OpMotionDefine, {217, 1, 1, 100, 0, 0, 0}, nullptr, -1},
      {"motion code 107", OpMotionDefine, {107, 1, 1, 100, 0, 0, 0}, nullptr, -1},
      {"tween plane 7", OpTweenDefine, {7, 100, 100, 0, 0, 100, 0, 0, 0}, nullptr, -1},
      {"transform sprite 6", OpSpriteTransform, {6, 50, 50, 0}, nullptr, -1},
      {"rule mask name too long", OpRuleMask, {}, longName, 0},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a quit left by one refusal cannot affect the next.
    QuitRequested = 0;
    ScriptRecord rec{};
    // The record is filled here rather than by Op, which takes an initializer list that a vector
    // cannot turn into.
    for (size_t i = 0; i < c.values.size(); ++i) rec.value[i] = c.values[i];
    if (c.textIndex >= 0) rec.str[c.textIndex] = c.text;
    EXPECT_EQ(c.fn(rec, ScriptContext{0, 0}), kFlowStop) << c.what;
  }
  for (const StagePlane& p : StagePlanes) EXPECT_EQ(p.present, 0u);
}

// Pictures that cannot be loaded, and a mask of another size than its
// picture, end the script; the plane keeps no name that would not load.
TEST_F(StageOpcodes, FailedLoadsAndMismatchedMasksAreFatal) {
  EXPECT_EQ(Op(OpBg, {0, 0, 0, 0}, "nothing", 4), kFlowStop);
  // A name left behind would make the next request for it look like the same background again,
  // which keeps the picture.
  EXPECT_EQ(StagePlanes[0].name[0], 0);
  QuitRequested = 0;
  // The picture itself is sound at 200 x 300; its mask is only 100 wide.
  EXPECT_EQ(Op(OpSprite, {0, 0, 0, 0, 0, 1}, "wrong", 6), kFlowStop);
  EXPECT_EQ(PlaneMasks[1].plane, nullptr);
  EXPECT_EQ(StagePlanes[1].present, 0u);
  QuitRequested = 0;
  EXPECT_EQ(Op(OpDepthLoad, {2}, "mina", 1), kFlowStop) << "smaller than the screen";
  QuitRequested = 0;
  EXPECT_EQ(Op(OpAnimLoad, {1, 0, 0, 0}, "none", 4), kFlowStop);
}

// The real records build a scene: a background, a sprite moved and scaled,
// an animated sprite with its frames; composed, it matches the reference.
TEST_F(StageOpcodes, ASceneBuiltByTheRecords) {
  ASSERT_EQ(Op(OpBg, {0, 0, 0, 0}, "sky", 4), kFlowContinue);
  SetScriptVar(500, 300);
  ASSERT_EQ(Op(OpSprite, {0, 500, 100, 0, 1, 1}, "mina", 6), kFlowContinue);  // x from variable 500
  EXPECT_EQ(StagePlanes[1].dstRect.left, 300);
  // The left edge 300 plus the picture's width of 200. That it equals the variable's number is
  // chance.
  EXPECT_EQ(StagePlanes[1].dstRect.right, 500);
  // The fifth operand is 0 here, so 700 is the coordinate itself and not the number of a variable.
  ASSERT_EQ(Op(OpSprite, {1, 700, 200, 0, 0, 1}, "mina", 6), kFlowContinue);
  ASSERT_EQ(Op(OpSpriteTransform, {1, 80, 80, 300}, nullptr), kFlowContinue);
  EXPECT_EQ(StagePlanes[2].transformOn, 1u);
  // Animation opcodes take the plane number directly, so 3 is plane 3, while sprite 1 above went
  // to plane 2.
  ASSERT_EQ(Op(OpAnimLoad, {3, 100, 500, 0}, "lamp", 4), kFlowContinue);
  // The gradient picture and its two small squares.
  EXPECT_EQ(PlaneAnimLoadedFrames[3], 3u);
  ASSERT_EQ(Op(OpAnimStart, {3, 0, 0}), kFlowContinue);
  // The sequence started at 100000 and its first entry lasts 100, so 150 later it is in the second
  // entry, index 1.
  TickPlaneAnimations(0, 100000 + 150);
  EXPECT_EQ(PlaneAnims[3].states[0].currentFrame, 1u);
  ASSERT_EQ(Op(OpPlaneFilter, {1, 1, 1}), kFlowContinue);
  EXPECT_EQ(StagePlanes[1].filterStrength, 1u);
  ASSERT_EQ(Op(OpPlaneFilter, {1, 0, 1}), kFlowContinue) << "a box, not the end";
  EXPECT_EQ(StagePlanes[1].filterKind, 1u) << "another kind is refused";
  // Setup does not reset script variables, so the value is taken back for later tests.
  SetScriptVar(500, 0);
  // The scene is drawn into the next slot; the exchange makes that the shown slot, which is read
  // below.
  ComposeStage(0);
  ExchangeCaptureSlots();
  std::string msg;
  EXPECT_TRUE(ComparePngWithTolerance(Rgb(int(TransitionState.shownSlot)), 1280, 720,
                                      "tests/script/stage/ref/records_scene.png", 2, &msg))
      << msg;
  // 64 at 100 %, 0 degrees switches the transform off and frees its slot.
  ASSERT_EQ(Op(OpSpriteTransform, {1, 100, 100, 0}), kFlowContinue);
  EXPECT_EQ(StagePlanes[2].transformOn, 0u);
  // Transform slots are counted by sprite, not by plane: sprite 1 has the first slot plus 1.
  EXPECT_EQ(GetSlotSurface(kSlotSpriteTransform.first + 1), nullptr);
  // The same background again keeps the picture but resets the zoom.
  ASSERT_EQ(Op(OpBgZoom, {150, 150, 400, 300}), kFlowContinue);
  EXPECT_EQ(StagePlanes[0].transformOn, 1u);
  // The name differs only in case and still counts as the same background.
  ASSERT_EQ(Op(OpBg, {0, 0, 0, 0}, "SKY", 4), kFlowContinue);
  EXPECT_EQ(StagePlanes[0].transformOn, 0u);
  // Back to the middle of the 1280 wide screen, from the 400 set by the zoom.
  EXPECT_EQ(ZoomCentre.x, 640);
  ASSERT_EQ(Op(OpBgZoom, {150, 100, 400, 300}), kFlowContinue);
  EXPECT_EQ(StagePlanes[0].transformOn, 0u) << "a factor of exactly 1 switches the zoom off";
}

// Two sprites trade places with their pictures and masks; a transition of
// no time is the instant kind.
TEST_F(StageOpcodes, ExchangeAndInstantTransition) {
  ASSERT_EQ(Op(OpSprite, {0, 10, 10, 0, 0, 1}, "mina", 6), kFlowContinue);
  ASSERT_EQ(Op(OpAnimLoad, {2, 100, 500, 0}, "lamp", 4), kFlowContinue);
  // The swap takes sprite numbers, so 0 and 1 trade planes 1 and 2, the second of which was loaded
  // by plane number.
  ASSERT_EQ(Op(OpPlaneSwap, {0, 1}), kFlowContinue);
  EXPECT_STREQ(StagePlanes[2].name, "mina");
  EXPECT_EQ(PlaneMasks[2].width, 200u);
  // The surface has to move along with the name and mask, or plane 2 would draw the lamp under the
  // name of mina.
  EXPECT_EQ(GetSlotSurface(PlanePictureSlot(2))->width, 200);
  EXPECT_EQ(StagePlanes[1].animated, 1u);
  EXPECT_EQ(PlaneMasks[1].width, 60u);
  EXPECT_EQ(PlaneAnimLoadedFrames[1], 3u);
  // Kind 25 is asked for, but without a duration it is stored as kind 0. The handler yields rather
  // than continues, as the change is carried out by later frames.
  EXPECT_EQ(Op(OpTransition, {25, 0, 0}), kFlowYield);
  EXPECT_EQ(TransitionState.kind, 0u);
  EXPECT_EQ(TransitionPlaneHold.on, 1u);
}

// A new background clears both the chapter-title and the clock captions; the
// same background again keeps them.
TEST_F(StageOpcodes, ANewBackgroundClearsBothCaptions) {
  auto show = [] {
    SetCaption(&Captions[kCaptionChapter], kSlotChapterCaption, 32, 16, "Chapter");
    SetCaption(&Captions[kCaptionClock], kSlotClockCaption, 482, 48, "AM09:30");
  };
  show();
  // Each flag is 0 or 1, so only a sum of 2 means that both captions are on.
  ASSERT_EQ(Captions[kCaptionChapter].on + Captions[kCaptionClock].on, 2u);
  // Plane 0 has no name after setup, so this counts as a new background; the second call below
  // finds the name already there.
  ASSERT_EQ(Op(OpBg, {0, 0, 0, 0}, "sky", 4), kFlowContinue);
  EXPECT_EQ(Captions[kCaptionChapter].on, 0u);
  EXPECT_EQ(Captions[kCaptionClock].on, 0u);
  show();
  ASSERT_EQ(Op(OpBg, {0, 0, 0, 0}, "sky", 4), kFlowContinue);
  EXPECT_EQ(Captions[kCaptionChapter].on + Captions[kCaptionClock].on, 2u) << "the same picture stays, and so do they";
  // Captions are global and the fixture does not clear them.
  StopCaptions();
}

// Levels above 15 count as 15 rather than spilling into the next channel;
// the work slot is released again.
TEST_F(StageOpcodes, TranslucentBoxLevelsAreHeld) {
  const int slot = kSlotScreenImage;
  FillSlotColor(slot, 0);
  Rect r{4, 4, 8, 8};
  ASSERT_EQ(DrawTranslucentBox(&r, 15, slot, 15, 0, 0), 1u);
  EXPECT_EQ(ReadSurfacePixel(GetSlotSurface(slot), 5, 5) & 0xFFFFFF, 0xFE0000u);
  // The box ends at 8, so (9, 9) must keep the black fill.
  EXPECT_EQ(ReadSurfacePixel(GetSlotSurface(slot), 9, 9) & 0xFFFFFF, 0u);
  ASSERT_EQ(DrawTranslucentBox(&r, 99, slot, 0, 40, 0), 1u);
  // With four bits to a channel, 40 is 8 plus 2 * 16, and that 2 would land in red. The first box
  // left red at this pixel, so a zero also shows that strength 99 covers it fully, as 15 does.
  EXPECT_EQ(ReadSurfacePixel(GetSlotSurface(slot), 5, 5) & 0xFF0000, 0u) << "green 40 must not reach red";
  // Checked after two boxes, so neither call may leave its work surface behind.
  EXPECT_EQ(GetSlotSurface(kSlotTranslucentBox), nullptr);
}

}  // namespace
