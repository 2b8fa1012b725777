// Every timed thing of the stage across the seams of a play: saved part-way
// and loaded in a new process (whose clock starts again at 0), and covered by
// a system screen while the window loses and regains the focus. Each row runs
// a small script of its own three times on the fixed-step clock: straight
// through, loaded from the auto save that run made, and with the settings
// screen open for seconds. After the seam the stage (above the message
// window) must match the straight run at the same time of the thing, give or
// take a few passes; a row that is heard rather than seen compares the
// captured sound instead.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/png_compare.h"
#include "support/sound_capture_file.h"
#include "support/story_files.h"

namespace {

constexpr int kPassMs = 15;
constexpr int kStageRows = 496;  // the message window's band lies below
// The straight run is captured this many passes either side of the moment
// that matches; a seam that loses or gains more time than that fails.
constexpr int kSlackPasses = 8;
const char kSaveName[] = "/asave1.DovraniqueSave-Vantrel";
constexpr size_t kSaveBodyBytes = 2051433;  // the stamp opens the body, which ends the file

// The script of every row: a still first stretch, so that the saving process's clock is far ahead of a fresh one's,
// then the row's lines (which start the thing and request the auto save
// part-way), a pass for the save to be written before the message, and a
// message to wait at.
constexpr int kStillMs = 3000;
std::string RowScript(const char* lines) {
  return std::string("  bg 0, 0, 0, 0, \"bg_porch\"\n  pause ") + std::to_string(kStillMs) +
         "\n" + lines + "  yield\n  msg 1, 0, 0, \"……%K\"\nidle:\n  yield\n  jump @idle\n";
}

constexpr int kKeptByTheLoad = -1;
// The load keeps it off until the player's answer, and it follows the answer
// as it does in the straight run.
constexpr int kAfterTheAnswer = -2;

// A row heard rather than seen: the asset tool's tone plays as music and its
// level in the captured mix is compared, since the stage stands still.
struct SoundSeam {
  // The level the load plays it at, worked out by hand from the saved volume.
  double loadedLevel;
  // The straight run's clock at which the sound has settled where the load
  // puts it at once.
  u32 settledMs;
};

struct SeamRow {
  const char* name;
  const char* lines;
  void (*install)(GameProcess&);  // files of the row's own, or null
  // When the load starts it again from its beginning once the load's
  // transition is over: the time after the still stretch at which the
  // straight run starts it; kKeptByTheLoad when the load keeps it going,
  // kAfterTheAnswer when it follows the answer below.
  int restartsFromMs;
  bool underScreen;  // it runs on while the message waits, so the settings screen can cover it
  // The row's own message waits for the player's answer (an input line):
  // this long after the save in the straight run, and as the load's
  // transition ends; 0 for none. Under the screen it comes after the close,
  // or at the straight run's time, before the screen, when answeredBefore.
  int answerAfterSaveMs;
  const char* answer;
  bool answeredBefore;
  const SoundSeam* sound = nullptr;
};

// Pixels of the stage rows that differ by more than a level a channel could
// drift by.
int DifferingStagePixels(const std::vector<u8>& a, const std::vector<u8>& b, int levels = 24) {
  int n = 0;
  for (size_t i = 0; i < size_t(1280) * kStageRows; ++i) {
    const u8* p = &a[i * 3];
    const u8* q = &b[i * 3];
    if (std::abs(p[0] - q[0]) > levels || std::abs(p[1] - q[1]) > levels || std::abs(p[2] - q[2]) > levels) ++n;
  }
  return n;
}

std::string FramePath(const std::string& dir, int frame, const char* ext) {
  char name[32];
  snprintf(name, sizeof name, "/frame_%06d.%s", frame, ext);
  return dir + name;
}

// The frame a run presents when its clock reads ms (the first present is at 0).
int FrameAt(int ms) { return ms / kPassMs + 1; }

// The sample story with the row's script (assembled by the asset tool) as
// the start script.
void Install(GameProcess& game, const SeamRow& row) {
  ASSERT_TRUE(game.InstallSampleStory());
  ASSERT_TRUE(InstallScript(game, "START", RowScript(row.lines)));
  if (row.install) row.install(game);
}

std::string Asset(const std::string& args) { return std::string("'") + KELT_ASSET_EXE + "' " + args; }

// An effect animation of the sparkle's pictures whose first step fades in
// over 8 s, beside the story's own effects.
void InstallSlowEffect(GameProcess& game) {
  const std::string dir = game.root() + "/effect", arc = std::string(KELT_DEMO_DIR) + "/effect.arc";
  const std::string cmd = "mkdir -p '" + dir + "' && " + Asset("arc-extract '" + arc + "' '" + dir + "'") +
                          " >/dev/null && cp '" + dir + "/sparkle.zel' '" + dir + "/slow.zel' && cp '" + dir +
                          "/sparkle.msk' '" + dir + "/slow.msk' && " +
                          Asset("mat-encode '" + dir + "/slow.mat' 0 6 1 0 '0,8000 1,2000'") + " && cd '" + dir +
                          "' && " + Asset("arc-pack '" + game.InstallDir() + "/effect.arc' *") + " >/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
}

// A seam's frame against the straight run's frames around the moment that
// should match it.
struct Window {
  int centre;
  std::vector<std::vector<u8>> frames;  // centre - kSlackPasses onward
};
std::string CaptureList(const std::vector<Window*>& windows) {
  std::string list;
  for (const Window* w : windows) {
    if (!list.empty()) list += ",";
    list += std::to_string(w->centre - kSlackPasses) + "-" + std::to_string(w->centre + kSlackPasses);
  }
  return list;
}
void ExpectMatch(const Window& w, const std::vector<u8>& seen, const char* seam) {
  // The thing moves within the window, so a match pins its time down.
  EXPECT_GT(DifferingStagePixels(w.frames.front(), w.frames.back(), 4), 200) << seam << ": nothing moves";
  int best = 0, bestCount = 1 << 30;
  for (size_t k = 0; k < w.frames.size(); ++k) {
    const int n = DifferingStagePixels(w.frames[k], seen);
    if (n < bestCount) {
      bestCount = n;
      best = int(k) - kSlackPasses;
    }
  }
  EXPECT_LE(bestCount, 1280 * kStageRows / 400)
      << seam << ": the closest moment of the straight run is " << best << " passes off, " << bestCount
      << " pixels differ";
}

std::string SoundPath(const GameProcess& game) { return game.root() + "/mix.wav"; }

// Spans of the sound compared between two runs: a quarter of a second each.
constexpr u32 kSoundSpanMs = 250;
// A level heard in a seam's run against the straight run's (of full scale):
// the two runs mix the same samples up to the seam, so only the encoder's
// noise and the other sounds of the seam (a screen's clicks) come between.
void ExpectSameLevel(double seen, double straight, const std::string& where) {
  EXPECT_GT(straight, 0.0) << where;
  EXPECT_NEAR(seen, straight, straight * 0.03 + 0.0005) << where;
}

// Starts a game over the row, waits for the frame and reads it (PPM).
bool Play(GameProcess& game, const std::vector<std::string>& args, int frame, const std::string& input,
          bool sound, std::vector<u8>* seen) {
  const std::string dir = game.root() + "/frames";
  std::vector<std::string> vars;
  if (!input.empty()) {
    std::ofstream(game.root() + "/input.txt") << input;
    vars.push_back("KELTIVANE_INPUT_SCRIPT=" + game.root() + "/input.txt");
  }
  vars.push_back("KELTIVANE_CAPTURE=" + std::to_string(frame) + ":" + dir);
  vars.push_back("KELTIVANE_CAPTURE_FORMAT=ppm");
  if (sound) vars.push_back("KELTIVANE_SOUND_CAPTURE=" + SoundPath(game));
  game.Start(args, "ja_JP.UTF-8", vars);
  return game.WaitForFile(FramePath(dir, frame, "ppm"), 60000) && ReadCapturedPpm(FramePath(dir, frame, "ppm"), seen);
}

void RunRow(const SeamRow& row) {
  SCOPED_TRACE(row.name);
  // Where the save was made, on the saving process's clock: its stamp.
  u32 stamp = 0;
  std::string save;
  GameProcess first;
  Install(first, row);
  if (::testing::Test::HasFatalFailure()) return;
  first.Start({});
  save = first.SaveDir() + kSaveName;
  ASSERT_TRUE(first.WaitForFile(save, 60000)) << first.StandardError();
  first.Signal(SIGKILL);
  first.Wait();
  {
    std::ifstream in(save, std::ios::binary | std::ios::ate);
    const auto size = size_t(in.tellg());
    ASSERT_GE(size, kSaveBodyBytes);
    in.seekg(std::streamoff(size - kSaveBodyBytes));
    u8 b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    stamp = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
  }

  // The load looks 700 ms past its 500 ms transition. The screen opens a
  // second after the save, the window loses the focus inside it and gets it
  // back, and the stage is looked at 1.5 s after the close; the time the
  // screen held the clock is its open time and the transition back.
  constexpr int kAfterLoadMs = 1200, kLoadTransitionMs = 500;
  const int open = int(stamp) + 1000, focusOut = open + 1000, focusIn = open + 2500, close = open + 4000;
  const int look = close + 1500;
  constexpr int kReturnMs = 345;
  int loadedAt = int(stamp) + kAfterLoadMs;
  if (row.restartsFromMs == kAfterTheAnswer)
    loadedAt = int(stamp) + row.answerAfterSaveMs + kAfterLoadMs - kLoadTransitionMs - kPassMs;
  else if (row.restartsFromMs != kKeptByTheLoad)
    loadedAt = kStillMs + row.restartsFromMs + kAfterLoadMs - kLoadTransitionMs;
  Window afterLoad{FrameAt(loadedAt), {}},
      afterScreen{FrameAt(look - (close - open) - kReturnMs), {}};
  std::vector<Window*> windows = {&afterLoad};
  if (row.underScreen) windows.push_back(&afterScreen);

  GameProcess straight;
  Install(straight, row);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string dir = straight.root() + "/frames";
  std::vector<std::string> vars = {"KELTIVANE_CAPTURE=" + CaptureList(windows) + ":" + dir,
                                   "KELTIVANE_CAPTURE_FORMAT=ppm"};
  if (row.sound) vars.push_back("KELTIVANE_SOUND_CAPTURE=" + SoundPath(straight));
  if (row.answerAfterSaveMs) {
    std::ofstream(straight.root() + "/input.txt") << int(stamp) + row.answerAfterSaveMs << " " << row.answer << "\n";
    vars.push_back("KELTIVANE_INPUT_SCRIPT=" + straight.root() + "/input.txt");
  }
  straight.Start({}, "ja_JP.UTF-8", vars);
  for (Window* w : windows)
    for (int f = w->centre - kSlackPasses; f <= w->centre + kSlackPasses; ++f) {
      w->frames.emplace_back();
      ASSERT_TRUE(straight.WaitForFile(FramePath(dir, f, "ppm"), 60000) &&
                  ReadCapturedPpm(FramePath(dir, f, "ppm"), &w->frames.back()))
          << straight.StandardError();
    }
  CapturedSound straightSound;
  std::string error;
  if (row.sound) {
    ASSERT_TRUE(WaitForCapturedSound(SoundPath(straight), std::max<u32>(u32(look), row.sound->settledMs + 1000),
                                     &straightSound, &error))
        << error;
    // On the fixed-step clock it runs far ahead, with its capture growing.
    straight.Signal(SIGKILL);
  }

  // Loaded in a new process.
  {
    GameProcess loaded;
    Install(loaded, row);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string copy = "mkdir -p '" + loaded.SaveDir() + "' && cp '" + save + "' '" + loaded.SaveDir() + "/'";
    ASSERT_EQ(system(copy.c_str()), 0);
    std::vector<u8> seen;
    const std::string answer =
        row.answerAfterSaveMs ? std::to_string(kLoadTransitionMs + kPassMs) + " " + row.answer + "\n" : "";
    ASSERT_TRUE(Play(loaded, {"/l" + loaded.SaveDir() + kSaveName}, FrameAt(kAfterLoadMs), answer, row.sound, &seen))
        << loaded.StandardError();
    if (row.sound) {
      // The load starts the music again at the volume it was heading for:
      // what the straight run reaches once the tween is over.
      CapturedSound sound;
      ASSERT_TRUE(WaitForCapturedSound(SoundPath(loaded), kAfterLoadMs, &sound, &error)) << error;
      loaded.Signal(SIGKILL);
      const double level = sound.ToneLevel(kAfterLoadMs - 2 * kSoundSpanMs, kAfterLoadMs);
      EXPECT_NEAR(level, row.sound->loadedLevel, row.sound->loadedLevel * 0.03) << "after the load";
      ExpectSameLevel(level, straightSound.ToneLevel(row.sound->settledMs, row.sound->settledMs + 2 * kSoundSpanMs),
                      "after the load, against the straight run's end");
      // The save was made part-way: the straight run was still louder then.
      EXPECT_GT(straightSound.ToneLevel(stamp - kSoundSpanMs, stamp), level * 1.3) << "the save was made part-way";
    } else {
      ExpectMatch(afterLoad, seen, "after the load");
    }
    EXPECT_EQ(loaded.StandardError().find("エラー"), std::string::npos) << loaded.StandardError();
  }
  if (!row.underScreen) return;

  // Covered by the settings screen, with a focus change inside.
  GameProcess covered;
  Install(covered, row);
  if (::testing::Test::HasFatalFailure()) return;
  std::string input;
  if (row.answerAfterSaveMs && row.answeredBefore)
    input += std::to_string(int(stamp) + row.answerAfterSaveMs) + " " + row.answer + "\n";
  input += std::to_string(open) + " key F1\n" + std::to_string(focusOut) + " focusout\n" +
           std::to_string(focusIn) + " focusin\n" + std::to_string(close) + " click 640 360 right\n";
  // Otherwise the row's message is answered once the screen has gone.
  if (row.answerAfterSaveMs && !row.answeredBefore)
    input += std::to_string(close + 600) + " " + row.answer + "\n";
  std::vector<u8> seen;
  ASSERT_TRUE(Play(covered, {}, FrameAt(look), input, row.sound, &seen))
      << covered.StandardError();
  if (!row.sound) {
    ExpectMatch(afterScreen, seen, "after the screen");
    return;
  }
  // The sound does not stop with the game's clock, and the player's settings
  // let it play on while the window is in the background: under the screen,
  // through the focus change and after the close, it is at every moment where
  // the straight run is. The screen's own clicks as it opens and closes are
  // left out.
  CapturedSound sound;
  ASSERT_TRUE(WaitForCapturedSound(SoundPath(covered), u32(look), &sound, &error)) << error;
  covered.Signal(SIGKILL);
  constexpr int kClickMs = 250;
  const auto nearClick = [&](int t) {
    return (t + int(kSoundSpanMs) > open && t < open + kClickMs) || (t + int(kSoundSpanMs) > close && t < close + kClickMs);
  };
  for (u32 t = stamp; t + kSoundSpanMs <= u32(look); t += kSoundSpanMs) {
    if (nearClick(int(t))) continue;
    ExpectSameLevel(sound.ToneLevel(t, t + kSoundSpanMs), straightSound.ToneLevel(t, t + kSoundSpanMs),
                    "under and after the screen, at " + std::to_string(t) + " ms");
  }
  // It was still moving then.
  EXPECT_GT(straightSound.ToneLevel(stamp, stamp + kSoundSpanMs),
            straightSound.ToneLevel(u32(look) - kSoundSpanMs, u32(look)) * 1.3);
}

// The lantern with two sequences of its flame, 60 ms an entry: sequence 0
// plays 90 entries once, sequence 1 loops over three.
void InstallQuickLantern(GameProcess& game) {
  std::string once;
  for (int k = 0; k < 90; ++k) once += (k ? " " : "") + std::to_string(2 + k % 3) + ",60";
  const std::string dir = game.root() + "/lantern", arc = std::string(KELT_DEMO_DIR) + "/Chip_l.arc";
  const std::string cmd = "mkdir -p '" + dir + "' && " + Asset("arc-extract '" + arc + "' '" + dir + "'") +
                          " >/dev/null && " + Asset("anm-encode '" + dir + "/lantern.anm' lantern '" + once +
                                                    "' 'L2,60 3,60 4,60'") +
                          " && cd '" + dir + "' && " + Asset("arc-pack '" + game.InstallDir() + "/Chip_l.arc' *") +
                          " >/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
}

void InstallMusicTone(GameProcess& game) { ASSERT_TRUE(InstallTone(game, "bgm.arc", "TONE.ogg", 4000)); }

// The installer sets the music to 600 of 1000: volume 5 of 10 plays at 300,
// trunc(log10(0.3) x 3320) = -1735 hundredths of a decibel, a gain of
// 10^(-1735 / 2000). The tween starts as the still stretch ends and runs ten
// seconds.
const SoundSeam kMusicTurnedDown = {kToneLevel * 0.135675, kStillMs + 10500};

const SeamRow kRows[] = {
    {"view pan",
     "  view_load 100, 100, 0, 0, \"bg_dusk\"\n"
     "  view_rect 0, 0, 400, 300\n"
     "  auto_save\n"
     "  view_pan 600, 300, 3000\n",
     nullptr, kKeptByTheLoad, false, 0, nullptr, false},
    // The view's place glides with an ease-out while its source stands.
    {"view glide",
     "  view_load 100, 100, 0, 0, \"bg_dusk\"\n"
     "  view_rect 0, 0, 400, 300\n"
     "  auto_save\n"
     "  view_move 600, 80, 3000, 1, 0, 0, 0\n",
     nullptr, kKeptByTheLoad, false, 0, nullptr, false},
    {"overlay slide",
     "  overlay_load 0, 100, 100, \"yesno1\"\n"
     "  overlay_slide 900, 200, 20000\n"
     "  pause 1700\n"
     "  auto_save\n",
     nullptr, kKeptByTheLoad, true, 0, nullptr, false},
    // The background fades to white under plane motion, against its partner;
    // the script waits for the motion, so the save is made as it starts.
    {"plane motion with a background crossfade",
     "  motion_define 0, 0, 0, 8000, -2, 8000, 0\n"
     "  auto_save\n"
     "  motion_start 0, 0, 0, 0\n",
     nullptr, kKeptByTheLoad, false, 0, nullptr, false},
    {"effect animation",
     "  effect_load 0, 0, \"slow\"\n"
     "  effect_start 0, 0, 576, 180, 0, 1\n"
     "  pause 1700\n"
     "  auto_save\n",
     &InstallSlowEffect, kKeptByTheLoad, true, 0, nullptr, false},
    // A load starts running animations again from their first entry as its
    // transition ends: the rows check that restart.
    {"plane animation played once",
     "  anim_load 3, 560, 200, 0, \"lantern\"\n"
     "  anim_start 3, 0, 0\n"
     "  pause 1700\n"
     "  auto_save\n",
     &InstallQuickLantern, 0, true, 0, nullptr, false},
    {"looping plane animation",
     "  anim_load 3, 560, 200, 0, \"lantern\"\n"
     "  anim_start 3, 1, 0\n"
     "  pause 1700\n"
     "  auto_save\n",
     &InstallQuickLantern, 0, true, 0, nullptr, false},
    // The timer runs while the message waits (the settings screen opens only
    // then), and after the click the script waits for it and slides the
    // overlay, whose place tells when the wait ended. Under the screen the
    // timer stops with the game's clock. The load clears the timer's wait:
    // after the click the script goes straight on to the slide.
    {"script timer",
     "  timer_start 18\n"
     "  auto_save\n"
     "  msg 1, 0, 0, \"……%K\"\n"
     "  wait_timer 0\n"
     "  overlay_load 0, 100, 100, \"yesno1\"\n"
     "  overlay_slide 900, 200, 20000\n",
     nullptr, 1800, true, 800, "click 640 360", false},
    // Two light spots circle their points and fade in and out with the
    // weather's phase, which counts frame steps and so stands still under the
    // screen. The save is made early in the first turn and the loaded run is
    // looked at within it, while the spots keep the paths they started on;
    // later turns pick new targets from the game's random numbers, which
    // repeat from run to run on the fixed-step clock. The load keeps the
    // phase and the spots.
    {"weather's fade",
     "  var 1, 940, 0, 1\n"
     "  var 1, 941, 0, 400\n"
     "  var 1, 942, 0, 200\n"
     "  var 1, 943, 0, 1\n"
     "  var 1, 944, 0, 800\n"
     "  var 1, 945, 0, 250\n"
     "  weather 10, 0, 0\n"
     "  pause 300\n"
     "  auto_save\n",
     nullptr, kKeptByTheLoad, true, 0, nullptr, false},
    // Auto mode, switched on as the message waits, turns the page after its
    // wait for the text, and the overlay then slides. Under the screen the
    // wait stands still. The load clears auto mode: the page waits until the
    // player switches it on again, and the whole wait for the text starts
    // then (the loaded page counts the text without its "%K", a few passes
    // less).
    {"auto mode's wait",
     "  auto_save\n"
     "  msg 1, 0, 0, \"..%K\"\n"
     "  overlay_load 0, 100, 100, \"yesno1\"\n"
     "  overlay_slide 900, 200, 20000\n",
     nullptr, kAfterTheAnswer, true, 900, "key F6", true},
    // The music turns down from 10 to 5 over ten seconds. The load starts the
    // music again at the volume the script asked for last, so the tween ends
    // at once.
    {"music volume tween",
     "  bgm 0, 0, 10, -1, 0, \"TONE\"\n"
     "  bgm_volume 5, 10000\n"
     "  pause 1700\n"
     "  auto_save\n",
     &InstallMusicTone, kKeptByTheLoad, true, 0, nullptr, false, &kMusicTurnedDown},
};

// Each row is a test of its own: a row starts four game processes, and the
// rows run side by side under ctest.
class TimedSeams : public ::testing::TestWithParam<SeamRow> {};

void PrintTo(const SeamRow& row, std::ostream* out) { *out << row.name; }

std::string RowTestName(const ::testing::TestParamInfo<SeamRow>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

TEST_P(TimedSeams, EveryTimedThingGoesOnAcrossALoadAndAScreen) { RunRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rows, TimedSeams, ::testing::ValuesIn(kRows), RowTestName);

}  // namespace
