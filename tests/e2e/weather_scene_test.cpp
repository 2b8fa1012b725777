#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

// The sample story's snow scene, played by the real program on the
// fixed-step clock from a start script that goes straight to it: snow under
// a porch (kept off the eave and the post by the filter, passing behind
// Mina), the drifting mist, then the fairy's trail of sparkles. The random
// generator is seeded from the clock, which starts at 0, so every run draws
// the same flakes.
TEST(WeatherScene, SnowMistAndSparklesMatchTheirReferences) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string kss = game.root() + "/start.kss", zsr = game.root() + "/START.zsr";
  std::ofstream(kss) << "  call \"weather\"\n  pause 30000\n";
  const std::string assemble = std::string(KELT_ASSET_EXE) + " script-asm '" + kss + "' '" + zsr + "'";
  ASSERT_EQ(std::system(assemble.c_str()), 0);
  game.InstallFile(zsr, "START.zsr");
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_CAPTURE=120,175:" + dir});
  for (int frame : {120, 175}) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(game.WaitForFile(dir + name) && ReadPngRgb(dir + name, &rgb, &w, &h)) << game.StandardError();
    const std::string ref = "tests/e2e/ref/weather_scene_" + std::to_string(frame) + ".png";
    std::string message;
    EXPECT_TRUE(ComparePngWithTolerance(rgb, w, h, ref, 6, &message)) << frame << ": " << message;
  }
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(30000), 0) << game.StandardError();
  EXPECT_EQ(game.StandardError().find("エラー"), std::string::npos) << game.StandardError();
}

}  // namespace
