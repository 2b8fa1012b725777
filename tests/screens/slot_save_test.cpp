// Slot saves in the started sample story: a save loads back into the same
// blocks, and a damaged or hostile file is refused with the running game
// left exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "message/backlog.h"
#include "message/bar_buttons.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/movie/movie_player.h"
#include "platform/sound/sound_system.h"
#include "screens/game_startup.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "state/system_ui_flags.h"
#include "script/stage/captions.h"
#include "script/stage/fog.h"
#include "script/stage/depth_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_pictures.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"
#include "support/display_fixture.h"
#include "support/temp_xdg.h"

namespace {

void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

class SlotSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(1280, 720);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    GameSettings.InstallType = 2;
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", KELT_DEMO_DIR);
    snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", KELT_DEMO_DIR);
    ASSERT_EQ(InitGame(nullptr, "START", 0), 1);
  }
  void TearDown() override {
    HostClockRelease();
    ShutdownGame();
    SetCurrentFolder(nullptr);
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }

  // The first record of a script at or after from that is longer than one
  // byte (so that start + 1 lies inside it).
  static u32 RecordAtOrAfter(const char* script, u32 from) {
    std::vector<u8> file;
    u32 fromPatch = 0;
    EXPECT_EQ(ReadScriptFile(script, &file, &fromPatch), 1) << script;
    for (u32 at = from; at + kScriptTrailerBytes < file.size(); ++at)
      if (IsScriptFileRecordStart(file, at) && !IsScriptFileRecordStart(file, at + 1)) return at;
    ADD_FAILURE() << "no record in " << script << " after " << from;
    return 0;
  }

  // A scene with something in most blocks this build keeps.
  static void MakeScene() {
    ScriptState.ip = RecordAtOrAfter(ScriptState.name, ScriptState.bodySize / 2);
    ScriptCallStack.depth = 1;
    std::strcpy(ScriptCallStack.frame[0].name, "brand");
    ScriptCallStack.frame[0].offset = RecordAtOrAfter("brand", 4);
    MessageState.SceneNumber = 7;
    MessageState.active = 1;
    MessageState.typed = 1;
    MessageState.skip = 1;  // a load clears it
    std::strcpy(MessageState.text, "\x82\xa0\x82\xa2");
    // An open menu of a jump and a variable item, with the message behind it
    // and two lines before in the backlog, over the crossroads' click map.
    ChoiceMenu.open = 1;
    ChoiceMenu.count = 2;
    ChoiceMenu.enabledCount = 2;
    ChoiceMenu.redrawBox = ChoiceMenu.redrawMessage = 1;  // as every load leaves them
    ChoiceMenu.items[0] = ChoiceRecord{.enabled = 1, .kind = kChoiceJump, .target = 4};
    ChoiceMenu.items[1] = ChoiceRecord{.enabled = 1, .kind = kChoiceVariable, .op = 2, .variable = 5, .value = 7};
    std::strcpy(ChoiceMenu.items[1].label, "\x8b\xb4");
    Backlog.count = Backlog.writeIndex = 3;
    std::strcpy(Backlog.entries[1].text, "\x82\xa0");
    Backlog.entries[1].voice1.has = 1;
    std::strcpy(Backlog.entries[1].voice1.file, "MINA_0001");
    Backlog.entries[2].extraVoiceCount = 1;
    ASSERT_EQ(LoadClickMap("crossing.tbl", ResolveImageArchive("crossing.tbl")), 1);
    ClickMap.focusRow = 3;
    ScriptVariables[20] = 1;  // the well is on
    ClickMap.current = 2;
    PlaneToneModes[2] = 19;
    StagePlanes[3].fillColour = 0x123456;
    StagePlanes[3].xScale = 1.5;
    std::strcpy(StagePlanes[3].name, "nothing");  // not present: no picture is loaded
    ViewState.tween1Dx = -40;
    ScreenEffectState.kind = 3;
    ScreenEffectState.table[255] = 99;
    ZoomTarget = Point{100, 200};
    NovelPageState.pageLines = 9;
    PlayTime.slotMs = 123456;
    PlaneMotionState.on = 1;
    PlaneMotionState.easing = 2;
    PlaneMotionState.startTime = HostTimeMs() - 1000;
    PlaneExtras[1].xOffset = -3;
    SystemUiFlags.MenusDisabled = 1;
    ScriptVariables[0] = 11;
    ScriptVariables[999] = 0xBEEF;
    std::strcpy(ChapterTitle, "\x8f\x98\x8f\xcd");
    // Snow under the porch's filter, and the fog.
    StartWeather(3, 1, 1);
    ASSERT_EQ(LoadWeatherFilter("bg_porch", "CHIP.ARC"), 1);
    StartFogEffect(200, 210, 220, 30, 90, 3000, 50, 5000, -20, 7000);
  }

  static std::vector<u8> FileOf(int slot) {
    std::vector<u8> bytes;
    EXPECT_TRUE(HostReadFile(SaveFilePath(slot, 0), &bytes));
    return bytes;
  }
  static void WriteSlot(int slot, const std::vector<u8>& bytes) {
    ASSERT_TRUE(HostWriteFileAtomic(SaveFilePath(slot, 0), bytes.data(), bytes.size()));
  }
  // Everything a load could change, as bytes: the body this state would save
  // (at a fixed stamp and clock) and the script position.
  static std::vector<u8> GameStateNow() {
    std::vector<u8> body(kSaveBodyBytes);
    WriteSaveBody(body.data(), 0, 0);
    body.insert(body.end(), ScriptState.name, ScriptState.name + sizeof ScriptState.name);
    for (int i = 0; i < 4; ++i) body.push_back(u8(ScriptState.ip >> (8 * i)));
    return body;
  }

  TempXdgHome home_;
  HostWindow* window_ = nullptr;
};

