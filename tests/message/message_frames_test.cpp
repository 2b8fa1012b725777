// Frames of the sample story's first morning, composed in-process by the
// frame composer over the story's own pictures and script, compared with
// reference pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "message/choice_window.h"
#include "message/glyph_fade.h"
#include "message/layout.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/files/arc_archive.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "state/shell_state.h"
#include "screens/frame_composer.h"
#include "state/user_settings.h"
#include "script/stage/stage_opcodes.h"
#include "script/stage/stage_waits.h"
#include "platform/input/input_dispatch.h"
#include "script/vm/choice_menu.h"
#include "script/vm/read_marks.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "screens/game_tick.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "support/display_fixture.h"
#include "support/png_compare.h"
#include "support/stage_scene.h"
#include "support/temp_xdg.h"

void AdvanceMessage();

namespace {

class StoryFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelt_story_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The sample story as the build made it once for every test; a copy,
    // since the game may write beside its archives.
    for (const auto& e : std::filesystem::directory_iterator(KELT_DEMO_DIR))
      if (e.path().extension() == ".ARC") std::filesystem::copy_file(e.path(), std::filesystem::path(dir_) / e.path().filename());
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    SetCurrentFolder(dir_.c_str());
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
    GameSettings.InstallType = 2;
    GameSettings.MsgSpeed = 3;  // a character a frame keeps the run short
    GameSettings.MsgAlpha = 9;
    GameSettings.MsgPos[0] = 0;
    GameSettings.MsgPos[1] = 496;
    GameSettings.EffectSkip = GameSettings.TextColor = GameSettings.FontEdge = 0;
    memset(&MessageState, 0, sizeof MessageState);
    NovelPageState = NovelPageStateBlock{};
    MessageWindowState = MessageWindowStateBlock{};
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    memset(ReadFlags, 0, sizeof ReadFlags);
    ClearGlyphFades();
    stage_scene::MakeStageSlots();
    stage_scene::MakeBackground(1280, 720);
    TransitionState = TransitionStateBlock{};
    TransitionState.shownSlot = kSlotCaptureFirst;
    TransitionState.nextSlot = kSlotCaptureSecond;
    ASSERT_EQ(TryLoadWindowSkin(0), 1);
    ASSERT_EQ(LoadClickWaitIcon(), 1);
    ASSERT_EQ(LoadNovelWindowPicture(), 1);
    ASSERT_EQ(LoadScript("morning"), 1);
    now_ = 10000;
    HostClockDrive(now_);
  }
  void TearDown() override {
    // The skin's pictures go with the display: a later test must not find it loaded.
    FreeWindowSkin();
    WindowSkin.frameCount = 0;
    WindowSkin.number = -1;
    HostClockRelease();
    UnloadScript();
    ReleaseDisplay();
    DestroyTestWindow(window_);
    const std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) {
    }
  }
  void Frame() {
    now_ += 15;
    HostClockDrive(now_);
    TickGameState(15, now_);
    RunScript(now_, 0);
    DrawFrame(15, now_, 0);
  }
  // Frames until the message waits for its click, typed and faded in.
  void UntilClickWait() {
    for (int i = 0; i < 2000; ++i) {
      Frame();
      if (MessageState.active && MessageState.typed && MessageState.waiting && !IsGlyphFadePending()) return;
    }
    FAIL() << "the message never finished typing";
  }
  void Click() { AdvanceMessage(); }
  void Compare(const char* ref) {
    // The click-wait icon at its first frame, whatever the typing took.
    ClickWaitIcon.frame = 0;
    ClickWaitIcon.lastStep = now_;
    Frame();
    ASSERT_EQ(ClickWaitIcon.frame, 0u);
    HostSurface* s = GetSlotSurface(kSlotScreenImage);
    ASSERT_NE(s, nullptr);
    std::vector<u8> rgb = XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), s->width, s->height, s->pitch);
    std::string message;
    EXPECT_TRUE(ComparePngWithTolerance(rgb, s->width, s->height, std::string("tests/message/ref/") + ref, 6,
                                        &message))
        << message;
  }
  TempXdgHome home_;
  std::string dir_;
  HostWindow* window_ = nullptr;
  u32 now_ = 0;
};

