// The sample story's crossroads played by the real program: the choice made
// both ways in two runs reaches each branch's text, the map is on the screen
// where the click lands (the place drawn under it), and a click on the map's
// region sets its variable and the story follows it to that place's text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_compare.h"
#include "support/game_process.h"

namespace {

// The frames of the crossroads, after the morning and the opening movie.
constexpr int kFirst = 380, kLast = 640;
// Where each message's first characters are drawn in the window.
constexpr int kTextX = 320, kTextY = 576, kTextW = 100, kTextH = 30;

std::vector<u8> Crop(const std::vector<u8>& rgb, int w) {
  std::vector<u8> out;
  for (int y = kTextY; y < kTextY + kTextH; ++y)
    out.insert(out.end(), rgb.begin() + (size_t(y) * w + kTextX) * 3, rgb.begin() + (size_t(y) * w + kTextX + kTextW) * 3);
  return out;
}

// True when one of the captured frames shows the reference's text. The
// frames that show a message depend on how fast the clicks came, so every
// other frame of the stretch is captured and any may hold it. They are
// captured as PPM: encoding three hundred PNG frames a run cost most of
// this test's time.
// (The references are crops of captured frames, so they are compared here
// and never rewritten by a test run.)
bool SomeFrameShows(const std::string& dir, int first, int last, const std::string& ref) {
  std::vector<u8> want;
  int rw = 0, rh = 0;
  if (!ReadPngRgb(std::string(KELT_SOURCE_DIR) + "/" + ref, &want, &rw, &rh) || rw != kTextW || rh != kTextH)
    return false;
  for (int f = first; f <= last; f += 2) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.ppm", f);
    std::vector<u8> rgb;
    const int w = 1280;
    if (!ReadCapturedPpm(dir + name, &rgb)) continue;
    const std::vector<u8> got = Crop(rgb, w);
    bool same = true;
    for (size_t i = 0; i < got.size() && same; ++i) same = std::abs(int(got[i]) - int(want[i])) <= 6;
    if (same) return true;
  }
  return false;
}

// True when one of the captured frames has the colour at (x, y).
bool SomeFrameHasColourAt(const std::string& dir, int first, int last, int x, int y, const u8 rgb[3]) {
  for (int f = first; f <= last; f += 2) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.ppm", f);
    std::vector<u8> frame;
    if (!ReadCapturedPpm(dir + name, &frame)) continue;
    const u8* p = &frame[(size_t(y) * 1280 + x) * 3];
    if (p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2]) return true;
  }
  return false;
}

TEST(Crossroads, EachChoiceAndEachPlaceOnTheMapLeadToTheirOwnText) {
  struct Run {
    const char* place;
    int x, y;      // a point on the choice's row and on the place of the map
    u8 drawn[3];   // the map's colour there
  };
  // The well: the first row of the choice and the circle on the left of the
  // map, its grey stone rim; the bridge: the second row and the planks on the
  // right, a light plank.
  const Run runs[] = {{"well", 450, 200, {150, 150, 160}}, {"bridge", 800, 280, {150, 100, 50}}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.place);
    GameProcess game;
    ASSERT_TRUE(game.InstallSampleStory());
    const std::string script = game.root() + "/input.txt";
    {
      std::ofstream in(script);
      // Between them, clicks on the title question's "yes" (nothing there at the
      // crossroads) end the game once the story has reached its end.
      for (int t = 500; t < 40000; t += 250)
        in << t << " click " << r.x << " " << r.y << "\n" << t + 125 << " click 547 315\n";
    }
    const std::string dir = game.root() + "/frames";
    std::string frames;
    for (int f = kFirst; f <= kLast; f += 2) frames += (frames.empty() ? "" : ",") + std::to_string(f);
    game.Start({}, "ja_JP.UTF-8",
               {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=" + frames + ":" + dir,
                "KELTIVANE_CAPTURE_FORMAT=ppm"});
    // The story goes on after the place's text to its end and the title.
    EXPECT_EQ(game.Wait(90000), 0) << game.StandardError();
    EXPECT_EQ(game.StandardError().find("エラー"), std::string::npos) << game.StandardError();
    const std::string ref = std::string("tests/e2e/ref/crossroads_") + r.place;
    EXPECT_TRUE(SomeFrameShows(dir, kFirst, kLast, ref + "_branch.png")) << "the branch's text";
    EXPECT_TRUE(SomeFrameHasColourAt(dir, kFirst, kLast, r.x, r.y, r.drawn)) << "the map under the click";
    EXPECT_TRUE(SomeFrameShows(dir, kFirst, kLast, ref + "_map.png")) << "the place's text";
  }
}

}  // namespace
