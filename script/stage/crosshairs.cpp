// Crosshairs drawn with a 2-pixel green pen straight onto the screen image.
#include "script/stage/crosshairs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files/byte_order.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/slot_table.h"

// Off and at rest at (400, 300) from the start of the program.
Crosshair Crosshairs[kCrosshairCount] = {{0, 0, 400, 300, {}, 0, 0}, {0, 0, 400, 300, {}, 0, 0}, {0, 0, 400, 300, {}, 0, 0},
                                         {0, 0, 400, 300, {}, 0, 0}, {0, 0, 400, 300, {}, 0, 0}, {0, 0, 400, 300, {}, 0, 0}};

namespace {

constexpr u32 kPenColour = 0x0000E100;  // 0x00BBGGRR: green 225
constexpr i32 kRingRadius = 110;
constexpr u32 kGlideMs = 200;
constexpr double kQuarterPi = 0.78539816339744830962;

bool IndexOk(i32 i) { return i >= 0 && i < kCrosshairCount; }

// A pen of two pixels on a locked surface.
struct Pen {
  HostSurface* s;
  u8* px;
  i32 pitch;
  // The pen colour already converted to the surface's pixel format.
  u32 value;

  // The 2 by 2 block reaches up and left of the point: Dot(10, 10) fills columns and rows 9 and
  // 10.
  void Dot(i32 x, i32 y) const {
    for (i32 dy = 0; dy < 2; ++dy)
      for (i32 dx = 0; dx < 2; ++dx) Pixel(x + dx - 1, y + dy - 1);
  }
  // Each pixel is clipped here, so callers may pass lines and rings that leave the surface. A
  // depth other than 16, 24 or 32 bits draws nothing.
  void Pixel(i32 x, i32 y) const {
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return;
    u8* p = px + i64(y) * pitch;
    switch (s->bitsPerPixel) {
      case 32: reinterpret_cast<u32*>(p)[x] = value; break;
      case 24: p += 3 * i64(x); p[0] = u8(value); p[1] = u8(value >> 8); p[2] = u8(value >> 16); break;
      case 16: reinterpret_cast<u16*>(p)[x] = u16(value); break;
      default: break;
    }
  }
  // Bresenham's line, with both ends drawn. One error term serves both axes: from (0, 0) to (3, 1)
  // it starts at 2 and the dots are (0, 0), (1, 0), (2, 1), (3, 1).
  void Line(i32 x0, i32 y0, i32 x1, i32 y1) const {
    const i32 dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const i32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    i32 err = dx + dy;
    // Bounds the work for far-off ends; a line is cut after 8192 dots.
    for (int guard = 0; guard < 8192; ++guard) {
      Dot(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const i32 e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  // The ellipse inside the box (left, top)-(right, bottom).
  void Ellipse(i32 left, i32 top, i32 right, i32 bottom) const {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    // Eight steps per pixel of radius exceed the circumference of about 6.28, so neighbouring dots
    // leave no gap: radius 110 takes 880 steps.
    const int n = std::max(16, int(8 * std::max(rx, ry)));
    for (int k = 0; k < n; ++k) {
      const double a = 2.0 * M_PI * k / n;
      Dot(i32(std::lround(cx + rx * std::cos(a))), i32(std::lround(cy + ry * std::sin(a))));
    }
  }
};

void StartGlide(Crosshair& c, i32 x, i32 y) {
  // The old target becomes the start of the glide, so it must be taken before x and y are
  // overwritten.
  c.fromX = c.x;
  c.fromY = c.y;
  c.x = x;
  c.y = y;
  c.glide = TimeCounter{};
  c.glide.end = kGlideMs;
  c.glide.started = 1;
  c.glide.active = 1;
}

}  // namespace

// Does not switch the crosshair on: one that is off takes the new target but stays undrawn until
// CrosshairOn.
int SetCrosshairTarget(i32 crosshair, i32 x, i32 y) {
  if (!IndexOk(crosshair)) return 0;
  StartGlide(Crosshairs[crosshair], x, y);
  return 1;
}

int ShowCrosshair(i32 crosshair, i32 x, i32 y) {
  if (!SetCrosshairTarget(crosshair, x, y)) return 0;
  Crosshairs[crosshair].ring = 1;
  return 1;
}

int CrosshairOn(i32 crosshair, i32 x, i32 y) {
  if (!IndexOk(crosshair)) return 0;
  Crosshair& c = Crosshairs[crosshair];
  c.on = 1;
  c.x = x;
  c.y = y;
  return 1;
}

// The target is kept, so a later glide starts from it.
int CrosshairOff(i32 crosshair) {
  if (!IndexOk(crosshair)) return 0;
  Crosshair& c = Crosshairs[crosshair];
  c.on = 0;
  c.ring = 0;
  c.glide.active = 0;
  return 1;
}

u32 DrawCrosshair(int crosshair) {
  if (!IndexOk(crosshair)) return 0;
  const Crosshair& c = Crosshairs[crosshair];
  if (!c.on) return 0;
  HostSurface* s = GetSlotSurface(kSlotScreenImage);
  i32 pitch = 0;
  u8* px = s ? HostLockSurface(s, &pitch) : nullptr;
  if (!px) return 1;
  const Pen pen{s, px, pitch, ColorToPixel(MakePixelFormat(s->bitsPerPixel), kPenColour)};
  // The test of the end also keeps the division below from dividing by zero.
  const bool gliding = c.glide.active && c.glide.end != 0;
  const double p = gliding ? double(c.glide.current) / double(c.glide.end) : 1.0;
  i32 cx = c.x, cy = c.y;
  if (gliding) {
    // Straight interpolation, in double so that far-apart points cannot overflow: from 400 to 600,
    // 50 of the 200 ms give 450.
    cx = i32((double(c.x) - c.fromX) * p + c.fromX);
    cy = i32((double(c.y) - c.fromY) * p + c.fromY);
  }
  pen.Line(0, cy, 1280, cy);
  pen.Line(cx, 0, cx, 720);
  if (c.ring) {
    // The ring closes in from 220 to the resting 110 during the glide; half way it is 165.
    const i32 r = gliding ? i32(220 - p * 110) : kRingRadius;
    pen.Ellipse(cx - r, cy - r, cx + r, cy + r);
    if (!gliding) {
      // At rest a second ring at 117.7 pixels is added, and four diagonal ticks that run from
      // 126.5 to 93.5 pixels across both rings.
      const double r2 = 1.07 * r;
      pen.Ellipse(i32(cx - r2), i32(cy - r2), i32(cx + r2), i32(cy + r2));
      for (int k = 0; k < 4; ++k) {
        const double a = kQuarterPi * (2 * k + 1);
        pen.Line(i32(cx + 1.15 * r * std::sin(a)), i32(cy + 1.15 * r * std::cos(a)), i32(cx + 0.85 * r * std::sin(a)),
                 i32(cy + 0.85 * r * std::cos(a)));
      }
    }
  }
  HostUnlockSurface(s);
  return 1;
}

// Everything is drawn before any glide advances, so a new glide is first seen at its starting
// point. Glides of crosshairs that are off advance too.
u32 DrawCrosshairs(u32 dtMs) {
  u32 drew = 0;
  for (int i = 0; i < kCrosshairCount; ++i) drew |= DrawCrosshair(i);
  for (Crosshair& c : Crosshairs) AdvanceCounter(&c.glide, dtMs);
  return drew;
}

void ClearCrosshairs() {
  for (int i = 0; i < kCrosshairCount; ++i) CrosshairOff(i);
}

// Each record is 16 bytes: on, ring, x and y. A running glide is not stored, only its target.
void SaveCrosshairs(u8* out) {
  for (int i = 0; i < kCrosshairCount; ++i) {
    const Crosshair& c = Crosshairs[i];
    PutU32(out + 16 * i, c.on);
    PutU32(out + 16 * i + 4, c.ring);
    PutU32(out + 16 * i + 8, u32(c.x));
    PutU32(out + 16 * i + 12, u32(c.y));
  }
}

void LoadCrosshairs(const u8* in) {
  for (int i = 0; i < kCrosshairCount; ++i) {
    Crosshair& c = Crosshairs[i];
    c.on = GetU32(in + 16 * i) ? 1 : 0;
    // Flags become 0 or 1 whatever non-zero word was stored.
    c.ring = GetU32(in + 16 * i + 4) ? 1 : 0;
    c.x = i32(GetU32(in + 16 * i + 8));
    c.y = i32(GetU32(in + 16 * i + 12));
    c.glide = TimeCounter{};
  }
}