TEST_F(StoryFrames, TheWindowAndTheNovelPageAfterTyping) {
  UntilClickWait();
  EXPECT_EQ(MessageState.messageId, 1u);
  Compare("adv_name_ruby_colour.png");  // the name, the ruby over the sky and the blue word
  Click();
  UntilClickWait();
  EXPECT_EQ(MessageState.messageId, 2u);
  bool large = false;  // "風" is written at 150 %
  for (size_t i = 0; MessageState.text[i]; ++i) large |= LayoutSize(MessageState.layout[i]) == 150;
  EXPECT_TRUE(large) << "the second message enlarges a word";
  Click();
  UntilClickWait();
  EXPECT_EQ(MessageState.messageId, 3u);
  Compare("adv_two_lines_small.png");  // a red line, a break and smaller text
  Click();
  UntilClickWait();
  ASSERT_EQ(NovelPageState.novelMode, 1u);
  Click();
  UntilClickWait();
  EXPECT_EQ(MessageState.messageId, 5u);
  Compare("novel_page.png");  // two messages on the novel page over its window, one with a keyword link
  for (int m = 0; m < 3; ++m) {
    Click();
    UntilClickWait();
  }
  EXPECT_EQ(NovelPageState.novelMode, 0u);
  EXPECT_EQ(MessageState.messageId, 8u);
  Compare("adv_after_novel.png");  // back in the window
}

// The crossroads: the rows fade in over the message that the backlog keeps
// behind the menu, the highlighted row stands out, and after the choice the
// chosen row stays while the other fades out.
// The bell's link on the novel page (message 5) is hit again after the page
// is drawn again: after a screen took the list over for links of its own,
// typed or still typing, and after the page's record was emptied (as a load
// empties it) while the link was already revealed.
TEST_F(StoryFrames, ThePagesLinksComeBackWhenThePageIsDrawnAgain) {
  constexpr i32 kLinkX = 700, kLinkY = 80, kBell = 1;
  for (int m = 0; m < 4; ++m) {
    UntilClickWait();
    Click();
  }
  for (int i = 0; i < 100 && MessageState.messageId != 5; ++i) Frame();
  ASSERT_EQ(MessageState.messageId, 5u);
  int linkEnd = 0;  // the byte after the link
  for (int i = 0; MessageState.text[i]; ++i)
    if (MessageState.linkId[i] == kBell) linkEnd = i + 1;
  ASSERT_GT(linkEnd, 0);
  for (int i = 0; i < 500 && MessageState.charsShown <= u32(linkEnd); ++i) Frame();
  ASSERT_FALSE(MessageState.typed) << "the message typed whole before the check";
  ASSERT_EQ(LinkHitTest(kLinkX, kLinkY), kBell);
  struct Case {
    const char* name;
    void (*take)();
  } const cases[] = {{"a screen's own links", ClearLinkRects}, {"the page's record emptied", ClearPageLinkRects}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.take();
    EXPECT_EQ(LinkHitTest(kLinkX, kLinkY), -1);
    RenderMessageText(0);
    EXPECT_EQ(LinkHitTest(kLinkX, kLinkY), kBell);
  }
  UntilClickWait();
  ClearLinkRects();
  RenderMessageText(0);
  EXPECT_EQ(LinkHitTest(kLinkX, kLinkY), kBell) << "typed";
  Click();
  UntilClickWait();
  ClearLinkRects();
  RenderMessageText(0);
  EXPECT_EQ(LinkHitTest(kLinkX, kLinkY), kBell) << "an earlier message of the page";
}

TEST_F(StoryFrames, TheChoiceWindowFadesInShowsTheHighlightAndFadesOut) {
  ASSERT_EQ(LoadScript("crossroads"), 1);
  CursorState.gameY = 600;  // on the window: the bar is drawn
  UntilClickWait();
  Click();
  for (int i = 0; i < 100 && !ChoiceMenu.open; ++i) Frame();
  ASSERT_EQ(ChoiceMenu.open, 1u);
  ASSERT_EQ(ChoiceFadeState.active, 1u);
  for (int i = 0; i < 5; ++i) Frame();
  Compare("choice_fading_in.png");
  for (int i = 0; i < 30 && ChoiceFadeState.active; ++i) Frame();
  SetChoiceHighlight(1);
  Compare("choice_highlight.png");
  ASSERT_EQ(PickChoice(1), 1);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(ChoiceFadeState.active, 1u);
  Compare("choice_fading_out.png");
  CursorState.gameY = 0;
}

