#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

// After the first messages, the opening movie and the crossroads, clicked
// through, the sample story stages the hill: the background softened by its filter, the two
// characters, the flickering lantern and the branches of the depth picture
// in front of them.
TEST(StageScene, TheHillWithItsCharactersLanternAndBranches) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string script = game.root() + "/input.txt";
  {
    std::ofstream clicks(script);
    // As the story runs take it: on through the messages and the movie, the
    // first choice and the well at the crossroads.
    for (int t = 100; t < 20000; t += 600)
      clicks << t << " click 640 600\n" << t + 200 << " click 450 200\n" << t + 400 << " click 547 315\n";
  }
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=868:" + dir});
  const std::string frame = dir + "/frame_000868.png";
  std::vector<u8> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(game.WaitForFile(frame) && ReadPngRgb(frame, &rgb, &w, &h)) << game.StandardError();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(30000), 0) << game.StandardError();
  std::string message;
  EXPECT_TRUE(ComparePngWithTolerance(rgb, w, h, "tests/e2e/ref/stage_scene.png", 6, &message)) << message;
}

}  // namespace
