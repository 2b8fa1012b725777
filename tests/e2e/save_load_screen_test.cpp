// The real program's save and load screen: a save made from the save screen
// at the first message, the story moved on, and the load screen's load of
// that save brings the story back to the same picture. On the fixed-step
// clock of the process tests (frame n is n x 15 ms of the input script).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

bool ReadFrame(GameProcess& game, const std::string& path, std::vector<u8>* rgb, int* w, int* h) {
  return game.WaitForFile(path) && ReadPngRgb(path, rgb, w, h);
}

// The click-wait icon animates with time: its square is painted over in
// both pictures before they are compared.
void HideClickWait(std::vector<u8>* rgb, int w) {
  for (int y = 496 + 148; y < 496 + 180; ++y)
    for (int x = 1060; x < 1100; ++x)
      for (int c = 0; c < 3; ++c) (*rgb)[(size_t(y) * w + x) * 3 + c] = 0;
}

// Channels further apart than the tolerance.
int Differences(const std::vector<u8>& a, const std::vector<u8>& b, int tolerance) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) ++n;
  return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(SaveLoadScreen, ASaveFromTheScreenLoadsBackToTheSamePicture) {
  GameProcess game;
  game.InstallStory();
  const std::string script = game.root() + "/input.txt";
  std::ofstream(script) << "6500 key F2            # the save screen at the first message\n"
                           "7500 click 380 380     # entry 3 of page 1: slot 3\n"
                           "8500 click 380 380 right  # back to the story\n"
                           "9500 click 640 600     # the story goes on\n"
                           "12000 key F3           # the load screen\n"
                           "13000 click 380 380    # slot 3\n"
                           "14000 click 547 315    # yes\n"
                           "18000 close\n"
                           "19500 click 547 315    # yes: the game ends\n";
  const std::string dir = game.root() + "/frames";
  // 400: the first message; 533: the save screen after the save; 766: the
  // second message; 1133: after the load.
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=400,533,766,1133:" + dir});
  std::vector<u8> before, screen, moved, after;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadFrame(game, dir + "/frame_000400.png", &before, &w, &h)) << game.StandardError();
  ASSERT_TRUE(ReadFrame(game, dir + "/frame_000533.png", &screen, &w, &h)) << game.StandardError();
  ASSERT_TRUE(ReadFrame(game, dir + "/frame_000766.png", &moved, &w, &h)) << game.StandardError();
  ASSERT_TRUE(ReadFrame(game, dir + "/frame_001133.png", &after, &w, &h)) << game.StandardError();
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();

  // The save was written where the screen said.
  EXPECT_TRUE(std::ifstream(game.SaveDir() + "/save003.DovraniqueSave-Vantrel").good());
  // The screen's title, buttons and tabs (the entries' dates change with the
  // day the test runs).
  std::vector<u8> top(screen.begin(), screen.begin() + size_t(w) * 100 * 3);
  std::string message;
  EXPECT_TRUE(ComparePngWithTolerance(top, w, 100, "tests/e2e/ref/save_screen_top.png", 6, &message)) << message;

  HideClickWait(&before, w);
  HideClickWait(&moved, w);
  HideClickWait(&after, w);
  EXPECT_GT(Differences(before, moved, 6), 1000) << "the story did not move on";
  EXPECT_EQ(Differences(before, after, 6), 0) << "the load did not bring the first message back";
}

// A FIFO and a folder in slots' places: the save and the load screen open
// over them without waiting for a writer, and the close button still ends
// the game.
TEST(SaveLoadScreen, SlotsThatAreNoFilesHoldNeitherTheScreensNorTheClose) {
  GameProcess game;
  game.InstallStory();
  const std::string ext = ".DovraniqueSave-Vantrel";
  ASSERT_EQ(system(("mkdir -p '" + game.SaveDir() + "/save008" + ext + "'").c_str()), 0);
  ASSERT_EQ(mkfifo((game.SaveDir() + "/save009" + ext).c_str(), 0600), 0);
  const std::string script = game.root() + "/input.txt";
  std::ofstream(script) << "6500 key F2            # the save screen at the first message\n"
                           "7500 click 380 380 right  # back to the story\n"
                           "8500 key F3            # the load screen\n"
                           "9500 close\n"
                           "11000 click 547 315    # yes: the game ends\n";
  const std::string dir = game.root() + "/frames";
  // 600: the load screen open.
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=600:" + dir});
  EXPECT_TRUE(game.WaitForFile(dir + "/frame_000600.png", 30000)) << game.StandardError();
  const int code = game.Wait(30000);
  if (code == -1) {
    // Lets a reader stuck on the FIFO go before the process is reaped.
    const int w = open((game.SaveDir() + "/save009" + ext).c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) close(w);
  }
  EXPECT_EQ(code, 0) << game.StandardError();
}

}  // namespace
