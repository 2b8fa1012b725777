// Movies: the decode and conversion of one 1280x720 frame against its 40 ms
// period (goal: under a quarter of it on one core), and the drift of the
// movie clock from the sound actually played over 60 s of playback (goal:
// within one frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_clock.h"
#include "platform/host/host_movie.h"
#include "tests/support/test_movie.h"

namespace {

// The test movie, made once; "" with the reason in *why when it cannot be
// made, or when no movie can be played at all (the loader's reason).
std::string MakeClip(const char* name, const TestMovieSpec& spec, std::string* why) {
  const std::string path = std::string("/tmp/kelt_movie_bench_") + name + ".mpg";
  if (access(path.c_str(), R_OK) != 0 && !MakeTestMovie(path, spec)) {
    *why = "ffmpeg could not make the test movie " + path;
    return "";
  }
  if (const char* error = HostMovieLoadError()) {
    *why = error;
    return "";
  }
  return path;
}

void BM_MovieFrame1280x720(benchmark::State& state) {
  TestMovieSpec spec;
  spec.width = 1280;
  spec.height = 720;
  spec.frames = 100;
  spec.busy = true;
  std::string why;
  const std::string path = MakeClip("720p", spec, &why);
  HostMovie* m = path.empty() ? nullptr : HostMovieOpen(path.c_str(), 0);
  if (!m) {
    state.SkipWithError((path.empty() ? why : "the movie player refused " + path).c_str());
    return;
  }
  HostClockDrive(1000);
  HostMovieRun(m);
  for (auto _ : state) {
    HostClockAdvance(40);
    if (!HostMovieUpdate(m)) {
      state.PauseTiming();
      HostMovieSeek(m, 0);
      state.ResumeTiming();
    }
  }
  state.counters["frames_converted"] = HostMovieFramesShown(m);
  state.counters["period_ms"] = 40;
  HostMovieClose(m);
  HostClockRelease();
}
BENCHMARK(BM_MovieFrame1280x720)->Unit(benchmark::kMillisecond);

// 60 s of a small movie with a tone, the sound rendered 40 ms at a time by
// the in-memory device; the movie clock follows the sound it has played.
void BM_MovieDrift60s(benchmark::State& state) {
  TestMovieSpec spec;
  spec.frames = 1500;
  spec.busy = true;
  spec.toneHz = 440;
  std::string why;
  const std::string path = MakeClip("60s", spec, &why);
  if (path.empty() || !HostMovieLoopbackOpen(44100)) {
    state.SkipWithError(path.empty() ? why.c_str() : "no in-memory sound device (OpenAL's loopback extension)");
    return;
  }
  double worstMs = 0;
  for (auto _ : state) {
    HostMovie* m = HostMovieOpen(path.c_str(), 1);
    if (!m) {
      state.SkipWithError(("the movie player refused " + path).c_str());
      break;
    }
    HostMovieRun(m);
    std::vector<i16> pcm(1764 * 2);
    i64 rendered = 0;
    HostMovieUpdate(m);
    // The last second is left out: there the sound has ended before the picture.
    for (int step = 0; step < 1475; ++step) {
      HostMovieLoopbackRender(pcm.data(), 1764);
      rendered += 1764;
      if (!HostMovieUpdate(m)) break;
      const double movieMs = double(HostMovieTime(m)) / 10000.0;
      const double soundMs = double(rendered) * 1000.0 / 44100.0;
      if (step > 10) worstMs = std::max(worstMs, std::fabs(movieMs - soundMs));
    }
    HostMovieClose(m);
  }
  HostMovieLoopbackClose();
  state.counters["worst_drift_ms"] = worstMs;
  state.counters["frame_ms"] = 40;
}
BENCHMARK(BM_MovieDrift60s)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
