#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/screen_fit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_files.h"
#include "platform/sound/mixer_watch.h"
#include "state/user_settings.h"
#include "screens/game_startup.h"
#include "screens/startup_save_name.h"
#include "screens/system_data.h"
#include "platform/graphics/system_pictures.h"
#include "message/backlog.h"
#include "script/stage/depth_picture.h"
#include "screens/frame_composer.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/vm/click_map.h"
#include "script/vm/script_se_channels.h"
#include "state/message_state.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"
#include "support/display_fixture.h"
#include "message/message_window.h"
#include "screens/system_menu.h"
#include "support/temp_xdg.h"

namespace {

TEST(StartSaveTitle, OnlyStrictSlotNumbersOfTheirKind) {
  struct Case {
    const char* path;
    int ok;
    i32 slot;
    u32 isAuto;
  } cases[] = {
      {"save012.x", 1, 12, 0},
      {"SAVE012.DovraniqueSave-Vantrel", 1, 12, 0},
      {"C:\\games\\saves\\save001", 1, 1, 0},
      {"/home/player/save090.sav", 1, 90, 0},
      {"save101", 1, 101, 0},
      {"save105.x.y", 1, 105, 0},
      {"asave3", 1, 3, 1},
      {"ASave5.bin", 1, 5, 1},
      {"save", 0, 0, 0},
      {"save.x", 0, 0, 0},
      {"quick1", 0, 0, 0},
      {"save-1", 0, 0, 0},
      {"save+1", 0, 0, 0},
      {"save 1", 0, 0, 0},
      {"save12a", 0, 0, 0},
      {"save000", 0, 0, 0},   // the system data file, not a slot
      {"save091", 0, 0, 0},
      {"save100", 0, 0, 0},
      {"save106", 0, 0, 0},
      {"save99999999999", 0, 0, 0},
      {"asave0", 0, 0, 0},
      {"asave6", 0, 0, 0},
      {"asave", 0, 0, 0},
      {"save012\\..\\other", 0, 0, 0},  // the title is the last component
      {"dir.v2/save007", 1, 7, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    StartSaveSlot got{-1, 9};
    EXPECT_EQ(ParseStartSaveTitle(c.path, &got), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(got.slot, c.slot) << c.path;
      EXPECT_EQ(got.isAuto, c.isAuto) << c.path;
    }
  }
  // A double-byte character whose second byte is "\" does not split the title.
  StartSaveSlot got{};
  EXPECT_EQ(ParseStartSaveTitle("\x95\x5csave3", &got), 0);
  EXPECT_EQ(ParseStartSaveTitle("\x95\x5c\\save3", &got), 1);
  EXPECT_EQ(got.slot, 3);
}

class GameStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(1280, 720);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    UseInstallDir(KELT_DEMO_DIR);
  }
  void TearDown() override {
    ShutdownGame();
    SetCurrentFolder(nullptr);
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  void UseInstallDir(const std::string& dir) {
    GameSettings.InstallType = 2;
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir.c_str());
    snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", dir.c_str());
  }
  // A copy of the sample story's picture archive without one entry, or with
  // the second half of the entry zeroed (its header whole, its pictures not).
  std::string InstallWithout(const char* missing, bool damage = false) {
    std::vector<u8> arc;
    EXPECT_TRUE(HostReadFile(std::string(KELT_DEMO_DIR) + "/CHIP.ARC", &arc));
    std::vector<ArcListedEntry> listed;
    std::string error;
    EXPECT_TRUE(ArcReadDirectory(arc.data(), arc.size(), &listed, &error)) << error;
    std::vector<ArcInputEntry> kept;
    for (const ArcListedEntry& e : listed) {
      const bool hit = HostCompareNoCase(e.name.c_str(), missing) == 0;
      if (hit && !damage) continue;
      kept.push_back({e.name, std::vector<u8>(arc.begin() + e.offset, arc.begin() + e.offset + e.size)});
      if (hit) std::fill(kept.back().data.begin() + e.size / 2, kept.back().data.end(), u8(0));
    }
    EXPECT_EQ(kept.size() + (damage ? 0 : 1), listed.size()) << missing;
    std::vector<u8> out;
    EXPECT_TRUE(ArcBuild(kept, &out, &error)) << error;
    std::string dir = home_.root() + "/install";
    HostMakeDirs(dir);
    EXPECT_TRUE(HostWriteFileAtomic(dir + "/CHIP.ARC", out.data(), out.size()));
    return dir;
  }
  static void ExpectSlotSize(int slot, int w, int h) {
    int gw = 0, gh = 0;
    ASSERT_EQ(GetSlotSize(slot, &gw, &gh), 1) << slot;
    EXPECT_EQ(gw, w) << slot;
    EXPECT_EQ(gh, h) << slot;
  }
  static bool NothingOfTheStartLeft() {
    return !AdvTextLayer.raw && !TransitionWorkPlane.raw && !SaveEfMask.raw && !WeatherMasks[kWeatherSnow].raw &&
           !SakuraWorkPlanes[0].raw && !WeatherWorkBuffers[2].raw && !NovelMask.raw && !NovelTextLayer.raw &&
           !DialogFilterMask.raw && !ClickWaitMask.raw && !NewBadgeMask.raw;
  }

