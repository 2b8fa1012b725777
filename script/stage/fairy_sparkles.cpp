/*
 * Lays out a whole flight of sparkles when it starts, then only ages and draws them. One shared
 * object holds the picture slot, the mask and the particle list. Creating it loads both assets and
 * notes a failure in its status, which starting, clearing and drawing test before they touch
 * anything else. Drawing also advances the particles' timers, so a flight moves on only in frames
 * that draw it.
 */
#include "script/stage/fairy_sparkles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/system_pictures.h"
#include "script/vm/script_variables.h"

FairyEffect* FairyEffectObject;

namespace {

constexpr const char* kFairyArchive = "effect.arc";

bool Ready() { return FairyEffectObject && FairyEffectObject->status == 0; }

}  // namespace

void CreateFairyEffect() {
  if (FairyEffectObject) return;
  FairyEffect* f = new (std::nothrow) FairyEffect{};
  if (!f) return;
  FairyEffectObject = f;
  f->slot = kSlotSparkle;
  u32 bits = 0;
  // On failure the object is kept, so that StartFairyEffect can tell which file is at fault.
  // Another create call returns early while it exists, so loading again takes a destroy first.
  if (!LoadImageToSlotWithRect("fairy.zel", f->slot, 1, &f->frame, &bits, kFairyArchive)) {
    f->status = -1;
    return;
  }
  // The mask is addressed with the picture's own cell coordinates, so the widths must agree; its
  // height need only cover the one row of cells.
  if (!LoadMaskBuffer(kFairyArchive, "fairy.msk", 1, &f->mask.raw, &f->mask.plane, &f->mask.width,
                      &f->mask.height) ||
      f->mask.width != f->frame.width || f->mask.height < u32(kFairyCellSize)) {
    FreeMaskBuffer(&f->mask);
    f->status = -2;
  }
}

void DestroyFairyEffect() {
  FairyEffect* f = FairyEffectObject;
  if (!f) return;
  f->particles.clear();
  FreeMaskBuffer(&f->mask);
  ReleaseSlot(f->slot);
  delete f;
  FairyEffectObject = nullptr;
}

double InterpolateLagrange4(double t, double a, double b, double c, double d) {
  static const double nodes[4] = {0.0, 0.25, 0.7, 1.0};
  const double values[4] = {a, b, c, d};
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    double term = values[k];
    for (int j = 0; j < 4; ++j)
      if (j != k) term *= (t - nodes[j]) / (nodes[k] - nodes[j]);
    sum += term;
  }
  return sum;
}

int StartFairyEffect(i32 cell, u32 flightMs, u32 intervalMs, const i32 points[8], u32 mirror) {
  if (!Ready()) {
    // The story goes on without them; the author learns which file to look for.
    const int status = FairyEffectObject ? FairyEffectObject->status : 0;
    fprintf(stderr, "keltivane: no fairy sparkles: %s in %s %s\n", status == -2 ? "fairy.msk" : "fairy.zel",
            kFairyArchive, status == -2 ? "is missing or does not fit the picture" : "is missing or unreadable");
    return 0;
  }
  FairyEffect* f = FairyEffectObject;
  // The cell's square must lie inside the picture and its mask.
  if (cell < 0 || i64(cell) * kFairyCellSize + kFairyCellSize > i64(f->mask.width)) return 0;
  // Also keeps the division below from being by zero.
  if (intervalMs == 0) intervalMs = 15;
  // A flight longer than the list holds keeps its first sparkles, each where
  // the whole flight would have placed it; the curve's end is not reached.
  const u32 count = std::min(flightMs / intervalMs, kMaxFairyParticles);
  // A new flight replaces the running one. If flightMs is shorter than the interval, count is 0:
  // the effect becomes active without sparkles.
  ClearFairyEffect();
  f->cell = u32(cell);
  f->lifeMs = kFairyLifeMs;
  f->intervalMs = intervalMs;
  for (int i = 0; i < 8; ++i) f->points[i] = points[i];
  f->active = 1;
  f->mirror = mirror;
  f->particleCount = i32(count);
  f->particles.resize(count);
  for (u32 i = 0; i < count; ++i) {
    const u32 spawn = i * intervalMs;
    // The loop runs only when flightMs is at least one interval, so it is not zero here. With 1000
    // ms and 100 ms there are 10 sparkles, the last at t = 0.9.
    const double t = double(spawn) / double(flightMs);
    FairyParticle& p = f->particles[i];
    p.alive = 1;
    // The random offset is fixed here once, so a sparkle drifts steadily from its spawn point
    // instead of jittering in each frame.
    p.x = i32(std::trunc(InterpolateLagrange4(t, points[0], points[2], points[4], points[6]))) + GameRand() % 50;
    p.y = i32(std::trunc(InterpolateLagrange4(t, points[1], points[3], points[5], points[7]))) + GameRand() % 50 - 25;
    p.life = TimeCounter{};
    p.life.end = f->lifeMs;
    p.life.active = f->lifeMs != 0;
    // Only the first sparkle is visible at once; the draw skips the others until their counters
    // have started.
    p.life.started = i == 0;
    p.life.delay = spawn;
  }
  return 1;
}

