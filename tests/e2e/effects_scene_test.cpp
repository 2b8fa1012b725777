#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

// The sample story's evening scene played straight from a start script of
// its own: at frame 70 the letterbox bands have closed in, the sparkle
// burst plays in the sky and the ticker enters from the right while the
// chapter caption still waits with its cursor; at frame 185 the caption has
// been typed out and the ticker has crawled on.
TEST(EffectsScene, SparklesTickerLetterboxAndChapterCaption) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string kss = game.root() + "/start.kss", zsr = game.root() + "/START.zsr";
  FILE* f = fopen(kss.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("  chapter \"序章　はじまりの朝\"\n  call \"glow\"\n  goto_script \"title\"\n", f);
  fclose(f);
  const std::string cmd = std::string(KELT_ASSET_EXE) + " script-asm '" + kss + "' '" + zsr + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  game.InstallFile(zsr, "START.zsr");
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_CAPTURE=70,185:" + dir});
  for (const char* name : {"glow_effect", "glow_caption"}) {
    const std::string frame = dir + (std::string(name) == "glow_effect" ? "/frame_000070.png" : "/frame_000185.png");
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(game.WaitForFile(frame) && ReadPngRgb(frame, &rgb, &w, &h)) << game.StandardError();
    std::string message;
    EXPECT_TRUE(ComparePngWithTolerance(rgb, w, h, std::string("tests/e2e/ref/") + name + ".png", 6, &message))
        << message;
  }
  EXPECT_EQ(game.StandardError().find("スクリプト"), std::string::npos) << game.StandardError();
}

}  // namespace