  TempXdgHome home_;
  HostWindow* window_ = nullptr;
};

TEST_F(GameStartup, MakesTheFixedSurfacesPicturesMasksAndObjects) {
  ASSERT_EQ(InitGame(nullptr, "START", 0), 1);
  EXPECT_EQ(GameStartupDone, 1u);
  // Work surfaces and system pictures at their sizes.
  const int full[] = {kSlotScreenImage,   kSlotNovelComposite, kSlotNovelText, kSlotNovelBase,
                      kSlotCaptureFirst,  kSlotCaptureSecond,  kSlotPlane0Work, kSlotPlane0Zoom,
                      kSlotCrossfade,     kSlotDialogBackdrop, kSlotDarkFill};
  for (int s : full) ExpectSlotSize(s, 1280, 720);
  for (int s : {kSlotAdvComposite, kSlotAdvText, kSlotAdvBase}) ExpectSlotSize(s, 1280, 224);
  for (int s : {kSlotFaceComposed, kSlotFacePicture}) ExpectSlotSize(s, 172, 172);
  for (int s : {kSlotChoiceBox, kSlotChoiceText}) ExpectSlotSize(s, 576, 400);
  ExpectSlotSize(kSlotClickWait, 288, 27);
  ExpectSlotSize(kSlotWeatherRain, 4, 298);
  ExpectSlotSize(kSlotNovelWindow, 1280, 720);
  ExpectSlotSize(kSlotChatWindow, 272, 288);
  // The plain backdrop: blue 0x40, green 0x20, red 0.
  EXPECT_EQ(ReadSurfacePixel(GetSlotSurface(kSlotDarkFill), 10, 10) & 0xFFFFFF, 0x002040u);

  // Masks, the blossom work planes sized after their masks, aligned buffers.
  EXPECT_EQ(SaveEfMask.width, 1280u);
  EXPECT_EQ(FogMask.width, 800u);
  ASSERT_NE(ChatWindowMask.plane, nullptr);
  for (int k = 0; k < 3; ++k) {
    const MaskBuffer& m = WeatherMasks[kWeatherSakuraL + k];
    EXPECT_EQ(SakuraWorkPlanes[k].bytes, size_t(m.width) * m.height);
  }
  EXPECT_EQ(WeatherWorkBuffers[2].bytes, 234136u);
  for (const AlignedBuffer* b : {&AdvTextLayer, &TransitionWorkPlane, &NovelTextLayer, &WeatherWorkBuffers[0]})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) % 8, 0u);
  EXPECT_EQ(AdvTextLayer.data[kAdvTextLayerBytes - 1], 0);

  // The skin and the system menu, whose pictures load on the workers, are
  // complete once the start returns.
  EXPECT_EQ(SystemMenuState.loaded, 1u);
  EXPECT_EQ(SystemMenuState.variant, 1);
  ASSERT_GT(WindowSkin.frameCount, 0);
  ASSERT_NE(WindowSkin.hitMask.plane, nullptr);

  // The start script is loaded and the game state starts cleared.
  ASSERT_NE(ScriptState.buffer, nullptr);
  EXPECT_STREQ(ScriptState.name, "START");
  EXPECT_EQ(MessageState.newPage, 1u);
  EXPECT_EQ(MessageState.sizePercent, 100u);
  EXPECT_EQ(TransitionState.shownSlot, u32(kSlotCaptureFirst));
  EXPECT_EQ(TransitionState.nextSlot, u32(kSlotCaptureSecond));
  EXPECT_EQ(ScriptVariables[1500], 0);

  // The objects of this build; the others stay null and the frame goes on.
  ASSERT_NE(ScreenFitObject, nullptr);
  ASSERT_NE(MixerWatchObject, nullptr);
  for (u32 t = 15; t < 150; t += 15) DrawFrame(15, t, 0);

  ShutdownGame();
  EXPECT_EQ(GameStartupDone, 0u);
  EXPECT_TRUE(NothingOfTheStartLeft());
  std::vector<u8> saved;
  EXPECT_TRUE(HostReadFile(std::string(SaveFolder) + "/save000", &saved)) << "the shut-down keeps the system data";
  EXPECT_EQ(saved.size(), kSystemDataBytes);
  EXPECT_EQ(FogMask.raw, nullptr);
  EXPECT_EQ(ScreenFitObject, nullptr);
  EXPECT_EQ(MixerWatchObject, nullptr);
}

