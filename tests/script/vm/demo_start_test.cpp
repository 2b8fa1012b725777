// The sample story's start, built as demo/build.sh builds it, runs to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "message/choice_window.h"
#include "message/message_state.h"
#include "platform/files/arc_writer.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "shell/user_settings.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "screens/screen_framework.h"
#include "script/vm/script_sound.h"
#include "shell/user_settings.h"
#include "script_fixture.h"
#include "support/sound_fixture.h"

namespace {

class DemoStart : public ScriptTest {};

TEST_F(DemoStart, RunsThroughBranchCallAndPausesToTheEndOfTheGame) {
  std::vector<ArcInputEntry> entries;
  for (const char* name : {"START", "brand", "title", "morning", "crossroads"}) {
    std::ifstream in(std::string(KELT_SOURCE_DIR) + "/demo/scripts/" + name + ".kss");
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors, warnings;
    std::vector<u8> file = AssembleScriptFile(text.str(), &errors, &warnings);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_TRUE(warnings.empty());
    entries.push_back({std::string(name) + ".zsr", file});
  }
  // The stage, snow and evening scenes draw on a stage this run has none of:
  // the end-to-end tests play them; here they return at once.
  std::vector<std::string> errors, warnings;
  for (const char* name : {"stage.zsr", "weather.zsr"}) {
    entries.push_back({name, AssembleScriptFile("  return\n", &errors, &warnings)});
    ASSERT_TRUE(errors.empty()) << errors[0];
  }
  entries.push_back({"glow.zsr", AssembleScriptFile("  scene 4\n  return\n", &errors, &warnings)});
  ASSERT_TRUE(errors.empty()) << errors[0];
  std::vector<u8> arc;
  std::string error;
  ASSERT_TRUE(ArcBuild(entries, &arc, &error)) << error;
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/QEV.ARC", arc.data(), arc.size()));
  // The crossroads' click map, drawn by the asset tool, in the picture archive.
  const std::string maps = dir_ + "/maps";
  ASSERT_EQ(system(("'" KELT_ASSET_EXE "' demo-clickmap '" + maps + "'").c_str()), 0);
  std::vector<ArcInputEntry> pictures;
  for (const char* name : {"crossing.zel", "crossing.msk", "crossing.tbl"}) {
    std::vector<u8> bytes;
    ASSERT_TRUE(HostReadFile(maps + "/" + name, &bytes, 1 << 24)) << name;
    pictures.push_back({name, bytes});
  }
  ASSERT_TRUE(ArcBuild(pictures, &arc, &error)) << error;
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/CHIP.ARC", arc.data(), arc.size()));

  GameSettings.InstallType = 2;  // archives from the installation folder
  // The story's sounds as demo/build.sh made them, heard through the
  // loopback mixer in step with the frames.
  SoundListener ear;
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
  for (const char* arc : {"bgm.arc", "se.arc", "voice.arc"})
    std::filesystem::copy_file(std::string(KELT_DEMO_DIR) + "/" + arc, dir_ + "/" + arc);
  ClearSoundRecords();

  ASSERT_EQ(LoadScript("START"), 1);
  u32 now = 0xFFFFFE00u;  // the clock wraps during the run
  int frames = 0;
  bool sawBrand = false, sawChoice = false, sawMap = false;
  u32 startScene = 0;
  // The story's end leads to the title, whose question stops the run here.
  while (!QuitRequested && frames < 500 && std::string(ScriptState.name) != "title") {
    TickGameState(15, now);
    RunScript(now, 0);
    // The player clicks each message away; the window's animations end at once.
    MessageState.waiting = MessageState.active = 0;
    MessageWindowState.animating = 0;
    // At the crossroads the player takes the bridge, then clicks the bridge on the map.
    if (ChoiceMenu.open) {
      sawChoice = true;
      ASSERT_EQ(PickChoice(1), 1);
    }
    if (ClickMapLoaded()) {
      sawMap = true;
      ClickMap.chosen = 1;
      ClickMap.current = 2;
    }
    sawBrand |= std::string(ScriptState.name) == "brand";
    ear.Run(15);
    if (std::string(ScriptState.name) == "START") startScene = MessageState.SceneNumber;
    now += 15;
    ++frames;
  }
  EXPECT_EQ(QuitRequested, 0u);
  EXPECT_TRUE(sawBrand);
  EXPECT_TRUE(sawChoice);
  EXPECT_TRUE(sawMap);
  EXPECT_EQ(ClickMapLoaded(), 0);  // freed by the script
  EXPECT_EQ(GetScriptVar(31), 2);  // the bridge
  EXPECT_STREQ(ScriptState.name, "title");
  EXPECT_EQ(ScriptCallStack.depth, 0u);
  EXPECT_EQ(startScene, 1u);  // the call gave the caller's scene back
  EXPECT_EQ(MessageState.SceneNumber, 3u);
  EXPECT_EQ(GetScriptVar(10), 0);
  EXPECT_EQ(GetScriptVar(11), 3);
  EXPECT_EQ(GetScriptVar(12), 1);
  EXPECT_EQ(SjisToUtf8(ChapterTitle), "序章　はじまりの朝");
  // Pause 200 in the brand, timer 200 and pause 300 in the start: at least 700 ms.
  EXPECT_GE(frames * 15, 700);
  EXPECT_LT(frames, 100);
  EXPECT_TRUE(Boxes().empty());
  // The morning theme sounded from the first frames, and every line's voice was started.
  EXPECT_GT(ear.Level(0, 100, 400), 0.01);
  EXPECT_STREQ(LastVoiceName, "TOUY_0002.ogg");
}

}  // namespace
