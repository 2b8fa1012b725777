// The settings screen over the sample story's pictures: every widget
// changes its setting when clicked at its place on the page, the decide key
// steps sliders round, the preview types at the chosen speed, the windows'
// opacity shows, the reset restores the defaults, and the hit map is read
// with its own size.
#include "screens/config_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "state/message_state.h"
#include "message/voices.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/surface_slots.h"
#include "platform/sound/sound_system.h"
#include "platform/host/host_surface.h"
#include "platform/input/input_dispatch.h"
#include "screens/input_routing.h"
#include "screens/screen_framework.h"
#include "platform/graphics/system_pictures.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "script/vm/read_marks.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "state/user_settings.h"
#include "support/demo_game.h"
#include "support/sound_fixture.h"
#include "support/temp_xdg.h"

namespace {

GameSettingsBlock& G = GameSettings;
ConfigScreenStateBlock& S = ConfigScreenState;

// The centre of a widget on the screen (a slider's segment n, 0 its
// lowest value).
Point WidgetPoint(int page, int id) {
  const ConfigWidget* w = FindConfigWidget(page, id);
  const Point o = page == 1 ? kCfgPage1Origin : kCfgPage2Origin;
  if (!w) return Point{-100, -100};
  if (w->kind == kCfgSlider) {
    const int n = id - w->id;
    const int left = n == 0 ? 0 : n == 1 ? kCfgSliderZeroStrip : ConfigSliderOnWidth(n - 1);
    const int right = n == 0 ? kCfgSliderZeroStrip : ConfigSliderOnWidth(n);
    return Point{o.x + w->left + (left + right) / 2, o.y + (w->top + w->bottom) / 2};
  }
  return Point{o.x + (w->left + w->right) / 2, o.y + (w->top + w->bottom) / 2};
}

Point ButtonPoint(int id) {
  const Rect& r = kCfgButtonRects[id - kCfgButtonFirst];
  return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

u32 Pixel(int slot, int x, int y) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s || !s->pixels) return 0;
  return *reinterpret_cast<const u32*>(static_cast<const u8*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4) &
         0xFFFFFF;
}

void Keys(u32 keyBits) {
  InputRecord kb{0, 0, keyBits, keyBits, 0}, pad{};
  ConfigKeyInput(&kb, &pad);
  InputRecord none{0, 0, 0, 0, keyBits}, padNone{};
  UpdateKeyHold(&none, &padNone, 1000);
}

class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = StartDemoGame();
    ASSERT_NE(window_, nullptr);
    MouseActive = 0;
    S.voiceCharacter = 0;
    ResetSettings(nullptr);
    ResetLastSystemSound();
  }
  void TearDown() override {
    CloseConfig(0);
    StopDemoGame(window_);
    DeleteSoundSystem(SoundSystemObject);  // the background-play setting makes one anew
  }
  // Opens the page with no transition left running.
  void Open(int page, int atTitle = 0) {
    ASSERT_EQ(OpenConfig(page, atTitle), 1);
    TransitionState.on = 0;
  }
  void Click(Point p) {
    ConfigMouseMove(p.x, p.y);
    ConfigClick(p.x, p.y);
  }

  TempXdgHome home_;
  HostWindow* window_ = nullptr;
};

