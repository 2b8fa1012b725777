// The return to the title over the sample story: what a play-through
// leaves behind is cleared, what belongs to the player is kept; and the
// framework's clock, backdrop and clipboard text.
#include "screens/return_to_title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/message_state.h"
#include "platform/files/arc_writer.h"
#include "platform/files/zel_writer.h"
#include "platform/graphics/display_device.h"
#include "platform/host/host_files.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_events.h"
#include "platform/host/sjis.h"
#include "screens/auto_save.h"
#include "screens/game_startup.h"
#include "state/keyword_flags.h"
#include "screens/screen_framework.h"
#include "screens/system_data.h"
#include "platform/graphics/system_pictures.h"
#include "screens/system_requests.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/crosshairs.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_file.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/demo_game.h"
#include "support/temp_xdg.h"

namespace {

// Each test runs on a demo game of its own. GoogleTest builds a new fixture per test, so home_
// exists before SetUp starts the game and is destroyed only after TearDown has stopped it.
class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = StartDemoGame();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The pause test drives the clock by hand. Releasing it here covers every way a test body can
    // end, an early return from a failed ASSERT included.
    HostClockRelease();
    StopDemoGame(window_);
    WindowMessage m;
    // Runs until the queue is empty, so that messages left by this test or by the stop are not
    // read by the next one.
    while (HostPeekMessage(&m, true)) {
    }
  }
  TempXdgHome home_;
  HostWindow* window_ = nullptr;
};

