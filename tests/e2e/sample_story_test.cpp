#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/game_process.h"

namespace {

// The sample story's start runs headless in the real program to its end:
// variables, a branch, a call and return, a script timer and timed pauses,
// then the title asks whether to end the game, and "yes" closes the program.
TEST(SampleStory, StartRunsToTheEndOfTheGameAndTheProgramEnds) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  // The player clicks through the messages, at a point that also takes the
  // crossroads' first choice and the well on its map.
  const std::string clicks = game.root() + "/clicks.txt";
  FILE* f = fopen(clicks.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // Clicks that also take the crossroads' first choice and the well on its
  // map alternate with clicks on the title question's "yes" (the pointer
  // moves onto the button with the click); each kind touches nothing where
  // the other is meant.
  for (int t = 500; t < 40000; t += 250) fprintf(f, t % 500 ? "%d click 547 315\n" : "%d click 450 200\n", t);
  fclose(f);
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + clicks});
  EXPECT_EQ(game.Wait(50000), 0) << game.StandardError();
  std::string err = game.StandardError();
  EXPECT_NE(err.find("frames drawn"), std::string::npos) << err;
  // No script error box: neither an unknown command nor a file that would not open.
  EXPECT_EQ(err.find("スクリプト"), std::string::npos) << err;
}

// Without a start script the start-up fails, names where the script is
// looked for, and the program ends with 1.
TEST(SampleStory, MissingStartScriptEndsTheStart) {
  for (const bool damagedArchive : {false, true}) {
    GameProcess game;
    if (damagedArchive) {
      game.InstallStory();
      ASSERT_EQ(truncate((game.InstallDir() + "/QEV.ARC").c_str(), 100), 0);
    }
    std::string cmd = "rm -f '" + game.root() + "/install/START.zsr'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    game.Start({});
    EXPECT_EQ(game.Wait(15000), 1) << game.StandardError();
    const std::string err = game.StandardError();
    EXPECT_NE(err.find("QEV.ARC"), std::string::npos) << damagedArchive << ": " << err;
    EXPECT_NE(err.find("START.zsr"), std::string::npos) << err;
  }
}

}  // namespace