// Each option and slider at its place on its page: clicked, it writes its
// value (from a value it does not show), sounds and asks for a redraw.
TEST_F(Config, EveryWidgetClickedWritesItsSetting) {
  struct Case {
    int page, id;
    u32* field;
    u32 before, after;
  } cases[] = {
      {1, 14, &G.EffectSkip, 1, 0},    {1, 15, &G.EffectSkip, 0, 1},   {1, 3, &G.MsgAlpha, 9, 1},
      {1, 13, &G.MsgAlpha, 1, 11},     {1, 20, &G.LogAlpha, 9, 5},     {1, 27, &G.Dialog, 0, 1},
      {1, 28, &G.Dialog, 1, 0},        {1, 30, &G.UseDefaultFont, 0, 1}, {1, 32, &G.DisableCursor, 1, 0},
      {1, 33, &G.DisableCursor, 0, 1}, {1, 34, &G.MsgSpeed, 2, 0},     {1, 38, &G.MsgSpeed, 2, 4},
      {1, 39, &G.CursorHide, 1, 0},    {1, 40, &G.CursorHide, 0, 1},   {1, 43, &G.CursorTime, 0, 2},
      {1, 44, &G.SkipType, 0, 1},      {1, 45, &G.SkipType, 1, 0},     {1, 46, &G.SelSkip, 0, 1},
      {1, 47, &G.DeactivePlay, 0, 1},  {1, 48, &G.DeactivePlay, 1, 0}, {1, 49, &G.TextColor, 0, 1},
      {1, 50, &G.TextColor, 1, 0},     {1, 61, &G.AutoMsg, 7, 11},     {1, 62, &G.SelAuto, 1, 0},
      {1, 65, &G.RButtonMode, 0, 2},   {2, 2, &G.Mute[0], 0, 1},       {2, 1, &G.Mute[0], 1, 0},
      {2, 8, &G.Volume[0], 600, 500},  {2, 15, &G.Mute[3], 0, 1},      {2, 26, &G.Volume[3], 0, 1000},
      {2, 28, &G.Mute[1], 0, 1},       {2, 29, &G.Volume[1], 1000, 0}, {2, 47, &G.Volume[23], 800, 500},
      {2, 54, &G.Mute[2], 0, 1},       {2, 62, &G.Volume[2], 500, 700}, {2, 67, &G.VoiceSkip, 0, 1},
      {2, 87, &G.Mute[5], 0, 1},       {2, 90, &G.Volume[5], 800, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " id " << c.id);
    ResetSettings(nullptr);
    *c.field = c.before;
    Open(c.page);
    const Point p = WidgetPoint(c.page, c.id);
    ASSERT_EQ(ConfigHitTest(p.x, p.y), c.id);
    ConfigRedraw = 0;
    ResetLastSystemSound();
    Click(p);
    EXPECT_EQ(*c.field, c.after);
    EXPECT_EQ(ConfigRedraw, 1u);
    EXPECT_EQ(LastSystemSound, kSoundDecide);
    const u8 kind = FindConfigWidget(c.page, c.id)->kind;
    EXPECT_EQ(ConfigHitTest(p.x, p.y), kind == kCfgOption || kind == kCfgVoiceButton ? 0 : c.id)
        << "an option that shows the value in force can no longer be chosen";
    EXPECT_EQ(DrawConfig(1, 0), 1u);
    CloseConfig(0);
  }
}

TEST_F(Config, VoiceCharactersGroupsAndSamples) {
  Open(2);
  Click(WidgetPoint(2, 69));
  EXPECT_EQ(S.voiceCharacter, 1);
  // The character slider and pair are the selected character's.
  Click(WidgetPoint(2, 88 + 3));
  EXPECT_EQ(G.Volume[5 + 1], 300u);
  EXPECT_EQ(G.Volume[5 + 0], 800u);
  EXPECT_EQ(IsConfigItemSelectable(110), 1);
  Click(WidgetPoint(2, 110));
  EXPECT_EQ(SampleVoiceCharacter, 1);
  Click(WidgetPoint(2, 87));
  EXPECT_EQ(G.Mute[5 + 1], 1u);
  EXPECT_EQ(IsConfigItemSelectable(110), 0) << "no sample of a muted voice";
  // Groups: muting group 1 leaves group 0 on; the all-voices pair follows.
  Click(WidgetPoint(2, 116));
  EXPECT_EQ(IsVoiceGroupUniform(1, 1), 1);
  EXPECT_EQ(IsVoiceGroupUniform(0, 0), 0) << "character 1 was muted on its own";
  EXPECT_EQ(IsConfigItemSelectable(40), 1);
  EXPECT_EQ(IsConfigItemSelectable(41), 1);
  Click(WidgetPoint(2, 41));
  EXPECT_EQ(IsVoiceGroupUniform(2, 1), 1);
  EXPECT_EQ(G.Mute[23], 1u);
  EXPECT_EQ(IsConfigItemSelectable(41), 0);
  EXPECT_EQ(IsConfigWidgetCurrent(41), 1);
  Click(WidgetPoint(2, 40));
  EXPECT_EQ(IsVoiceGroupUniform(2, 0), 1);
  // The all-voices slider sets every character's volume.
  Click(WidgetPoint(2, 42 + 4));
  for (int c = 0; c < kVoicedCharacters; ++c) EXPECT_EQ(G.Volume[5 + c], 400u) << c;
}

