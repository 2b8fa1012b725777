// Scaled and rotated software blits between surfaces, carrying an optional
// 8-bit alpha plane (one byte per surface pixel, pitch = surface width).
// 32-bit surfaces go through the image library; 16- and 24-bit surfaces, and
// colour-keyed scaling on any depth, use the program's own fixed-point code.
#pragma once
#include "platform/graphics/display_state.h"

// Scales srcRect of src into dstRect of dst. Alpha planes are given together
// or not at all. filter smooths (the UseFilt setting); colourKey non-zero
// keeps pixels of the source's colour key exactly that colour. Source pixels
// outside the source surface read as black with alpha 0, destination pixels
// outside the destination surface are not written, and an empty rectangle
// draws nothing. Returns 1, or 0 for a missing or lost surface.
u32 SoftBlit(const Rect* srcRect, HostSurface* dstSurface, HostSurface* srcSurface, const Rect* dstRect,
             u8* dstAlphaPlane, const u8* srcAlphaPlane, int filter, int colourKey);

// SoftBlit between two slots, without colour key.
u32 SoftBlitSlots(int dstSlot, int srcSlot, const Rect* dstRect, const Rect* srcRect, u8* dstAlphaPlane,
                  const u8* srcAlphaPlane, int filter);

// Turns the whole source picture by angle degrees and scales it by scale
// about (srcCentreX, srcCentreY) of the source, onto dstRect of the
// destination with the destination centre given relative to dstRect's
// top-left. Points outside the source become colour 0 and alpha 0.
u32 RotateSlotImage(const Rect* dstRect, int dstSlot, int srcSlot, u8* dstAlphaPlane, const u8* srcAlphaPlane,
                    int filter, double scale, double angle, double dstCentreX, double dstCentreY,
                    double srcCentreX, double srcCentreY);

// Largest rectangle side a scaled blit accepts (surfaces are never larger).
constexpr i32 kSoftBlitMaxSide = 16384;
