// Records on the main path: the sample story is started as the program
// starts it, each row's script is assembled into its installation folder and
// run pass by pass on the fixed-step clock, and the state the record writes
// is checked. Every script ends with a mark (variable 700 = 1) and a long
// pause, so a row sees whether the record ended its frame or let the script
// go on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "message/backlog.h"
#include "message/glyph_fade.h"
#include "state/message_state.h"
#include "message/voices.h"
#include "platform/files/arc_writer.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_writer.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/sound/sound_system.h"
#include "screens/backlog_screen.h"
#include "screens/game_startup.h"
#include "screens/input_routing_actions.h"
#include "screens/save_files.h"
#include "screens/screen_framework.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/depth_picture.h"
#include "screens/frame_composer.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/transitions.h"
#include "script/vm/click_map.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_se_channels.h"
#include "screens/game_tick.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/display_fixture.h"
#include "support/temp_xdg.h"

namespace {

// Script() writes this number as a literal in the line it appends, so the two must change
// together.
constexpr int kMark = 700;  // set by the line after the record

// The pictures the sample story has no use for: an overlay with its mask and
// a rule mask, in the patch archive the game looks in first.
std::vector<u8> Picture(u32 w, u32 h, u8 r, u8 g, u8 b) {
  // Pixels are built as interleaved RGB, three bytes each, and PlanesFromRgb then rearranges them
  // into the separate colour planes ZelBuild takes. A failure is reported with the builder's own
  // message, and the bytes are returned even then.
  std::vector<u8> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  std::vector<u8> bytes;
  std::string err;
  EXPECT_TRUE(ZelBuild("ZELF", 24, {{w, h, 0, 0, 0, PlanesFromRgb(rgb.data(), w, h), {}}}, &bytes, &err)) << err;
  return bytes;
}
// A mask is an 8-bit picture with one byte per pixel and a grey palette. Here the whole area has
// the same level, so no position in it behaves differently from another.
std::vector<u8> Mask(u32 w, u32 h, u8 level) {
  std::vector<u8> bytes;
  std::string err;
  EXPECT_TRUE(ZelBuild("ZELF", 8, {{w, h, 0, 0, 0, std::vector<u8>(size_t(w) * h, level), GreyPalette()}}, &bytes,
                       &err))
      << err;
  return bytes;
}

// SetUp makes the folder once per test, while RunRows starts and stops the whole game for each row
// inside it. Rows therefore share the archives on disk but get a new save folder, display and
// sound system. The row script has one fixed file name and is replaced by the next row.
class RecordRows : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kelt_rows_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The sample story's archives, linked where the file system allows (the
    // game refuses a symbolic link that leads out of its folder), else copied:
    // the rows write only their own files.
    for (const auto& e : std::filesystem::directory_iterator(KELT_DEMO_DIR)) {
      const std::filesystem::path to = std::filesystem::path(dir_) / e.path().filename();
      // With an error code the link call reports failure instead of throwing, for example when the
      // temporary folder is on another file system, and the copy takes over. The copy has no error
      // code, so its failure does throw.
      std::error_code ec;
      std::filesystem::create_hard_link(e.path(), to, ec);
      if (ec) std::filesystem::copy_file(e.path(), to);
    }
    std::vector<u8> arc;
    std::string err;
    // Scripts name these without an extension: "glass" stands for the picture and the mask of the
    // same 64x32 size, "rule" for the mask that covers the full 1280x720 screen.
    ASSERT_TRUE(ArcBuild({{"glass.zel", Picture(64, 32, 40, 200, 90)},
                          {"glass.msk", Mask(64, 32, 255)},
                          {"rule.msk", Mask(1280, 720, 128)}},
                         &arc, &err))
        << err;
    ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/CHIP+.ARC", arc.data(), arc.size()));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The game as the program starts it, over the folder, with its sound and its
  // own save folder, on a clock of 15 ms passes.
  void StartGame() {
    home_ = std::make_unique<TempXdgHome>();
    // The copy is taken before the assignments below change the settings, because StopGame puts
    // this copy back.
    settings_ = GameSettings;
    // The gates the program runs with, whatever an earlier test put there.
    ScriptGateSeProbe = IsAwaitedSePlaying;
    ScriptGateAnimProbe = IsPlaneAnimationRunning;
    window_ = CreateTestWindow(1280, 720);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    GameSettings.InstallType = 2;
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
    snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", dir_.c_str());
    GameSettings.EffectSkip = 0;
    GameSettings.MsgSpeed = 3;
    // The step has to equal the 15 that Pass hands to TickGameState and DrawFrame; otherwise the
    // elapsed time given to the game and the clock it reads would drift apart.
    HostClockSetFixedStep(15);
    SoundSystemObject = InitSoundSystem(new SoundSystem(), nullptr, 0);
    // The display and the sound system are up before the game is initialised on them, and StopGame
    // takes them down in the reverse order. The START script named here gives way to the row's own
    // script when Script() loads it.
    ASSERT_EQ(InitGame(nullptr, "START", 0), 1);
    QuitRequested = 0;
  }
  void StopGame() {
    // A screen a row opened holds the game clock: it runs again for whatever comes next.
    ResumeGameClock(0);
    // The game shuts down while its sound system, display and window still exist. The window goes
    // after the display that was initialised on it, and the save folder goes last, so a write made
    // during shutdown would still land in the temporary home.
    ShutdownGame();
    DeleteSoundSystem(SoundSystemObject);
    SoundSystemObject = nullptr;
    SetCurrentFolder(nullptr);
    HostClockSetFixedStep(0);
    ReleaseDisplay();
    DestroyTestWindow(window_);
    window_ = nullptr;
    QuitRequested = 0;
    // What the process keeps beyond one start goes back for the tests after these.
    GameSettings = settings_;
    ModeIconsHeld = 0;
    ClearGlyphFades();
    home_.reset();
  }
  // Assembles the record's lines, the mark and the pause, and loads them.
  void Script(const std::string& lines) {
    std::vector<std::string> errors;
    // The leading line break is needed because the rows' text does not end with one; without it
    // the mark would join the record's last line. The pause of 30000 ms lasts 2000 passes of 15
    // ms, far beyond the 400 that UntilClickWait may run, so no row reaches the end of the script.
    const std::vector<u8> file = AssembleScriptFile(lines + "\nvar 1, 700, 0, 1\npause 30000\n", &errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/row.zsr", file.data(), file.size()));
    ASSERT_EQ(LoadScript("row"), 1);
  }
  // One main-loop pass of game work; without draw the frame is not composed.
  static void Pass(bool draw = true) {
    // The clock is read once and stands still until HostClockEndPass, so the tick, the script and
    // the drawing share one time. The script runs after the tick and before the drawing, which
    // means a composed frame already sees what the record wrote, and may move it on.
    const u32 now = HostTimeMs();
    AdvanceSoundClock(now);
    TickGameState(15, now);
    RunScript(now, 0);
    if (draw) DrawFrame(15, now, 0);
    HostClockEndPass();
  }
  static void UntilClickWait() {
    // 400 passes are 6000 ms of game time, a bound that turns a message that never finishes into a
    // failure instead of an endless loop. The failure is not fatal, so the caller goes on with its
    // remaining checks.
    for (int i = 0; i < 400; ++i) {
      Pass();
      if (MessageState.active && MessageState.typed && MessageState.waiting) return;
    }
    ADD_FAILURE() << "the message never waited for its click";
  }

  // The setup may be null but the check may not, as RunRows calls it without asking. With 0 passes
  // the script is only loaded, and the check drives the passes itself. Without drawing, the check
  // sees values as the record left them, before a composed frame can change them.
  struct Row {
    const char* what;
    std::string lines;
    std::function<void()> before;  // with the game started, before the script loads
    int passes;
    bool draw;
    std::function<void(u32 recordNow)> check;
  };
  void RunRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      StartGame();
      // A failed ASSERT inside StartGame leaves only that function, so the outcome has to be asked
      // for here before anything uses the game.
      if (HasFatalFailure()) return;
      // The setup has to follow StartGame, which writes settings of its own: an EffectSkip of 1
      // set earlier would be back at 0 by now. It also has to precede the first pass, in which the
      // record runs.
      if (r.before) r.before();
      Script(r.lines);
      // Taken before the first pass, this is the same time that pass reads, since the clock moves
      // only when a pass ends. The checks can therefore compare a record's start time for
      // equality, without a tolerance.
      const u32 recordNow = HostTimeMs();
      // A fatal failure in the setup or in loading the script skips the passes, but the check and
      // StopGame still run.
      for (int i = 0; i < r.passes && !HasFatalFailure(); ++i) Pass(r.draw);
      r.check(recordNow);
      StopGame();
    }
  }

  std::unique_ptr<TempXdgHome> home_;
  GameSettingsBlock settings_;  // the process's settings, put back after each row
  std::string dir_;
  HostWindow* window_ = nullptr;
};