TEST_F(Config, DecideKeyStepsSlidersRoundAndWalksOptionGroups) {
  Open(1);
  G.MsgAlpha = 11;
  S.focusItem = 3;
  ConfigInput(1, nullptr);
  EXPECT_EQ(G.MsgAlpha, 1u);
  ConfigInput(1, nullptr);
  EXPECT_EQ(G.MsgAlpha, 2u);
  // An option group: the value is written and the focus moves on, round.
  S.focusItem = 43;
  ConfigInput(1, nullptr);
  EXPECT_EQ(G.CursorTime, 2u);
  EXPECT_EQ(S.focusItem, 41);
  EXPECT_EQ(S.focusCell.row, 8);
  EXPECT_EQ(S.focusCell.column, 0);
  CloseConfig(0);
  Open(2);
  G.Volume[0] = 1000;
  S.focusItem = 3;
  ConfigInput(1, nullptr);
  EXPECT_EQ(G.Volume[0], 0u);
  ConfigInput(1, nullptr);
  EXPECT_EQ(G.Volume[0], 100u);
  // The character buttons pass over character 3.
  S.voiceCharacter = 0;
  S.focusItem = 70;
  ConfigInput(1, nullptr);
  EXPECT_EQ(S.voiceCharacter, 2);
  EXPECT_EQ(S.focusItem, 72);
}

// The arrow keys through the input handler: widgets that show the value in
// force, disabled buttons and muted samples are passed over.
TEST_F(Config, KeyFocusSkipsWhatCannotBeChosen) {
  SystemUiFlags.MenusDisabled = 1;
  Open(1);
  struct Step {
    u32 key;
    i32 focus;
  } page1[] = {{kKeyBitUp, 102},    // no focus yet: the first that may be chosen
               {kKeyBitRight, 105}, // save and load are locked
               {kKeyBitDown, 2},    // 1 shows the window mode in force
               {kKeyBitDown, 15},   // 14: effects are not skipped now
               {kKeyBitUp, 2},      {kKeyBitLeft, 102}};  // 1 is passed over: up to the row above
  for (const Step& s : page1) {
    Keys(s.key);
    EXPECT_EQ(S.focusItem, s.focus) << s.key;
  }
  SystemUiFlags.MenusDisabled = 0;
  CloseConfig(0);
  G.Mute[5] = 1;
  Open(2);
  S.focusItem = 88;
  S.focusCell = NavCell{2, 8};
  Keys(kKeyBitDown);
  EXPECT_EQ(S.focusItem, 70) << "no sample of a muted voice";
  Keys(kKeyBitDown);
  EXPECT_EQ(S.focusItem, 72) << "character 3 is never chosen";
}

TEST_F(Config, PreviewTypesAtTheChosenSpeed) {
  G.MsgSpeed = 0;
  Open(1);
  ASSERT_EQ(S.previewShown, 0);
  for (int i = 0; i < 6; ++i) DrawConfig(1, 0);
  EXPECT_EQ(S.previewShown, 0);
  EXPECT_EQ(DrawConfig(1, 0), 1u) << "a character step draws";
  EXPECT_EQ(S.previewShown, 2) << "one double-byte character every 7 frames";
  int frames = 7;
  while (!S.previewDone && frames < 10000) {
    DrawConfig(1, 0);
    ++frames;
  }
  ASSERT_EQ(S.previewDone, 1u);
  for (int i = 0; i < 300; ++i) DrawConfig(1, 0);
  EXPECT_EQ(S.previewDone, 1u);
  DrawConfig(1, 0);
  EXPECT_EQ(S.previewDone, 0u) << "the sample starts again 300 frames after it is complete";
  EXPECT_EQ(S.previewShown, 0);
  // Choosing the fastest speed restarts it and shows it whole for good.
  Click(WidgetPoint(1, 38));
  EXPECT_EQ(G.MsgSpeed, 4u);
  DrawConfig(1, 0);
  EXPECT_EQ(S.previewDone, 1u);
  const i32 whole = S.previewShown;
  EXPECT_GT(whole, 20);
  for (int i = 0; i < 400; ++i) DrawConfig(1, 0);
  EXPECT_EQ(S.previewShown, whole);
  // The script's lock holds the speed at 2 whatever the setting.
  SystemUiFlags.InputLocked = 1;
  EXPECT_EQ(IsConfigItemSelectable(36), 0) << "speed 2 is the speed in force";
  SystemUiFlags.InputLocked = 0;
}

