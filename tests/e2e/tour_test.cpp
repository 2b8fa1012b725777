// The whole sample story played by the real program on the fixed-step clock,
// from its start to the title's "yes", as a player would: twice, once by the
// well (on the choice and on the map) and once by the bridge. At every scene
// the test looks at what the player sees, with checks that do not come from
// the game: each scene's background lit where the asset tool drew it, the
// map at the crossroads, the opening movie moving, the window's text back
// after every screen the tour opens and closes. The first run also asks the
// close question while the title's chip transition runs and answers "no",
// answers the title's own question "no", sees the story start again on its
// own stage, and ends by the close question's "yes".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/files/png_file.h"
#include "support/game_process.h"
#include "support/png_compare.h"
#include "support/sound_capture_file.h"

namespace {

constexpr int kStepMs = 15;
constexpr int kEvery = 10;  // every tenth frame is captured
constexpr int kW = 1280, kH = 720;

int FrameAt(int ms) { return ms / kStepMs + 1; }

// The pictures the asset tool draws, as PNG: the stage's by "demo-stage",
// the map by "demo-clickmap" (decoded back with "pic-decode").
class SourcePictures {
 public:
  explicit SourcePictures(const std::string& dir) : dir_(dir) {
    const std::string tool = "'" KELT_ASSET_EXE "' ";
    ok_ = system((tool + "demo-stage '" + dir + "' >/dev/null").c_str()) == 0 &&
          system((tool + "demo-clickmap '" + dir + "' >/dev/null").c_str()) == 0 &&
          system((tool + "pic-decode '" + dir + "/crossing.zel' 1 '" + dir + "/crossing.png' >/dev/null").c_str()) == 0;
  }
  bool ok() const { return ok_; }
  // The colour the picture has at (x, y); false when it cannot be read.
  bool At(const std::string& name, int x, int y, u8 rgb[3]) {
    std::vector<u8>& px = pictures_[name];
    if (px.empty()) {
      u32 w = 0, h = 0;
      std::string why;
      if (!ReadPngFile(dir_ + "/" + name + ".png", 3, &w, &h, &px, &why) || w != kW || h != kH) return false;
    }
    for (int c = 0; c < 3; ++c) rgb[c] = px[(size_t(y) * kW + x) * 3 + size_t(c)];
    return true;
  }

 private:
  std::string dir_;
  bool ok_ = false;
  std::map<std::string, std::vector<u8>> pictures_;
};

struct Point {
  int x, y;
};

// A scene's background and points of it that nothing covers while the
// scene shows it: above the message window, beside the characters, the
// signpost, the choice's rows and the question's box.
struct SceneLook {
  const char* scene;
  const char* picture;
  std::vector<Point> points;
  bool letterbox;  // the evening's black bands, top and bottom
  int tolerance;   // the porch's mist and the evening's warm light change what they cover
};

const SceneLook kScenes[] = {
    {"the maker's card", "bg_card", {{640, 330}, {200, 420}, {1100, 100}}, false, 8},
    {"the morning room", "bg_room", {{100, 100}, {1200, 200}, {640, 70}}, false, 8},
    {"the crossroads", "bg_cross", {{100, 100}, {300, 400}, {900, 420}}, false, 8},
    {"the map", "crossing", {{380, 250}, {900, 250}, {640, 150}, {100, 420}}, false, 8},
    {"the hill", "bg_hill", {{640, 100}, {1000, 100}, {60, 450}}, false, 8},
    {"the hill at dusk", "bg_dusk", {{640, 100}, {1000, 100}, {60, 450}}, false, 8},
    {"the porch in the snow", "bg_porch", {{640, 30}, {1190, 400}, {20, 20}}, false, 28},
    {"the evening", "bg_dusk", {{300, 420}, {1000, 300}, {100, 200}, {620, 470}}, true, 64},
    {"the title", "bg_night", {{100, 100}, {960, 160}, {1200, 650}}, false, 8},
};
enum : int { kCard = 0, kRoom = 1, kCross = 2, kEvening = 7, kTitle = 8 };
constexpr int kSceneCount = int(sizeof kScenes / sizeof kScenes[0]);

// A captured frame, 1280x720 RGB.
struct Frame {
  int number;
  std::vector<u8> rgb;
  const u8* At(int x, int y) const { return &rgb[(size_t(y) * kW + x) * 3]; }
};

bool Shows(SourcePictures& src, const SceneLook& look, const Frame& f) {
  for (const Point& p : look.points) {
    u8 want[3];
    if (!src.At(look.picture, p.x, p.y, want)) return false;
    const u8* got = f.At(p.x, p.y);
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(got[c]) - int(want[c])) > look.tolerance) return false;
  }
  if (look.letterbox)
    for (const Point& p : {Point{640, 20}, Point{640, 700}})
      for (int c = 0; c < 3; ++c)
        if (f.At(p.x, p.y)[c] > 4) return false;
  return true;
}

