// Whole-screen picture operations shared by the screen transitions and the
// screen effect: copies, blends, turns, waves, shakes, zooms and pushes
// between surface slots. A missing or lost slot makes an operation draw
// nothing; pictures of different sizes are worked on where they overlap.
#pragma once
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"

// Work slots of the transitions.
constexpr int kTransitionWorkSlot = kSlotMenuCapture;
constexpr int kTransitionWorkSlotB = kSlotStageWorkB;

// A slot's pixels, locked for drawing.
struct SlotPixels {
  u8* px;
  i32 pitch;   // bytes per row
  i32 width;
  i32 height;
  int bytes;   // bytes per pixel (2, 3 or 4)
};

// False for a missing or lost slot.
bool LockSlotPixels(int slot, SlotPixels* out);
inline u8* PixelAt(const SlotPixels& p, int x, int y) { return p.px + size_t(y) * p.pitch + size_t(x) * p.bytes; }

// rect of src copied to the same place of dst (clipped to both).
void CopySlotRect(int dst, int src, const Rect& rect);
void CopySlot(int dst, int src);
// dst = over blended over base by alpha 0-256 inside rect (same place in all three).
void BlendSlotRect(int dst, int base, int over, const Rect& rect, u32 alpha);
void BlendSlots(int dst, int base, int over, u32 alpha);
// dst = base with over added by alpha 0-255 (saturating).
void AddSlots(int dst, int base, int over, u32 alpha);
// dst = over blended over base through an 8-bit plane of the screen's size
// (a byte m gives alpha m + 1, 0 stays 0); additive adds instead of mixing.
void MaskBlendSlots(int dst, int base, int over, const u8* plane, size_t planeBytes, bool additive);
// srcRect of src scaled into dstRect of dst; an empty rectangle draws nothing.
void ScaleSlotRect(int dst, int src, const Rect& dstRect, const Rect& srcRect);

// The centred rectangle of a w x h screen inset by k of 32 steps on each side
// ((w >> 6) k across, trunc(h k / 64) down).
Rect CentredInset(i32 w, i32 h, i32 k);

// dst = src turned by angleDegrees about the centre; wrap repeats the picture,
// else pixels from outside are black.
void RotateScreenEffect(int dst, int src, i32 angleDegrees, bool wrap);
// direction 0: every row copied from a window shifted by a sine of the row
// and stretched over the row; direction 1: the same on columns.
void WaveScreenEffect(int dst, int src, int direction, i32 amplitude, i32 phase);
// dst = newSlot blended over oldSlot by amount (capped at 255, 0 does
// nothing), then every row moved sideways at random by up to about half of
// amount (256 - amount above 127).
void ShakeScreenEffect(i32 amount, int dst, int newSlot, int oldSlot);
// The rule-masked zoom of the growing kinds; nothing without a mask.
void ScaleScreenEffect(int a, int b, i32 s, const u8* mask, size_t maskBytes, int growing, int dst);
// Slot dst shows b moved left (up) by offset and a entering in the strip
// freed at the right (bottom).
void SlideScreenHorizontal(int dst, i32 offset, int a, int b);
void SlideScreenVertical(int dst, i32 offset, int a, int b);
