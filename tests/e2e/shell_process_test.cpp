#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_xdg.h"
#include "support/game_process.h"
#include "support/test_movie.h"

namespace {

const char kLoopStarted[] = "keltivane: main loop started";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(GameProcessShell, RunsFramesAndEndsWithZeroWhenTheSystemAsks) {
  // SIGTERM, SIGHUP (terminal closed) and SIGQUIT end at once; SIGINT is the
  // player's close, which the game may answer with its quit question, so a
  // second one does not wait for it. Each goes through the shut-down that
  // saves the play so far.
  const std::vector<int> endings[] = {{SIGTERM}, {SIGHUP}, {SIGQUIT}, {SIGINT, SIGINT}};
  for (const std::vector<int>& signals : endings) {
    GameProcess game;
    // The signals come once a few frames have been presented.
    game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_CAPTURE=3:" + game.root() + "/frames"});
    ASSERT_TRUE(game.WaitForFile(game.root() + "/frames/frame_000003.png")) << game.StandardError();
    for (int sig : signals) {
      game.Signal(sig);
      usleep(100 * 1000);
    }
    EXPECT_EQ(game.Wait(), 0) << game.StandardError();
    std::string err = game.StandardError();
    EXPECT_NE(err.find("frames drawn"), std::string::npos) << err;
    EXPECT_EQ(err.find(" 0 frames drawn"), std::string::npos) << err;
    EXPECT_TRUE(Exists(game.SaveDir() + "/save000")) << "signal " << signals[0];
  }
}

// The dialog's toolkit and the movie decoders are loaded when first used: a
// start that shows no dialog and plays no movie maps neither.
TEST(GameProcessShell, AStartWithoutDialogOrMovieLoadsNeitherLibrary) {
  GameProcess game;
  game.Start({});
  ASSERT_TRUE(game.WaitForError(kLoopStarted)) << game.StandardError();
  std::ifstream maps("/proc/" + std::to_string(game.Pid()) + "/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("libSDL2"), std::string::npos) << "the maps were read";
  EXPECT_EQ(text.find("libgtk-3"), std::string::npos);
  EXPECT_EQ(text.find("libavformat"), std::string::npos);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(), 0) << game.StandardError();
}

TEST(GameProcessShell, SecondStartRaisesTheFirstAndEndsWithZero) {
  GameProcess first;
  first.Start({});
  ASSERT_TRUE(first.WaitForError(kLoopStarted)) << first.StandardError();
  // The second copy uses the same saves with no runtime folder of its own
  // (the first has one): it still meets the lock, and still reaches the first.
  GameProcess second;
  second.Start({}, "ja_JP.UTF-8",
               {"XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=" + first.ConfigDir(), "XDG_DATA_HOME=" + first.root() + "/data"});
  EXPECT_EQ(second.Wait(), 0) << second.StandardError();
  EXPECT_EQ(second.StandardError().find(kLoopStarted), std::string::npos) << "the second copy never starts a game";
  EXPECT_TRUE(first.WaitForError("brought to the front")) << first.StandardError();
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
}

// The close button ends the game within a second of game time whatever the
// start script is doing: idling, or opening a movie that is a FIFO, or a real
// movie followed by gigabytes of zeros (a plain open waits on the first for
// ever and reads the second to its end before its first frame).
TEST(GameProcessShell, ScriptedCloseEndsTheGameWithinASecond) {
  enum Movie { kNone, kFifo, kHuge };
  const struct {
    const char* what;
    Movie movie;
  } cases[] = {{"idle", kNone}, {"a FIFO movie", kFifo}, {"a movie followed by 4 GiB", kHuge}};
  constexpr int kCloseMs = 1000;
  for (const auto& c : cases) {
    GameProcess game;
    // With dialogs off the close is confirmed without the quit question.
    std::string key = game.ConfigDir() + "/software/Vantrel/Keltivane";
    std::string text = ReadTextFile(key);
    size_t at = text.find("Dialog=dword:1");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "Dialog=dword:0");
    WriteTextFile(key, text);
    const std::string movie = game.InstallDir() + "/opening.mpg";
    if (c.movie == kFifo) {
      ASSERT_EQ(mkfifo(movie.c_str(), 0600), 0);
    }
    if (c.movie == kHuge) {
      // Three seconds of movie, still playing at the close; the zeros take no disk.
      TestMovieSpec spec;
      spec.frames = 75;
      spec.busy = true;
      ASSERT_TRUE(MakeTestMovie(movie, spec)) << "ffmpeg could not make the test movie";
      struct stat st;
      ASSERT_EQ(stat(movie.c_str(), &st), 0);
      ASSERT_EQ(truncate(movie.c_str(), st.st_size + (off_t(4) << 30)), 0);
    }
    if (c.movie != kNone) {
      const std::string start = game.InstallDir() + "/START";
      std::ofstream(start + ".kss") << "  movie 0, \"opening.mpg\"\nidle:\n  yield\n  jump @idle\n";
      const std::string cmd = "'" KELT_ASSET_EXE "' script-asm '" + start + ".kss' '" + start + ".zsr'";
      ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string script = game.root() + "/input.txt";
    std::ofstream(script) << "# close the window after a few frames\n" << kCloseMs << " close\n";
    game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=" + script});
    ASSERT_EQ(game.Wait(), 0) << c.what << "\n" << game.StandardError();
    const std::string err = game.StandardError();
    at = err.find("ended after ");
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << err;
    EXPECT_LE(std::stoi(err.substr(at + 12)), (kCloseMs + 1000) / 15) << c.what << "\n" << err;
    if (c.movie == kFifo) {
      EXPECT_NE(err.find("opening.mpg"), std::string::npos) << "the refusal names the movie\n" << err;
    }
  }
}

TEST(GameProcessShell, AFailedWriteAtTheEndIsShownToThePlayer) {
  // The player's system data file is a link into a folder that is gone:
  // the start reads it as a first run, and the write at the end must fail
  // aloud, not only in a line for developers.
  GameProcess game;
  ASSERT_EQ(system(("mkdir -p '" + game.SaveDir() + "'").c_str()), 0);
  ASSERT_EQ(symlink((game.root() + "/gone/save000").c_str(), (game.SaveDir() + "/save000").c_str()), 0);
  game.Start({});
  ASSERT_TRUE(game.WaitForError(kLoopStarted)) << game.StandardError();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(), 0) << game.StandardError();
  std::string err = game.StandardError();
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  EXPECT_NE(err.find("セーブデータ[save000]を書き込めませんでした"), std::string::npos) << err;
}