TEST_F(GameStartup, MissingPiecesEndTheStartAndLeaveNothingBehind) {
  // A missing system data file is the first run, not a failure.
  EXPECT_FALSE(HostFileExists(std::string(SaveFolder) + "/save000"));
  const char* needed[] = {"clkwait.zel", "light.zel", "SaveEf.msk", "sakura_s.msk", "novel.zel",  "tdfilt.msk",
                          "new.msk",     "chatns.zel", "fog.msk",   "chatwnd.msk",  "Winip0.msk",
                          "sysmnu1.zel", "sysmnip1.msk"};
  for (const char* name : needed) {
    UseInstallDir(InstallWithout(name));
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitGame(nullptr, "START", 0), 0) << name;
    std::string err = testing::internal::GetCapturedStderr();
    // The message window skin is named by its number, the menu by its
    // picture; the rest by their file.
    const char* named = strncmp(name, "Winip", 5) == 0 ? "WinBase0" : strncmp(name, "sys", 3) == 0 ? "sysmnu1" : name;
    EXPECT_NE(err.find(named), std::string::npos) << name << ": " << err;
    EXPECT_EQ(GameStartupDone, 0u) << name;
    EXPECT_TRUE(NothingOfTheStartLeft()) << name;
    ShutdownGame();
    EXPECT_FALSE(HostFileExists(std::string(SaveFolder) + "/save000")) << "a failed start writes no system data";
  }
  // The skin's pictures (its frames, the choice rows) and the menu's are
  // decoded on the workers after their headers were read: damaged data still
  // ends the start, naming the skin or the menu.
  const std::pair<const char*, const char*> damaged[] = {
      {"WinBase0.zel", "WinBase0"}, {"SelWnd01.zel", "WinBase0"}, {"sysmnu1.zel", "sysmnu1"}};
  for (const auto& [name, named] : damaged) {
    UseInstallDir(InstallWithout(name, true));
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitGame(nullptr, "START", 0), 0) << name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(named), std::string::npos) << name << ": " << err;
    EXPECT_TRUE(NothingOfTheStartLeft()) << name;
    EXPECT_EQ(WindowSkin.hitMask.raw, nullptr) << name;
    ShutdownGame();
  }
}

// The start clears every record of play, whatever the memory held before
// (a test that ran earlier in the same program, for one).
TEST_F(GameStartup, AStartBeginsWithNothingOfAnEarlierGame) {
  struct Word {
    const char* what;
    u32* word;
  } words[] = {
      {"depth picture", &DepthPicture.on},
      {"face window", &FaceWindow.on},
      {"animation sequence", &PlaneAnims[3].states[2].active},
      {"animation redraw", &PlaneAnims[0].redraw},
      {"backlog", &Backlog.count},
      {"click map focus", &ClickMap.focusRow},
      {"overlay", &OverlayPicture.on},
      {"sound-effect channel", &ScriptSeChannels[2].endless},
      {"sprite tone", &PlaneToneModes[4]},
  };
  for (const Word& w : words) *w.word = 7;
  std::strcpy(PlaneAnims[5].name, "lamp");
  ASSERT_EQ(InitGame(nullptr, "START", 0), 1);
  for (const Word& w : words) EXPECT_EQ(*w.word, 0u) << w.what;
  EXPECT_EQ(PlaneAnims[5].name[0], 0);
  ShutdownGame();
}

TEST_F(GameStartup, AMissingStartScriptEndsTheStart) {
  EXPECT_EQ(InitGame(nullptr, "NOSUCH", 0), 0);
  EXPECT_TRUE(NothingOfTheStartLeft());
  EXPECT_EQ(ScriptState.buffer, nullptr);
  EXPECT_EQ(ScreenFitObject, nullptr);
}

TEST_F(GameStartup, AFailedStartLeavesThePlayersSystemDataAlone) {
  // A first good run keeps a global variable.
  ASSERT_EQ(InitGame(nullptr, "START", 0), 1);
  ScriptVariables[1500] = 42;
  ShutdownGame();
  std::string path = std::string(SaveFolder) + "/save000";
  std::vector<u8> before;
  ASSERT_TRUE(HostReadFile(path, &before));
  // A start that fails before or after reading it, then the shut-down.
  ScriptVariables[1500] = 0;
  EXPECT_EQ(InitGame(nullptr, "NOSUCH", 0), 0);
  ShutdownGame();
  UseInstallDir(InstallWithout("fog.msk"));
  EXPECT_EQ(InitGame(nullptr, "START", 0), 0);
  ShutdownGame();
  std::vector<u8> after;
  ASSERT_TRUE(HostReadFile(path, &after));
  EXPECT_TRUE(before == after);
  // The next good start reads it back.
  UseInstallDir(KELT_DEMO_DIR);
  ASSERT_EQ(InitGame(nullptr, "START", 0), 1);
  EXPECT_EQ(ScriptVariables[1500], 42);
}

TEST_F(GameStartup, ASaveNamedOnTheCommandLineMustNameASlot) {
  const char* bad[] = {"save", "quick1", "save-1", "/tmp/other.bin"};
  for (const char* title : bad) {
    EXPECT_EQ(InitGame(nullptr, title, 1), 0) << title;
    EXPECT_EQ(GameStartupDone, 0u);
    ShutdownGame();
  }
}

}  // namespace
