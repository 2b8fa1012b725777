// Opens random bytes as a movie file and plays it through on a driven clock:
// every frame decoded and converted, a seek back, and the sound decoded into
// the in-memory device.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_movie.h"

namespace {
std::string Path() {
  static std::string path = [] {
    char tmpl[] = "/tmp/movie_fuzz_XXXXXX";
    const char* d = mkdtemp(tmpl);
    HostClockDrive(1000);
    HostMovieLoopbackOpen(44100);
    return std::string(d ? d : "/tmp") + "/f.mpg";
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const std::string path = Path();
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