// Glyph pixels of the window's name and text: above 200 in all three
// channels (the window's skin is dark, the scenes behind it hold no such
// white there).
int TextPixels(const Frame& f) {
  int n = 0;
  for (int y = 536; y < 686; ++y)
    for (int x = 0; x < 1000; ++x) {
      const u8* p = f.At(x, y);
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
    }
  return n;
}

// Share of pixels that differ by more than 24 in a channel, on a grid.
double Changed(const Frame& a, const Frame& b) {
  int changed = 0, total = 0;
  for (int y = 0; y < kH; y += 8)
    for (int x = 0; x < kW; x += 8) {
      ++total;
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])) > 24) {
          ++changed;
          break;
        }
    }
  return double(changed) / total;
}

// What a run did: for each scene the captured frames that show it, and the
// sound mix.
struct Seen {
  std::vector<int> frames[kSceneCount];
  CapturedSound sound;
  int First(int scene) const { return frames[scene].empty() ? -1 : frames[scene].front(); }
  int Last(int scene) const { return frames[scene].empty() ? -1 : frames[scene].back(); }
  // The last frame of the scene's first stretch on the screen.
  int FirstStretchEnd(int scene) const {
    int end = First(scene);
    for (int f : frames[scene])
      if (f == end + kEvery) end = f;
    return end;
  }
};

struct TourRun {
  const char* way;
  Point pick;               // on the choice's row and on the map's place
  std::string input;        // the input script
  std::vector<int> extra;   // frames captured besides every tenth
  int lastFrame;            // the capture stops here
};

// Plays one run and reads every captured frame as it comes, measuring it
// and dropping it; calls check for the extra frames.
template <typename ExtraCheck>
void Play(const TourRun& run, SourcePictures& src, Seen* seen, std::vector<Frame>* movieFrames, ExtraCheck check,
          int* exitCode) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string script = game.root() + "/input.txt";
  std::ofstream(script) << run.input;
  std::vector<int> frames;
  for (int f = 1; f <= run.lastFrame; f += kEvery) frames.push_back(f);
  for (int f : run.extra)
    if ((f - 1) % kEvery) frames.push_back(f);
  std::sort(frames.begin(), frames.end());
  std::string list;
  for (int f : frames) list += (list.empty() ? "" : ",") + std::to_string(f);
  const std::string dir = game.root() + "/frames";
  const std::string wav = game.root() + "/mix.wav";
  game.Start({}, "ja_JP.UTF-8",
             {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=" + list + ":" + dir,
              "KELTIVANE_CAPTURE_FORMAT=ppm", "KELTIVANE_SOUND_CAPTURE=" + wav});
  *exitCode = game.Wait(300000);
  ASSERT_EQ(*exitCode, 0) << game.StandardError();
  std::string why;
  ASSERT_TRUE(ReadCapturedSound(wav, &seen->sound, &why)) << why;
  EXPECT_EQ(game.StandardError().find("エラー"), std::string::npos) << game.StandardError();
  for (int f : frames) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.ppm", f);
    Frame frame{f, {}};
    if (!ReadCapturedPpm(dir + name, &frame.rgb)) break;  // the game ended before it
    unlink((dir + name).c_str());
    if ((f - 1) % kEvery == 0) {
      bool known = false;
      for (int s = 0; s < kSceneCount; ++s)
        if (Shows(src, kScenes[s], frame)) {
          seen->frames[s].push_back(f);
          known = true;
        }
      // Frames that show no scene after the morning room's last and before
      // the crossroads: the opening movie.
      if (seen->First(kCross) < 0 && !seen->frames[kRoom].empty() && seen->Last(kRoom) == f) movieFrames->clear();
      if (!known && seen->First(kRoom) > 0 && seen->First(kCross) < 0) movieFrames->push_back(frame);
    }
    if (std::find(run.extra.begin(), run.extra.end(), f) != run.extra.end()) check(frame);
  }
}