TEST_F(SlotSaves, SaveLoadSaveGivesTheSameBlocks) {
  // The clock moves on between the save and the load, and stands still
  // from the load to the second save.
  HostClockDrive(70000);
  MakeScene();
  ASSERT_EQ(SaveGame(3, 0), 1);
  HostClockAdvance(5000);
  const std::vector<u8> first = FileOf(3);
  ASSERT_EQ(first.size(), kSaveBodyBytes);
  const u32 ip = ScriptState.ip;

  // Something else runs in between.
  LoadScript("START");
  ResetStagePlanes();
  std::memset(&MessageState, 0, sizeof MessageState);
  ScriptVariables[999] = 0;
  ReleaseWeather();
  StopFogEffect();

  ClearClickMap();
  std::memset(&Backlog, 0, sizeof Backlog);

  ASSERT_EQ(LoadGame(3, 0), 1);
  EXPECT_EQ(WeatherFilterLoaded(), 1u) << "the filter is loaded again by its name";
  EXPECT_EQ(IsFogActive(), 1u);
  EXPECT_STREQ(ScriptState.name, "START");
  // The map's mask is loaded again: its regions answer the pointer.
  EXPECT_EQ(ClickMapLoaded(), 1);
  EXPECT_EQ(ClickMapHitTest(450, 200), 1);
  EXPECT_EQ(BacklogEntryCount(), 3u);
  EXPECT_STREQ(Backlog.entries[1].voice1.file, "MINA_0001");
  EXPECT_EQ(ScriptState.ip, ip);
  EXPECT_EQ(MessageState.skip, 0u);
  EXPECT_EQ(ScriptVariables[999], 0xBEEF);
  ASSERT_EQ(SaveGame(4, 0), 1);
  const std::vector<u8> second = FileOf(4);
  ASSERT_EQ(second.size(), first.size());

  // Fields a load rewrites on purpose: the stamp, the message's skip flags
  // and read mark, and the elapsed times of running effects (measured again
  // at the second save).
  std::vector<std::pair<u32, u32>> excluded = {
      {FindSaveBlock("Stamp")->offset, 4},
      {FindSaveBlock("MessageState")->offset + u32(offsetof(MessageStateBlock, skipToggle)), 16},
      {FindSaveBlock("MessageState")->offset + u32(offsetof(MessageStateBlock, hiddenByUser)), 4},
      {FindSaveBlock("MessageState")->offset + u32(offsetof(MessageStateBlock, isRead)), 4},
      {FindSaveBlock("EffectA")->offset + 20, 4},
      {FindSaveBlock("EffectB")->offset + 20, 4},
  };
  std::vector<u8> a = first, b = second;
  // Start times are the same moment on each save's own clock: the second's,
  // put on the first's, match.
  MoveSavedStartTimes(b.data(), SaveBodyStamp(a.data()) - SaveBodyStamp(b.data()));
  for (auto [at, n] : excluded) {
    std::memset(&a[at], 0, n);
    std::memset(&b[at], 0, n);
  }
  for (int i = 0; i < kSaveBlockCount; ++i) {
    const SaveBlock& blk = kSaveBlocks[i];
    EXPECT_EQ(std::memcmp(&a[blk.offset], &b[blk.offset], blk.size), 0) << blk.name;
  }
}