TEST_F(Config, SampleWindowsShowTheirOpacity) {
  // A point of the message sample window away from its rim and the text.
  const int x = kCfgMsgSampleRect.left + 10, y = kCfgMsgSampleRect.bottom - 10;
  G.MsgAlpha = 1;
  Open(1);
  const u32 base = Pixel(kSlotScreenBase, x, y);
  DrawConfig(0, 1);
  EXPECT_EQ(Pixel(int(TransitionState.nextSlot), x, y), base) << "opacity 1 is fully transparent";
  G.MsgAlpha = 11;
  DrawConfig(0, 1);
  const u32 opaque = Pixel(int(TransitionState.nextSlot), x, y);
  EXPECT_NE(opaque, base);
  G.MsgAlpha = 6;
  DrawConfig(0, 1);
  const u32 half = Pixel(int(TransitionState.nextSlot), x, y);
  EXPECT_NE(half, base);
  EXPECT_NE(half, opaque);
}

TEST_F(Config, ResetRestoresTheDefaults) {
  G.MsgSpeed = 4;
  G.AutoMsg = 1;
  G.MsgAlpha = 2;
  G.LogAlpha = 3;
  G.UseDefaultFont = 1;
  SetFontName("SomeFace");
  G.TextColor = 0;
  G.DeactivePlay = 1;
  G.Dialog = 0;
  G.SkipIcon = 0;
  G.UseFilt = 1;
  G.AutoSkip = 1;
  for (int e = 0; e < kVolumeEntries; ++e) {
    G.Mute[e] = 1;
    G.Volume[e] = 7;
  }
  ConfigRedraw = 0;
  EXPECT_EQ(ResetSettings(nullptr), 1);
  struct Want {
    u32 value, expected;
  } wants[] = {{G.MsgSpeed, 2}, {G.AutoMsg, 7},   {G.MsgAlpha, 9},     {G.LogAlpha, 9},
               {G.TextColor, 1}, {G.Dialog, 1},   {G.SkipIcon, 1},     {G.UseDefaultFont, 0},
               {G.SkipType, 1}, {G.DeactivePlay, 1}, {G.Volume[0], 600}, {G.Volume[1], 1000},
               {G.Volume[2], 500}, {G.Volume[3], 1000}, {G.Volume[4], 1000}, {G.Volume[5], 800},
               {G.Volume[22], 800}, {G.Volume[23], 800}, {G.UseFilt, 1}, {G.AutoSkip, 1}};
  for (size_t i = 0; i < sizeof wants / sizeof wants[0]; ++i) EXPECT_EQ(wants[i].value, wants[i].expected) << i;
  for (int e = 0; e < kVolumeEntries; ++e) EXPECT_EQ(G.Mute[e], 0u) << e;
  EXPECT_STREQ(G.FontName, GetResString(1));
  EXPECT_EQ(ConfigRedraw, 1u);
}

TEST_F(Config, TitleMenuHidesTheBackButtonAndPageThreeIsPageOne) {
  Open(3, 1);
  EXPECT_EQ(S.page, 0);
  const Point back = ButtonPoint(107);
  EXPECT_EQ(ConfigHitTest(back.x, back.y), 0);
  const Point title = ButtonPoint(108);
  EXPECT_EQ(ConfigHitTest(title.x, title.y), 108);
  EXPECT_EQ(ConfigHitTest(-1, 10), -1);
  EXPECT_EQ(ConfigHitTest(1280, 10), -1);
  // From the title menu, 108 goes back without a question.
  SetScriptVar(kVarTitleMenu, 1);
  S.focusItem = 108;
  ConfigInput(0, nullptr);
  EXPECT_EQ(ConfigOpen, 0u);
  EXPECT_EQ(SystemUiFlags.Title, 0u);
  EXPECT_EQ(YesNoOpen, 0u);
  SetScriptVar(kVarTitleMenu, 0);
}

// The hit map is read with its own width as pitch, and outside its own
// size nothing is hit.
TEST_F(Config, HitMapIsReadWithItsOwnSize) {
  Open(1);
  MaskBuffer& m = S.hitMap;
  FreeMaskBuffer(&m);
  const u32 w = 1300, h = 700;
  m.raw = static_cast<u8*>(calloc(size_t(w) * h + 8, 1));
  m.plane = m.raw;
  m.width = w;
  m.height = h;
  m.plane[size_t(10) * w + 1290] = 0;
  m.plane[size_t(10) * w + 20] = 38;
  m.plane[size_t(11) * w + 0] = 15;
  EXPECT_EQ(ConfigHitTest(20, 10), 38);
  EXPECT_EQ(ConfigHitTest(0, 11), 15);
  EXPECT_EQ(ConfigHitTest(1279 - 0, 710), 0) << "below the map's own height";
}

}  // namespace

