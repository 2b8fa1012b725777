// Opens random bytes as a movie file and plays it through on a driven clock:
// every frame decoded and converted, a seek back, and the sound decoded into
// the in-memory device.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_movie.h"

namespace {
std::string g_path;
}  // namespace

// Without the movie decoders every input would be refused unread: a run that
// cannot load them fails, naming why, instead of passing having tested nothing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* error = HostMovieLoadError()) {
    fprintf(stderr, "movie_fuzz: no movie can be opened: %s\n", error);
    exit(1);
  }
  if (!HostMovieLoopbackOpen(44100)) {
    fprintf(stderr, "movie_fuzz: no in-memory sound device (OpenAL's loopback extension)\n");
    exit(1);
  }
  char tmpl[] = "/tmp/movie_fuzz_XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) {
    fprintf(stderr, "movie_fuzz: cannot make a folder in /tmp\n");
    exit(1);
  }
  g_path = std::string(dir) + "/f.mpg";
  HostClockDrive(1000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const std::string& path = g_path;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  HostMovie* m = HostMovieOpen(path.c_str(), 1);
  if (!m) return 0;
  HostMovieInfo info{};
  HostMovieGetInfo(m, &info);
  HostMovieRun(m);
  static i16 samples[2 * 4410];
  // At most ten seconds of the movie, 100 ms a step, then from the middle once more.
  for (int pass = 0; pass < 2; ++pass) {
    for (int step = 0; step < 100 && HostMovieUpdate(m); ++step) {
      HostClockAdvance(100);
      HostMovieLoopbackRender(samples, 4410);
    }
    HostMovieSeek(m, info.duration / 2);
  }
  HostMovieClose(m);
  return 0;
}
