// Dimming a rectangle of an 8-bit mask plane for one blit and putting it back:
// the way a masked picture is drawn at reduced opacity, since AlphaBlit takes
// its alpha from a mask or from an opacity, never from both.
#pragma once
#include "platform/host/kelt_types.h"

// What a dimming call changed; RestorePlaneRect puts it back.
struct PlaneRegion {
  i32 left, top, right, bottom;  // the rectangle in plane pixels, clipped to the plane
  u32 pitch;                     // the plane's row pitch in bytes (its width)
  u8* backup;                    // heap copy of the rectangle, rows packed; null when nothing was saved
  u8* plane;                     // the plane that was changed; null when none
};

// Each byte b inside rect becomes (b * factor) >> 8 (factor not capped; 256
// keeps the byte). The plane is pitch bytes wide and planeHeight rows high;
// the rectangle is clipped to it. Returns region.
PlaneRegion* DimPlaneRect(const Rect* rect, PlaneRegion* region, u16 factor, u8* plane, u32 pitch,
                          u32 planeHeight);

// As DimPlaneRect with a factor that ramps from the lower of factorA and
// factorB (each capped at 256) to the higher: direction 0 rises left to right,
// 1 right to left (ramped factors capped at 255); any other direction uses
// the lower factor for every byte. The ramp runs over the rectangle as given,
// before clipping.
PlaneRegion* DimPlaneRectRamp(const Rect* rect, PlaneRegion* region, u16 factorA, u8* plane, u32 pitch,
                              u32 planeHeight, int direction, u16 factorB);

// Puts the saved bytes back and frees the copy.
void RestorePlaneRect(PlaneRegion* region);

// For regions kept on the heap (new PlaneRegion): restores, deletes the
// record and returns null.
PlaneRegion* DeletePlaneRegion(PlaneRegion* region);