TEST_F(SlotSaves, RefusedFilesLeaveTheRunningGameUntouched) {
  MakeScene();
  ASSERT_EQ(SaveGame(5, 0), 1);
  const std::vector<u8> good = FileOf(5);
  // The running game moves on from the save, so a wrongly applied load shows.
  ScriptVariables[3] = 4242;
  std::strcpy(StagePlanes[5].name, "live");

  using Edit = std::function<void(std::vector<u8>&)>;
  auto at = [](const char* block, u32 field = 0) { return FindSaveBlock(block)->offset + field; };
  auto name = [](u32 offset, const char* text) {
    return Edit([=](std::vector<u8>& f) { std::memcpy(&f[offset], text, std::strlen(text) + 1); });
  };
  auto word = [](u32 offset, u32 value) { return Edit([=](std::vector<u8>& f) { Put32(&f[offset], value); }); };
  // A 64-byte thumbnail ahead of the body whose record says w x h and dataSize.
  auto thumbnail = [](u32 w, u32 h, u32 dataSize) {
    return Edit([=](std::vector<u8>& f) {
      std::vector<u8> head(64, 0);
      std::memcpy(&head[0], "ZELF\x01\x00\x18\x00", 8);
      Put32(&head[8], w);
      Put32(&head[12], h);
      Put32(&head[28], dataSize);
      f.insert(f.begin(), head.begin(), head.end());
    });
  };
  const u32 planeName = u32(offsetof(StagePlane, name));
  const u32 animState = u32(offsetof(PlaneAnimBlock, states));
  auto fade = [](u32 offset, double value) {
    return Edit([=](std::vector<u8>& f) { std::memcpy(&f[offset], &value, sizeof value); });
  };
  struct Case {
    const char* what;
    Edit edit;
  } cases[] = {
      {"empty", [](std::vector<u8>& f) { f.clear(); }},
      {"cut in the header", [](std::vector<u8>& f) { f.resize(20); }},
      {"cut in the backlog", [](std::vector<u8>& f) { f.resize(1000000); }},
      {"one byte short", [](std::vector<u8>& f) { f.pop_back(); }},
      {"bytes beyond a save", [](std::vector<u8>& f) { f.resize(f.size() + 100000); }},
      {"a thumbnail that is no save's picture", [](std::vector<u8>& f) { f.insert(f.begin(), 40, 'Z'); }},
      {"a thumbnail of the wrong size", thumbnail(1280, 720, 32)},
      {"a thumbnail longer than the file holds", thumbnail(156, 87, 40000)},
      {"script name with a folder", name(at("ScriptName"), "..\\START")},
      {"script name without its end", [&](std::vector<u8>& f) { std::memset(&f[at("ScriptName")], 'A', 17); }},
      {"a script that does not exist", name(at("ScriptName"), "nowhere")},
      {"script offset past the script", word(at("ScriptOffset"), 0x7fffffff)},
      // The interpreter resumes only where a record of the script begins.
      {"script offset at the script's end", word(at("ScriptOffset"), ScriptState.bodySize)},
      {"script offset inside a record", word(at("ScriptOffset"), ScriptState.ip + 1)},
      {"a return position inside a record", word(at("ScriptCallStack", 4 + 4), ScriptCallStack.frame[0].offset + 1)},
      {"a return position past its script", word(at("ScriptCallStack", 4 + 4), 0x7fffffff)},
      {"a caller that does not exist", name(at("ScriptCallStack", 4 + 8), "nowhere")},
      {"call stack 9 deep", word(at("ScriptCallStack"), 9)},
      {"call stack naming a path", name(at("ScriptCallStack", 4 + 8), "a/b")},
      {"plane picture up a folder", name(at("StagePlane2", planeName), "..\\save000")},
      {"plane picture with a drive", name(at("StagePlane0", planeName), "C:pic")},
      {"plane picture without its end", [&](std::vector<u8>& f) { std::memset(&f[at("StagePlane6", planeName)], 'x', 16); }},
      {"view picture with a separator", name(at("ViewState", u32(offsetof(ViewStateBlock, name))), "a/b")},
      {"overlay picture up a folder", name(at("OverlayPicture", 4), "..\\x")},
      {"rule mask with a drive", name(at("ScriptRuleMask", 12), "D:rule")},
      {"face picture with a separator", name(at("FaceWindow", u32(offsetof(FaceWindowBlock, name))), "x\\y")},
      {"extra picture up a folder", name(at("PlaneExtras", 44 * 3 + 28), "..")},
      {"message scene 1000", word(at("MessageState"), 1000)},
      {"message text without its end",
       [&](std::vector<u8>& f) { std::memset(&f[at("MessageState", u32(offsetof(MessageStateBlock, text)))], 'a', 1024); }},
      {"21 ruby entries", word(at("MessageState", u32(offsetof(MessageStateBlock, RubyTable))), 21)},
      {"six choices", word(at("ChoiceMenu", 12), 6)},
      {"backlog count 257", word(at("Backlog", 4), 257)},
      {"backlog write index 256", word(at("Backlog", 8), 256)},
      {"backlog write index apart from the count", word(at("Backlog", 8), 2)},
      {"backlog text without its end",
       [&](std::vector<u8>& f) { std::memset(&f[at("Backlog", 12 + u32(offsetof(BacklogEntry, text)))], 'a', 276); }},
      {"backlog extra voices 3", word(at("Backlog", 12 + 4384 * 2 + u32(offsetof(BacklogEntry, extraVoiceCount))), 3)},
      {"choice item of no kind", [&](std::vector<u8>& f) { f[at("ChoiceMenu", 20 + 4)] = 9; }},
      {"choice count -1", word(at("ChoiceMenu", 12), 0xffffffff)},
      {"click map focus row 25", word(at("ClickMap", u32(offsetof(ClickMapBlock, focusRow))), 25)},
      {"click map table up a folder", name(at("ClickMap", 4), "..\\a.tbl")},
      {"movie play mode 5", word(at("MoviePlayMode"), 5)},
      {"music volume 11", word(at("BgmState", 8), 11)},
      {"music name up a folder", name(at("BgmState", 12), "..\\bgm01.ogg")},
      {"sound-effect pan beyond the right", word(at("ScriptSeChannels", 52 * 4 + 24), 1001)},
      {"sound-effect volume 11", word(at("ScriptSeChannels", 20), 11)},
      {"sound-effect name with a folder", name(at("ScriptSeChannels", 52 * 2 + 32), "se/a.ogg")},
      {"screen effect kind 9", word(at("ScreenEffectState"), 9)},
      {"animation picture up a folder", name(at("PlaneAnim3"), "..\\lantern")},
      {"animation picture without its end", [&](std::vector<u8>& f) { std::memset(&f[at("PlaneAnim0")], 'a', 16); }},
      {"animation frame count 101", word(at("PlaneAnim1", animState), 101)},
      {"animation entry 100", word(at("PlaneAnim6", animState + 40 * 99 + 4), 100)},
      {"animation fade not a number", fade(at("PlaneAnim2", animState + 40 * 7 + 8), std::nan(""))},
      {"animation fade above one", fade(at("PlaneAnim5", animState + 8), 1.5)},
      // A sequence the script waits for must be one whose tick can end the wait.
      {"animation waited for but not started", word(at("PlaneAnim1", animState + 40 * 3 + 24), 1)},
      {"looping animation waited for without a stop",
       [&](std::vector<u8>& f) {
         Put32(&f[at("PlaneAnim0", u32(offsetof(PlaneAnimBlock, sequences)) + 1204 * 5)], 1);  // loop
         Put32(&f[at("PlaneAnim0", animState + 40 * 5 + 20)], 1);                                  // active
         Put32(&f[at("PlaneAnim0", animState + 40 * 5 + 24)], 1);                                  // running
       }},
      {"animation waited for on a plane not shown",
       [&](std::vector<u8>& f) {
         Put32(&f[at("StagePlane3", u32(offsetof(StagePlane, present)))], 0);
         Put32(&f[at("PlaneAnim3", animState + 20)], 1);
         Put32(&f[at("PlaneAnim3", animState + 24)], 1);
       }},
      {"depth 7", word(at("DepthPicture", 4), 7)},
      {"depth -2", word(at("DepthPicture", 4), u32(-2))},
      {"depth picture up a folder", name(at("DepthPicture", 16), "..\\branches")},
      {"depth picture without its end", [&](std::vector<u8>& f) { std::memset(&f[at("DepthPicture", 16)], 'd', 20); }},
      {"movie name with a folder", name(at("MovieName"), "mov/op.mpg")},
      {"movie name without its end", [&](std::vector<u8>& f) { std::memset(&f[at("MovieName")], 'm', 13); }},
  };
  const std::vector<u8> before = GameStateNow();
  for (const Case& c : cases) {
    std::vector<u8> file = good;
    c.edit(file);
    WriteSlot(6, file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGame(6, 0), 0) << c.what;
    std::string shown = testing::internal::GetCapturedStderr();
    // The box says it in Japanese alone; the reason goes on a line of its own.
    EXPECT_NE(shown.find("セーブデータ[save006"), std::string::npos) << c.what << ": the player is told\n" << shown;
    const std::string end = "]を読み込めません\n";
    const size_t at = shown.find(end);
    EXPECT_NE(at, std::string::npos) << c.what;
    if (at != std::string::npos) {
      EXPECT_NE(shown.substr(at + end.size(), 1), "(") << c.what << ": no reason inside the box";
    }
    const size_t reason = shown.find("keltivane: save ");
    EXPECT_NE(reason, std::string::npos) << c.what << ": the reason is on standard error";
    if (reason != std::string::npos) {
      EXPECT_NE(shown.find("save006", reason), std::string::npos) << c.what;
    }
    EXPECT_NE(shown.find(" refused: "), std::string::npos) << c.what;
    EXPECT_TRUE(GameStateNow() == before) << c.what << ": the running game changed";
  }
  // A missing file is no error to show, and changes nothing either.
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadGame(7, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(GameStateNow() == before);
  // The good file still loads.
  WriteSlot(6, good);
  EXPECT_EQ(LoadGame(6, 0), 1);
  EXPECT_EQ(ScriptVariables[3], 0);
}

// Values of the screen effect and tint records that no running game makes
// (a row-jitter counter past its table, table entries and a tint opacity
// above 255) are brought back in range as the save loads.
TEST_F(SlotSaves, AScreenEffectOutOfItsRangeLoadsInRange) {
  MakeScene();
  ASSERT_EQ(SaveGame(5, 0), 1);
  std::vector<u8> file = FileOf(5);
  const u32 effect = FindSaveBlock("ScreenEffectState")->offset, tint = FindSaveBlock("ScreenTintState")->offset;
  Put32(&file[effect + offsetof(ScreenEffectStateBlock, kind)], 5);
  Put32(&file[effect + offsetof(ScreenEffectStateBlock, counter)], 100000);
  Put32(&file[effect + offsetof(ScreenEffectStateBlock, table) + 4 * 3], 999);
  Put32(&file[tint + offsetof(ScreenTintStateBlock, alpha)], 4000);
  WriteSlot(6, file);
  ASSERT_EQ(LoadGame(6, 0), 1);
  EXPECT_EQ(ScreenEffectState.kind, 5);
  EXPECT_EQ(ScreenEffectState.counter, 0);
  EXPECT_EQ(ScreenEffectState.table[3], 255u);
  EXPECT_EQ(ScreenTintState.alpha, 255u);
  UpdateScreenEffect(1);
  EXPECT_EQ(ScreenEffectState.counter, 1);
}

TEST_F(SlotSaves, SlotsOutsideTheirKindAreNeitherWrittenNorRead) {
  MakeScene();
  for (auto [slot, isAuto] : {std::pair{0, 0}, {91, 0}, {100, 0}, {106, 0}, {-1, 0}, {0, 1}, {6, 1}}) {
    EXPECT_EQ(SaveGame(slot, isAuto), 0) << slot;
    EXPECT_EQ(LoadGame(slot, isAuto), 0) << slot;
  }
  // Slot 0 would have been the system data file.
  std::vector<u8> system;
  ASSERT_TRUE(HostReadFile(std::string(SaveFolder) + "/save000", &system));
  EXPECT_EQ(system.size(), 1012261u);
  // A script name the save cannot hold whole is refused, not cut.
  std::strcpy(ScriptState.name, "seventeen_chars_x");
  EXPECT_EQ(SaveGame(8, 0), 0);
  EXPECT_EQ(SaveFileExists(8, 0), 0);
}

}  // namespace

