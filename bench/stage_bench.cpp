// One frame of a busy scene: the composition of a background and six masked
// sprites (two of them scaled or turned, which the stage does on two worker
// threads beside the main one) plus the frame composer with its final pass,
// at the game's own window size.
#include <algorithm>
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/host_window.h"
#include "platform/graphics/display_device.h"
#include "platform/files/arc_archive.h"
#include "platform/files/lzss.h"
#include "platform/graphics/picture_filters.h"
#include "platform/graphics/row_workers.h"
#include "platform/graphics/soft_blit_cv.h"
#include "platform/host/host_clock.h"
#include "script/stage/effect_manager.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/fairy_sparkles.h"
#include "script/stage/fog.h"
#include "screens/frame_composer.h"
#include "script/stage/screen_frame.h"
#include "script/stage/plane_geometry.h"
#include "script/stage/stage_damage.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather.h"
#include "script/vm/script_variables.h"
#include "tests/support/stage_scene.h"


namespace {

using namespace stage_scene;

struct Stage {
  HostWindow* window = nullptr;
  Stage() {
    cv::setNumThreads(1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("XDG_CONFIG_HOME", "/tmp/kelt_stage_bench", 0);
    window = HostCreateBareWindow(1280, 720);
    InitDisplayWindowed(window, 0);
    ResetStagePlanes();
    TransitionState.shownSlot = kSlotCaptureFirst;
    TransitionState.nextSlot = kSlotCaptureSecond;
    MakeStageSlots();
    CreateSlotSurface(kSlotPresent, 1280, 720);
    MakeBackground(1600, 900);
    MakeSprite(0, 300, 420, 90, 200, 0xE0C0A0, 0x904030);
    MakeSprite(1, 260, 380, 420, 150, 0x60A0E0, 0x204070);
    MakeSprite(2, 240, 240, 700, 60, 0xFFE070, 0x806010);
    MakeSprite(3, 200, 300, 900, 300, 0x70E090, 0x207030);
    MakeSprite(4, 220, 320, 1100, 380, 0xC080E0, 0x502070);
    MakeSprite(5, 300, 200, -120, 560, 0xF0F0F0, 0x303030);
    StagePlanes[4].transformOn = StagePlanes[5].transformOn = 1;
    PoseTransformedSprites();
  }
  // Sprite 4 at 150 %, sprite 5 at 80 % turned by 30 degrees.
  static void PoseTransformedSprites() {
    StagePlane& scaled = StagePlanes[4];
    scaled.xScale = scaled.yScale = 1.5;
    ComputePlaneBounds(3, 1.5, 1.5, 0.0);
    StagePlane& turned = StagePlanes[5];
    turned.xScale = turned.yScale = 0.8;
    turned.angle = 30.0;
    ComputePlaneBounds(4, 0.8, 0.8, 30.0);
    scaled.transformDirty = turned.transformDirty = 1;
  }
};

Stage& TheStage() {
  static Stage s;
  return s;
}

// One step of a tween of both transformed sprites: the scaled one grows and
// shrinks between 140 % and 160 %, the turned one turns between 20 and 40
// degrees at 75-85 %, a new scale and angle every frame.
void TweenStep(u32 frame) {
  const double t = double(frame % 64) / 63.0, e = t < 0.5 ? 2 * t : 2 - 2 * t;
  StagePlane& scaled = StagePlanes[4];
  scaled.xScale = scaled.yScale = 1.4 + 0.2 * e;
  ComputePlaneBounds(3, scaled.xScale, scaled.yScale, 0.0);
  StagePlane& turned = StagePlanes[5];
  turned.xScale = turned.yScale = 0.75 + 0.1 * e;
  turned.angle = 20.0 + 20.0 * e;
  ComputePlaneBounds(4, turned.xScale, turned.yScale, turned.angle);
  scaled.transformDirty = turned.transformDirty = 1;
}

enum class Transforms { kKept, kRebuilt, kTweened, kTweenedWhole };

void Frame(benchmark::State& state, Transforms transforms) {
  TheStage();
  const bool tween = transforms == Transforms::kTweened || transforms == Transforms::kTweenedWhole;
  u32 now = HostTimeMs(), frame = 0;
  for (auto _ : state) {
    if (tween) TweenStep(frame++);
    if (transforms == Transforms::kRebuilt) StagePlanes[4].transformDirty = StagePlanes[5].transformDirty = 1;
    if (transforms == Transforms::kTweenedWhole) ResetStageDamage();
    ComposeStage(0);
    ExchangeCaptureSlots();
    DrawFrame(16, now, 0);
    now += 16;
  }
  if (tween) Stage::PoseTransformedSprites();
}

// The transformed sprites cached, as between changes: nothing changed, so
// nothing is drawn again.
void BM_ComposeAndDrawFrame(benchmark::State& s) { Frame(s, Transforms::kKept); }
// The transformed sprites made again every frame at the same size and angle:
// the cost of the transforms alone, as the picture on screen does not change.
void BM_ComposeAndDrawFrameRebuildingTransforms(benchmark::State& s) { Frame(s, Transforms::kRebuilt); }
// Both transformed sprites tweening: a new size and angle every frame, so the
// frame's changes also go through to the screen.
void BM_ComposeAndDrawFrameTweening(benchmark::State& s) { Frame(s, Transforms::kTweened); }
// The same frame with the whole stage drawn again and compared, as when the
// background scrolls or a fade runs.
void BM_ComposeAndDrawFrameTweeningWhole(benchmark::State& s) { Frame(s, Transforms::kTweenedWhole); }
// The whole stage drawn again with nothing else moving, as in every pass of
// a fade, the fog or a scroll: the composition and every pass that takes its
// picture to the screen. Measured against the floor beside it.
void BM_WholeStageRedraw(benchmark::State& state) {
  TheStage();
  u32 now = HostTimeMs();
  for (auto _ : state) {
    ResetStageDamage();
    ComposeStage(0);
    ExchangeCaptureSlots();
    DrawFrame(16, now += 16, 0);
  }
}
// The same, shown: on an X display (under `xvfb-run -a` with
// SDL_VIDEODRIVER=x11) every pass gives the window a whole new frame.
void BM_WholeStageRedrawShown(benchmark::State& state) {
  Stage& stage = TheStage();
  u32 now = HostTimeMs();
  for (auto _ : state) {
    ResetStageDamage();
    // A new picture every pass, as in a fade: the background's brightness steps.
    FillSlotColor(kSlotBackground, (now / 16 % 2) ? 0x203040 : 0x304050);
    ComposeStage(0);
    ExchangeCaptureSlots();
    DrawFrame(16, now += 16, 0);
    PresentFrame(stage.window);
  }
  MakeBackground(1600, 900);
}
// The floor whole-frame figures are stated in: one copy of a 1280x720 frame
// of 32-bit pixels.
void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<u32> from(1280 * 720, 0x203040), to(1280 * 720);
  for (auto _ : state) {
    memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
// The whole stage composed (the stage unchanged would draw nothing again).
void BM_ComposeStageOnly(benchmark::State& state) {
  TheStage();
  for (auto _ : state) {
    ResetStageDamage();
    ComposeStage(0);
  }
}
void BM_DrawFrameOnly(benchmark::State& state) {
  TheStage();
  u32 now = HostTimeMs();
  for (auto _ : state) DrawFrame(16, now += 16, 0);
}

// The sparkle effect of the sample story (six 128x128 masked frames, added
// to the light, looping) and the sepia frame (the full screen through its
// mask): the heaviest overlays a scene shows together.
void AddEffectAndFrame() {
  static bool made = false;
  if (made) return;
  made = true;
  CreateEffectManager();
  auto* def = new EffectDefinition{};
  def->firstSlot = u32(EffectFirstSlot(0));
  def->mat.passCount = -1;
  def->mat.flags = 6;
  def->mat.stepCount = 6;
  def->frameCount = 6;
  for (int f = 0; f < 6; ++f) {
    def->mat.frame[f] = u32(f);
    def->mat.durationMs[f] = 80;
    CreateSlotSurface(int(def->firstSlot) + f, 128, 128);
    FillSlotColor(int(def->firstSlot) + f, 0x90E0FF);
    def->maskRaw[f] = def->mask[f] = static_cast<u8*>(malloc(128 * 128));
    for (int i = 0; i < 128 * 128; ++i) def->mask[f][i] = u8((i * 7 + f * 31) & 0xFF);
    def->frame[f] = ZelFrameRecord{128, 128, 0, 0, 0, 0};
  }
  EffectManager->definition[0] = def;
  StartEffect(0, 0, 576, 180, 0, 0);
  CreateSlotSurface(kSlotScreenFrame, 1280, 720);
  FillSlotColor(kSlotScreenFrame, 0x466E96);
  MaskBuffer& m = ScreenFrameMask;
  m.raw = m.plane = static_cast<u8*>(malloc(1280 * 720));
  m.width = 1280;
  m.height = 720;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const int edge = std::min(std::min(x, 1279 - x), std::min(y, 719 - y));
      m.plane[y * 1280 + x] = u8(std::max(0, 255 - edge * 3));
    }
  ScreenFrameState.index = 2;
}

// The busy scene with one effect and the screen frame over it.
void BM_ComposeAndDrawFrameWithEffectAndFrame(benchmark::State& state) {
  TheStage();
  AddEffectAndFrame();
  Frame(state, Transforms::kKept);
}
// The atmosphere over the busy stage: every weather particle alive and
// passing behind the sprites through a filter the size of the background,
// the fog tiled over it and a fairy's trail of sparkles.
struct Atmosphere {
  Atmosphere() {
    TheStage();
    auto picture = [](int slot, int kind, AlignedBuffer* work, int w, int h) {
      CreateSlotSurface(slot, w, h);
      FillSlotColor(slot, 0xE0E8F0);
      AllocPlaneMask(&WeatherMasks[kind], u32(w), u32(h));
      AllocAlignedBuffer(work, size_t(w) * h, true);
    };
    picture(kSlotWeatherSnow, kWeatherSnow, &WeatherWorkBuffers[0], 172, 116);
    picture(kSlotWeatherRain3, kWeatherRain3, &WeatherWorkBuffers[2], 452, 518);
    ShadeMask(kWeatherSnow, false);
    AllocPlaneMask(&FogMask, 800, 600);
    for (int i = 0; i < 800 * 600; ++i) FogMask.plane[i] = u8((i / 800 + i % 800) % 200);
    CreateFogEffect();
    FairyEffectObject = new FairyEffect{};
    FairyEffectObject->slot = kSlotSparkle;
    CreateSlotSurface(kSlotSparkle, 64, 8);
    FillSlotColor(kSlotSparkle, 0xFFFFFF);
    FairyEffectObject->frame.width = 64;
    AllocPlaneMask(&FairyEffectObject->mask, 64, 8);
    std::fill_n(FairyEffectObject->mask.plane, 64 * 8, u8(200));
    // The filter keeps a band of the background free of particles.
    std::vector<u8> bits(200 * 900, 0);
    std::fill_n(bits.begin(), 200 * 100, u8(0xFF));
    SetFilterForBench(bits);
  }
  // The weather, the fog and the sparkles run only while an atmosphere bench
  // does: the benches after it measure the stage alone.
  static void Begin() {
    WeatherState = WeatherStateBlock{};
    WeatherState.on = 1;
    WeatherState.variant = 1;
    WeatherState.spawnsPerTick = 4;
    StartFogEffect(230, 235, 245, 40, 120, 4000, 160, 9000, 40, 7000);
  }
  static void End() {
    WeatherState = WeatherStateBlock{};
    StopFogEffect();
    ClearSparkles();
  }
  // A mask of no clear pixel at all (the worst case for any picture), or the
  // slanted streaks of the sample story's rain, clear but for 2 pixels in 25.
  static void ShadeMask(int kind, bool streaks) {
    MaskBuffer& m = WeatherMasks[kind];
    for (u32 y = 0; y < m.height; ++y)
      for (u32 x = 0; x < m.width; ++x) {
        const u32 i = y * m.width + x;
        m.plane[i] = streaks ? ((x + y / 3) % 25 < 2 ? 180 : 0) : u8(1 + (i * 7) % 251);
      }
  }
  static void SetFilterForBench(const std::vector<u8>& bits) {
    FILE* f = fopen("/tmp/kelt_stage_bench_filter.fil", "wb");
    if (!f) return;
    std::vector<u8> data;
    LzssEncode(bits.data(), bits.size(), &data);
    const u32 head[3] = {1600, 900, u32(data.size())};
    fwrite(head, 4, 3, f);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    SetCurrentFolder("/tmp");
    LoadWeatherFilter("kelt_stage_bench_filter", "");
  }
  // Every particle alive, spread over the screen, and a flight in the air.
  static void Fill(u32 kind, u32 frame) {
    WeatherState.kind = kind;
    for (int l = 0; l < kWeatherLayers; ++l)
      for (int i = 0; i < kWeatherParticlesPerLayer; ++i) {
        WeatherParticle& p = WeatherState.particles[l][i];
        if (p.active) continue;
        p = WeatherParticle{};
        p.active = 1;
        p.x = (i * 397 + l * 131) % 1280;
        p.y = (i * 211 + l * 89) % 700 - (kind == 12 ? 259 : 0);
        p.swayPhase = i % 240;
      }
    if (frame % 150 == 0) {
      const i32 points[8] = {80, 420, 400, 200, 880, 160, 1180, 360};
      StartFairyEffect(2, 3000, 15, points, 1);
    }
  }
};

// threads: how many share the rows of the weather and the fog (0: as the
// game runs, one per core up to four).
void AtmosphereFrame(benchmark::State& state, u32 kind, bool rainStreaks = true, int threads = 0) {
  SetRowWorkerCount(threads);
  static Atmosphere a;
  Atmosphere::ShadeMask(kWeatherRain3, rainStreaks);
  // The mask changed in place: its row table is taken again.
  ForgetMaskRows();
  Atmosphere::Begin();
  u32 now = HostTimeMs(), frame = 0;
  for (auto _ : state) {
    Atmosphere::Fill(kind, frame++);
    DrawFrame(16, now += 16, 0);
  }
  Atmosphere::End();
  SetRowWorkerCount(0);
}

// Snow in its smallest flakes and heavy slanted rain in its largest cells,
// the rain once more with cells that hold no clear pixel.
void BM_AtmosphereFrameSnow(benchmark::State& s) { AtmosphereFrame(s, 1); }
void BM_AtmosphereFrameHeavyRain(benchmark::State& s) { AtmosphereFrame(s, 12); }
void BM_AtmosphereFrameHeavyRainSolidCells(benchmark::State& s) { AtmosphereFrame(s, 12, false); }
// The heavy rain on the main thread alone, as on a one-core machine.
void BM_AtmosphereFrameHeavyRainOneThread(benchmark::State& s) { AtmosphereFrame(s, 12, true, 1); }

}  // namespace

// The weather and the fog share their rows with worker threads: the CPU
// column counts every thread.
BENCHMARK(BM_AtmosphereFrameSnow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AtmosphereFrameHeavyRain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AtmosphereFrameHeavyRainSolidCells)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AtmosphereFrameHeavyRainOneThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A blur of radius 8 (box of 19) over the 1280x720 background, through the
// slot (copy in, filter, copy back) and OpenCV's own call on a picture.
static void BM_BlurSlotRadius8(benchmark::State& state) {
  TheStage();
  CreateSlotSurface(kSlotStageWorkA, 1280, 720);
  for (auto _ : state) BlurSlot(kSlotStageWorkA, nullptr, 8);
}
static void BM_OpenCvBlurRadius8(benchmark::State& state) {
  cv::setNumThreads(1);
  cv::Mat in(720, 1280, CV_8UC3, cv::Scalar(40, 90, 160)), out;
  for (auto _ : state) cv::blur(in, out, cv::Size(19, 19), cv::Point(-1, -1), cv::BORDER_REPLICATE);
}
// The tween's growing sprite (220x320 with its alpha, to 150 %) through the
// own cubic resize and through OpenCV's, which gives the same bytes.
static cv::Mat SpriteForScale() {
  cv::Mat in(320, 220, CV_8UC4);
  cv::randu(in, 0, 256);
  return in;
}
static void BM_SpriteCubicScale(benchmark::State& state) {
  const cv::Mat in = SpriteForScale();
  cv::Mat out(480, 330, CV_8UC4);
  for (auto _ : state) ResizeCubic8(in.data, in.cols, in.rows, in.step, out.data, out.cols, out.rows, out.step, 4);
}
static void BM_OpenCvSpriteCubicScale(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat in = SpriteForScale();
  cv::Mat out;
  for (auto _ : state) cv::resize(in, out, cv::Size(330, 480), 0, 0, cv::INTER_CUBIC);
}
BENCHMARK(BM_SpriteCubicScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvSpriteCubicScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurSlotRadius8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvBlurRadius8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeAndDrawFrame)->Unit(benchmark::kMillisecond);
// The transforms run on worker threads: the CPU column counts every thread.
BENCHMARK(BM_ComposeAndDrawFrameRebuildingTransforms)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ComposeAndDrawFrameTweening)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ComposeAndDrawFrameTweeningWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_WholeStageRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStageRedrawShown)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ComposeStageOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrameOnly)->Unit(benchmark::kMillisecond);
// Last: the effect and the frame stay on for whatever runs after it.
BENCHMARK(BM_ComposeAndDrawFrameWithEffectAndFrame)->Unit(benchmark::kMillisecond);