TEST(GameProcessShell, FailedStartsSayWhyAndEndNonZero) {
  struct Case {
    const char* what;
    bool installed;
    std::vector<std::string> args;
    const char* lang;
    std::vector<std::string> env;
    const char* message;  // expected on standard error; "" for a silent end
  } cases[] = {
      {"no settings key", false, {}, "ja_JP.UTF-8", {}, "レジストリエラーです"},
      {"locale not Japanese", true, {}, "en_US.UTF-8", {}, "アプリケーション初期化エラーです"},
      {"C locale", true, {}, "C", {}, "アプリケーション初期化エラーです"},
      {"malformed command line", true, {"/l"}, "ja_JP.UTF-8", {}, "アプリケーション初期化エラーです"},
      {"lone slash", true, {"/"}, "ja_JP.UTF-8", {}, "アプリケーション初期化エラーです"},
      {"save path longer than a path", true, {"/l" + std::string(300, 'a')}, "ja_JP.UTF-8", {},
       "アプリケーション初期化エラーです"},
      {"bad input script", true, {}, "ja_JP.UTF-8", {"KELTIVANE_INPUT_SCRIPT=/nonexistent/script"}, "input script"},
      // On the fixed-step clock the mix is rendered in memory, so the output
      // device is only asked for on the real clock.
      {"no sound device", true, {}, "ja_JP.UTF-8", {"ALSOFT_DRIVERS=no-such-output", "KELTIVANE_FIXED_STEP="},
       "DirectSound初期化に失敗しました"},
      // The output opens while the game starts; its failure is still the
      // one told, as the step that comes first.
      {"no sound device, locale not Japanese", true, {}, "en_US.UTF-8",
       {"ALSOFT_DRIVERS=no-such-output", "KELTIVANE_FIXED_STEP="}, "DirectSound初期化に失敗しました"},
  };
  for (const Case& c : cases) {
    GameProcess game(c.installed);
    game.Start(c.args, c.lang, c.env);
    EXPECT_NE(game.Wait(), 0) << c.what;
    std::string err = game.StandardError();
    if (c.message[0]) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    } else {
      EXPECT_EQ(err, "") << c.what;
    }
    EXPECT_EQ(err.find(kLoopStarted), std::string::npos) << c.what;
    EXPECT_EQ(err.find("] "), err.rfind("] ")) << c.what << ": one message box only: " << err;
    if (!c.installed) {
      EXPECT_FALSE(Exists(game.ConfigDir() + "/software/Vantrel/Keltivane")) << "the settings key is never created";
    }
  }
}

}  // namespace
