// The backlog screen in the real program: after the first morning's
// messages the player opens it at the crossroads, pages back through what was
// read, picks a voiced line to hear again, and closes it back to the story.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

TEST(BacklogScreen, OpenedAtTheCrossroadsPagedBackAndClosed) {
  GameProcess game;
  game.InstallStory();
  const std::string script = game.root() + "/input.txt";
  {
    std::ofstream out(script);
    // The maker's card, the morning's messages and the opening movie, clicked
    // away in the window.
    for (int t = 300; t < 17500; t += 600) out << t << " click 640 600\n";
    out << "18000 key PageUp     # at the crossroads: the backlog, newest at the bottom\n"
           "19000 key Up         # a page back\n"
           "20000 click 400 135  # the late boy's voiced lines: his voice again\n"
           "21000 key Space      # closed, back to the choice\n";
  }
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=1253,1313,1383,1433:" + dir});
  struct Shot {
    const char* frame;
    const char* ref;
  } shots[] = {{"frame_001253.png", "tests/e2e/ref/backlog_open.png"},
               {"frame_001313.png", "tests/e2e/ref/backlog_page_back.png"},
               {"frame_001383.png", "tests/e2e/ref/backlog_replay.png"},
               {"frame_001433.png", "tests/e2e/ref/backlog_closed.png"}};
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.frame);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(game.WaitForFile(dir + "/" + s.frame) && ReadPngRgb(dir + "/" + s.frame, &rgb, &w, &h))
        << game.StandardError();
    std::string message;
    EXPECT_TRUE(ComparePngWithTolerance(rgb, w, h, s.ref, 6, &message)) << message;
  }
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(30000), 0) << game.StandardError();
  EXPECT_EQ(game.StandardError().find("backlog screen cannot open"), std::string::npos) << game.StandardError();
}

}  // namespace