// After a single pass, true means the script went on past the record within the same frame; false
// means the record ended the frame or is still waiting.
bool Marked() { return GetScriptVar(kMark) == 1; }

// Plane and picture records.
TEST_F(RecordRows, PlaneRecords) {
  const u32 kGrey = 0x505050;  // the same in either byte order
  RunRows({
      {"47 mode 2: the screen image is the shown capture, the window and the choice fade stop, the icons are held",
       "bg_mode 2",
       [&] {
         // The setup gives each value the opposite of what the record should leave, so a record
         // that did nothing would fail. The window and the fade are switched on and the screen
         // image gets a known colour to be found again in the shown capture.
         FillSlotColor(kSlotScreenImage, kGrey);
         MessageWindowState.visible = MessageWindowState.animating = 1;
         ChoiceFadeState.active = 1;
         TransitionState.on = 0;
       },
       1, false,
       [&](u32) {
         // The mask drops the top byte of the pixel, which is no part of the colour being
         // compared.
         EXPECT_EQ(ReadSurfacePixel(GetSlotSurface(int(TransitionState.shownSlot)), 640, 360) & 0xFFFFFF, kGrey);
         EXPECT_EQ(MessageWindowState.visible, 0u);
         EXPECT_EQ(MessageWindowState.animating, 0u);
         EXPECT_EQ(ChoiceFadeState.active, 0u);
         EXPECT_EQ(ModeIconsHeld, 1u);
         EXPECT_TRUE(Marked());
       }},
      {"47 mode 0: no background, black", "bg_mode 0",
       [] { StagePlanes[0].present = 1, StagePlanes[0].fillColour = 0xFFFFFF; }, 1, true,
       [](u32) {
         EXPECT_EQ(StagePlanes[0].present, 0u);
         EXPECT_EQ(StagePlanes[0].fillColour, 0u);
       }},
      {"47 mode 1: the background shows", "bg_mode 1", [] { StagePlanes[0].present = 0; }, 1, true,
       [](u32) { EXPECT_EQ(StagePlanes[0].present, 1u); }},
      {"49: sprite 1 is plane 2", "sprite 0, 100, 100, 0, 0, 1, \"mina\"\nsprite_show 0, 0", nullptr, 1, true,
       [](u32) {
         // Sprite numbers in a script are one below the plane index, since plane 0 is the
         // background: sprite 0 is StagePlanes[1], and sprite 2 in the next row is StagePlanes[3].
         EXPECT_EQ(StagePlanes[1].present, 0u);
         EXPECT_TRUE(Marked());
       }},
      {"63: additive on plane 3", "sprite_additive 2, 1", nullptr, 1, true,
       [](u32) { EXPECT_EQ(StagePlanes[3].additive, 1u); }},
      {"65: the scale centre, and a transformed sprite's bounds made again",
       "sprite 0, 100, 100, 0, 0, 1, \"mina\"\nsprite_transform 0, 150, 150, 0\nscale_anchor 1\nscale_centre 400, 300",
       nullptr, 1, false,
       [](u32) {
         EXPECT_EQ(PlaneScaleCentre.x, 400);
         EXPECT_EQ(PlaneScaleCentre.y, 300);
         EXPECT_EQ(StagePlanes[1].transformOn, 1u);
         // This row composes no frame, so the flag is seen as the script left it.
         EXPECT_EQ(StagePlanes[1].transformDirty, 1u);
         EXPECT_EQ(PlaneScaleAnchor, 1u);
       }},
      {"69: the scale anchor", "scale_anchor 1", [] { PlaneScaleAnchor = 0; }, 1, true,
       [](u32) { EXPECT_EQ(PlaneScaleAnchor, 1u); }},
      {"a0: the background's source rectangle", "bg 0, 0, 0, 0, \"bg_hill\"\nbg_pos 40, 30, 0", nullptr, 1, true,
       [](u32) {
         // The record gives only the top left corner, and the rectangle keeps the screen's size:
         // 40 + 1280 = 1320 and 30 + 720 = 750.
         const Rect& r = StagePlanes[0].srcRect;
         EXPECT_EQ(r.left, 40);
         EXPECT_EQ(r.top, 30);
         EXPECT_EQ(r.right, 1320);
         EXPECT_EQ(r.bottom, 750);
       }},
      {"b1: the zoom target", "zoom_target 300, 200", nullptr, 1, true,
       [](u32) {
         EXPECT_EQ(ZoomTarget.x, 300);
         EXPECT_EQ(ZoomTarget.y, 200);
       }},
      {"b9: the tone of the next picture on sprite 2", "tone_mode 2, 3", nullptr, 1, true,
       [](u32) { EXPECT_EQ(PlaneToneModes[2], 3u); }},
      {"eb: the depth picture goes", "depth_load 0, \"branches\"\ndepth_free", nullptr, 1, true,
       [](u32) {
         EXPECT_EQ(DepthPicture.on, 0u);
         EXPECT_TRUE(Marked());
       }},
      {"55: the rule mask goes", "rule_mask \"rule\"\nrule_mask_free", nullptr, 1, true,
       [](u32) {
         EXPECT_EQ(TransitionRuleMask.loaded, 0u);
         EXPECT_EQ(TransitionRuleMask.name[0], 0);
       }},
      {"4c: the motion starts at the record's time and ends the frame",
       "sprite 0, 100, 100, 0, 0, 1, \"mina\"\nmotion_define 1, 240, 0, 300, 0, 0, 0\nmotion_start 0, 1, 0, 0",
       nullptr, 1, true,
       [](u32 t) {
         EXPECT_EQ(PlaneMotionState.on, 1u);
         // The start time equals the time taken before the pass, so the motion counts from the
         // frame in which its record ran.
         EXPECT_EQ(PlaneMotionState.startTime, t);
         EXPECT_EQ(PlaneMotionState.easing, 1u);
         EXPECT_FALSE(Marked());
         // 40 further passes are 600 ms, by which time the motion is over. The sprite began at 100
         // and moves by 240, so its left edge rests at 340, and the script has meanwhile reached
         // the mark.
         for (int i = 0; i < 40; ++i) Pass();
         EXPECT_EQ(PlaneMotionState.on, 0u);
         EXPECT_EQ(StagePlanes[1].dstRect.left, 340);
         EXPECT_TRUE(Marked());
       }},
      {"67: the tweens start and end the frame",
       "sprite 1, 100, 100, 0, 0, 1, \"mina\"\ntween_define 2, 80, 80, 0, 0, 300, 0, 0, 0\ntween_start 0, 2, 0, 0",
       nullptr, 1, true,
       [](u32 t) {
         EXPECT_EQ(PlaneTweenState.on, 1u);
         EXPECT_EQ(PlaneTweenState.startTime, t);
         // The easing is the second value of the start record: 2 here, and 1 in the motion row
         // above.
         EXPECT_EQ(PlaneTweenState.easing, 2u);
         EXPECT_FALSE(Marked());
       }},
      {"70: motion and tweens start together",
       "sprite 0, 100, 100, 0, 0, 1, \"mina\"\nmotion_define 1, 40, 0, 300, 0, 0, 0\n"
       "tween_define 1, 80, 80, 0, 0, 300, 0, 0, 0\nmotion_tween_start 0, 0, 0, 0",
       nullptr, 1, true,
       [](u32 t) {
         EXPECT_EQ(PlaneMotionState.on, 1u);
         EXPECT_EQ(PlaneTweenState.on, 1u);
         // Both parts carry the same start time, which keeps the movement and the change of size
         // in step.
         EXPECT_EQ(PlaneMotionState.startTime, t);
         EXPECT_EQ(PlaneTweenState.startTime, t);
         EXPECT_FALSE(Marked());
       }},
  });
}

