// The display record, the pixel format every blitter converts through, and the
// 2,048 surface slots in which every picture of the game lives.
#pragma once
#include "platform/host/host_surface.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"

constexpr int kEndOfBlitList = -2;

// Channel layout of a surface depth. On 16-bit displays the masks are stored
// twice (mask * 0x10001) so that two pixels are handled at once.
struct PixelFormat {
  u32 maskR, maskG, maskB;
  u8 maxB, maxG, maxR;        // 8 on 24/32-bit, else the channel's largest value
  u8 shiftB, shiftG, shiftR;  // right shift from an 8-bit channel to the display's
  u8 posB, posG, posR;        // bit position of the channel
};

// Fills a PixelFormat for 16 (5-6-5), 24 or 32 (XRGB) bits per pixel.
PixelFormat MakePixelFormat(int bitsPerPixel);
// Converts 8-bit channels to a pixel value of the format.
inline u32 PackPixel(const PixelFormat& f, u32 r, u32 g, u32 b) {
  u32 v = ((r >> f.shiftR) << f.posR) | ((g >> f.shiftG) << f.posG) | ((b >> f.shiftB) << f.posB);
  return v & (f.maskR | f.maskG | f.maskB);
}
// Converts a 0x00BBGGRR colour to a pixel value of the format.
inline u32 ColorToPixel(const PixelFormat& f, u32 bgr) {
  return PackPixel(f, bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

struct SlotInfo {
  u32 used;
  u32 width;
  u32 height;
};

// How a slot's picture is loaded again after the display was rebuilt.
struct SlotSource {
  u32 kind;          // 0 one frame, 1 frame 1 with overlays
  u32 frameNumber;   // 1-based
  u32 width;
  u32 height;
  u32 toneMode;
  u32 overlayBits;
  char archive[kPathBytes];  // empty: a loose file
  char file[kPathBytes];     // empty: nothing to reload
};

// One entry of a blit list; a dstSlot of kEndOfBlitList ends the list.
struct BlitCommand {
  i32 dstSlot;        // -1 back buffer
  i32 srcSlot;        // -1 back buffer
  const Rect* source;
  const Rect* destination;  // left/top: target position; right/bottom: end for clipping (scaled size for soft lists)
  u32 flags;          // RunBlitList: 1 source colour key; RunSoftBlitList: 0x2000 colour key
};

// The one display record; cleared at each display start.
struct DisplayState {
  u32 mmx;
  u32 sse;
  u32 hardwareBlitAdapter;
  u32 flipChain;
  u32 windowed;
  u32 ready;
  u32 vsync;
  PixelFormat format;
  HostSurface* backBuffer;             // the picture presented each frame
  HostSurface* slots[kSlotCount];      // SurfaceSlotTable; null where a slot has no surface
  i32 bitDepth;                        // 16, 24 or 32
  i32 backWidth;
  i32 backHeight;
  // The back buffer has two forms: the software surface above, which blit
  // lists and fills address as slot -1, and the renderer's window target,
  // which the final pass draws into. The present shows whichever was drawn
  // this frame (see PresentFrame).
  u32 backBufferWritten;  // software writes to slot -1 since the last present
  u32 backBufferDrawn;    // renderer draws into the window since the last present
  u32 deviceLost;         // the renderer reported a reset; RestoreLostSurfaces repairs
};

extern DisplayState Display;
extern SlotInfo SlotInfos[kSlotCount];
extern SlotSource SlotSources[kSlotCount];

// A copy of area from slot src into slot dst that waits until either slot is
// used (see DeferSlotCopy); at most one at a time, never kept past a frame.
constexpr int kSlotCopyParts = 16;
struct DeferredSlotCopy {
  bool on;
  int dst, src;
  int reader;  // whose records the copy answers to
  Rect area;   // holds every part
  // With partCount above 0, only these parts of area are compared.
  int partCount;
  Rect parts[kSlotCopyParts];
};
extern DeferredSlotCopy PendingSlotCopy;

// The surface of a slot (-1 the back buffer); null for an empty or invalid slot.
// A deferred copy into or out of the slot is done first.
HostSurface* GetSlotSurface(int slot);
// The same leaving a deferred copy waiting: only for a caller that settles it
// itself before touching the pixels (see SettleSlotCopyForBlit).
HostSurface* SlotSurfaceAsIs(int slot);
