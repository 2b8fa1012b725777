// The story comes back whole when a screen, menu or question closes over it:
// the message window after every way out is the window as it was before,
// a keyword link works again after the glossary, and the first click after
// a question answered by key lands. On the fixed-step clock of the process
// tests (frame n is n x 15 ms of the input script).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

constexpr int kWidth = 1280, kBandTop = 496, kBandBottom = 720;
constexpr int kStepMs = 15;

struct Picture {
  std::vector<u8> rgb;
  int w = 0, h = 0;
};

std::string FrameName(int frame) {
  char name[32];
  snprintf(name, sizeof name, "/frame_%06d.png", frame);
  return name;
}

bool ReadFrame(GameProcess& game, const std::string& dir, int frame, Picture* p) {
  const std::string path = dir + FrameName(frame);
  return game.WaitForFile(path) && ReadPngRgb(path, &p->rgb, &p->w, &p->h) && p->w == kWidth && p->h == 720;
}

// The click-wait icon animates with time: its square is painted black
// before pictures are compared.
void HideSquare(std::vector<u8>* rgb, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      for (int c = 0; c < 3; ++c) (*rgb)[(size_t(y) * kWidth + x) * 3 + c] = 0;
}

// The message window's band, its click-wait icon hidden.
std::vector<u8> WindowBand(const Picture& p) {
  std::vector<u8> band(p.rgb.begin() + size_t(kBandTop) * kWidth * 3, p.rgb.begin() + size_t(kBandBottom) * kWidth * 3);
  HideSquare(&band, 1060, 148, 1100, 180);
  return band;
}

// The window's name and text, without the bar and the click-wait icon
// (whose looks follow the cursor and the time).
std::vector<u8> WindowText(const Picture& p) {
  constexpr int kTop = kBandTop + 40, kBottom = kBandTop + 190, kRight = 1000;
  std::vector<u8> text;
  for (int y = kTop; y < kBottom; ++y)
    text.insert(text.end(), p.rgb.begin() + size_t(y) * kWidth * 3, p.rgb.begin() + (size_t(y) * kWidth + kRight) * 3);
  return text;
}

// Channels further apart than the tolerance.
int Differences(const std::vector<u8>& a, const std::vector<u8>& b, int tolerance) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) ++n;
  return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Pixels above the level in all three channels: the window's skin is dark
// blue, so these are the name's and the text's glyphs, counted without the
// drawing code.
int BrightPixels(const std::vector<u8>& band, int level = 200) {
  int n = 0;
  for (size_t i = 0; i + 2 < band.size(); i += 3)
    if (band[i] > level && band[i + 1] > level && band[i + 2] > level) ++n;
  return n;
}

// Input lines "<ms> <event>" written at start + ms.
void WriteSteps(std::ostream& out, int start, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    std::istringstream in(step);
    int at = 0;
    std::string rest;
    in >> at;
    std::getline(in, rest);
    out << start + at << rest << "\n";
  }
}

// The window's close and "yes": the game ends.
void WriteEnd(std::ostream& out, int at) { out << at + 500 << " close\n" << at + 1500 << " click 547 315\n"; }

// The sample story's first message (Mina's, with her name and a ruby) is
// the one every way out closes over: 1,057 bright pixels. Behind the dialog
// filter its glyphs stay above 100 (854 of them), the skin below.
constexpr int kFirstMessageBright = 1000;
constexpr int kFilteredLevel = 100, kFilteredBright = 500;
// The novel page's two messages with the bell's link.
constexpr int kNovelPageBright = 1000;

// The right button opens the system menu (the installed setting hides the window).
bool RightClickOpensSystemMenu(const GameProcess& game) {
  const std::string key = game.ConfigDir() + "/software/Vantrel/Keltivane";
  std::ifstream in(key);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const std::string from = "RButtonMode=dword:0", to = "RButtonMode=dword:1";
  const size_t at = s.find(from);
  if (at == std::string::npos) return false;
  s.replace(at, from.size(), to);
  std::ofstream out(key, std::ios::trunc);
  out << s;
  return bool(out);
}

// A way out: input lines with their times from the row's start. Every
// screen, menu and question opens at 0; the mouse is moved off the bar and
// the question buttons before the next row. A row with a backdrop has the
// scene behind the dialog filter at 700 ms.
struct WayOut {
  const char* name;
  std::vector<std::string> steps;
  bool backdrop = false;
};

