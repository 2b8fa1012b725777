#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

// The real program plays the sample story headless and, without a click,
// waits at its first message: the frame captured then shows the window with
// the speaker's name, the ruby and the coloured word, typed out and faded in.
TEST(MessageWindow, TheFirstMessageTypedOutInTheWindow) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_CAPTURE=400:" + dir});
  const std::string frame = dir + "/frame_000400.png";
  std::vector<u8> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(game.WaitForFile(frame) && ReadPngRgb(frame, &rgb, &w, &h)) << game.StandardError();
  // The click-wait icon animates with time: its square is left out.
  const std::string ref = std::string(KELT_SOURCE_DIR) + "/tests/e2e/ref/first_message.png";
  std::vector<u8> expected;
  int rw = 0, rh = 0;
  if (ReadPngRgb(ref, &expected, &rw, &rh) && rw == w && rh == h) {
    const int x0 = w * 1060 / 1280, y0 = h * (496 + 148) / 720, x1 = w * 1100 / 1280, y1 = h * (496 + 180) / 720;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) rgb[(size_t(y) * w + x) * 3 + c] = expected[(size_t(y) * w + x) * 3 + c];
  }
  std::string message;
  EXPECT_TRUE(ComparePngWithTolerance(rgb, w, h, "tests/e2e/ref/first_message.png", 6, &message)) << message;
  // A fresh install draws text with its edge, which keeps text already read
  // (dark red) readable on the dark window: around the unread line's white
  // glyphs lies the edge colour of unread text, 0x422417 stored as B, G, R.
  int edge = 0;
  for (int y = h * 576 / 720; y < h * 606 / 720; ++y)
    for (int x = w * 320 / 1280; x < w * 740 / 1280; ++x) {
      const u8* p = &rgb[(size_t(y) * w + x) * 3];
      edge += std::abs(p[0] - 0x17) <= 2 && std::abs(p[1] - 0x24) <= 2 && std::abs(p[2] - 0x42) <= 2;
    }
  EXPECT_GE(edge, 200) << "pixels of the text's edge colour along the first line";
}

}  // namespace
