#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

const char kLoopStarted[] = "keltivane: main loop started";
const char kInitError[] = "アプリケーション初期化エラーです";

// The sample story, started by the real program, is clicked and keyed
// through: no close comes from the script, so only the story's own end
// closes the game.
TEST(StoryInput, PlaysToItsEndWithClicksAndKeysAndExitsZero) {
  GameProcess game;
  game.InstallStory();
  std::string script = game.root() + "/input.txt";
  std::ofstream(script) << "# click through the maker's card and the pauses\n"
                           "100 click 640 360\n"
                           "300 key F4          # nothing to hide before a message: the story goes on\n"
                           "400 keydown LCtrl   # skip held\n"
                           "700 keyup LCtrl\n"
                           "800 click 640 360\n"
                           "1000 key Return\n"
                           "1200 click 640 360\n"
                           "1500 click 640 360\n";
  // Then the messages of the first morning, clicked away one by one, and at
  // the crossroads the first choice and the well on the map.
  {
    std::ofstream more(script, std::ios::app);
    // At the crossroads the first choice and the well on the map; at the
    // title, "yes" to its question ends the game.
    for (int t = 1700; t < 40000; t += 400) more << t << " click 450 200\n" << t + 200 << " click 547 315\n";
  }
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script});
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  std::string err = game.StandardError();
  EXPECT_NE(err.find(kLoopStarted), std::string::npos) << err;
  EXPECT_NE(err.find("frames drawn"), std::string::npos) << err;
  EXPECT_EQ(err.find("エラー"), std::string::npos) << err;
}

// Only a slot number is taken from a save named on the command line; a title
// that names no slot, or a slot with no file, ends the start with the
// initialisation error.
TEST(StoryInput, ASaveNamedOnTheCommandLineThatCannotBeLoadedEndsTheStart) {
  const char* titles[] = {"save", "quick1", "save-1", "save012.x", "asave3"};
  for (const char* title : titles) {
    GameProcess game;
    game.InstallStory();
    game.Start({std::string("/l") + title});
    EXPECT_EQ(game.Wait(60000), 1) << title;
    std::string err = game.StandardError();
    EXPECT_NE(err.find(kInitError), std::string::npos) << title << ": " << err;
    EXPECT_EQ(err.find(kLoopStarted), std::string::npos) << title;
  }
}

// A damaged save named on the command line is refused in the player's
// language; the reason, in the program's words, is a line of its own on
// standard error, never inside the box.
TEST(StoryInput, ADamagedSaveNamedOnTheCommandLineIsRefusedInJapanese) {
  GameProcess game;
  game.InstallStory();
  const std::string path = game.SaveDir() + "/save003.DovraniqueSave-Vantrel";
  std::filesystem::create_directories(game.SaveDir());
  std::ofstream(path, std::ios::binary) << std::string(4000, 'x');
  game.Start({"/l" + path});
  game.Wait(60000);
  const std::string err = game.StandardError();
  const std::string box = "] セーブデータ[save003.DovraniqueSave-Vantrel]を読み込めません\n";
  const size_t at = err.find(box);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_NE(err.substr(at + box.size(), 1), "(") << err;
  EXPECT_NE(err.find("keltivane: save " + path + " refused: "), std::string::npos) << err;
  std::ifstream kept(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(4000, 'x')) << "the file is left as it was";
}

// The story keeps a quick save and an auto save of its chapter's start (and
// loads the quick save back once); the auto save named on the command line
// then starts the game from there, and the story plays on to its end.
TEST(StoryInput, TheStoryKeepsItsSavesAndOneNamedOnTheCommandLineLoads) {
  GameProcess game;
  game.InstallStory();
  std::string script = game.root() + "/input.txt";
  {
    std::ofstream clicks(script);
    // Clicks in the window move the story on; at the crossroads they take the
    // first choice and the well on the map, and at the title "yes" to its
    // question ends the game.
    for (int t = 100; t < 40000; t += 600)
      clicks << t << " click 640 600\n" << t + 200 << " click 450 200\n" << t + 400 << " click 547 315\n";
  }
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script});
  ASSERT_EQ(game.Wait(60000), 0) << game.StandardError();
  const std::string ext = ".DovraniqueSave-Vantrel";
  struct stat st;
  ASSERT_EQ(stat((game.SaveDir() + "/asave1" + ext).c_str(), &st), 0) << game.StandardError();
  // With the thumbnail of the evening scene it was taken over, packed: its
  // sparkles fall where the random numbers left by the snow scene put them.
  EXPECT_EQ(st.st_size, 2057977);
  ASSERT_EQ(stat((game.SaveDir() + "/save101" + ext).c_str(), &st), 0);
  EXPECT_EQ(stat((game.SaveDir() + "/asave2" + ext).c_str(), &st), -1) << "one auto save a run";

  game.Start({"/l" + game.SaveDir() + "/asave1" + ext}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script});
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  std::string err = game.StandardError();
  EXPECT_NE(err.find(kLoopStarted), std::string::npos) << err;
  EXPECT_EQ(err.find("エラー"), std::string::npos) << err;
  EXPECT_EQ(err.find("セーブデータ"), std::string::npos) << err;
}

// Waits for a captured frame, then reads it.
bool ReadCapturedFrame(GameProcess& game, const std::string& path, std::vector<u8>* rgb, int* w, int* h) {
  return game.WaitForFile(path) && ReadPngRgb(path, rgb, w, h);
}

// Pixels of the message window's band (the bottom 224 of 720 rows) above
// 200 in all three channels: the name's and the text's glyphs (the window's
// skin is dark, and the room behind it has no such white).
int GlyphPixelsInWindowBand(const std::vector<u8>& rgb, int w, int h) {
  int lit = 0;
  for (int y = h * 496 / 720; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const u8* p = &rgb[(size_t(y) * w + x) * 3];
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++lit;
    }
  return lit;
}

// F4 hides the message window while the story waits at its first message:
// the window is there before the key and gone after it.
TEST(StoryInput, F4HidesTheMessageWindow) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string script = game.root() + "/input.txt";
  std::ofstream(script) << "5000 key F4\n";
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=200,500:" + dir});
  std::vector<u8> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadCapturedFrame(game, dir + "/frame_000200.png", &before, &w, &h)) << game.StandardError();
  ASSERT_TRUE(ReadCapturedFrame(game, dir + "/frame_000500.png", &after, &w, &h)) << game.StandardError();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(30000), 0) << game.StandardError();
  EXPECT_GT(GlyphPixelsInWindowBand(before, w, h), 500) << "the window is shown before F4";
  EXPECT_EQ(GlyphPixelsInWindowBand(after, w, h), 0) << "the window is hidden after F4";
}

// Ctrl held is skip: the story runs through every message to its end, where
// the title's question is answered "yes" by a click on its button; only the
// crossroads wait for the player, whose clicks there take the first choice and
// the well on the map (a click that meets a skipping message stops the skip,
// which the held key starts again). (Without the key it waits at the first
// message for ever, as the message-window test shows.)
TEST(StoryInput, CtrlHeldSkipsThroughTheStoryToItsEnd) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string script = game.root() + "/input.txt";
  {
    std::ofstream out(script);
    out << "1000 keydown LCtrl\n";
    // Far from the window, a move does not touch the story; on the dialog's
    // button the click answers its question.
    for (int t = 1100; t < 50000; t += 900)
      out << t << " move 547 315\n" << t + 225 << " click 450 200\n" << t + 450 << " click 547 315\n";
  }
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script});
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  EXPECT_EQ(game.StandardError().find("エラー"), std::string::npos) << game.StandardError();
}

}  // namespace
