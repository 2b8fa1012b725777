// The real program's close button and title: the quit question is asked,
// "no" goes on, "yes" ends the game. Run on the fixed-step clock of the
// process tests (every pass is 15 ms, so frame n is at n x 15 ms of the
// input script); the times below leave room for a slower real clock too.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "screens/system_data.h"
#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

// The dialog's box as drawn over the stage: its origin and size.
constexpr int kBoxX = 404, kBoxY = 133, kBoxW = 472, kBoxH = 240;

bool ReadFrame(GameProcess& game, const std::string& path, std::vector<u8>* rgb, int* w, int* h) {
  return game.WaitForFile(path) && ReadPngRgb(path, rgb, w, h);
}

std::vector<u8> Crop(const std::vector<u8>& rgb, int w, int x0, int y0, int cw, int ch) {
  std::vector<u8> out;
  for (int y = y0; y < y0 + ch; ++y)
    out.insert(out.end(), rgb.begin() + (size_t(y) * w + x0) * 3, rgb.begin() + (size_t(y) * w + x0 + cw) * 3);
  return out;
}

// The window's close asks the question over the scene; "no" (a click on
// the no button) lets the story go on; a second close answered "yes" ends
// the program with 0.
TEST(QuitQuestion, TheCloseButtonAsksNoGoesOnYesEnds) {
  GameProcess game;
  game.InstallStory();
  const std::string script = game.root() + "/input.txt";
  std::ofstream(script) << "1500 close\n"
                           "8000 click 736 317     # no\n"
                           "9000 click 640 600     # the story goes on\n"
                           "9500 close\n"
                           "12500 click 547 315    # yes\n";
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8",
             {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=200:" + dir});
  std::vector<u8> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadFrame(game, dir + "/frame_000200.png", &rgb, &w, &h)) << game.StandardError();
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  // The box lies over the stage's empty top, which stays the same whatever
  // the story has typed by then.
  std::string message;
  EXPECT_TRUE(ComparePngWithTolerance(Crop(rgb, w, kBoxX, kBoxY, kBoxW, kBoxH), kBoxW, kBoxH,
                                      "tests/e2e/ref/quit_question.png", 6, &message))
      << message;
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  const std::string err = game.StandardError();
  EXPECT_EQ(err.find("エラー"), std::string::npos) << err;
  // The game went on after "no": it ran well past the second close.
  const size_t at = err.find("ended after ");
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_GT(std::stoi(err.substr(at + 12)), 9500 / 15 - 1) << err;
}

// The story's end leads to the title, which counts its visits in a global
// variable (kept in the system data file), and its question ends the game.
TEST(QuitQuestion, TheStoryEndLeadsToTheTitle) {
  GameProcess game;
  game.InstallStory();
  const std::string script = game.root() + "/input.txt";
  {
    std::ofstream out(script);
    // Clicks that also take the crossroads' first choice and the well on its
    // map, alternating with clicks on the title question's "yes".
    for (int t = 300; t < 40000; t += 400) out << t << " click 450 200\n" << t + 200 << " click 547 315\n";
  }
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script});
  ASSERT_EQ(game.Wait(60000), 0) << game.StandardError();
  std::ifstream in(game.SaveDir() + "/save000", std::ios::binary);
  std::vector<u8> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(data.size(), kSystemDataBytes);
  const u16 titleVisits = u16(data[kSystemDataVariablesAt] | data[kSystemDataVariablesAt + 1] << 8);
  EXPECT_EQ(titleVisits, 1);
}

}  // namespace
