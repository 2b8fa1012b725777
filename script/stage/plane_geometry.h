// Geometry of scaled and turned planes: where a transformed picture comes
// from (transformSource) and where it lands on the screen (transformBounds).
#pragma once
#include "platform/host/kelt_types.h"

// Left and right times sx, top and bottom times sy, each rounded as floor(v + 0.5).
void ScaleRect(const Rect* src, Rect* out, double sx, double sy);

// Plane 0's zoom: the part of the background that fills the screen when it is
// scaled by (sx, sy) about (cx, cy).
void ComputeZoomRect(double sx, double sy, i32 cx, i32 cy);

// Sprite plane k + 1's transform: bounds of the scaled and turned picture,
// clipped to the screen, with the rotation centres.
void ComputePlaneBounds(int k, double sx, double sy, double angle);

// The 1280x720 1-bit mask (160 bytes a row, most significant bit first) of
// the part zoomSource of a srcWidth x srcHeight 1-bit mask (rows of
// srcStride bytes), scaled to the screen. Source points outside the source
// mask read as clear bits.
void ScaleBitMask(const Rect* zoomSource, const u8* srcBits, u8* dstBits, u32 srcStride, u32 srcWidth,
                  u32 srcHeight);
