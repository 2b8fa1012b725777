#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/game_process.h"

namespace {

// The sample story's start runs headless in the real program to its end:
// variables, a branch, a call and return, a script timer and timed pauses,
// then the end of the game closes the program by itself.
TEST(SampleStory, StartRunsToTheEndOfTheGameAndTheProgramEnds) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  game.Start({});
  EXPECT_EQ(game.Wait(15000), 0) << game.StandardError();
  std::string err = game.StandardError();
  EXPECT_NE(err.find("frames drawn"), std::string::npos) << err;
  // No script error box: neither an unknown command nor a file that would not open.
  EXPECT_EQ(err.find("スクリプト"), std::string::npos) << err;
}

// Without a start script the start-up fails and the program ends with 1.
TEST(SampleStory, MissingStartScriptEndsTheStart) {
  GameProcess bare;
  std::string cmd = "rm -f '" + bare.root() + "/install/START.zsr'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  bare.Start({});
  EXPECT_EQ(bare.Wait(15000), 1) << bare.StandardError();
}

}  // namespace
