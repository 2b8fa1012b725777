// What the real program writes into a save, byte for byte: the same play
// gives the same file, and a save made at the title holds nothing of the
// play-through left behind. On the fixed-step clock of the process tests.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "support/game_process.h"

namespace {

const char kExt[] = ".DovraniqueSave-Vantrel";
// The save's body closes the file, after the thumbnail.
constexpr size_t kBodyBytes = 2051433;
constexpr size_t kToneModesAt = 22497, kToneModesBytes = 24;
constexpr size_t kSeChannelsAt = 912869, kSeChannelsBytes = 260;

void InstallScript(GameProcess& game, const std::string& name, const std::string& text) {
  const std::string kss = game.root() + "/" + name + ".kss", zsr = game.root() + "/" + name + ".zsr";
  std::ofstream(kss) << text;
  const std::string assemble = std::string(KELT_ASSET_EXE) + " script-asm '" + kss + "' '" + zsr + "'";
  ASSERT_EQ(std::system(assemble.c_str()), 0);
  game.InstallFile(zsr, name + ".zsr");
}

// Runs the game until the quick save of slot 101 is written; its bytes.
std::vector<u8> QuickSaveOf(GameProcess& game, const std::vector<std::string>& env = {}) {
  game.Start({}, "ja_JP.UTF-8", env);
  const std::string path = game.SaveDir() + "/save101" + kExt;
  std::vector<u8> bytes;
  EXPECT_TRUE(game.WaitForFile(path)) << game.StandardError();
  EXPECT_TRUE(HostReadFile(path, &bytes)) << path;
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(30000), 0) << game.StandardError();
  return bytes;
}

bool AllZero(const std::vector<u8>& file, size_t at, size_t n) {
  const size_t body = file.size() - kBodyBytes;
  for (size_t i = 0; i < n; ++i)
    if (file[body + at + i]) return false;
  return true;
}

// Two runs of the same play give the same quick save, byte for byte: every
// field is written whole (a name with nothing of the buffer it was made in
// after it). A scene of music, looping and single sound effects and a voice;
// and the sample story clicked through to its chapter's quick save, past
// effects, sparkles, a ticker, captions and weather.
TEST(SaveBytes, TwoIdenticalRunsWriteTheSameQuickSave) {
  std::string clicks;
  for (int t = 100; t < 40000; t += 600)
    clicks += std::to_string(t) + " click 640 600\n" + std::to_string(t + 200) + " click 450 200\n";
  struct Case {
    const char* what;
    const char* start;  // null: the story's own
    std::string input;
  } cases[] = {
      {"a scene with sounds",
       "  bg 0, 0, 0, 0, \"bg_porch\"\n"
       "  sprite 0, 120, 160, 0, 0, 1, \"mina\"\n"
       "  bgm 0, 0, 7, -1, 0, \"BGM01\"\n"
       "  se 1, -1, 0, 0, 0, 4, 0, -60, 0, \"WIND\"\n"
       "  se 2, 0, 0, 0, 0, 6, 0, 40, 8, \"CHIME\"\n"
       "  voice 0, -1, 0, 0, 0, 0, \"MINA_0001\"\n"
       "  pause 300\n"
       "  quick_save\n"
       "  pause 30000\n",
       ""},
      {"the sample story", nullptr, clicks},
  };
  for (const Case& c : cases) {
    std::vector<u8> files[2];
    for (std::vector<u8>& file : files) {
      GameProcess game;
      ASSERT_TRUE(game.InstallSampleStory());
      std::vector<std::string> env;
      if (c.start) InstallScript(game, "START", c.start);
      if (!c.input.empty()) {
        const std::string input = game.root() + "/input.txt";
        std::ofstream(input) << c.input;
        env.push_back("KELTIVANE_INPUT_SCRIPT=" + input);
      }
      file = QuickSaveOf(game, env);
      ASSERT_GT(file.size(), kBodyBytes) << c.what;
    }
    ASSERT_EQ(files[0].size(), files[1].size()) << c.what;
    std::vector<size_t> differ;
    for (size_t i = 0; i < files[0].size(); ++i)
      if (files[0][i] != files[1][i]) differ.push_back(i);
    EXPECT_TRUE(differ.empty()) << c.what << ": " << differ.size() << " bytes differ, the first at body offset "
                                << i64(differ.empty() ? 0 : differ[0]) - i64(files[0].size() - kBodyBytes);
    if (!c.start) continue;
    // The music's name is in it, and nothing after it.
    const size_t body = files[0].size() - kBodyBytes;
    const std::string music(reinterpret_cast<const char*>(&files[0][body + 22225 + 12]), 260);
    EXPECT_EQ(music, std::string("BGM01.ogg") + std::string(260 - 9, '\0'));
  }
}

// A play-through with a looping sound effect and a toned sprite is left for
// the title from the save screen; the title saves at once. The save keeps no
// effect channel and no tone of the story, and it loads in a new process.
TEST(SaveBytes, ASaveAtTheTitleHoldsNothingOfThePlayThrough) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  InstallScript(game, "START",
                "  bg 0, 0, 0, 0, \"bg_porch\"\n"
                "  tone_mode 0, 3\n"
                "  sprite 0, 120, 160, 0, 0, 1, \"mina\"\n"
                "  se 1, -1, 0, 0, 0, 4, 0, -60, 0, \"WIND\"\n"
                "  pause 300\n"
                "  save_screen\n"
                "  pause 30000\n");
  InstallScript(game, "title",
                "  pause 700\n"
                "  quick_save\n"
                "  pause 700\n"
                "  quick_save\n"
                "  pause 30000\n");
  const std::string input = game.root() + "/input.txt";
  std::ofstream(input) << "1500 click 373 689    # the save screen's title button\n"
                          "2500 click 547 315    # yes\n";
  const std::vector<u8> file = QuickSaveOf(game, {"KELTIVANE_INPUT_SCRIPT=" + input});
  ASSERT_GT(file.size(), kBodyBytes);
  EXPECT_TRUE(AllZero(file, kSeChannelsAt, kSeChannelsBytes)) << "an effect channel of the story";
  EXPECT_TRUE(AllZero(file, kToneModesAt, kToneModesBytes)) << "a tone of the story";
  const size_t body = file.size() - kBodyBytes;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[body + 4])), "title");

  // Loaded in a new process, the title goes on from its first save without
  // complaint and makes its second.
  std::remove((game.SaveDir() + "/save102" + kExt).c_str());
  game.Start({"/l" + game.SaveDir() + "/save101" + kExt});
  EXPECT_TRUE(game.WaitForFile(game.SaveDir() + "/save102" + kExt)) << game.StandardError();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(30000), 0) << game.StandardError();
  EXPECT_EQ(game.StandardError().find("エラー"), std::string::npos) << game.StandardError();
}

}  // namespace