TEST_F(Framework, TheTitleClearsThePlayThroughAndKeepsThePlayersOwn) {
  // Each row's word gets `set` before the return and must read `after` once it is done. Text size
  // goes to 100 rather than 0, and a row whose two values are equal, such as the sprite filter, is
  // one the return must leave alone.
  struct Word {
    const char* what;
    u32* word;
    u32 set, after;
  } words[] = {
      {"choice menu open", &ChoiceMenu.open, 1, 0},
      {"script timer wait", &ScriptTimer.waiting, 1, 0},
      {"auto mode", &AutoModeState.autoMode, 1, 0},
      {"skip", &MessageState.skip, 1, 0},
      {"read-skip", &MessageState.readSkip, 1, 0},
      {"message active", &MessageState.active, 1, 0},
      {"message waiting", &MessageState.waiting, 1, 0},
      {"hidden by user", &MessageState.hiddenByUser, 1, 0},
      {"timed typing", &MessageState.timedOn, 1, 0},
      {"text size", &MessageState.sizePercent, 150, 100},
      {"call depth", &ScriptCallStack.depth, 2, 0},
      {"auto save asked", &AutoSaveRequested, 1, 0},
      {"effect A", &PlaneMotionState.on, 1, 0},
      {"effect B", &PlaneTweenState.on, 1, 0},
      {"view", &ViewState.on, 1, 0},
      {"sprite present", &StagePlanes[2].present, 1, 0},
      {"sprite motion", &StagePlanes[2].motionOn, 1, 0},
      {"sprite transform", &StagePlanes[2].transformOn, 1, 0},
      {"background present", &StagePlanes[0].present, 1, 0},
      {"novel mode", &NovelPageState.novelMode, 1, 0},
      {"crosshair", &Crosshairs[3].on, 1, 0},
      {"crosshair ring", &Crosshairs[3].ring, 1, 0},
      {"crosshair glide", &Crosshairs[3].glide.active, 1, 0},
      // The mouths, the effect channels (a save at the title would start an
      // old loop again) and the tones the script gave the sprites.
      {"mouth of voice 2", &LipSync[1].started, 1, 0},
      {"voice 1 active", &LipSync[0].active, 1, 0},
      {"sound-effect channel playing", &ScriptSeChannels[1].playing, 1, 0},
      {"sound-effect channel looping", &ScriptSeChannels[1].endless, 1, 0},
      {"sprite tone", &PlaneToneModes[3], 19, 0},
      // Kept: the plane's placement lies outside what the return clears.
      {"sprite filter", &StagePlanes[2].filterKind, 1, 1},
  };
  for (const Word& w : words) *w.word = w.set;
  ScreenEffectState.kind = 3;
  Crosshairs[3].x = 700;
  Crosshairs[3].y = 90;
  StagePlanes[2].xScale = 2.0;
  std::strcpy(StagePlanes[2].name, "st_mina01");
  StagePlanes[2].srcRect = Rect{1, 2, 3, 4};
  // The check further down proves a reset only while MsgPosDefault[1] differs from this 100.
  GameSettings.MsgPos[1] = 100;
  // Script variables are not all treated alike: these two must come back as 0, while 1500, set
  // below, must still hold 77.
  SetScriptVar(kVarTimedTyping, 1);
  SetScriptVar(kVarFilterMode, 4);
  // The player's own: global variables, read marks and keyword flags.
  SetScriptVar(1500, 77);
  ReadFlags[5][3] = 0x10;
  KeywordReadFlags[7] = 2;
  PlayTime.totalMs = 123456;

  std::strcpy(ScriptSeChannels[1].name, "WIND.ogg");
  // 1 means the title script was loaded, 0 that it was not. An ASSERT, because the checks below
  // make sense only after a completed return.
  ASSERT_EQ(GoToTitle(0), 1);
  for (const Word& w : words) EXPECT_EQ(*w.word, w.after) << w.what;
  EXPECT_EQ(ScriptSeChannels[1].name[0], 0);
  EXPECT_EQ(ScreenEffectState.kind, 0);
  // A crosshair switched off keeps its target: the next glide starts there.
  EXPECT_EQ(Crosshairs[3].x, 700);
  EXPECT_EQ(Crosshairs[3].y, 90);
  EXPECT_EQ(StagePlanes[2].xScale, 0.0) << "the scales stay 0 until a picture is loaded";
  EXPECT_EQ(StagePlanes[2].name[0], 0);
  // The third of the values 1, 2, 3, 4 given above: the source rectangle survives although the
  // name and the scales beside it are cleared.
  EXPECT_EQ(StagePlanes[2].srcRect.right, 3);
  EXPECT_EQ(GameSettings.MsgPos[1], MsgPosDefault[1]);
  EXPECT_EQ(GetScriptVar(kVarTimedTyping), 0);
  EXPECT_EQ(GetScriptVar(kVarFilterMode), 0);
  EXPECT_EQ(GetScriptVar(1500), 77);
  EXPECT_EQ(ReadFlags[5][3], 0x10);
  EXPECT_EQ(KeywordReadFlags[7], 2);
  EXPECT_EQ(PlayTime.totalMs, 123456u);
  // The title script is in place with its offset at 0, so it will run from its beginning.
  EXPECT_STREQ(ScriptState.name, "title");
  EXPECT_EQ(ScriptState.ip, 0u);
}

TEST_F(Framework, TheWindowFadesOutUnlessTheQuestionCameFromAScreen) {
  // Only the row with all three conditions at 0 expects a fade. Each other row raises a single
  // one, which shows that any of them alone is enough to suppress it.
  struct Case {
    int fromScreen;
    u32 novel, effectSkip;
    u32 animating;
  } cases[] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  for (const Case& c : cases) {
    // The passes share one game, so a fade begun by the first row would still read as animating in
    // the second, and `visible` was left at 0 by the pass before.
    MessageWindowState = MessageWindowStateBlock{};
    MessageWindowState.visible = 1;
    NovelPageState.novelMode = c.novel;
    GameSettings.EffectSkip = c.effectSkip;
    ASSERT_EQ(GoToTitle(c.fromScreen), 1);
    EXPECT_EQ(MessageWindowState.animating, c.animating) << c.fromScreen << c.novel << c.effectSkip;
    // Holds for the fading row too: the flag drops at once, and only `animating` tells that a fade
    // is under way.
    EXPECT_EQ(MessageWindowState.visible, 0u);
  }
  // The last row leaves this setting at 1.
  GameSettings.EffectSkip = 0;
}

