#include "script/stage/fog.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/files/byte_order.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/row_workers.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/system_pictures.h"

FogEffect* FogEffectObject;

namespace {

// The mask scaled by the opacity of the last draw; made again only when the
// opacity changes, so that a steady fog costs one blit a tile.
std::vector<u8> DimmedMask;
u32 DimmedOpacity = 0x100;  // none made yet

// The pieces of the last draw, kept so that a running fog allocates nothing.
std::vector<AlphaBlitRows> FogPieces;

constexpr size_t kFogBytes = size_t(kFogWidth) * kFogHeight;

void RestartClock(TimeCounter* c, u32 cycleMs) {
  *c = TimeCounter{};
  c->loops = -1;
  c->end = cycleMs;
  c->started = 1;
  c->active = cycleMs != 0;
}

void StopClock(TimeCounter* c) {
  c->active = 0;
  c->current = 0;
  c->end = 0;
}

void RestartClocks(FogEffect* f) {
  RestartClock(&f->swayXClock, f->swayXCycleMs);
  RestartClock(&f->swayYClock, f->swayYCycleMs);
  RestartClock(&f->opacityClock, f->opacityCycleMs);
}

// A triangle 0 -> 1 -> 0 over one cycle.
double Swing(const TimeCounter& c) {
  const double p = GetCounterProgress(&c);
  return p <= 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
}

i32 Wrap(i64 v, i64 n) {
  const i64 m = v % n;
  return i32(m < 0 ? m + n : m);
}

bool MaskReady() { return FogMask.plane && FogMask.width == u32(kFogWidth) && FogMask.height == u32(kFogHeight); }

}  // namespace

void CreateFogEffect() {
  if (FogEffectObject) return;
  FogEffectObject = new (std::nothrow) FogEffect{};
  if (!FogEffectObject) return;
  FogEffectObject->slot = kSlotFog;
  CreateSlotSurface(kSlotFog, kFogWidth, kFogHeight);
}

void DestroyFogEffect() {
  if (!FogEffectObject) return;
  ReleaseSlot(FogEffectObject->slot);
  delete FogEffectObject;
  FogEffectObject = nullptr;
  std::vector<u8>().swap(DimmedMask);
  std::vector<AlphaBlitRows>().swap(FogPieces);
  DimmedOpacity = 0x100;
}

void StartFogEffect(u8 red, u8 green, u8 blue, u8 opacityFrom, u8 opacityTo, u16 opacityCycleMs, i16 swayX,
                    u16 swayXCycleMs, i16 swayY, u16 swayYCycleMs) {
  FogEffect* f = FogEffectObject;
  if (!f) return;
  f->tintRed = red;
  f->tintGreen = green;
  f->tintBlue = blue;
  f->opacityFrom = opacityFrom;
  f->opacityTo = opacityTo;
  f->opacityCycleMs = opacityCycleMs;
  f->swayX = swayX;
  f->swayXCycleMs = swayXCycleMs;
  f->swayY = swayY;
  f->swayYCycleMs = swayYCycleMs;
  f->active = 1;
  f->refill = 1;
  RestartClocks(f);
}

void StopFogEffect() {
  FogEffect* f = FogEffectObject;
  if (!f) return;
  f->active = 0;
  StopClock(&f->opacityClock);
  StopClock(&f->swayXClock);
  StopClock(&f->swayYClock);
}

void StopFog() { StopFogEffect(); }

u32 IsFogActive() { return FogEffectObject && FogEffectObject->active ? 1 : 0; }

void AdvanceFogEffect(u32 dtMs) {
  FogEffect* f = FogEffectObject;
  if (!f || !f->active) return;
  AdvanceCounter(&f->swayXClock, dtMs);
  AdvanceCounter(&f->swayYClock, dtMs);
  AdvanceCounter(&f->opacityClock, dtMs);
}

namespace {

// out[i] = (in[i] opacity) >> 8 for n bytes, opacity 0-255: sixteen at a
// time, as the mask is dimmed anew whenever the fog's opacity pulses.
void DimBytes(const u8* in, size_t n, u32 opacity, u8* out) {
  const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi16(short(opacity));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factor), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factor), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) out[i] = u8((u32(in[i]) * opacity) >> 8);
}

}  // namespace

void InvalidateFogPicture() {
  if (FogEffectObject) FogEffectObject->refill = 1;
}

void GetFogPlacement(i32* xOffset, i32* yOffset, u32* opacity) {
  const FogEffect* f = FogEffectObject;
  *xOffset = *yOffset = 0;
  *opacity = 0;
  if (!f) return;
  // The range is taken signed: a pulse from a higher to a lower opacity
  // falls instead of wrapping around.
  const double range = double(i64(f->opacityTo) - i64(f->opacityFrom));
  *opacity = u32(std::clamp(std::trunc(double(f->opacityFrom) + range * Swing(f->opacityClock)), 0.0, 255.0));
  *xOffset = Wrap(i64(std::trunc(Swing(f->swayXClock) * f->swayX)), kFogWidth);
  *yOffset = Wrap(i64(std::trunc(Swing(f->swayYClock) * f->swayY)), kFogHeight);
}