// Buttons of the sample story's pictures: the screens' back buttons, the
// shortcut menu's "back to the game" tile, the backlog's close button, the
// bar's plates, the system menu's items and the question's "no".
const WayOut kWaysOut[] = {
    {"settings, Space", {"0 key F1", "1000 key Space"}},
    {"settings, right click", {"0 key F1", "1000 click 640 300 right"}},
    {"settings, back button", {"0 key F1", "1000 click 595 696"}},
    {"save screen, Space", {"0 key F2", "1000 key Space"}},
    {"save screen, right click", {"0 key F2", "1000 click 640 300 right"}},
    {"save screen, back button", {"0 key F2", "1000 click 213 689"}},
    {"load screen, Space", {"0 key F3", "1000 key Space"}},
    {"load screen, right click", {"0 key F3", "1000 click 640 300 right"}},
    {"shortcut menu, back to the game", {"0 key F12", "1000 click 490 480"}},
    {"shortcut menu, Space", {"0 key F12", "1000 key Space"}},
    {"shortcut menu, right click", {"0 key F12", "1000 click 640 300 right"}},
    {"backlog, Space", {"0 key PageUp", "1000 key Space"}},
    {"backlog, close button", {"0 key PageUp", "1000 click 1210 692"}},
    {"backlog by the wheel, wheel down past its end", {"0 wheel 1", "1000 wheel -1"}},
    {"bar's save button, right click", {"0 click 1115 683", "1000 click 640 300 right"}},
    {"bar's load button, Space", {"0 click 1177 683", "1000 key Space"}},
    {"bar's backlog button, Space", {"0 click 991 705", "1000 key Space"}},
    {"bar's settings button, right click", {"0 click 1239 683", "1000 click 640 300 right"}},
    // A slow double click: the second click lands on the screen the first
    // opened, where none of its buttons lies under the bar's.
    {"bar's save button clicked twice, Space", {"0 click 1115 683", "600 click 1115 683", "1000 key Space"}},
    {"bar's load button clicked twice, Space", {"0 click 1177 683", "600 click 1177 683", "1000 key Space"}},
    {"bar's backlog button clicked twice, Space", {"0 click 991 705", "600 click 991 705", "1000 key Space"}},
    {"bar's settings button clicked twice, Space", {"0 click 1239 683", "600 click 1239 683", "1000 key Space"}},
    {"system menu, Space", {"0 click 640 300 right", "1000 key Space"}, true},
    {"system menu, right click", {"0 click 640 300 right", "1000 click 640 300 right"}},
    {"system menu's title question, no", {"0 click 640 300 right", "800 click 640 384", "1600 click 736 317"}},
    {"system menu's settings, Space", {"0 click 640 300 right", "800 click 640 328", "1600 key Space"}},
    {"bar's quick load question, no", {"0 click 1053 683", "1000 click 736 317"}, true},
    {"quick load question by F9, Space", {"0 key F9", "1000 key Space"}},
    {"close question, no", {"0 close", "1000 click 736 317"}, true},
};
constexpr int kRowMs = 2500;
constexpr int kFirstRowMs = 9000;  // the first message is up and the quick save (F8) made

// The frame captured just before row i starts (and so just after row i - 1).
int BoundaryFrame(int i) { return (kFirstRowMs + i * kRowMs - 150) / kStepMs; }
int BackdropFrame(int i) { return (kFirstRowMs + i * kRowMs + 700) / kStepMs; }

TEST(ScreenReturn, TheWindowComesBackAsItWasAfterEveryWayOut) {
  GameProcess game;
  game.InstallStory();
  ASSERT_TRUE(RightClickOpensSystemMenu(game));
  const int rows = int(sizeof kWaysOut / sizeof kWaysOut[0]);
  const std::string script = game.root() + "/input.txt";
  {
    std::ofstream out(script);
    out << "300 move 640 300\n6500 key F8   # a quick save, for the load screen and the quick load\n";
    for (int i = 0; i < rows; ++i) {
      const int start = kFirstRowMs + i * kRowMs;
      WriteSteps(out, start, kWaysOut[i].steps);
      out << start + 2100 << " move 640 300\n";
    }
    WriteEnd(out, kFirstRowMs + rows * kRowMs);
  }
  std::string frames;
  for (int i = 0; i <= rows; ++i) {
    frames += (i ? "," : "") + std::to_string(BoundaryFrame(i));
    if (i < rows && kWaysOut[i].backdrop) frames += "," + std::to_string(BackdropFrame(i));
  }
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=" + frames + ":" + dir});
  std::vector<std::vector<u8>> bands, backdrops(static_cast<size_t>(rows));
  for (int i = 0; i <= rows; ++i) {
    Picture p;
    ASSERT_TRUE(ReadFrame(game, dir, BoundaryFrame(i), &p)) << game.StandardError();
    bands.push_back(WindowBand(p));
    if (i == rows || !kWaysOut[i].backdrop) continue;
    ASSERT_TRUE(ReadFrame(game, dir, BackdropFrame(i), &p)) << game.StandardError();
    backdrops[size_t(i)] = WindowBand(p);
  }
  EXPECT_EQ(game.Wait(120000), 0) << game.StandardError();
  EXPECT_GT(BrightPixels(bands[0]), kFirstMessageBright) << "the first message is not up";
  for (int i = 0; i < rows; ++i) {
    SCOPED_TRACE(kWaysOut[i].name);
    EXPECT_EQ(Differences(bands[i], bands[i + 1], 6), 0);
    EXPECT_EQ(BrightPixels(bands[i + 1]), BrightPixels(bands[0]));
    if (kWaysOut[i].backdrop) {
      EXPECT_GT(BrightPixels(backdrops[size_t(i)], kFilteredLevel), kFilteredBright) << "the backdrop's window is empty";
    }
  }
}