// Without a title script the return fails and the program ends through the
// quit path; the file error is shown on the way.
TEST_F(Framework, AMissingTitleScriptEndsTheProgram) {
  // With the current folder moved to the temporary home and no install folder named, the title
  // script cannot be found.
  SetCurrentFolder(home_.root().c_str());
  GameSettings.InstallDir[0] = 0;
  EXPECT_EQ(GoToTitle(0), 0);
  // Sets up the state of a title question already answered with yes, so RunSystemRequest goes on
  // to the return without a dialog having to run.
  SystemUiFlags.Title = 1;
  YesNoDone = 1;
  YesNoDialogState.selection = kYesNoYes;
  YesNoDialogState.kind = kYesNoTitle;
  RunSystemRequest(nullptr);
  EXPECT_EQ(QuitRequested, 1u);
}

TEST_F(Framework, APauseKeepsItsFirstStartAndOneResumeEndsIt) {
  HostClockDrive(1000);
  PauseGameClock();
  HostClockDrive(1500);
  PauseGameClock();
  EXPECT_EQ(GamePaused, 1u);
  EXPECT_EQ(SystemUiFlags.PauseStartMs, 1000u) << "a second pause changes nothing";
  HostClockDrive(2000);
  ResumeGameClock(0);
  // Two pauses, one resume: the pause is a flag and not a count, which would still stand at 1
  // here. The further resume below must leave it at 0 as well.
  EXPECT_EQ(GamePaused, 0u);
  ResumeGameClock(0);
  EXPECT_EQ(GamePaused, 0u);
}

TEST_F(Framework, DialogBackdropIsFilteredUnlessVariable992IsSet) {
  for (u16 unfiltered : {0, 1}) {
    SetScriptVar(kVarAskBeforeQuit, unfiltered);
    // Cleared on each pass, so that the 1 checked below comes from this capture and not from the
    // one before.
    DialogBackdropReady = 0;
    const int slot = CaptureDialogBackdrop();
    EXPECT_EQ(slot, int(unfiltered ? TransitionState.shownSlot : TransitionState.nextSlot));
    EXPECT_EQ(DialogBackdropReady, 1u);
    // Both pixels are read at the same point and without their top byte, so only the colours are
    // compared.
    const u32 scene = ReadSurfacePixel(GetSlotSurface(kSlotScreenImage), 640, 360) & 0xFFFFFF;
    const u32 backdrop = ReadSurfacePixel(GetSlotSurface(kSlotDialogBackdrop), 640, 360) & 0xFFFFFF;
    if (unfiltered) EXPECT_EQ(backdrop, scene);
    else EXPECT_NE(backdrop, scene);
  }
  // Without the filter mask nothing is captured.
  DialogBackdropReady = 0;
  // The mask is a global that later captures need, hence the copy that is put back at the end.
  MaskBuffer kept = DialogFilterMask;
  DialogFilterMask = MaskBuffer{};
  EXPECT_EQ(CaptureDialogBackdrop(), 0);
  DialogFilterMask = kept;
}