// Input lines: clicks on the pick every 1200 ms over [from, to).
std::string Clicks(Point p, int from, int to) {
  std::string out;
  for (int t = from; t < to; t += 1200)
    out += std::to_string(t) + " click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  return out;
}

// The yes/no box's buttons (the box at 404, 133).
constexpr Point kYes{547, 315}, kNo{736, 315};

void ExpectEveryScene(const Seen& seen, const char* way) {
  for (int s = 0; s < kSceneCount; ++s)
    EXPECT_FALSE(seen.frames[s].empty()) << way << ": " << kScenes[s].scene << " is never on the screen";
  // The evening stays, bands closed, until its chapter caption has typed,
  // held and faded (5.4 s) and the news has crossed, clicks or not.
  EXPECT_GE((seen.FirstStretchEnd(kEvening) - seen.First(kEvening)) * kStepMs, 5200) << way << ": the evening";
}

// The scenes that play music or ambience are heard over the last second of
// their first stretch on the screen, when the lines' voices at their start
// have ended; the maker's card has only its chime, and the movie's sound
// does not go through the mix.
void ExpectMusicHeard(const Seen& seen, const char* way) {
  for (int s = kRoom; s < kSceneCount; ++s) {
    const int first = seen.First(s);
    if (first < 0) continue;
    const int last = std::max(seen.FirstStretchEnd(s), first + kEvery);
    const u32 from = u32(std::max(first, last - 1000 / kStepMs) - 1) * kStepMs, to = u32(last) * kStepMs;
    EXPECT_GT(seen.sound.Level(from, to), 0.01) << way << ": " << kScenes[s].scene << " is silent";
  }
}

void ExpectMovieMoves(const std::vector<Frame>& movie, const char* way) {
  ASSERT_GE(movie.size(), 3u) << way << ": the opening movie is not on the screen";
  double most = 0;
  for (size_t i = 1; i < movie.size(); ++i) most = std::max(most, Changed(movie[i - 1], movie[i]));
  EXPECT_GT(most, 0.05) << way << ": the movie's frames do not change";
}

// The first message is up from about 2 s; the tour's screens open over it.
constexpr int kScreensMs = 3000;
// Then the player clicks the story on, the opening movie included.
constexpr int kClicksMs = 9000;

// Points of the quit question's box that it draws (all but) opaque, with
// their colours on the screen: from the asset tool's own files of the flat
// question (the box at 404, 133, its mask's opaque pixels), a few across the
// box. What shows through them stays within the check's tolerance.
constexpr u8 kOpaque = 250;
bool OpaqueBoxPixels(const std::string& dir, std::vector<std::pair<Point, std::array<u8, 3>>>* out) {
  const std::string tool = "'" KELT_ASSET_EXE "' ";
  if (system((tool + "demo-dialogs '" + dir + "' >/dev/null").c_str()) != 0 ||
      system((tool + "pic-decode '" + dir + "/yesno3.zel' 1 '" + dir + "/box.png' >/dev/null").c_str()) != 0 ||
      system((tool + "pic-decode --indices '" + dir + "/yesno3.msk' 1 '" + dir + "/boxm.png' >/dev/null").c_str()) != 0)
    return false;
  u32 w = 0, h = 0, mw = 0, mh = 0;
  std::vector<u8> px, mask;
  std::string why;
  if (!ReadPngFile(dir + "/box.png", 3, &w, &h, &px, &why) || !ReadPngFile(dir + "/boxm.png", 1, &mw, &mh, &mask, &why) ||
      mw != w || mh != h)
    return false;
  for (u32 i = 0; i < mask.size() && out->size() < 8; i += 997)
    for (u32 k = i; k < mask.size() && k < i + 997; ++k)
      if (mask[k] >= kOpaque) {
        out->push_back({Point{404 + int(k % w), 133 + int(k / w)}, {px[k * 3], px[k * 3 + 1], px[k * 3 + 2]}});
        break;
      }
  return !out->empty();
}