// The bell's link on the novel page opens its dictionary page, and opens it
// again after every way back to the story. No click on it moves the story on.
TEST(ScreenReturn, AKeywordLinkOpensTheDictionaryAgainAfterEveryReturn) {
  struct WayBack {
    const char* name;
    std::vector<std::string> steps;  // times from the click on the link
  };
  const WayBack ways[] = {
      {"the keyword list, then the story", {"1000 click 660 526 right", "2000 click 660 526 right"}},
      {"the dictionary's back to the game", {"1000 click 312 628"}},
      {"back to the game, then the backlog screen", {"1000 click 312 628", "1800 key PageUp", "2600 key Space"}},
      {"back to the game once more", {"1000 click 312 628"}},
  };
  constexpr int kFirstMs = 6000, kPeriodMs = 3500;
  const int count = int(sizeof ways / sizeof ways[0]);
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string script = game.root() + "/input.txt";
  std::vector<int> pages;
  {
    std::ofstream out(script);
    for (int t = 1400; t <= 5400; t += 500) out << t << " click 640 600\n";  // to the link's message
    for (int i = 0; i < count; ++i) {
      const int start = kFirstMs + i * kPeriodMs;
      out << start << " click 700 80   # the link: the bell's page\n";
      WriteSteps(out, start, ways[i].steps);
      pages.push_back((start + 600) / kStepMs);
    }
    WriteEnd(out, kFirstMs + count * kPeriodMs);
  }
  // The story after the first way back and after the last.
  const int storyBefore = (kFirstMs + kPeriodMs - 100) / kStepMs, storyAfter = (kFirstMs + count * kPeriodMs) / kStepMs;
  std::string frames = std::to_string(storyBefore) + "," + std::to_string(storyAfter);
  for (int frame : pages) frames += "," + std::to_string(frame);
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=" + frames + ":" + dir});
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i ? ways[i - 1].name : "the first click");
    Picture p;
    ASSERT_TRUE(ReadFrame(game, dir, pages[size_t(i)], &p)) << game.StandardError();
    std::string why;
    EXPECT_TRUE(ComparePngWithTolerance(p.rgb, p.w, p.h, "tests/e2e/ref/glossary_page.png", 6, &why)) << why;
  }
  Picture before, after;
  ASSERT_TRUE(ReadFrame(game, dir, storyBefore, &before)) << game.StandardError();
  ASSERT_TRUE(ReadFrame(game, dir, storyAfter, &after)) << game.StandardError();
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  // The novel page is bright text over a dark picture: the same text, the
  // same count of bright pixels, and no pixel apart (its click-wait icon
  // hidden, at the end of the link's line).
  HideSquare(&before.rgb, 870, 64, 916, 100);
  HideSquare(&after.rgb, 870, 64, 916, 100);
  EXPECT_GT(BrightPixels(before.rgb), kNovelPageBright);
  EXPECT_EQ(BrightPixels(before.rgb), BrightPixels(after.rgb));
  EXPECT_EQ(Differences(before.rgb, after.rgb, 6), 0);
}

// A question asked by a click glides the cursor onto its button; answered
// by key (Space cancels, Right and Return say no), the first click after it
// moves the story on.
TEST(ScreenReturn, AClickRightAfterAQuestionAnsweredByKeyLands) {
  struct Row {
    const char* name;
    std::vector<std::string> answer;  // times from the question's opening
  };
  const Row rows[] = {{"Space", {"1000 key Space"}}, {"no by keys", {"1000 key Right", "1300 key Return"}}};
  constexpr int kFirstMs = 8000, kPeriodMs = 5000;
  GameProcess game;
  game.InstallStory();
  const std::string script = game.root() + "/input.txt";
  const int count = int(sizeof rows / sizeof rows[0]);
  std::string frames;
  {
    std::ofstream out(script);
    out << "300 move 640 300\n6500 key F8   # a quick save, for the quick load's question\n";
    for (int i = 0; i < count; ++i) {
      const int start = kFirstMs + i * kPeriodMs;
      out << start << " click 1053 683   # the bar's quick load: its question\n";
      WriteSteps(out, start, rows[i].answer);
      out << start + 1800 << " click 640 600   # the story goes on\n";
      frames += std::to_string((start - 150) / kStepMs) + ",";
    }
    const int end = kFirstMs + count * kPeriodMs;
    frames += std::to_string((end - 150) / kStepMs);
    WriteEnd(out, end);
  }
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=" + frames + ":" + dir});
  std::vector<std::vector<u8>> bands;
  for (int i = 0; i <= count; ++i) {
    Picture p;
    ASSERT_TRUE(ReadFrame(game, dir, (kFirstMs + i * kPeriodMs - 150) / kStepMs, &p)) << game.StandardError();
    bands.push_back(WindowText(p));
  }
  EXPECT_EQ(game.Wait(60000), 0) << game.StandardError();
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_GT(Differences(bands[i], bands[i + 1], 6), 1000) << "the click after the answer was lost";
    EXPECT_NE(BrightPixels(bands[i]), BrightPixels(bands[i + 1]));
  }
}

}  // namespace
