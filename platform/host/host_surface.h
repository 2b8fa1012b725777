// Software surfaces: pixel memory with a pitch and a depth, standing where the
// display's off-screen surfaces stand. The game draws on them in software.
#pragma once
#include "platform/host/kelt_types.h"

// Consumers that keep a copy of a surface up to date each keep their own
// record of where it was written since they last looked (see the damage
// functions below).
constexpr int kHostDamageReaders = 4;

struct HostSurface {
  i32 width;          // pixels
  i32 height;         // pixels
  i32 pitch;          // bytes per row (at least width * bytes per pixel, multiple of 4)
  i32 bitsPerPixel;   // 16, 24 or 32
  u8* pixels;         // owned; rows top-down
  u32 colorKey;       // source colour key, a pixel value in the surface's own format
  u32 lost;           // 1 while the surface memory counts as lost (tests set it)
  size_t blockBytes;  // size of the pixel block (pitch * height or more)
  // Per reader, the box holding every pixel written since that reader last
  // cleared it; empty when left >= right. Kept by the locks below.
  Rect damage[kHostDamageReaders];
  // Every pixel is 0 and nothing was written since it was made so: the
  // pixels of a new surface come zeroed, mostly as pages the kernel has not
  // even handed out yet, and comparing against them would only fault them in.
  u32 blank;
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

// Pixel memory of a surface for drawing, null while it is lost. The caller
// may write anywhere, so the whole surface counts as written.
u8* HostLockSurface(HostSurface* s, i32* pitch);
// The same for a caller that writes only inside area (clipped to the surface).
u8* HostLockSurfaceRect(HostSurface* s, i32* pitch, const Rect& area);
// The same for a caller that only reads: nothing counts as written.
const u8* HostLockSurfaceRead(const HostSurface* s, i32* pitch);
void HostUnlockSurface(const HostSurface* s);

// Written damage. A copy that was equal to the surface when reader last
// cleared its record differs from it at most inside HostSurfaceDamage. A new,
// reshaped, lost or restored surface counts as written all over. Code that
// writes pixels it did not lock for writing reports them here.
void HostMarkSurfaceWritten(HostSurface* s, const Rect& area);
// The same for one reader only: its copy is known to differ there.
void HostMarkSurfaceDamage(HostSurface* s, int reader, const Rect& area);
Rect HostSurfaceDamage(const HostSurface* s, int reader);
void HostClearSurfaceDamage(HostSurface* s, int reader);
// Test aid: true with KELTIVANE_CHECK_DAMAGE=1 in the environment or after
// HostSetDamageCheck(true). Readers then check their whole copies after each
// update, so a write that no record held stops the program at once.
bool HostDamageCheck();
void HostSetDamageCheck(bool on);

// Test aid: marks a surface lost (its contents become undefined, here zeroed)
// or restores it (its memory is usable again but must be redrawn).
void HostSetSurfaceLost(HostSurface* s, bool lost);
bool HostRestoreSurface(HostSurface* s);