namespace {

// A choice that changes nothing is silent; the read-text colour recolours
// the message on screen at once.
TEST_F(Config, NoChangeIsSilentAndTheTextColourRecoloursTheMessage) {
  Open(1);
  FullScreenMode = 1;  // the window is full screen already, whatever the setting says
  G.DisplayMode = 0;
  S.focusItem = 2;
  ConfigRedraw = 0;
  ResetLastSystemSound();
  ConfigInput(0, nullptr);
  EXPECT_EQ(ConfigRedraw, 0u);
  EXPECT_EQ(LastSystemSound, kSoundNone);
  FullScreenMode = 0;
  // A shown message that was read before: coloured while the setting is on.
  MessageState.active = 1;
  MessageState.messageId = 7;
  MarkRead(7, 0);
  G.TextColor = 0;
  S.focusItem = 49;
  ConfigInput(0, nullptr);
  EXPECT_EQ(MessageState.textColour, 1u);
  EXPECT_EQ(MessageState.colourIndex[0], 1);
  EXPECT_EQ(MessageState.colourIndex[kMessageBytes - 1], 1);
  S.focusItem = 50;
  ConfigInput(0, nullptr);
  EXPECT_EQ(MessageState.textColour, 0u);
  EXPECT_EQ(MessageState.colourIndex[5], 0);
  MessageState.active = 0;
}


// The volume sliders of page 2 change what is heard at once: music, a
// script's sound effect and a sample voice, each playing a steady tone,
// measured through the loopback mixer before and after each click.
TEST_F(Config, VolumeSlidersChangeTheLevelHeard) {
  DeleteSoundSystem(SoundSystemObject);
  SoundSystemObject = nullptr;
  const GameSettingsBlock settings = G;
  SoundListener ear;
  // The listener's own sounds, and the sample story's pictures beside them.
  const ToneSpec tone{.ms = 6000};
  const std::string sample = std::string(SampleVoicePrefixTable[0]) + "SA_00.ogg";
  ear.Archive("bgm.arc", {{"SONG.OGG", ToneOgg(tone)}});
  ear.Archive("se.arc", {{"TONE.OGG", ToneOgg(tone)}});
  ear.Archive("voice.arc", {{sample, ToneOgg(tone)}});
  for (const auto& e : std::filesystem::directory_iterator(KELT_DEMO_DIR)) {
    const std::string name = e.path().filename().string();
    if (name != "bgm.arc" && name != "se.arc" && name != "voice.arc")
      std::filesystem::copy_file(e.path(), ear.Folder() + "/" + name);
  }
  G = settings;
  std::snprintf(G.InstallDir, sizeof G.InstallDir, "%s", ear.Folder().c_str());
  std::snprintf(G.InstallSrc, sizeof G.InstallSrc, "%s", ear.Folder().c_str());
  G.Volume[2] = 0;  // the click sounds stay out of the measure
  constexpr double kRms = 0.25 / M_SQRT2;

  struct Case {
    const char* what;
    u32* setting;
    int firstId;  // the slider's segment 0
  } cases[] = {{"music", &G.Volume[0], 3}, {"effect", &G.Volume[1], 29}, {"voice", &G.Volume[5], 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *c.setting = 1000;
    if (c.firstId == 3) {
      BgmState.volume = 10;
      ASSERT_EQ(PlayBgm("song.ogg", 0, 1000, 0, 0, -1, 0), 1);
    } else if (c.firstId == 29) {
      ScriptSeChannels[0].volume = 10;
      ASSERT_EQ(PlaySeOrVoice(0, "tone.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 1);
    } else {
      S.voiceCharacter = 0;
      PlayVoiceSample(0);
    }
    Open(2);
    u32 t = ear.Now();
    ear.Run(300);
    EXPECT_NEAR(ear.Level(0, t + 100, t + 300), kRms, 0.01);
    for (int step : {3, 7, 0}) {
      SCOPED_TRACE(testing::Message() << "slider at " << step * 100);
      Click(WidgetPoint(2, c.firstId + step));
      ASSERT_EQ(*c.setting, u32(step * 100));
      t = ear.Now();
      ear.Run(300);
      EXPECT_NEAR(ear.Level(0, t + 100, t + 300), kRms * VolumeGain(step * 100), 0.01);
      EXPECT_NEAR(ear.Level(1, t + 100, t + 300), kRms * VolumeGain(step * 100), 0.01);
    }
    CloseConfig(0);
    StopBgm(0);
    StopSeSlot(0);
    StopSeSlot(kSampleVoiceChannel);
    ear.Run(150);
  }
}

}  // namespace