// Overlay, view, tint, click-map and sound records.
TEST_F(RecordRows, EffectAndSoundRecords) {
  RunRows({
      {"53 flags 3: x and y from variables 600 and 601", "overlay_load 3, 600, 601, \"glass\"",
       [] { SetScriptVar(600, 100), SetScriptVar(601, 50); }, 1, true,
       [](u32) {
         EXPECT_EQ(OverlayPicture.on, 1u);
         // The flags choose the source of each coordinate: bit 0 reads x from a variable and bit 1
         // reads y. With 3 the numbers 600 and 601 are variable indices, giving 100 and 50.
         EXPECT_EQ(OverlayPicture.x, 100);
         EXPECT_EQ(OverlayPicture.y, 50);
         EXPECT_EQ(OverlayPicture.reserved, 0u);
       }},
      {"53 flags 1: x from variable 600, y as given", "overlay_load 1, 600, 601, \"glass\"",
       [] { SetScriptVar(600, 100), SetScriptVar(601, 50); }, 1, true,
       [](u32) {
         EXPECT_EQ(OverlayPicture.x, 100);
         // Only bit 0 is set, so 601 is taken as the coordinate itself although variable 601 holds
         // 50.
         EXPECT_EQ(OverlayPicture.y, 601);
       }},
      {"53 flags 0: as given", "overlay_load 0, 600, 601, \"glass\"", nullptr, 1, true,
       [](u32) {
         EXPECT_EQ(OverlayPicture.x, 600);
         EXPECT_EQ(OverlayPicture.y, 601);
       }},
      {"53: a picture that is missing is named and the story goes on", "overlay_load 0, 0, 0, \"nothing\"", nullptr, 1,
       true,
       [](u32) {
         EXPECT_EQ(OverlayPicture.on, 0u);
         EXPECT_TRUE(Marked());
       }},
      {"57: the slide from where the overlay is", "overlay_load 0, 10, 20, \"glass\"\noverlay_slide 300, 200, 1000",
       nullptr, 1, true,
       [](u32 t) {
         // The slide record names only the target and the duration; the starting point is copied
         // from the overlay's position when the record runs. Unlike a plane motion it does not end
         // the frame, so the mark is already set.
         const OverlaySlide& s = OverlayPicture.slide;
         EXPECT_EQ(s.moving, 1u);
         EXPECT_EQ(s.startTime, t);
         EXPECT_EQ(s.fromX, 10);
         EXPECT_EQ(s.fromY, 20);
         EXPECT_EQ(s.toX, 300);
         EXPECT_EQ(s.toY, 200);
         EXPECT_EQ(s.durationMs, 1000u);
         EXPECT_TRUE(Marked());
       }},
      {"77: the view's source pans from where it is and the frame ends", "view_pan 110, 70, 500",
       [] {
         ViewState.on = 1;  // a view that is off takes its pan at once
         ViewState.full = Rect{0, 0, 400, 300};
         ViewState.src = Rect{10, 20, 210, 120};
       },
       1, true,
       [](u32 t) {
         EXPECT_EQ(ViewState.tween1On, 1u);
         // The tween keeps the starting corner and the distance, not the target: from 10 to 110 is
         // 100 across, from 20 to 70 is 50 down.
         EXPECT_EQ(ViewState.tween1X0, 10);
         EXPECT_EQ(ViewState.tween1Y0, 20);
         EXPECT_EQ(ViewState.tween1Dx, 100);
         EXPECT_EQ(ViewState.tween1Dy, 50);
         EXPECT_EQ(ViewState.tween1DurationMs, 500u);
         EXPECT_EQ(ViewState.tween1StartTime, t);
         EXPECT_FALSE(Marked());
       }},
      {"78: the tint on, its counter endless over the cycle", "tint_on 20, 128, 1, 0x00FF00",
       [] { ScreenTintState.reserved1 = 7; }, 1, false,
       [](u32) {
         const ScreenTintStateBlock& t = ScreenTintState;
         EXPECT_EQ(t.on, 1u);
         EXPECT_EQ(t.cycle, 20u);
         EXPECT_EQ(t.amount, 128);
         EXPECT_EQ(t.additive, 1u);
         EXPECT_EQ(t.colour, 0x00FF00u);
         EXPECT_EQ(t.alpha, 0u);
         // The counter runs to 100 times the record's cycle, so 20 becomes 2000, and a loop count
         // of -1 makes it repeat without end. The alpha is still 0 because no frame has been
         // composed.
         EXPECT_EQ(ScreenTintCounter.end, 2000u);
         EXPECT_EQ(ScreenTintCounter.loops, -1);
         EXPECT_EQ(ScreenTintCounter.active, 1u);
       }},
      {"78 with the effect skip on: no tint", "tint_on 20, 128, 1, 0x00FF00", [] { GameSettings.EffectSkip = 1; },
       1, true,
       [](u32) {
         EXPECT_EQ(ScreenTintState.on, 0u);
         GameSettings.EffectSkip = 0;
       }},
      {"50: the click map loads", "clickmap_load \"crossing\"", nullptr, 1, true,
       [](u32) {
         EXPECT_EQ(ClickMapLoaded(), 1);
         EXPECT_TRUE(Marked());
       }},
      {"51: the chosen and current regions into two variables, and the frame ends", "clickmap_read 710, 711",
       [] {
         // The map is loaded directly, so the script holds nothing but the read. It comes from the
         // sample story's archives, as the patch archive made in SetUp has no such entry. The two
         // regions are set after the load, with different values so that swapped variables would
         // show.
         ASSERT_EQ(LoadClickMap("crossing.tbl", ResolveImageArchive("crossing.tbl")), 1);
         ClickMap.chosen = 2;
         ClickMap.current = 3;
       },
       1, false,
       [](u32) {
         EXPECT_EQ(GetScriptVar(710), 2);
         EXPECT_EQ(GetScriptVar(711), 3);
         EXPECT_FALSE(Marked());
       }},
      {"52: the click map goes", "clickmap_load \"crossing\"\nclickmap_free 0", nullptr, 1, true,
       [](u32) {
         EXPECT_EQ(ClickMapLoaded(), 0);
         EXPECT_TRUE(Marked());
       }},
      {"32: the script waits for the volume tween of a playing channel",
       "se 1, -1, 0, 0, 0, 8, 0, 0, 0, \"WIND\"\nse_volume 1, 2, 300\nse_volume_wait 1", nullptr, 1, true,
       [](u32) {
         EXPECT_EQ(ScriptSeChannels[1].awaitFade, 1u);
         EXPECT_FALSE(Marked());
         // The loop ends as soon as the mark appears and gives up after 40 passes, or 600 ms, so a
         // wait that never ends fails the next check. The wait flag has to be down again by the
         // time the script has moved on.
         for (int i = 0; i < 40 && !Marked(); ++i) Pass();
         EXPECT_TRUE(Marked());
         EXPECT_EQ(ScriptSeChannels[1].awaitFade, 0u);
       }},
  });
}

