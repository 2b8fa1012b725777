#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/game_process.h"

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
  // Then the messages of the first morning, clicked away one by one.
  {
    std::ofstream more(script, std::ios::app);
    for (int t = 1700; t < 14000; t += 200) more << t << " click 640 600\n";
  }
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script});
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  std::string err = game.StandardError();
  EXPECT_NE(err.find(kLoopStarted), std::string::npos) << err;
  EXPECT_NE(err.find("frames drawn"), std::string::npos) << err;
  EXPECT_EQ(err.find("エラー"), std::string::npos) << err;
}

// Only a slot number is taken from a save named on the command line; a title
// that names no slot ends the start with the initialisation error. (No slot
// can be loaded yet, so a good title ends the same way, through the load.)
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

}  // namespace
