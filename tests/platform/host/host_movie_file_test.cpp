// What the movie opener reads: the movie file alone, never a file it names,
// never what is not a regular file, and never so much in one call that the
// window waits on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_movie.h"
#include "support/test_movie.h"

namespace {

constexpr int kClipFrames = 25;

class HostMovieFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/kelt_movie_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(mkdir((dir_ + "/install").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir_ + "/outside").c_str(), 0700), 0);
    TestMovieSpec spec;
    spec.frames = kClipFrames;
    ASSERT_TRUE(MakeTestMovie(Clip(), spec)) << "ffmpeg could not make the test movie";
  }
  static void TearDownTestSuite() {
    const std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  void SetUp() override { HostClockDrive(1000); }
  void TearDown() override { HostClockRelease(); }
  static std::string Clip() { return dir_ + "/outside/clip.mpg"; }
  static std::string dir_;
};
std::string HostMovieFileTest::dir_;

// Bytes this process has read through read() and its kin so far: what the
// opener read, seen from outside it.
long long BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  ASSERT_TRUE(in && out) << from << " -> " << to;
}

TEST_F(HostMovieFileTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  // A FIFO with no writer blocks whoever opens it plainly; one with a writer
  // blocks its reader once the writer stops writing.
  const std::string fifo = dir_ + "/install/fifo.mpg", fed = dir_ + "/install/fed.mpg",
                    link = dir_ + "/install/link.mpg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(fed.c_str(), 0600), 0);
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  const int writer = open(fed.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  char head[4096];
  {
    std::ifstream clip(Clip(), std::ios::binary);
    clip.read(head, sizeof head);
    ASSERT_EQ(clip.gcount(), std::streamsize(sizeof head));
  }
  ASSERT_EQ(write(writer, head, sizeof head), ssize_t(sizeof head));

  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"a FIFO", fifo}, {"a FIFO with a writer", fed}, {"a link to a FIFO", link},
      {"a folder", dir_ + "/install"}, {"a device", "/dev/zero"},
  };
  for (const auto& c : cases) {
    HostMovie* m = HostMovieOpen(c.path.c_str(), 1);
    EXPECT_EQ(m, nullptr) << c.what;
    HostMovieClose(m);
  }
  int unread = 0;
  ASSERT_EQ(ioctl(writer, FIONREAD, &unread), 0);
  EXPECT_EQ(unread, int(sizeof head)) << "the fed FIFO was read from";
  close(writer);
}

TEST_F(HostMovieFileTest, AMovieFollowedByGigabytesPlaysAndEndsReadingLittleInAnyCall) {
  // The real movie, then 4 GiB of zeros that take no disk.
  const std::string huge = dir_ + "/install/huge.mpg";
  CopyFile(Clip(), huge);
  struct stat st;
  ASSERT_EQ(stat(huge.c_str(), &st), 0);
  ASSERT_EQ(truncate(huge.c_str(), st.st_size + (off_t(4) << 30)), 0);

  long long mostInOneCall = 0, total = 0;
  auto measure = [&](auto&& call) {
    const long long before = BytesReadByProcess();
    call();
    const long long read = BytesReadByProcess() - before;
    mostInOneCall = std::max(mostInOneCall, read);
    total += read;
  };
  // Frames shown from the start to the end, 40 ms a step (each step in the
  // middle of a frame's time); -1 when it cannot be opened or never ends.
  auto playThrough = [&](const std::string& path) {
    HostMovie* m = nullptr;
    measure([&] { m = HostMovieOpen(path.c_str(), 1); });
    if (!m) return -1;
    HostMovieRun(m);
    HostClockAdvance(20);
    int steps = 0, playing = 1;
    for (; playing && steps < 200; ++steps) {
      HostClockAdvance(40);
      measure([&] { playing = HostMovieUpdate(m); });
    }
    const int shown = playing ? -1 : int(HostMovieFramesShown(m));
    HostMovieClose(m);
    return shown;
  };
  const int clipFrames = playThrough(Clip());
  ASSERT_GE(clipFrames, kClipFrames - 1);
  mostInOneCall = total = 0;
  EXPECT_EQ(playThrough(huge), clipFrames) << "the real movie is shown whole and ends";
  unlink(huge.c_str());
  // A call reads at most a few tens of megabytes: a fraction of a second.
  EXPECT_LT(mostInOneCall, 64ll << 20);
  EXPECT_LT(total, 256ll << 20);
}

TEST_F(HostMovieFileTest, APlaylistNamingAnotherFileIsRefusedWithoutOpeningIt) {
  // Any open or read of the file the playlist names shows in the watch.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, Clip().c_str(), IN_OPEN | IN_ACCESS), 0);
  const std::string cases[] = {Clip(), "file:" + Clip(), "../outside/clip.mpg"};
  const std::string list = dir_ + "/install/list.mpg";
  for (const std::string& entry : cases) {
    {
      std::ofstream out(list, std::ios::binary | std::ios::trunc);
      out << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.0,\n"
          << entry << "\n#EXT-X-ENDLIST\n";
    }
    HostMovie* m = HostMovieOpen(list.c_str(), 1);
    EXPECT_EQ(m, nullptr) << entry;
    HostMovieClose(m);
    char events[4096];
    EXPECT_LE(read(watch, events, sizeof events), 0) << entry << " was opened";
  }
  close(watch);
  // The file itself is a movie the opener takes.
  HostMovie* m = HostMovieOpen(Clip().c_str(), 1);
  EXPECT_NE(m, nullptr);
  HostMovieClose(m);
}

}  // namespace
