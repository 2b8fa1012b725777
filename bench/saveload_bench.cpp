// Opening the save and load screen on a page of ten saves with thumbnails:
// the sample story started, ten saves written into page 1, then the screen
// opened (pictures, masks and item map decoded or taken from the last
// opening, ten summaries and thumbnails read from the files, the thumbnail of
// the scene taken, the page drawn) and closed.
// Goal: well under 30 ms, so that the screen opens within two frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/host_window.h"
#include "platform/graphics/display_device.h"
#include "screens/game_startup.h"
#include "screens/save_files.h"
#include "screens/save_load_pictures.h"
#include "screens/save_load_screen.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"

namespace {

struct SavePage {
  HostWindow* window = nullptr;
  bool ok = false;
  SavePage() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    char tmpl[] = "/tmp/kelt_saveload_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    setenv("XDG_DATA_HOME", tmpl, 1);
    setenv("XDG_CONFIG_HOME", tmpl, 1);
    window = HostCreateBareWindow(1280, 720);
    if (!window || !InitDisplayWindowed(window, 0)) return;
    GameSettings.InstallType = 2;
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", KELT_DEMO_DIR);
    snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", KELT_DEMO_DIR);
    if (!InitGame(nullptr, "START", 0)) return;
    // Ten saves, each with the thumbnail the save screen takes.
    SetSaveLoadStartPage(0);
    if (!OpenSaveLoad(0, 1)) return;
    for (int slot = 1; slot <= 10; ++slot)
      if (!SaveGame(slot, 0)) return;
    CloseSaveLoad(0);
    ok = true;
  }
};

SavePage& Page() {
  static SavePage page;
  return page;
}

// fresh: every opening the first of the run, its pictures read and decoded
// from the files; otherwise they are those kept from the last opening.
void OpenScreen(benchmark::State& state, bool fresh) {
  if (!Page().ok) {
    state.SkipWithError("the sample story did not start");
    return;
  }
  for (auto _ : state) {
    if (!OpenSaveLoad(1, 1)) state.SkipWithError("the screen did not open");
    state.PauseTiming();
    CloseSaveLoad(0);
    if (fresh) DropKeptPictures();
    state.ResumeTiming();
  }
}
void BM_OpenSaveLoadScreen(benchmark::State& state) { OpenScreen(state, false); }
void BM_OpenSaveLoadScreenFirstTime(benchmark::State& state) { OpenScreen(state, true); }
BENCHMARK(BM_OpenSaveLoadScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSaveLoadScreenFirstTime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
