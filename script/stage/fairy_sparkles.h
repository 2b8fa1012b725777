// Fairy sparkles: a trail of 8x8 sparkles left along a curve through four
// control points, each drifting down and to the left while it fades out
// over two seconds. The picture "fairy.zel" and its mask "fairy.msk" come
// from "effect.arc". Not saved: a load and the return to the title clear it.
#pragma once
#include <vector>

#include "platform/files/image_loading.h"
#include "platform/files/zel_format.h"
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"

// More sparkles than this in one flight are not made: a longer flight keeps
// its first ones.
constexpr u32 kMaxFairyParticles = 4096;
constexpr u32 kFairyLifeMs = 2000;
constexpr int kFairyCellSize = 8;

struct FairyParticle {
  u32 alive;
  i32 x, y;          // spawn point
  TimeCounter life;  // one-shot over lifeMs after a delay of the spawn time
};

struct FairyEffect {
  i32 status;        // 0 ready, -1 the picture did not load, -2 the mask did not load
  u32 active;        // a flight was started
  u32 mirror;        // also drawn at 1280 - x
  u32 cell;          // the sparkle is the 8x8 square at (8 cell, 0)
  u32 intervalMs;
  u32 lifeMs;
  i32 points[8];     // x0, y0 .. x3, y3
  int slot;
  ZelFrameRecord frame;
  MaskBuffer mask;   // pitch = the picture's width
  i32 particleCount;
  std::vector<FairyParticle> particles;
};
extern FairyEffect* FairyEffectObject;  // null until the start-up makes it

void CreateFairyEffect();
void DestroyFairyEffect();

// 1, or 0 when the effect is not ready or the cell lies outside the picture.
// A flight that would need more than kMaxFairyParticles sparkles keeps the
// first kMaxFairyParticles of them.
int StartFairyEffect(i32 cell, u32 flightMs, u32 intervalMs, const i32 points[8], u32 mirror);
void ClearFairyEffect();

// The Lagrange curve through (0, a), (0.25, b), (0.7, c), (1, d).
double InterpolateLagrange4(double t, double a, double b, double c, double d);

u32 IsFairyEffectActive();
u32 DrawFairyEffect(u32 dtMs);  // 0 when not ready
void ClearSparkles();           // the particles dropped
