// Six green aiming crosshairs: two lines across the whole screen at a target
// point, optionally with a targeting ring, gliding to each new target.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"

constexpr int kCrosshairCount = 6;
constexpr u32 kCrosshairSaveBytes = 96;

struct Crosshair {
  u32 on;
  u32 ring;          // draw the targeting ring
  i32 x, y;          // target, game pixels
  TimeCounter glide; // one-shot 200 ms move to the target
  i32 fromX, fromY;  // where the glide starts
};
extern Crosshair Crosshairs[kCrosshairCount];

// Each refuses a crosshair outside 0-5 (returns 0); 1 when done.
int SetCrosshairTarget(i32 crosshair, i32 x, i32 y);
int ShowCrosshair(i32 crosshair, i32 x, i32 y);   // as SetCrosshairTarget, with the ring
int CrosshairOn(i32 crosshair, i32 x, i32 y);     // on at once, no glide
int CrosshairOff(i32 crosshair);                  // off, ring and glide cleared

u32 DrawCrosshair(int crosshair);  // 1 when it drew
u32 DrawCrosshairs(u32 dtMs);      // the six in order, then their glides advance; 1 when any drew
void ClearCrosshairs();            // all off, glides stopped; each keeps its target

void SaveCrosshairs(u8* out);
void LoadCrosshairs(const u8* in);  // glides stopped: each rests at its saved point