// The message bar's buttons over a message waiting for its click.
TEST_F(RecordRows, BarActions) {
  // The voice record stands before the message so that the page has a voice, which the row for
  // button 9 replays. The rows share this script and run no passes of their own; each check first
  // brings the message to its click wait and then presses.
  const char* line = "voice 0, -1, 0, 0, 0, 0, \"MINA_0001\"\nsay 1, 0, 3, 0, \"ミナ\", \"おはよう。%K\"";
  auto press = [](u32 id) { RunBarButton(id, HostTimeMs()); };
  RunRows({
      {"1: a quick save", line, nullptr, 0, true,
       [&](u32) {
         UntilClickWait();
         press(1);
         // The save folder is new for this row, so the first quick save is also the newest, and it
         // takes slot 101.
         EXPECT_EQ(FindNewestQuickSaveSlot(), 101);
         EXPECT_EQ(QuickSaveExists, 1u);
       }},
      {"2: the load request for the newest quick save and its question", line, [] { GameSettings.Dialog = 1; }, 0,
       true,
       [&](u32) {
         UntilClickWait();
         // The quick save comes first because button 2 needs one to ask for. The Dialog setting
         // made in the setup is what lets the question appear before the load.
         press(1);
         press(2);
         EXPECT_EQ(SystemUiFlags.Load, 1u);
         EXPECT_EQ(SystemUiFlags.RequestSlot, 101u);
         EXPECT_EQ(YesNoOpen, 1u);
         EXPECT_EQ(YesNoDialogState.kind, i32(kYesNoQuickLoad)) << "a load of quick slot 101 asks its own question";
         // The question is closed unanswered and the request withdrawn, so no load is pending when
         // the game is stopped.
         CloseYesNo();
         YesNoOpen = 0;
         SystemUiFlags.Load = 0;
       }},
      {"3: the save screen", line, nullptr, 0, true,
       [&](u32) {
         UntilClickWait();
         press(3);
         EXPECT_EQ(SystemUiFlags.SaveScreenOpen, 1u);
       }},
      {"4: the load screen, once a save exists", line, nullptr, 0, true,
       [&](u32) {
         UntilClickWait();
         // The same button is pressed before and after a quick save, with nothing else changed
         // between, so it must be the save that lets the screen open.
         press(4);
         EXPECT_EQ(SystemUiFlags.LoadScreenOpen, 0u) << "no save yet";
         press(1);
         press(4);
         EXPECT_EQ(SystemUiFlags.LoadScreenOpen, 1u);
       }},
      {"5: the backlog screen", line, nullptr, 0, true,
       [&](u32) {
         UntilClickWait();
         press(5);
         EXPECT_EQ(BacklogScreenOpen, 1u);
         EXPECT_EQ(Backlog.screenOpen, 1u);
         // Opening raises two flags, one for the screen and one in the backlog itself; this row
         // also checks that closing lowers the backlog's own.
         CloseBacklogScreen();
         EXPECT_EQ(Backlog.screenOpen, 0u);
       }},
      {"6: the settings screen", line, nullptr, 0, true,
       [&](u32) {
         UntilClickWait();
         press(6);
         EXPECT_EQ(ConfigOpen, 1u);
       }},
      {"9: the page's voice again, on the other bank", line, nullptr, 0, true,
       [&](u32) {
         UntilClickWait();
         ASSERT_EQ(CanReplayPageVoice(), 1);
         // The bank is read before the press because the replay switches it. There are two, 0 and
         // 1, so 1 - bank is the other one.
         const u32 bank = VoiceBank;
         press(9);
         EXPECT_EQ(VoiceBank, 1 - bank);
         // VoiceBank is read again here and already names the new bank. Each bank spans four
         // channels, so the replayed voice is looked for on channel 0 or channel 4.
         EXPECT_TRUE(IsSoundSlotPlaying(VoiceChannelSlot(int(4 * VoiceBank))));
       }},
  });
}

}  // namespace
