// The fixed pictures, masks and work buffers the game start-up makes once for
// the whole run; the stage, the message window and the screens draw with them.
// Cleared (pointers null) before the start-up and after the shut-down.
#pragma once
#include <cstddef>

#include "platform/files/image_loading.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"

// A heap buffer used from its first 8-byte aligned address.
struct AlignedBuffer {
  u8* raw;   // the allocation (7 bytes larger than asked)
  u8* data;  // raw rounded up to a multiple of 8; null when not made
  size_t bytes;
};
int AllocAlignedBuffer(AlignedBuffer* buffer, size_t bytes, bool zeroed);  // 1/0
void FreeAlignedBuffer(AlignedBuffer* buffer);
void FreeMaskBuffer(MaskBuffer* mask);
// Decodes frame `frame` of a mask into *out on a picture-job worker, so that a
// start or a screen can load its pictures meanwhile; the archive is resolved
// by the caller (the routes are the main thread's). Returns the job's ticket:
// *out and *ok (whether it loaded) belong to the job until it is waited for.
int StartMaskLoad(const char* archive, const char* name, int frame, MaskBuffer* out, bool* ok);

// Weather pictures and masks, by kind.
enum WeatherKind { kWeatherSnow, kWeatherRain, kWeatherRain3, kWeatherSun, kWeatherSakuraL, kWeatherSakuraM,
                   kWeatherSakuraS, kWeatherMaskCount };
extern MaskBuffer WeatherMasks[kWeatherMaskCount];
// The cherry-blossom masks' work planes, one per size (width x height of its mask).
extern AlignedBuffer SakuraWorkPlanes[3];
// The snow, rain and heavy-rain masks' work planes, each the size of its mask.
extern AlignedBuffer WeatherWorkBuffers[3];

extern MaskBuffer SaveEfMask;      // rule mask of the transitions of kind above 100
extern MaskBuffer NovelMask;
extern MaskBuffer DialogFilterMask;  // "tdfilt"
extern MaskBuffer ClickWaitMask;
extern MaskBuffer NewBadgeMask;
extern MaskBuffer FogMask;

constexpr size_t kAdvTextLayerBytes = 1280 * 224;
constexpr size_t kFullPlaneBytes = 1280 * 720;
extern AlignedBuffer AdvTextLayer;        // the message layer's coverage, cleared to 0
extern AlignedBuffer TransitionWorkPlane;
extern AlignedBuffer NovelTextLayer;