namespace {

// The sample story's lantern animated on plane 3, as the animation command
// leaves it, with its flame sequence running and one frame moved by the script.
void AnimateLantern(u32 now) {
  StagePlane& p = StagePlanes[3];
  p.animated = 1;
  PlaneAnims[3].x = 560;
  PlaneAnims[3].y = 420;
  ASSERT_EQ(LoadAnm("lantern.anm", "Chip_l.arc", 3), 1);
  ASSERT_EQ(LoadSpriteMask(3, "lantern"), 1);
  p.present = 1;
  p.xScale = p.yScale = 1.0;
  p.srcRect = Rect{0, 0, 120, 160};
  p.dstRect = Rect{560, 420, 680, 580};
  AnimSequenceState& st = PlaneAnims[3].states[0];
  st.active = 1;
  st.startTime = now - 200;
  st.currentFrame = 2;
  PlaneAnims[3].frames[1].x = 77;
  PlaneAnims[3].frames[1].y = -5;
}

// The sound system on the null device, for as long as a test runs.
struct SoundSystemForTest {
  SoundSystemForTest() { SoundSystemObject = InitSoundSystem(new SoundSystem(), nullptr, 0); }
  ~SoundSystemForTest() {
    DeleteSoundSystem(SoundSystemObject);
    SoundSystemObject = nullptr;
  }
};

struct DrivenClock {
  explicit DrivenClock(u32 now) { HostClockDrive(now); }
  ~DrivenClock() { HostClockRelease(); }
};

// The blocks wired to their owners come back from a save, and the load puts
// their pictures, frames and sounds back: the lantern's frames with the place
// the script gave one of them and its sequence starting over after the load's
// transition, the depth picture with its mask, the music, and the effect
// channels that loop (a one-shot effect is not played again).
TEST_F(SlotSaves, WiredBlocksComeBackWithTheirPicturesAndSounds) {
  DrivenClock clock(50000);
  SoundSystemForTest sound;
  ASSERT_NE(SoundSystemObject, nullptr);
  MakeScene();
  AnimateLantern(50000);
  ASSERT_EQ(LoadDepthPicture("branches", 0), 1);
  BgmState = BgmStateRecord{1, -1, 7, "BGM01.ogg"};
  ScriptSeChannels[2] = ScriptSeChannelRecord{1, 0, 1, 0, 1, 5, -300, 3, "WIND.ogg"};
  ScriptSeChannels[4] = ScriptSeChannelRecord{1, 0, 0, 0, 0, 8, 200, 0, "CHIME.ogg"};
  const BgmStateRecord bgm = BgmState;
  ScriptSeChannelRecord se[kSeChannels];
  std::memcpy(se, ScriptSeChannels, sizeof se);
  se[2].awaitFade = 0;  // the load drops a fade wait: the fade is gone
  ASSERT_EQ(SaveGame(3, 0), 1);

  // The game moves on: another scene, no sound.
  ClearPlaneAnims();
  ResetStagePlanes();
  FreeDepthPicture();
  std::memset(&DepthPicture, 0, sizeof DepthPicture);
  ClearSoundRecords();
  for (Caption& c : Captions) c.on = 1;  // the four captions of that other scene
  HostClockAdvance(3000);

  ASSERT_EQ(LoadGame(3, 0), 1);
  for (int i = 0; i < kCaptionCount; ++i) EXPECT_EQ(Captions[i].on, 0u) << "caption " << i;
  const PlaneAnimBlock& anim = PlaneAnims[3];
  EXPECT_STREQ(anim.name, "lantern");
  EXPECT_EQ(StagePlanes[3].animated, 1u);
  EXPECT_EQ(PlaneAnimLoadedFrames[3], 4u);
  for (int f = 0; f < 4; ++f) EXPECT_NE(GetSlotSurface(PlanePictureSlot(3) + f), nullptr) << "frame " << f + 1;
  EXPECT_NE(PlaneMasks[3].plane, nullptr);
  EXPECT_EQ(anim.frames[1].x, 77);
  EXPECT_EQ(anim.frames[1].y, -5);
  EXPECT_EQ(anim.frames[2].x, 40) << "a frame the script did not move keeps the picture's place";
  EXPECT_EQ(anim.states[0].active, 1u);
  EXPECT_EQ(anim.states[0].currentFrame, 0u);
  EXPECT_EQ(anim.states[0].startTime, 53000u + 500u);
  EXPECT_EQ(anim.states[1].active, 0u);

  EXPECT_EQ(DepthPicture.on, 1u);
  EXPECT_EQ(DepthPicture.depth, 0);
  EXPECT_STREQ(DepthPicture.name, "branches");
  EXPECT_NE(DepthPictureMask.plane, nullptr);
  ASSERT_NE(GetSlotSurface(kSlotDepthPicture), nullptr);
  EXPECT_EQ(GetSlotSurface(kSlotDepthPicture)->width, 1280);

  EXPECT_EQ(std::memcmp(&BgmState, &bgm, sizeof bgm), 0);
  EXPECT_EQ(std::memcmp(ScriptSeChannels, se, sizeof se), 0);
  EXPECT_EQ(IsBgmPlaying(), 1);
  EXPECT_TRUE(IsSoundSlotPlaying(2)) << "a looping effect sounds again";
  EXPECT_FALSE(IsSoundSlotPlaying(4)) << "a one-shot effect stays over";
  FreeDepthPicture();
}

// The view's picture and mask are loaded again from the name its record
// keeps; its windows and tweens are the saved ones.
TEST_F(SlotSaves, AViewComesBackWithItsPictureAndMask) {
  MakeScene();
  ASSERT_EQ(LoadViewPicture("crossing", 0), 1);
  i32 w = 0, h = 0;
  GetSlotSize(kSlotView, &w, &h);
  ASSERT_GT(w, 100);
  ViewState.on = 1;
  std::strcpy(ViewState.name, "crossing");
  ViewState.full = Rect{0, 0, w, h};
  ViewState.src = Rect{10, 20, 110, 90};
  ViewState.dst = Rect{300, 200, 400, 270};
  ASSERT_EQ(SaveGame(3, 0), 1);

  // The game moves on without a view.
  FreeMaskBuffer(&ViewMask);
  ReleaseSlot(kSlotView);
  ViewState = ViewStateBlock{};

  ASSERT_EQ(LoadGame(3, 0), 1);
  EXPECT_EQ(ViewState.on, 1u);
  EXPECT_STREQ(ViewState.name, "crossing");
  EXPECT_EQ(ViewState.src.left, 10);
  EXPECT_EQ(ViewState.dst.bottom, 270);
  ASSERT_NE(GetSlotSurface(kSlotView), nullptr);
  EXPECT_EQ(GetSlotSurface(kSlotView)->width, w);
  EXPECT_EQ(GetSlotSurface(kSlotView)->height, h);
  ASSERT_NE(ViewMask.plane, nullptr);
  EXPECT_EQ(ViewMask.width, u32(w));
  EXPECT_EQ(ViewMask.height, u32(h));

  // A save without a view leaves none behind from the scene it replaces.
  ViewState = ViewStateBlock{};
  ASSERT_EQ(SaveGame(4, 0), 1);
  ASSERT_EQ(LoadViewPicture("crossing", 0), 1);
  ASSERT_EQ(LoadGame(4, 0), 1);
  EXPECT_EQ(GetSlotSurface(kSlotView), nullptr);
  EXPECT_EQ(ViewMask.plane, nullptr);
}

// A quick save made while the player sees the bar lights its button; auto
// saves and saves without a message do not, and a load clears it.
TEST_F(SlotSaves, AQuickSaveLightsTheBarButton) {
  MakeScene();
  struct Case {
    const char* what;
    int slot, isAuto;
    u32 active, menu;
    u32 lit;
  } cases[] = {
      {"quick save over a message", 101, 0, 1, 0, 1},
      {"quick save over a choice", 102, 0, 0, 1, 1},
      {"quick save with no window", 103, 0, 0, 0, 0},
      {"auto save over a message", 1, 1, 1, 0, 0},
      {"user slot over a message", 5, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    BarQuickSaved = 0;
    MessageState.active = c.active;
    ChoiceMenu.open = c.menu;
    ASSERT_EQ(SaveGame(c.slot, c.isAuto), 1) << c.what;
    EXPECT_EQ(BarQuickSaved, c.lit) << c.what;
  }
  BarQuickSaved = 1;
  ASSERT_EQ(LoadGame(101, 0), 1);
  EXPECT_EQ(BarQuickSaved, 0u);
}

// A load that finds a wired block's file gone: a missing animation or depth
// picture fails the load after the teardown with the file named; a movie that
// cannot be opened again is dropped and named, and the load goes on.
TEST_F(SlotSaves, AWiredAssetThatIsGoneIsNamed) {
  MakeScene();
  ASSERT_EQ(SaveGame(3, 0), 1);
  const std::vector<u8> good = FileOf(3);
  auto at = [](const char* block, u32 field = 0) { return FindSaveBlock(block)->offset + field; };
  struct Case {
    const char* what;
    std::function<void(std::vector<u8>&)> edit;
    int loaded;
    const char* named;
  } cases[] = {
      {"animation picture", [&](std::vector<u8>& f) {
         Put32(&f[at("StagePlane4", u32(offsetof(StagePlane, present)))], 1);
         Put32(&f[at("StagePlane4", u32(offsetof(StagePlane, animated)))], 1);
         std::memcpy(&f[at("PlaneAnim4")], "nolantern", 10);
       }, 0, "nolantern.zel"},
      {"depth picture", [&](std::vector<u8>& f) {
         Put32(&f[at("DepthPicture")], 1);
         std::memcpy(&f[at("DepthPicture", 16)], "nobranches", 11);
       }, 0, "nobranches.zel"},
      {"view picture", [&](std::vector<u8>& f) {
         std::memcpy(&f[at("ViewState", u32(offsetof(ViewStateBlock, name)))], "noview", 7);
       }, 0, "noview.zel"},
      {"movie", [&](std::vector<u8>& f) {
         Put32(&f[at("MoviePlayMode")], 3);
         std::memcpy(&f[at("MovieName")], "gone.mpg", 9);
       }, 1, "gone.mpg"},
  };
  for (const Case& c : cases) {
    std::vector<u8> file = good;
    c.edit(file);
    WriteSlot(6, file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGame(6, 0), c.loaded) << c.what;
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find(c.named), std::string::npos) << c.what << ": " << shown;
  }
  EXPECT_EQ(MoviePlayMode, 0u);
  EXPECT_EQ(IsMovieOpen(), 0);
  EXPECT_STREQ(MovieName, "");
}

// A looping movie on the background comes back where it was.
TEST_F(SlotSaves, ALoopingMovieOpensAgainWhereItWas) {
  DrivenClock clock(1000);
  MakeScene();
  const i64 second = 10000000;  // 100-ns units
  ASSERT_EQ(RestoreSavedMovie(3, "opening.mpg", second), 1);
  std::strcpy(MovieName, "opening.mpg");
  ASSERT_EQ(SaveGame(3, 0), 1);
  const i64 saved = SaveBodyMoviePosition(FileOf(3).data());
  EXPECT_NEAR(double(saved), double(second), 0.05 * second);

  CloseMovie();
  MoviePlayMode = 0;
  std::memset(MovieName, 0, sizeof MovieName);
  ASSERT_EQ(LoadGame(3, 0), 1);
  EXPECT_EQ(MoviePlayMode, 3u);
  EXPECT_STREQ(MovieName, "opening.mpg");
  ASSERT_EQ(IsMovieOpen(), 1);
  EXPECT_NEAR(double(GetMovieTime()), double(saved), 0.05 * second);
  CloseMovie();
  MoviePlayMode = 0;
}

// A mouth that moves with its voice is saved still (the load starts no
// voice); the running game's mouth goes on moving.
TEST_F(SlotSaves, AMouthMovingWithItsVoiceIsSavedStill) {
  DrivenClock clock(50000);
  MakeScene();
  AnimateLantern(50000);
  PlaneAnims[3].states[1].active = 1;  // another sequence, no mouth
  LipSync[0] = LipSyncRecord{3, 0, 0, 0, 1, 1, 0, 0, 0};
  ASSERT_EQ(SaveGame(3, 0), 1);
  EXPECT_EQ(PlaneAnims[3].states[0].active, 1u);
  const std::vector<u8> file = FileOf(3);
  auto activeInFile = [&](int sequence) {
    u32 v;
    std::memcpy(&v, &file[FindSaveBlock("PlaneAnim3")->offset + offsetof(PlaneAnimBlock, states) +
                          size_t(sequence) * sizeof(AnimSequenceState) + offsetof(AnimSequenceState, active)],
                4);
    return v;
  };
  EXPECT_EQ(activeInFile(0), 0u);
  EXPECT_EQ(activeInFile(1), 1u);
  ASSERT_EQ(LoadGame(3, 0), 1);
  EXPECT_EQ(LipSync[0].active, 0u);
  EXPECT_EQ(PlaneAnims[3].states[0].active, 0u);
}

}  // namespace