std::string ClickAt(int ms, Point p) {
  return std::to_string(ms) + " click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

TEST(Tour, TheWholeStoryPlaysSceneBySceneByTheWellAndByTheBridge) {
  const std::string pictures = std::string(::testing::TempDir()) + "/tour-pictures-" + std::to_string(getpid());
  SourcePictures src(pictures);
  ASSERT_TRUE(src.ok());

  // By the well, with the screens at the first message, the close question
  // during the title's chip transition and "no" to the title.
  {
    constexpr int kTitleMs = 52500;  // the evening starts to shatter into the night
    TourRun run{"by the well", {450, 200}, "", {}, 0};
    struct Screen {
      const char* name;
      const char* open;
      int closedFrame;
    };
    const Screen screens[] = {{"settings", "key F1", FrameAt(kScreensMs + 1600)},
                              {"backlog", "key PageUp", FrameAt(kScreensMs + 3600)},
                              {"shortcut menu", "key F12", FrameAt(kScreensMs + 5600)}};
    for (int i = 0; i < 3; ++i) {
      run.input += std::to_string(kScreensMs + i * 2000) + " " + screens[i].open + "\n";
      run.input += std::to_string(kScreensMs + i * 2000 + 1000) + " key Space\n";
      run.extra.push_back(screens[i].closedFrame);
    }
    const int before = FrameAt(kScreensMs - 150);
    run.extra.push_back(before);
    run.input += Clicks(run.pick, kClicksMs, kTitleMs - 3000);
    // The close question while the evening shatters: "no".
    const int chipQuestion = FrameAt(kTitleMs + 1300);
    run.input += std::to_string(kTitleMs + 500) + " close\n" + ClickAt(kTitleMs + 1500, kNo);
    run.extra.push_back(chipQuestion);
    // The title's own question: "no", and the story starts again; then the
    // close question's "yes" ends the game.
    run.input += ClickAt(kTitleMs + 4000, kNo) + std::to_string(kTitleMs + 9000) + " close\n" +
                 ClickAt(kTitleMs + 10000, kYes);
    run.lastFrame = FrameAt(kTitleMs + 10000);
    std::map<int, int> text;
    Frame chip{0, {}};
    Seen seen;
    std::vector<Frame> movie;
    int code = -1;
    Play(run, src, &seen, &movie,
         [&](const Frame& f) {
           if (f.number == chipQuestion)
             chip = f;
           else
             text[f.number] = TextPixels(f);
         },
         &code);
    if (HasFatalFailure()) return;
    ExpectEveryScene(seen, run.way);
    ExpectMusicHeard(seen, run.way);
    ExpectMovieMoves(movie, run.way);
    // Mina's first message: about a thousand glyph pixels.
    EXPECT_GT(text[before], 800) << "the first message before the screens";
    for (const Screen& s : screens) EXPECT_GT(text[s.closedFrame], 800) << "the window's text after the " << s.name;
    // The quit question drawn as chips over the shattering evening: the
    // box's own colour inside it, as the flat question's picture has it.
    ASSERT_FALSE(chip.rgb.empty());
    std::vector<std::pair<Point, std::array<u8, 3>>> box;
    ASSERT_TRUE(OpaqueBoxPixels(pictures, &box));
    for (const auto& [p, rgb] : box)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(chip.At(p.x, p.y)[c], rgb[size_t(c)], 12) << "the chip box at " << p.x << "," << p.y;
    // "No" let the story go on to the title's question, whose "no" starts
    // the story again on its own stage: the card and the morning room, not
    // the evening it left.
    ASSERT_GT(seen.First(kTitle), 0);
    bool cardAgain = false, roomAgain = false;
    for (int f : seen.frames[kCard]) cardAgain |= f > seen.First(kTitle);
    for (int f : seen.frames[kRoom]) roomAgain |= f > seen.First(kTitle);
    EXPECT_TRUE(cardAgain) << "the maker's card after the title's no";
    EXPECT_TRUE(roomAgain) << "the morning room after the title's no";
  }

  // By the bridge, clicked through from the first message to the title's "yes".
  {
    constexpr int kTitleMs = 46500;
    TourRun run{"by the bridge", {800, 280}, "", {}, 0};
    run.input = Clicks(run.pick, kScreensMs, kTitleMs - 3000) + ClickAt(kTitleMs + 4000, kYes);
    run.lastFrame = FrameAt(kTitleMs + 4000);
    Seen seen;
    std::vector<Frame> movie;
    int code = -1;
    Play(run, src, &seen, &movie, [](const Frame&) {}, &code);
    if (HasFatalFailure()) return;
    ExpectEveryScene(seen, run.way);
    ExpectMusicHeard(seen, run.way);
    ExpectMovieMoves(movie, run.way);
  }
  std::string cmd = "rm -rf '" + pictures + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