// A screen picture with more frames than its band holds loads only the
// band; the message window's skin after the band keeps its picture. A mask
// that is not the size of its frame is refused.
TEST_F(Framework, MenuFramesStayInsideTheirBand) {
  // Pictures take three bytes a pixel and no palette, masks one byte and a grey palette: at 4 by 2
  // that is 24 bytes against 8.
  auto frame = [](u32 w, u32 h, bool mask) {
    return ZelWriteFrame{w, h, 0, 0, 0, std::vector<u8>(size_t(w) * h * (mask ? 1 : 3), 90),
                         mask ? GreyPalette() : std::vector<u8>{}};
  };
  std::vector<ZelWriteFrame> pictures, masks;
  // The count must stay above kSlotScreenFrames.count, or the load would never reach the band's
  // end.
  for (int i = 0; i < 103; ++i) pictures.push_back(frame(4, 2, false));
  masks.push_back(frame(4, 2, true));
  masks.push_back(frame(6, 2, true));  // frame 2's mask is wider than frame 2
  std::vector<u8> zel, msk, arc;
  std::string error;
  ASSERT_TRUE(ZelBuild("ZELF", 24, pictures, &zel, &error)) << error;
  ASSERT_TRUE(ZelBuild("ZELF", 8, masks, &msk, &error)) << error;
  ASSERT_TRUE(ArcBuild({{"many.zel", zel}, {"many.msk", msk}}, &arc, &error)) << error;
  const std::string dir = home_.root() + "/install";
  HostMakeDirs(dir);
  ASSERT_TRUE(HostWriteFileAtomic(dir + "/CHIP.ARC", arc.data(), arc.size()));
  snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir.c_str());
  SetCurrentFolder(dir.c_str());
  int skinW = 0, skinH = 0;
  // Taken before the load for comparison: a load running past the band would put a 4 by 2 frame
  // into this slot.
  ASSERT_EQ(GetSlotSize(kSlotSkinFrames.first, &skinW, &skinH), 1);
  ASSERT_EQ(LoadMenuPicture("many.zel"), 1);
  EXPECT_EQ(MenuFrames.count, u32(kSlotScreenFrames.count));
  int w = 0, h = 0;
  ASSERT_EQ(GetSlotSize(kSlotSkinFrames.first, &w, &h), 1);
  EXPECT_EQ(w, skinW);
  EXPECT_EQ(h, skinH);
  CaptureSceneForMenu(0, 0);
  // The same mask file is used twice. With 1 the call succeeds despite the file's second mask;
  // with 0 it meets that mask, 6 wide over a frame 4 wide, and the whole call gives 0.
  EXPECT_EQ(LoadMenuFrames("many.msk", 1, 255), 1) << "the base's own mask fits";
  EXPECT_EQ(LoadMenuFrames("many.msk", 0, 255), 0) << "frame 2's mask does not";
  for (int s = kSlotScreenFrames.first; s <= kSlotScreenFrames.Last(); ++s) ReleaseSlot(s);
}

// The text is script name, voice name and message, parted by tabs and ended by a newline. An empty
// voice name keeps its field, hence two tabs in a row. The message is held as Shift-JIS, so the
// results are converted before comparing.
TEST(ClipboardText, ScriptVoiceAndTheWholeLine) {
  std::strcpy(ScriptState.name, "morning");
  LastVoiceName[0] = 0;
  std::strcpy(MessageState.text, Utf8ToSjis("おはよう。").c_str());
  EXPECT_EQ(SjisToUtf8(ClipboardText()), "morning\t\tおはよう。\n");
  std::strcpy(LastVoiceName, "mina0001.ogg");
  EXPECT_EQ(SjisToUtf8(ClipboardText()), "morning\tmina0001.ogg\tおはよう。\n");
  // A message as long as its buffer is kept whole.
  std::memset(MessageState.text, 'a', sizeof MessageState.text - 1);
  MessageState.text[sizeof MessageState.text - 1] = 0;
  std::memset(LastVoiceName, 'v', sizeof LastVoiceName - 1);
  LastVoiceName[sizeof LastVoiceName - 1] = 0;
  const std::string text = ClipboardText();
  // 7 is the length of "morning", still set from above; the single ones are the two tabs and the
  // newline. The filler is ASCII, one byte a character, so the sizes simply add up.
  EXPECT_EQ(text.size(), 7 + 1 + (sizeof LastVoiceName - 1) + 1 + (sizeof MessageState.text - 1) + 1);
  // No fixture stands behind this test, so it empties the full buffers itself.
  LastVoiceName[0] = 0;
  std::memset(&MessageState, 0, sizeof MessageState);
}

}  // namespace
