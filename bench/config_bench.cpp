// The settings screen over the sample story's pictures: opening it (every
// frame of its picture decoded and composed, its masks and hit map read),
// and one full redraw of page 1 with its preview, which a hover or a
// typed preview character costs within a 15 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/host_window.h"
#include "platform/graphics/display_device.h"
#include "screens/config_screen.h"
#include "screens/game_startup.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "state/user_settings.h"

namespace {

struct Started {
  bool ok = false;
  Started() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("XDG_CONFIG_HOME", "/tmp/kelt_config_bench", 0);
    setenv("XDG_DATA_HOME", "/tmp/kelt_config_bench", 0);
    HostWindow* window = HostCreateBareWindow(1280, 720);
    if (!window || InitDisplayWindowed(window, 0) != 1) return;
    GameSettings.InstallType = 2;
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", KELT_DEMO_DIR);
    snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", KELT_DEMO_DIR);
    GameSettings.MsgSpeed = 2;
    GameSettings.MsgAlpha = GameSettings.LogAlpha = 9;
    ok = InitGame(nullptr, "START", 0) == 1;
  }
};

Started& Game() {
  static Started s;
  return s;
}

void BM_OpenSettings(benchmark::State& state) {
  if (!Game().ok) {
    state.SkipWithError("the sample story could not be started");
    return;
  }
  for (auto _ : state) {
    if (!OpenConfig(1, 0)) {
      state.SkipWithError("the settings screen did not open");
      return;
    }
    state.PauseTiming();
    CloseConfig(0);
    TransitionState.on = 0;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSettings)->Unit(benchmark::kMillisecond);

void BM_RedrawSettingsPage1(benchmark::State& state) {
  if (!Game().ok || !OpenConfig(1, 0)) {
    state.SkipWithError("the settings screen did not open");
    return;
  }
  TransitionState.on = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DrawConfig(1, 1));
  CloseConfig(0);
}
BENCHMARK(BM_RedrawSettingsPage1)->Unit(benchmark::kMillisecond);

}  // namespace