// Flat text (smoothing off) keeps its outline: the drawing gives the glyph
// renderer the layer, which is what asks for the outline copies.
TEST_F(StoryFrames, FlatTextKeepsItsOutline) {
  SmoothTextEnabled = 0;
  GameSettings.FontEdge = 1;
  UntilClickWait();
  HostSurface* s = GetSlotSurface(3);  // the window's text surface
  ASSERT_NE(s, nullptr);
  int outline = 0;
  for (int y = 0; y < s->height; ++y) {
    const u32* row = reinterpret_cast<const u32*>(static_cast<const u8*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < s->width; ++x) outline += (row[x] & 0xFFFFFF) == 0xFFA700;  // the flat outline colour
  }
  SmoothTextEnabled = 1;
  GameSettings.FontEdge = 0;
  EXPECT_GT(outline, 100);
}

// Page ends in novel mode, after a key wait or alone, go on to the next
// message at every text speed, whether the player clicks, skips or lets
// auto mode advance.
TEST_F(StoryFrames, NovelPageEndsNeverHoldTheStory) {
  const std::string source =
      "  novel 1\n"
      "  msg 1, 0, 0, \"一枚目。%K%O\"\n"
      "  msg 2, 0, 0, \"二枚目。%K%E\"\n"
      "  msg 3, 0, 0, \"三枚目。%O\"\n"
      "  msg 4, 0, 0, \"四枚目。%K\"\n"
      "  novel 0\n"
      "  msg 5, 0, 0, \"終わり。%K\"\n";
  std::vector<std::string> errors, warnings;
  std::vector<u8> file = AssembleScriptFile(source, &errors, &warnings);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/pageend.zsr", file.data(), file.size()));
  enum Advance { kClick, kSkip, kAuto };
  for (u32 speed = 0; speed <= 4; ++speed) {
    for (Advance how : {kClick, kSkip, kAuto}) {
      SCOPED_TRACE("speed " + std::to_string(speed) + " advance " + std::to_string(int(how)));
      GameSettings.MsgSpeed = speed;
      GameSettings.AutoMsg = 1;
      memset(&MessageState, 0, sizeof MessageState);
      NovelPageState = NovelPageStateBlock{};
      AutoModeState = AutoModeStateBlock{};
      ClearGlyphFades();
      ASSERT_EQ(LoadScript("pageend"), 1);
      AutoModeState.autoMode = how == kAuto;
      bool reached = false;
      for (int i = 0; i < 4000 && !reached; ++i) {
        MessageState.skip = how == kSkip;
        Frame();
        reached = MessageState.messageId == 5 && MessageState.typed && !NovelPageState.novelMode;
        if (how == kClick && MessageState.active && MessageState.typed && MessageState.waiting &&
            !IsGlyphFadePending())
          Click();
      }
      EXPECT_TRUE(reached) << "held at message " << MessageState.messageId << " keyWait " << MessageState.keyWait
                           << " pageEnd " << MessageState.pageEnd << " queued " << MessageState.pageEndQueued;
    }
  }
  GameSettings.MsgSpeed = 3;
}

// Background mode 2 puts the stage's capture on screen, which may hold a mode
// icon: the live icons go off, stay undrawn while the transition after it
// runs, and fade in again from nothing once it has ended.
TEST_F(StoryFrames, ResettingTheStageHoldsTheModeIconsThroughItsTransition) {
  ASSERT_GE(WindowSkin.frameCount, 37);
  const ZelFrameRecord& f = WindowSkin.frames[36];  // the auto icon
  auto level = [&](u32 elapsedMs) {
    FillSlotColor(kSlotScreenImage, 0);
    UpdateModeIcons(elapsedMs, 0);
    HostSurface* s = GetSlotSurface(kSlotScreenImage);
    u32 most = 0;
    for (u32 y = 0; y < f.height; ++y)
      for (u32 x = 0; x < f.width; ++x)
        most = std::max(most, ReadSurfacePixel(s, MsgPosDefault[0] + f.x + i32(x), MsgPosDefault[1] + f.y + i32(y)) & 0xFF);
    return most;
  };
  GameSettings.SkipIcon = 1;
  MessageState.active = 1;
  AutoModeState.autoMode = 1;
  level(0);
  const u32 full = level(300);
  ASSERT_GT(full, 40u);
  ScriptRecord rec{};
  rec.value[0] = 2;
  rec.end = 3;
  ASSERT_EQ(OpBgMode(rec, ScriptContext{now_, 0}), kFlowContinue);
  TransitionState.on = 1;
  EXPECT_EQ(level(15), 0u) << "nothing is drawn while the transition runs";
  EXPECT_EQ(level(300), 0u);
  TransitionState.on = 0;
  EXPECT_LT(level(15), full / 4) << "the icon starts again from nothing";
  EXPECT_EQ(level(300), full);
  AutoModeState.autoMode = 0;
  MessageState.active = 0;
  level(0);
}

}  // namespace
