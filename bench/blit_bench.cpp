// The alpha blend over a full 1280x720 32-bit picture with an 8-bit mask,
// against a plain copy of the same bytes and against pixman's OVER
// compositing of the same picture through the same a8 mask.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/display_state.h"

namespace {

constexpr int W = 1280, H = 720;
constexpr int kDst = 300, kBase = 301, kOver = 302;

// A sprite-like mask: an opaque ellipse with a soft 24-pixel edge, clear outside.
std::vector<u8> SpriteMask() {
  std::vector<u8> m(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double dx = (x - 640) / 500.0, dy = (y - 360) / 330.0;
      double d = (1.0 - std::sqrt(dx * dx + dy * dy)) * 330.0 / 24.0;
      m[y * W + x] = u8(std::clamp(d, 0.0, 1.0) * 255.0);
    }
  return m;
}

std::vector<u8> RandomMask() {
  std::mt19937 rng(1);
  std::vector<u8> m(W * H);
  for (auto& v : m) v = u8(rng());
  return m;
}

struct Pictures {
  std::vector<u8> sprite = SpriteMask(), random = RandomMask();
  Pictures() {
    Display.bitDepth = 32;
    Display.format = MakePixelFormat(32);
    std::mt19937 rng(2);
    for (int s : {kDst, kBase, kOver}) {
      Display.slots[s] = HostCreateSurface(W, H, 32);
      u32* p = reinterpret_cast<u32*>(Display.slots[s]->pixels);
      for (int i = 0; i < W * H; ++i) p[i] = rng() & 0x00FFFFFF;
    }
  }
};

Pictures& Pics() {
  static Pictures p;
  return p;
}

void Blit(benchmark::State& state, const std::vector<u8>* mask, u32 flags, u32 plain) {
  Pics();  // the slots are made once, before the timing
  BlitterPlainCode = plain;
  BlitSize size{W, H};
  Point o{0, 0};
  for (auto _ : state) {
    AlphaBlit(&size, &o, kDst, kBase, kOver, &o, &o, 128, mask ? mask->data() : nullptr, flags);
    benchmark::ClobberMemory();
  }
  BlitterPlainCode = 0;
  state.SetItemsProcessed(state.iterations() * W * H);
  state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void BM_AlphaBlitMaskSprite(benchmark::State& s) { Blit(s, &Pics().sprite, 2, 0); }
void BM_AlphaBlitMaskRandom(benchmark::State& s) { Blit(s, &Pics().random, 2, 0); }
void BM_AlphaBlitMaskSpritePlainCode(benchmark::State& s) { Blit(s, &Pics().sprite, 2, 1); }
void BM_AlphaBlitOpacity(benchmark::State& s) { Blit(s, nullptr, 0, 0); }
void BM_AlphaBlitAdditiveMask(benchmark::State& s) { Blit(s, &Pics().sprite, 6, 0); }

void BM_Memcpy(benchmark::State& state) {
  Pictures& p = Pics();
  for (auto _ : state) {
    memcpy(Display.slots[kDst]->pixels, Display.slots[kOver]->pixels, size_t(W) * H * 4);
    benchmark::ClobberMemory();
  }
  (void)p;
  state.SetItemsProcessed(state.iterations() * W * H);
  state.SetBytesProcessed(state.iterations() * W * H * 4);
}

// pixman composites in place (dst = over OVER dst through the mask); the
// base is copied into the destination first only once, as the blend result
// is not checked here.
void Pixman(benchmark::State& state, std::vector<u8>* mask) {
  Pictures& p = Pics();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H,
                                                 reinterpret_cast<uint32_t*>(Display.slots[kOver]->pixels), W * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H,
                                                 reinterpret_cast<uint32_t*>(Display.slots[kDst]->pixels), W * 4);
  pixman_image_t* msk = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(mask->data()), W);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, msk, dst, 0, 0, 0, 0, 0, 0, W, H);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(msk);
  pixman_image_unref(dst);
  pixman_image_unref(src);
  (void)p;
  state.SetItemsProcessed(state.iterations() * W * H);
  state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void BM_PixmanOverA8Sprite(benchmark::State& s) { Pixman(s, &Pics().sprite); }
void BM_PixmanOverA8Random(benchmark::State& s) { Pixman(s, &Pics().random); }

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlitMaskSprite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOverA8Sprite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlitMaskRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOverA8Random)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlitMaskSpritePlainCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlitOpacity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlitAdditiveMask)->Unit(benchmark::kMicrosecond);
