// The frame cost of every screen transition kind at its heaviest step at
// 1280x720 on one core, beside a plain stage frame (the shown capture copied
// to the screen image), and of the kinds that share their rows between the
// row workers on the default pool. The goal is every kind well inside the
// 15 ms pass.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/host/host_window.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/row_workers.h"
#include "platform/host/host_clock.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/screen_ops.h"
#include "script/stage/screen_turns.h"
#include "script/stage/screen_turns_rows.h"
#include "script/stage/stage_planes.h"
#include "script/stage/transitions.h"
#include "tests/support/transition_pictures.h"

namespace {

using namespace transition_pictures;

struct Screen {
  HostWindow* window = nullptr;
  Screen() {
    cv::setNumThreads(1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("XDG_CONFIG_HOME", "/tmp/kelt_transition_bench", 0);
    window = HostCreateBareWindow(1280, 720);
    InitDisplayWindowed(window, 0);
    ResetStagePlanes();
    TransitionState.shownSlot = 9;
    TransitionState.nextSlot = 10;
    MakeOldPicture(9);
    MakeNewPicture(10);
    CreateSlotSurface(1, kW, kH);
    CopySlot(1, 9);
    MakeRuleMask(&TransitionRuleMaskBuffer);
    TransitionRuleMask.loaded = 1;
    MakeRuleMask(&SaveEfMask, true);
    AllocAlignedBuffer(&TransitionWorkPlane, kFullPlaneBytes, true);
    HostClockDrive(1000000);
  }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// The step of each kind that costs the most, found by timing every step of
// every kind once on one core: where the pattern copies, blends or turns the
// most, or any step where the cost does not depend on it.
u32 HeaviestStep(u32 kind) {
  const u32 count = GetTransitionStepCount(kind);
  switch (kind) {
    case 32: case 33: return 0;
    // Most blocks are still blending a few steps in; a finished block is
    // copied, so the cost falls off to the last step.
    case 6: return 10;
    // Just past the start the quarters are scaled at their largest (the first
    // step scales one to one).
    case 10: return 2;
    // The dissolve's sparse row patterns go pixel by pixel; by the last step
    // every row is whole and copied, at a sixth of the cost.
    case 8: return 12;
    case 21: return 1;
    // The scaled picture costs the most about half way, twice the last step.
    case 34: case 35: return 17;
    // Both pictures turned at a slant read across their rows, which costs two
    // to three times the half turn's straight (mirrored) rows; at 20 degrees
    // the turned pictures still cover nearly the whole screen.
    case 38: case 39: case 40: case 41: return 20;
    case 46: return 5000;  // inside the rolling part
    default: break;
  }
  if (kind <= 20 || kind == 22) return count - 1;
  return count / 2;
}

void BM_PlainFrame(benchmark::State& state) {
  TheScreen();
  for (auto _ : state) CopySlot(1, int(TransitionState.shownSlot));
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond);

// The yardstick of a pass over the screen: one memcpy of a 1280x720 frame
// of 32-bit pixels, between two buffers of the size of the screen pictures.
void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<u8> from(size_t(kW) * kH * 4, 1), to(size_t(kW) * kH * 4);
  for (auto _ : state) {
    memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

// The new picture the blur turns, and the work picture its floors write.
std::pair<SlotPixels, SlotPixels> BlurPictures() {
  TheScreen();
  CreateSlotSurface(kTransitionWorkSlot, kW, kH);
  SlotPixels src{}, work{};
  LockSlotPixels(int(TransitionState.nextSlot), &src);
  LockSlotPixels(kTransitionWorkSlot, &work);
  return {src, work};
}

// The turning blur's least work: its eight turns of the new picture (the
// heaviest step's angles) read whole into the work picture, one turn after
// another, nothing blended.
void BM_BlurTurnsAlone(benchmark::State& state) {
  const auto [src, work] = BlurPictures();
  for (auto _ : state)
    for (i32 angle = 345; angle < 353; ++angle) {
      const ScreenTurn t = MakeScreenTurn(angle, kW, kH, true);
      for (i32 y = 0; y < kH; ++y) TurnRow(t, src, y, 0, kW, work.px + size_t(y) * work.pitch);
    }
}
BENCHMARK(BM_BlurTurnsAlone)->Unit(benchmark::kMillisecond);

// The one-pass blur's least work: the eight turns' pixels (the heaviest
// step's angles of the kind given) read for every pixel of the screen at
// the addresses the blur reads them from, put together with no blend, and
// the screen written once. The blur is held against this floor.
void BM_BlurTapsReadAlone(benchmark::State& state) {
  if (!TurnRowsWideAvailable()) return state.SkipWithError("the processor lacks the wider vector unit");
  const auto [src, work] = BlurPictures();
  TurnTaps taps{src.px, src.pitch / 4, kW, kH, 8, 17, 0xFFFFFF, {}};
  for (i32 i = 0; i < 8; ++i) taps.turns[i] = MakeScreenTurn(state.range(0) == 32 ? 345 + i : 375 - i, kW, kH, true);
  for (auto _ : state)
    for (i32 y = 0; y < kH; ++y) TurnTapsReadRow32Avx2(taps, y, work.px + size_t(y) * work.pitch);
}
BENCHMARK(BM_BlurTapsReadAlone)->Arg(32)->Arg(33)->Unit(benchmark::kMillisecond);

// What any one pass of eight taps costs in memory alone: eight straight
// streams of the new picture, rows apart as the turns spread them, read
// and put together, one write.
void BM_EightStreamsAlone(benchmark::State& state) {
  const auto [src, work] = BlurPictures();
  for (auto _ : state)
    for (i32 y = 0; y < kH; ++y) {
      const u32* in[8];
      for (i32 i = 0; i < 8; ++i)
        in[i] = reinterpret_cast<const u32*>(src.px + size_t((y + 11 * i) % kH) * src.pitch);
      u32* out = reinterpret_cast<u32*>(work.px + size_t(y) * work.pitch);
      for (i32 x = 0; x < kW; ++x)
        out[x] = in[0][x] | in[1][x] | in[2][x] | in[3][x] | in[4][x] | in[5][x] | in[6][x] | in[7][x];
      benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EightStreamsAlone)->Unit(benchmark::kMillisecond);

// Arguments: the kind, the row workers (1: the caller alone, 0: the default
// pool), 0 to turn four pixels at a time even where the processor could
// take eight (1: as the processor allows), and the step (-1: the heaviest).
// Process CPU time counts the workers' share too.
void BM_Transition(benchmark::State& state) {
  TheScreen();
  const u32 kind = u32(state.range(0));
  SetRowWorkerCount(int(state.range(1)));
  SetTurnRowsWide(state.range(2) != 0);
  // Kind 46 draws on 12960 steps of its own.
  const u32 count = kind == 46 ? 12960 : GetTransitionStepCount(kind);
  const u32 step = state.range(3) < 0 ? HeaviestStep(kind) : u32(state.range(3));
  // Ten ms a step puts the clock in the middle of the wanted step.
  const u32 duration = count * 10, now = 1000000;
  for (auto _ : state) {
    TransitionState.on = 1;
    TransitionState.kind = kind;
    TransitionState.durationMs = duration;
    TransitionState.timeLimitMs = 0;
    TransitionState.startTime = now - step * 10 - 5;
    TransitionState.firstStepDone = 1;
    TransitionState.shownSlot = 9;
    TransitionState.nextSlot = 10;
    StepTransition(now);
  }
  if (!TransitionState.on) state.SkipWithError("the transition ended");
  state.SetLabel("step " + std::to_string(step) + ", " + std::to_string(RowWorkerCount()) + " thread(s)" +
                 (TurnRowsWide() ? "" : ", four-pixel turns"));
  SetRowWorkerCount(0);
  SetTurnRowsWide(true);
}
void EveryKind(benchmark::internal::Benchmark* b) {
  for (int kind = 1; kind <= 46; ++kind) b->Args({kind, 1, 1, -1});
  for (int kind : {127, 142, 144, 145}) b->Args({kind, 1, 1, -1});
  // The kinds whose rows are shared between the workers, on the pool.
  for (int kind : {32, 33, 36, 37, 38, 39, 40, 41}) b->Args({kind, 0, 1, -1});
  // The turning kinds on the four-pixel code, for processors without the
  // wider unit.
  for (int kind : {32, 33, 38, 39, 40, 41}) b->Args({kind, 1, 0, -1});
  // The half turn of the pairs' middle step reads its rows straight (mirrored);
  // slanted and quarter turns read across the rows.
  for (int wide : {1, 0})
    for (int step : {45, 90, 135}) {
      b->Args({38, 1, wide, step});
      b->Args({40, 1, wide, step});
    }
  // The same steps as the game draws them, on the pool.
  for (int step : {45, 90, 135}) {
    b->Args({38, 0, 1, step});
    b->Args({40, 0, 1, step});
  }
}
BENCHMARK(BM_Transition)->Apply(EveryKind)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
