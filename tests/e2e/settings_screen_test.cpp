// The real program's settings screen: F1 at the first message opens it, a
// click sets the text speed to "instant", a right click goes back, and the
// next message then types faster than it does at the installed speed. At
// the end the settings key holds the new speed and every line the player
// wrote into it. Run on the fixed-step clock (frame n is at n x 15 ms of the
// input script).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screens/config_layout.h"
#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

constexpr int kMessageFrame = 528;  // eight frames after the click that starts the second message

bool ReadFrame(GameProcess& game, const std::string& path, std::vector<u8>* rgb, int* w, int* h) {
  return game.WaitForFile(path) && ReadPngRgb(path, rgb, w, h);
}

// Pixels of typed text: bright on the message window's dark skin.
int TextPixels(const std::vector<u8>& rgb, int w) {
  int n = 0;
  for (int y = 496 + 40; y < 720; ++y)
    for (int x = 60; x < 1220; ++x) {
      const u8* p = &rgb[(size_t(y) * w + x) * 3];
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
    }
  return n;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Played {
  std::vector<u8> message;  // the frame of the second message
  int w = 0, h = 0;
  std::vector<u8> screen;   // the settings screen after the click (fast run only)
  std::string key;          // the settings key after the game closed
};

void Play(bool changeSpeed, Played* run) {
  GameProcess game;
  game.InstallStory();
  const std::string keyPath = game.ConfigDir() + "/software/Vantrel/Keltivane";
  {
    std::ofstream key(keyPath, std::ios::app);
    key << "; the player's own note\n";
  }
  const ConfigWidget* instant = FindConfigWidget(1, 38);
  ASSERT_NE(instant, nullptr);
  const int x = kCfgPage1Origin.x + (instant->left + instant->right) / 2;
  const int y = kCfgPage1Origin.y + (instant->top + instant->bottom) / 2;
  std::ostringstream script;
  if (changeSpeed) {
    script << "6000 key F1                 # the settings screen over the first message\n"
           << "6600 click " << x << " " << y << "   # text speed: instant\n"
           << "7100 click 640 360 right    # back to the story\n";
  }
  script << "7800 click 640 300            # the next message\n"
         << "9500 close\n"
         << "11000 click 547 315           # yes: the game ends\n";
  const std::string scriptPath = game.root() + "/input.txt";
  std::ofstream(scriptPath) << script.str();
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8",
             {"KELTIVANE_INPUT_SCRIPT=" + scriptPath,
              "KELTIVANE_CAPTURE=460," + std::to_string(kMessageFrame) + ":" + dir});
  if (changeSpeed) {
    int w = 0, h = 0;
    ASSERT_TRUE(ReadFrame(game, dir + "/frame_000460.png", &run->screen, &w, &h)) << game.StandardError();
  }
  char name[32];
  snprintf(name, sizeof name, "/frame_%06d.png", kMessageFrame);
  ASSERT_TRUE(ReadFrame(game, dir + name, &run->message, &run->w, &run->h)) << game.StandardError();
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  run->key = ReadAll(keyPath);
}

TEST(SettingsScreen, TheChosenTextSpeedTypesTheNextMessageFaster) {
  Played slow, fast;
  Play(false, &slow);
  Play(true, &fast);
  ASSERT_EQ(fast.w, 1280);
  ASSERT_EQ(slow.w, 1280);
  const int slowText = TextPixels(slow.message, slow.w), fastText = TextPixels(fast.message, fast.w);
  EXPECT_GT(fastText, 3 * slowText + 200) << "slow " << slowText << ", fast " << fastText;
  // The screen as the click left it: page 1 with "instant" chosen.
  std::string message;
  EXPECT_TRUE(ComparePngWithTolerance(fast.screen, 1280, 720, "tests/e2e/ref/settings_page1.png", 8, &message))
      << message;
  // Written back at the close: the new speed, and the player's note kept.
  EXPECT_NE(fast.key.find("MsgSpeed=hex:04000000"), std::string::npos) << fast.key;
  EXPECT_NE(fast.key.find("; the player's own note"), std::string::npos) << fast.key;
  EXPECT_EQ(slow.key.find("MsgSpeed=hex:04000000"), std::string::npos) << slow.key;
}

}  // namespace
