// LZSS decoding and encoding of a screen-sized picture, decoding against
// zlib's inflate of the same planes, and the load of a ".zel" picture from an
// archive.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/files/image_loading.h"
#include "platform/graphics/surface_slots.h"
#include "platform/files/lzss.h"
#include "platform/files/zel_reader.h"
#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "state/user_settings.h"

namespace {

constexpr u32 kW = 1280, kH = 720;

// Planes B, G, R of a picture that looks drawn rather than random: a sky
// gradient, a ground, a few discs and boxes, and a little noise. Without the
// noise it packs like the flat system pictures of the screens (about 1:8).
std::vector<u8> MakePicture(bool noisy) {
  std::vector<u8> p(size_t(kW) * kH * 3);
  const size_t n = size_t(kW) * kH;
  u32 seed = 12345;
  for (u32 y = 0; y < kH; ++y) {
    for (u32 x = 0; x < kW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      int noise = noisy ? int((seed >> 28) & 3) - 1 : 0;
      int r, g, b;
      if (y < kH * 2 / 3) {
        r = 90 + int(y) / 8;
        g = 140 + int(y) / 10;
        b = 230 - int(y) / 12;
      } else {
        r = 70 + int(x) / 40;
        g = 120 + int((x * 7 + y * 3) % 23);
        b = 50;
      }
      double dx = double(x) - 900, dy = double(y) - 200;
      if (std::sqrt(dx * dx + dy * dy) < 90) r = 250, g = 230, b = 170;
      if (x > 200 && x < 420 && y > 300 && y < 600) r = 160 - int(y - 300) / 6, g = 110, b = 90;
      if ((x - 600) * (x - 600) / 4 + (y - 520) * (y - 520) < 2500u) r = 40, g = 90 + int(x % 13), b = 40;
      size_t i = size_t(y) * kW + x;
      auto clamp = [](int v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); };
      p[i] = clamp(b + noise);
      p[n + i] = clamp(g + noise);
      p[2 * n + i] = clamp(r + noise);
    }
  }
  return p;
}

const std::vector<u8>& Picture(bool noisy = true) {
  static const std::vector<u8> drawn = MakePicture(true), flat = MakePicture(false);
  return noisy ? drawn : flat;
}

// Argument 1: the noisy picture, 0: the flat one.
void BM_LzssDecode(benchmark::State& state) {
  const std::vector<u8>& pic = Picture(state.range(0) != 0);
  std::vector<u8> stream;
  LzssEncode(pic.data(), pic.size(), &stream);
  std::vector<u8> out(pic.size());
  for (auto _ : state) {
    i64 n = LzssDecode(stream.data(), stream.size(), out.data(), out.size());
    benchmark::DoNotOptimize(n);
    if (n != i64(pic.size())) state.SkipWithError("decode failed");
  }
  state.SetBytesProcessed(i64(state.iterations()) * i64(pic.size()));
  state.counters["ratio"] = double(stream.size()) / double(pic.size());
}
BENCHMARK(BM_LzssDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Argument 1: the noisy picture, 0: the flat one.
void BM_LzssEncode(benchmark::State& state) {
  const std::vector<u8>& pic = Picture(state.range(0) != 0);
  std::vector<u8> stream;
  for (auto _ : state) {
    stream.clear();
    LzssEncode(pic.data(), pic.size(), &stream);
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetBytesProcessed(i64(state.iterations()) * i64(pic.size()));
  state.counters["ratio"] = double(stream.size()) / double(pic.size());
}
BENCHMARK(BM_LzssEncode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  const std::vector<u8>& pic = Picture();
  uLongf bound = compressBound(uLong(pic.size()));
  std::vector<u8> stream(bound);
  compress2(stream.data(), &bound, pic.data(), uLong(pic.size()), Z_DEFAULT_COMPRESSION);
  stream.resize(bound);
  std::vector<u8> out(pic.size());
  for (auto _ : state) {
    uLongf outLen = uLongf(out.size());
    int rc = uncompress(out.data(), &outLen, stream.data(), uLong(stream.size()));
    benchmark::DoNotOptimize(rc);
    if (rc != Z_OK || outLen != pic.size()) state.SkipWithError("inflate failed");
  }
  state.SetBytesProcessed(i64(state.iterations()) * i64(pic.size()));
  state.counters["ratio"] = double(stream.size()) / double(pic.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// A 1280x720 picture in an archive of a fresh installation folder.
struct BenchInstall {
  std::string dir;
  BenchInstall() {
    char tmpl[] = "/tmp/kelt-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    std::vector<u8> zel, arc;
    std::string error;
    ZelBuild("ZELF", 24, {ZelWriteFrame{kW, kH, 0, 0, 0, Picture(), {}}}, &zel, &error);
    ArcBuild({{"bgbench.zel", zel}}, &arc, &error);
    HostWriteFileAtomic(dir + "/CHIP.ARC", arc.data(), arc.size());
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir.c_str());
    GameSettings.InstallType = 2;
    SetCurrentFolder(dir.c_str());
  }
  ~BenchInstall() {
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", dir.c_str());
    SetCurrentFolder(nullptr);
  }
};

// Read from the archive and decoded into its planes.
void BM_LoadZelFromArchive(benchmark::State& state) {
  BenchInstall install;
  std::vector<u8> planes(Picture().size());
  for (auto _ : state) {
    ZelFrameRecord rec;
    u32 bpp;
    int ok = ReadZelFrameInfo("bgbench.zel", "CHIP.ARC", &rec, &bpp, 1, 0) &&
             DecodeZelImage("bgbench.zel", "CHIP.ARC", &rec, planes.data(), planes.size(), 1, 0);
    if (!ok) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadZelFromArchive)->Unit(benchmark::kMillisecond);

// The whole load into a slot of a 32-bit display, conversion included.
void BM_LoadZelIntoSlot(benchmark::State& state) {
  BenchInstall install;
  DisplayState saved = Display;
  Display.ready = 1;
  Display.bitDepth = 32;
  Display.format = MakePixelFormat(32);
  const int slot = 1900;
  for (auto _ : state) {
    if (!LoadImageToSlot("bgbench.zel", slot, 1, "CHIP.ARC", 0)) state.SkipWithError("load failed");
  }
  ReleaseSlot(slot);
  Display.ready = saved.ready;
  Display.bitDepth = saved.bitDepth;
  Display.format = saved.format;
}
BENCHMARK(BM_LoadZelIntoSlot)->Unit(benchmark::kMillisecond);

}  // namespace
