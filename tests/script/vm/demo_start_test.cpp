// The sample story's start, built as demo/build.sh builds it, runs to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "message/choice_window.h"
#include "state/message_state.h"
#include "platform/files/arc_writer.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_opcodes.h"
#include "screens/game_tick.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "screens/screen_framework.h"
#include "script/vm/script_sound.h"
#include "state/user_settings.h"
#include "script_fixture.h"
#include "support/sound_fixture.h"

namespace {

class DemoStart : public ScriptTest {};

// The script's text without its commands that draw on the stage or play a
// movie: this run has no display (the end-to-end tests play them). A
// transition, which waits for its end, becomes a wait of one frame.
std::string WithoutStageCommands(std::istream& in) {
  static const char* const kStage[] = {"bg",         "transition",   "view_load",     "view_rect",  "view_pan",
                                       "view_show",  "rule_mask",    "rule_mask_free", "overlay_load", "overlay_slide",
                                       "overlay_free", "screen_effect", "movie",      "sprite_show", "depth_free",
                                       "bg_zoom",    "tint_on",      "tint_off"};
  std::string out, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    bool stage = false;
    for (const char* k : kStage) stage |= first == k;
    out += (first == "transition" ? std::string("  yield") : stage ? std::string("  nop 0") : line) + "\n";
  }
  return out;
}

TEST_F(DemoStart, RunsThroughBranchCallAndPausesToTheEndOfTheGame) {
  std::vector<ArcInputEntry> entries;
  for (const char* name : {"START", "brand", "opening", "title", "morning", "crossroads"}) {
    std::ifstream in(std::string(KELT_SOURCE_DIR) + "/demo/scripts/" + name + ".kss");
    ASSERT_TRUE(in) << name;
    std::vector<std::string> errors, warnings;
    std::vector<u8> file = AssembleScriptFile(WithoutStageCommands(in), &errors, &warnings);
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
  bool sawBrand = false, sawChoice = false, sawMap = false, sawLoadBack = false;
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
    // The global flag is up only between the quick save's load and the
    // line after it: the story took the way that loads it back.
    sawLoadBack |= GetScriptVar(1500) == 1;
    ear.Run(15);
    if (std::string(ScriptState.name) == "START") startScene = MessageState.SceneNumber;
    now += 15;
    ++frames;
  }
  EXPECT_EQ(QuitRequested, 0u);
  EXPECT_TRUE(sawBrand);
  EXPECT_TRUE(sawChoice);
  EXPECT_TRUE(sawMap);
  EXPECT_TRUE(sawLoadBack) << "the quick save is loaded back once";
  EXPECT_EQ(GetScriptVar(1500), 0);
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
  // Timer 200 and pause 300 in the start: at least 500 ms.
  EXPECT_GE(frames * 15, 500);
  EXPECT_LT(frames, 100);
  EXPECT_TRUE(Boxes().empty());
  // The morning theme sounded from the first frames, and every line's voice
  // was started: the last is Touya's on the bridge.
  EXPECT_GT(ear.Level(0, 100, 400), 0.01);
  EXPECT_STREQ(LastVoiceName, "TOUY_0003.ogg");
}

}  // namespace
