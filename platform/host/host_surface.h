// Software surfaces: pixel memory with a pitch and a depth, standing where the
// display's off-screen surfaces stand. The game draws on them in software.
#pragma once
#include "platform/host/kelt_types.h"

struct HostSurface {
  i32 width;          // pixels
  i32 height;         // pixels
  i32 pitch;          // bytes per row (at least width * bytes per pixel, multiple of 4)
  i32 bitsPerPixel;   // 16, 24 or 32
  u8* pixels;         // owned; rows top-down
  u32 colorKey;       // source colour key, a pixel value in the surface's own format
  u32 lost;           // 1 while the surface memory counts as lost (tests set it)
  size_t blockBytes;  // size of the pixel block (pitch * height or more)
};

// Returns null when the size or depth is out of range or memory runs out.
// The pixels start zeroed (black).
HostSurface* HostCreateSurface(i32 width, i32 height, i32 bitsPerPixel);
void HostDestroySurface(HostSurface* s);
// Has the kernel back the surface's pixel memory now, on the calling thread,
// without changing a pixel, so that a surface the first frames draw into can
// be made ready on a worker during the start instead of page by page in the
// first frame. Safe beside another thread drawing into it; the surface must
// outlive the call. Does nothing where the kernel cannot.
void HostPrefaultSurface(const HostSurface* s);
// Gives s a new size: in its own pixel memory when that holds it, else in a
// new block with room for a quarter more (a picture remade larger every frame
// then seldom moves). The pixels are zeroed, as a new surface's. false, with
// s unchanged, for a bad size, a lost surface or no memory.
bool HostReshapeSurface(HostSurface* s, i32 width, i32 height);

// Pixel memory of a surface for drawing, null while it is lost.
u8* HostLockSurface(HostSurface* s, i32* pitch);
void HostUnlockSurface(HostSurface* s);

// Test aid: marks a surface lost (its contents become undefined, here zeroed)
// or restores it (its memory is usable again but must be redrawn).
void HostSetSurfaceLost(HostSurface* s, bool lost);
bool HostRestoreSurface(HostSurface* s);