void DrawFogEffect(int targetSlot) { DrawFogEffectOver(targetSlot, targetSlot, Point{0, 0}); }

u32 DrawFogEffectOver(int targetSlot, int baseSlot, Point basePos) {
  FogEffect* f = FogEffectObject;
  if (!f || !f->active || !MaskReady()) return 0;
  int sw = 0, sh = 0;
  if (!GetSlotSize(f->slot, &sw, &sh) || sw != kFogWidth || sh != kFogHeight) return 0;
  if (f->refill) {
    FillSlotColor(f->slot, u32(f->tintRed) | u32(f->tintGreen) << 8 | u32(f->tintBlue) << 16);
    f->refill = 0;
  }
  i32 xOffset = 0, yOffset = 0;
  u32 opacity = 0;
  GetFogPlacement(&xOffset, &yOffset, &opacity);
  if (DimmedMask.size() != kFogBytes || DimmedOpacity != opacity) {
    // On this thread: the mask is small beside the screen, and waking the
    // row workers costs more than dimming it.
    DimmedMask.resize(kFogBytes);
    DimBytes(FogMask.plane, kFogBytes, opacity, DimmedMask.data());
    DimmedOpacity = opacity;
  }
  int tw = 0, th = 0;
  if (!GetSlotSize(targetSlot, &tw, &th)) return 0;
  // Copies of the fog picture repeat over the target; each piece is the part
  // of one copy inside the target. The pieces are checked and locked here,
  // then their rows are shared out between threads, each blending the
  // pieces' rows of its band.
  std::vector<AlphaBlitRows>& pieces = FogPieces;
  pieces.clear();
  const int fogSlot = f->slot;
  for (i32 y = 0, fy = yOffset; y < th; y += kFogHeight - fy, fy = 0) {
    const i32 h = std::min(kFogHeight - fy, th - y);
    for (i32 x = 0, fx = xOffset; x < tw; x += kFogWidth - fx, fx = 0) {
      const i32 w = std::min(kFogWidth - fx, tw - x);
      const BlitSize size{w, h};
      const Point from{fx, fy}, at{x, y}, baseAt{x + basePos.x, y + basePos.y};
      AlphaBlitRows piece;
      BeginAlphaBlitRows(&size, &from, targetSlot, baseSlot, fogSlot, &at, &baseAt, 0, DimmedMask.data(), kFogBytes,
                         kAlphaBlitMask, &piece);
      if (piece.height > 0) pieces.push_back(piece);
    }
  }
  ForSharedRowBands(th, 32, [&pieces](i32 first, i32 end) {
    for (const AlphaBlitRows& piece : pieces) DrawAlphaBlitRows(piece, first - piece.top, end - piece.top);
  });
  for (AlphaBlitRows& piece : pieces) EndAlphaBlitRows(&piece);
  return 1;
}

void WriteFogBlock(u8* out) {
  const FogEffect* f = FogEffectObject;
  if (!f) return;
  PutU32(out, f->active);
  PutU32(out + 4, f->opacityFrom);
  PutU32(out + 8, f->opacityTo);
  out[12] = f->tintBlue;
  out[13] = f->tintGreen;
  out[14] = f->tintRed;
  PutU32(out + 16, u32(f->swayX));
  PutU32(out + 20, u32(f->swayY));
  PutU32(out + 24, f->swayXCycleMs);
  PutU32(out + 28, f->swayYCycleMs);
  PutU32(out + 32, f->opacityCycleMs);
}

const char* CheckFogBlock(const u8* in) { return GetU32(in) > 1 ? "fog flag out of range" : nullptr; }

void ReadFogBlock(const u8* in) {
  FogEffect* f = FogEffectObject;
  if (!f) return;
  f->active = GetU32(in);
  f->opacityFrom = std::min<u32>(GetU32(in + 4), 255);
  f->opacityTo = std::min<u32>(GetU32(in + 8), 255);
  f->tintBlue = in[12];
  f->tintGreen = in[13];
  f->tintRed = in[14];
  f->swayX = i32(GetU32(in + 16));
  f->swayY = i32(GetU32(in + 20));
  f->swayXCycleMs = GetU32(in + 24);
  f->swayYCycleMs = GetU32(in + 28);
  f->opacityCycleMs = GetU32(in + 32);
  if (f->active) {
    RestartClocks(f);
    f->refill = 1;
  } else {
    StopFogEffect();
  }
}
