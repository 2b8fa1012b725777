// The real program, started as a player starts it:
// - StartToFirstFrame: from exec to the first frame presented (headless, on
//   the fixed-step clock, the moment its capture is renamed into place; the
//   capture is an uncompressed PPM, so that encoding it costs next to nothing);
// - IdleAtFirstMessage: CPU time (all threads, user and system) of 10 s of
//   waiting at the sample story's first message, on the real clock, as a
//   share of one core;
// - TypingAPage: the same while a page of text types out at the slowest text
//   speed, again and again.
// Both run headless unless a display is set; under `xvfb-run -a` they run on
// an X display, with the software renderer (argument 0) and with the default
// renderer (argument 1: SDL_RENDER_DRIVER unset).
// KELT_BENCH_CPU_SECONDS shortens the 10 s a CPU figure is read over (CI runs
// every benchmark briefly only to see that it runs).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Blocks until a file of that name is created or moved into the watched
// folder; false after timeoutMs.
bool WaitForName(int fd, const char* name, int timeoutMs) {
  alignas(inotify_event) char buf[4096];
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 100000};
    if (select(fd + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->len && strcmp(e->name, name) == 0) return true;
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
  return false;
}

// User and system time of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Fields after the name: state is field 3; utime and stime are 14 and 15.
  const char* p = text.c_str() + close + 2;
  unsigned long long utime = 0, stime = 0;
  if (sscanf(p, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return -1;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Wall time is what the player waits; the CPU time beside it (the program's
// own, at the first frame) and the fastest start say how much of that a busy
// machine added.
void StartToFirstFrame(benchmark::State& state) {
  double cpu = 0, fastest = 1e9;
  for (auto _ : state) {
    GameProcess game;
    game.InstallStory();
    const std::string dir = game.root() + "/frames";
    const std::string mk = "mkdir -p '" + dir + "'";
    if (system(mk.c_str()) != 0) {
      state.SkipWithError("no frame folder");
      return;
    }
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
      state.SkipWithError("no inotify");
      return;
    }
    const auto start = Clock::now();
    game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_CAPTURE=1:" + dir, "KELTIVANE_CAPTURE_FORMAT=ppm"});
    const bool seen = WaitForName(fd, "frame_000001.ppm", 30000);
    const auto end = Clock::now();
    cpu += CpuSeconds(game.Pid());
    close(fd);
    if (!seen) {
      state.SkipWithError(("no first frame: " + game.StandardError()).c_str());
      return;
    }
    const double wall = std::chrono::duration<double>(end - start).count();
    fastest = std::min(fastest, wall);
    state.SetIterationTime(wall);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
  state.counters["fastest_ms"] = fastest * 1000;
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Seconds a CPU figure is read over.
double CpuWindowSeconds() {
  const char* v = getenv("KELT_BENCH_CPU_SECONDS");
  const double s = v && *v ? atof(v) : 10.0;
  return s > 0 && s <= 600 ? s : 10.0;
}

// A page of text typed at the slowest speed, over and over: a message with no
// key wait ends once it is typed and the next one starts a fresh page.
constexpr const char* kTypingScript =
    "  scene 1\n"
    "page:\n"
    "  msg 1, 0, 0, \"窓の外で、風が木々を揺らしている。少しだけ、待ってみよう。"
    "その朝のことを、わたしは今でも覚えている。空の青さも、風の冷たさも、遠くで鳴る鐘の音も。\"\n"
    "  jump @page\n";

// Starts the game on the real clock (on X when a display is set; the second
// argument picks the renderer there), waits for its start to end and then
// settleMs, and reads its CPU time
// over the window as a share of one core; false (with the error set) when it
// did not start or ended early.
bool ReadGameCpu(benchmark::State& state, GameProcess& game, int settleMs, const char* what) {
  const char* display = getenv("DISPLAY");
  const bool onX = display && *display;
  const bool ownRenderer = state.range(0) != 0;
  // No start-up dialog on a display: nobody is there to answer it.
  std::ofstream(game.ConfigDir() + "/software/Vantrel/Keltivane_Disp") << "DisableDialog=dword:1\n";
  std::vector<std::string> env = {"KELTIVANE_FIXED_STEP="};
  if (onX) env.insert(env.end(), {"KELTIVANE_HEADLESS=0", "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software"});
  // The game inherits this environment: the variable is taken out of it for
  // the start, so that nothing names a renderer.
  const char* inherited = getenv("SDL_RENDER_DRIVER");
  const std::string renderer = inherited ? inherited : "";
  if (onX && ownRenderer) {
    env.pop_back();
    unsetenv("SDL_RENDER_DRIVER");
  }
  // On a display the start is over at the first frame shown: its capture
  // (written once, uncompressed) says when, so that a slow start on a busy
  // machine does not reach into the window the CPU is read over.
  const std::string frames = game.root() + "/frames";
  int watch = -1;
  if (onX) {
    const std::string mk = "mkdir -p '" + frames + "'";
    watch = system(mk.c_str()) == 0 ? inotify_init1(IN_CLOEXEC) : -1;
    if (watch < 0 || inotify_add_watch(watch, frames.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
      state.SkipWithError("no frame folder to watch");
      if (watch >= 0) close(watch);
      return false;
    }
    env.insert(env.end(), {"KELTIVANE_CAPTURE=1:" + frames, "KELTIVANE_CAPTURE_FORMAT=ppm"});
  }
  game.Start({}, "ja_JP.UTF-8", env);
  if (inherited) setenv("SDL_RENDER_DRIVER", renderer.c_str(), 1);
  const bool started =
      onX ? WaitForName(watch, "frame_000001.ppm", 60000) : game.WaitForError("main loop started", 30000);
  if (watch >= 0) close(watch);
  if (!started) {
    state.SkipWithError(("the game did not start: " + game.StandardError()).c_str());
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  const pid_t pid = game.Pid();
  const double cpu0 = CpuSeconds(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(CpuWindowSeconds()));
  const double cpu1 = CpuSeconds(pid);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  if (cpu0 < 0 || cpu1 < 0) {
    state.SkipWithError(("the game ended early: " + game.StandardError()).c_str());
    return false;
  }
  state.SetIterationTime(wall);
  state.counters["core_percent"] = 100.0 * (cpu1 - cpu0) / wall;
  state.SetLabel(std::string(what) + (!onX              ? ", headless"
                                      : ownRenderer     ? ", X display, default renderer"
                                                        : ", X display, software renderer"));
  game.Signal(SIGTERM);
  game.Wait(30000);
  return true;
}

void IdleAtFirstMessage(benchmark::State& state) {
  const char* display = getenv("DISPLAY");
  const bool onX = display && *display;
  for (auto _ : state) {
    GameProcess game;
    game.InstallStory();
    // Time for the first message to be typed out and faded in.
    if (!ReadGameCpu(state, game, onX ? 5000 : 4000, "waiting")) return;
  }
}

void TypingAPage(benchmark::State& state) {
  for (auto _ : state) {
    GameProcess game;
    // The story's window, fonts and pictures, and a loose start script that
    // wins over the story's own.
    game.InstallStory();
    std::ofstream(game.InstallDir() + "/START.kss") << kTypingScript;
    const std::string cmd = "'" KELT_ASSET_EXE "' script-asm '" + game.InstallDir() + "/START.kss' '" +
                            game.InstallDir() + "/START.zsr'";
    if (system(cmd.c_str()) != 0) {
      state.SkipWithError("the typing script did not assemble");
      return;
    }
    // The slowest text speed: each page types for about 9 s.
    const std::string key = game.ConfigDir() + "/software/Vantrel/Keltivane";
    std::ofstream(key, std::ios::app) << "MsgSpeed=dword:0\n";
    // Past the start and the window's fade-in.
    if (!ReadGameCpu(state, game, 1000, "typing")) return;
  }
}

// The renderers: headless there is only the software one.
void Renderers(benchmark::internal::Benchmark* b) {
  const char* display = getenv("DISPLAY");
  b->Arg(0);
  if (display && *display) b->Arg(1);
}
BENCHMARK(IdleAtFirstMessage)->Apply(Renderers)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(TypingAPage)->Apply(Renderers)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