void ClearFairyEffect() {
  if (!Ready() || !FairyEffectObject->active) return;
  FairyEffectObject->particles.clear();
  FairyEffectObject->particleCount = 0;
  FairyEffectObject->active = 0;
}

void ClearSparkles() { ClearFairyEffect(); }

// Tells that a flight was started and not yet cleared. Drawing leaves the flag set even after the
// last sparkle has faded.
u32 IsFairyEffectActive() { return Ready() && FairyEffectObject->active ? 1 : 0; }

u32 DrawFairyEffect(u32 dtMs) {
  if (!Ready()) return 0;
  FairyEffect* f = FairyEffectObject;
  MaskBuffer& mask = f->mask;
  const Rect cellRect{i32(f->cell) * kFairyCellSize, 0, i32(f->cell + 1) * kFairyCellSize, kFairyCellSize};
  const BlitSize size{kFairyCellSize, kFairyCellSize};
  const Point from{cellRect.left, 0};
  const size_t maskBytes = size_t(mask.width) * mask.height;
  for (FairyParticle& p : f->particles) {
    const TimeCounter& life = p.life;
    if (p.alive && life.started && life.active && life.current < life.end) {
      // At 500 of 2000 ms t is 0.25: the sparkle stands 25 pixels left of and 75 below its spawn
      // point, with opacity 191.
      const double t = double(life.current) / double(life.end);
      const Point at{i32(std::trunc(p.x - 100.0 * t)), i32(std::trunc(p.y + 300.0 * t))};
      const u16 opacity = u16(std::trunc((1.0 - t) * 255.0));
      PlaneRegion region;
      // All sparkles share one mask, so its cell is dimmed in place for this one and restored
      // after both blits. Without the restore each sparkle would start from the mask its
      // predecessor had dimmed.
      DimPlaneRect(&cellRect, &region, opacity, mask.plane, mask.width, mask.height);
      AlphaBlitBounded(&size, &from, kSlotScreenImage, kSlotScreenImage, f->slot, &at, &at, 0, mask.plane, maskBytes,
                       kAlphaBlitMask);
      if (f->mirror) {
        const Point mirrored{1280 - at.x, at.y};
        AlphaBlitBounded(&size, &from, kSlotScreenImage, kSlotScreenImage, f->slot, &mirrored, &mirrored, 0,
                         mask.plane, maskBytes, kAlphaBlitMask);
      }
      RestorePlaneRect(&region);
    }
    // Runs for hidden sparkles too, as their delays must count down. Coming after the blit, it
    // lets this frame show the time reached before dtMs.
    AdvanceCounter(&p.life, dtMs);
  }
  return 1;
}
