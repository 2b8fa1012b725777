// The overlay picture: one masked picture over everything on the screen
// image, which the script can slide to another place. Its record is saved
// raw in slot files; the picture (slot 2041) and mask are loaded again from
// the name after a load.
#pragma once
#include <cstddef>

#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"

// The slide, apart from the picture's own fields, so that a load can put it
// back whole over a freshly loaded picture.
struct OverlaySlide {
  u32 moving;
  i32 fromX, fromY;
  i32 toX, toY;
  u32 durationMs;
  u32 startTime;     // ms clock
};
struct OverlayPictureBlock {
  u32 on;
  char name[16];     // without the extension
  i32 x, y;          // current top-left on the screen image
  u32 width, height;
  u32 maskRaw;       // placeholder, written 0; live mask in OverlayMask
  u32 maskPlane;     // placeholder, written 0
  u32 reserved;      // written 0
  OverlaySlide slide;
};
static_assert(sizeof(OverlayPictureBlock) == 76);
static_assert(offsetof(OverlayPictureBlock, x) == 20);
static_assert(offsetof(OverlayPictureBlock, slide) + offsetof(OverlaySlide, moving) == 48);
static_assert(offsetof(OverlayPictureBlock, slide) + offsetof(OverlaySlide, startTime) == 72);
extern OverlayPictureBlock OverlayPicture;
extern MaskBuffer OverlayMask;  // the picture's size while on

// Loads "<name>.zel" (frame 1) and its "<name>.msk" and places the overlay at
// (x, y); 1/0. Any failure leaves no overlay at all. The slide is left as it
// was.
int LoadOverlayPicture(i32 x, i32 y, const char* name);
void FreeOverlayPicture();
// Slides from the current place to (toX, toY) over durationMs from nowMs.
void SlideOverlayPicture(i32 toX, i32 toY, u32 durationMs, u32 nowMs);
u32 IsOverlayPictureOn();
void DrawOverlayPicture(u32 nowMs);
