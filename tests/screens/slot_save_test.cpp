// Slot saves in the started sample story: a save loads back into the same
// blocks, and a damaged or hostile file is refused with the running game
// left exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "message/backlog.h"
#include "message/message_state.h"
#include "message/message_window.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/display_device.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "screens/game_startup.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "screens/system_ui_flags.h"
#include "script/stage/fog.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "shell/user_settings.h"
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
    ShutdownGame();
    SetCurrentFolder(nullptr);
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }

  // A scene with something in most blocks this build keeps.
  static void MakeScene() {
    ScriptState.ip = ScriptState.bodySize / 2;
    ScriptCallStack.depth = 1;
    std::strcpy(ScriptCallStack.frame[0].name, "brand");
    ScriptCallStack.frame[0].offset = 4;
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
  SDL_Window* window_ = nullptr;
};

TEST_F(SlotSaves, SaveLoadSaveGivesTheSameBlocks) {
  MakeScene();
  ASSERT_EQ(SaveGame(3, 0), 1);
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
  };
  const std::vector<u8> before = GameStateNow();
  for (const Case& c : cases) {
    std::vector<u8> file = good;
    c.edit(file);
    WriteSlot(6, file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGame(6, 0), 0) << c.what;
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("save006"), std::string::npos) << c.what << ": the player is told";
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
