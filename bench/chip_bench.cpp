// Chips: LoadChip of a full-screen picture (decoded once for all its tiles)
// and one frame of the shatter transition against the 15 ms pass, drawn on
// the processor (the software renderer's frame), with the yes/no box laid
// over it by the renderer, and wholly through the renderer.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_window.h"
#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/files/zel_chip_reader.h"
#include "platform/files/zel_writer.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/display_device.h"
#include "platform/host/host_surface.h"
#include "script/stage/stage_waits.h"
#include "tests/support/chip_frames.h"

namespace {

struct ChipScene {
  HostWindow* window = nullptr;
  std::string dir = "/tmp/kelt_chip_bench";
  ChipScene() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("XDG_CONFIG_HOME", "/tmp/kelt_chip_bench", 0);
    window = HostCreateBareWindow(1280, 720);
    InitDisplayWindowed(window, 0);
    ChipManagerObject = new ChipManager;
    InitChipManager(ChipManagerObject);
    TransitionState.shownSlot = kSlotCaptureFirst;
    TransitionState.nextSlot = kSlotCaptureSecond;
    // A full-screen picture of soft gradients in the chip archive.
    ZelWriteFrame f{1280, 720, 0, 0, 0, {}, {}};
    std::vector<u8> rgba(1280 * 720 * 4);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        u8* p = &rgba[(size_t(y) * 1280 + x) * 4];
        p[0] = u8(x / 5), p[1] = u8(y / 3), p[2] = u8((x + y) / 8), p[3] = 255;
      }
    f.planes = PlanesFromRgba(rgba.data(), 1280, 720);
    std::vector<u8> zom, filter, box, arc;
    std::string error;
    ZelBuild("ZOMF", 32, {f}, &zom, &error);
    // The yes/no box: a half-dark filter, the box and its four buttons.
    ZelBuild("ZOMF", 32, {FlatChipFrame(16, 16, 0x80000000)}, &filter, &error);
    ZelBuild("ZOMF", 32,
             {FlatChipFrame(400, 200, 0xFF404040), FlatChipFrame(100, 50, 0xFF00FF00, 20, 100),
              FlatChipFrame(100, 50, 0xFF0000FF, 200, 100), FlatChipFrame(100, 50, 0xFFFF0000, 20, 100),
              FlatChipFrame(100, 50, 0xFFFFFF00, 200, 100)},
             &box, &error);
    ArcBuild({{"full.zom", zom}, {"tdfilt.zom", filter}, {"YesNo0.zom", box}}, &arc, &error);
    mkdir(dir.c_str(), 0700);
    FILE* out = fopen((dir + "/Chip_3D.arc").c_str(), "wb");
    fwrite(arc.data(), 1, arc.size(), out);
    fclose(out);
    SetCurrentFolder(dir.c_str());
  }
};

ChipScene& Scene() {
  static ChipScene scene;
  return scene;
}

void BM_LoadChipFullScreen(benchmark::State& state) {
  Scene();
  for (auto _ : state) {
    Chip* chip = LoadChip(nullptr, "full.zom", 0);
    if (chip->status != kChipOk) state.SkipWithError("chip failed");
    FreeChip(chip);
  }
}
BENCHMARK(BM_LoadChipFullScreen)->Unit(benchmark::kMillisecond);

// The yardstick of the one above: opening the file and decoding its frame
// once. LoadChip costs this plus the upload of its 15 tiles; a decode per
// tile would cost fifteen of these.
void BM_DecodeFullScreenOnce(benchmark::State& state) {
  Scene();
  const u32 masks[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  std::vector<u32> picture(size_t(1280) * 720);
  for (auto _ : state) {
    ZelFile file{};
    OpenZelFile(&file, "full.zom", kChipArchive);
    if (file.error != 0 || !DecodeZelFrame(&file, 0, masks, reinterpret_cast<u8*>(picture.data()), 1280 * 4,
                                           picture.size() * 4, nullptr, 32))
      state.SkipWithError("decode failed");
    CloseZelFile(&file);
  }
}
BENCHMARK(BM_DecodeFullScreenOnce)->Unit(benchmark::kMillisecond);

// How a frame is drawn: as the game's frame step draws it, or by the
// renderer alone (the yardstick the processor's pixels are checked against).
enum class Drawn { kFrameStep, kOnRenderer, kWholeOnRenderer };

// One frame of a 1,000 ms shatter held at state.range(0) ms: the pieces near
// the start all in place, later ones flying, turning and fading. With box,
// the yes/no box is over it, which the renderer draws.
void ShatterFrame(benchmark::State& state, Drawn drawn, bool box) {
  Scene();
  HostSurface* from = HostCreateSurface(1280, 720, 32);
  HostSurface* to = HostCreateSurface(1280, 720, 32);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      reinterpret_cast<u32*>(from->pixels + size_t(y) * from->pitch)[x] = u32(x * 0x10203 + y * 0x30201);
      reinterpret_cast<u32*>(to->pixels + size_t(y) * to->pitch)[x] = u32(x * 0x20103 ^ y * 0x10302);
    }
  const u32 heldMs = u32(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    if (!IsChipTransitionRunning()) StartChipTransition(kChipEffectShatter, 1000, from, to, 32);
    if (box && !LoadYesNoChips(0, 1)) state.SkipWithError("no yes/no box");
    ChipManagerObject->transition.current = heldMs - 15;
    state.ResumeTiming();
    if (drawn == Drawn::kOnRenderer)
      DrawChipFrameOnRenderer(ChipManagerObject);
    else if (drawn == Drawn::kWholeOnRenderer)
      DrawChipFrameWholeOnRenderer(ChipManagerObject);
    else
      UpdateChipEffects(15);
  }
  state.counters["pass_ms"] = 15;
  FreeYesNoChips(ChipManagerObject);
  HostDestroySurface(from);
  HostDestroySurface(to);
}

void BM_ShatterFrame(benchmark::State& state) { ShatterFrame(state, Drawn::kFrameStep, false); }
BENCHMARK(BM_ShatterFrame)->Arg(15)->Arg(250)->Arg(500)->Arg(750)->Arg(985)->Unit(benchmark::kMillisecond);

// The game's frame step with the yes/no box shown over the shatter.
void BM_ShatterFrameWithBox(benchmark::State& state) { ShatterFrame(state, Drawn::kFrameStep, true); }
BENCHMARK(BM_ShatterFrameWithBox)->Arg(15)->Arg(250)->Arg(500)->Arg(750)->Arg(985)->Unit(benchmark::kMillisecond);

// Through the renderer with the yes/no box over the frame: the processor
// draws the pictures, the renderer the box.
void BM_ShatterFrameOnRenderer(benchmark::State& state) { ShatterFrame(state, Drawn::kOnRenderer, true); }
BENCHMARK(BM_ShatterFrameOnRenderer)->Arg(15)->Arg(250)->Arg(500)->Arg(750)->Arg(985)->Unit(benchmark::kMillisecond);

// Every piece through the renderer, without and with the box.
void BM_ShatterFrameWholeOnRenderer(benchmark::State& state) {
  ShatterFrame(state, Drawn::kWholeOnRenderer, state.range(1) != 0);
}
BENCHMARK(BM_ShatterFrameWholeOnRenderer)
    ->ArgsProduct({{15, 250, 500, 750, 985}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
