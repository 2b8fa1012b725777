/*
 * Owns the shared masks and work buffers; each free also clears its struct, so a second free does
 * nothing.
 */
#include "platform/graphics/system_pictures.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/picture_jobs.h"

MaskBuffer WeatherMasks[kWeatherMaskCount];
AlignedBuffer SakuraWorkPlanes[3];
AlignedBuffer WeatherWorkBuffers[3];
MaskBuffer SaveEfMask;
MaskBuffer NovelMask;
MaskBuffer DialogFilterMask;
MaskBuffer ClickWaitMask;
MaskBuffer NewBadgeMask;
MaskBuffer FogMask;
AlignedBuffer AdvTextLayer;
AlignedBuffer TransitionWorkPlane;
AlignedBuffer NovelTextLayer;

int AllocAlignedBuffer(AlignedBuffer* buffer, size_t bytes, bool zeroed) {
  // *buffer must be zeroed or hold an earlier allocation; if the new one fails it stays cleared.
  FreeAlignedBuffer(buffer);
  u8* raw = static_cast<u8*>(zeroed ? calloc(bytes + 7, 1) : malloc(bytes + 7));
  if (!raw) return 0;
  buffer->raw = raw;
  // raw 0x1003 plus 7 is 0x100A, masked to 0x1008; the 7 spare bytes cover the shift.
  buffer->data = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(raw) + 7) & ~uintptr_t(7));
  buffer->bytes = bytes;
  return 1;
}

void FreeAlignedBuffer(AlignedBuffer* buffer) {
  free(buffer->raw);
  *buffer = AlignedBuffer{};
}

void FreeMaskBuffer(MaskBuffer* mask) {
  free(mask->raw);
  *mask = MaskBuffer{};
}

int StartMaskLoad(const char* archive, const char* name, int frame, MaskBuffer* out, bool* ok) {
  *ok = false;
  // Only the pointers are captured, so both strings must outlive the job.
  return StartPictureJob([=] {
    *ok = LoadMaskBuffer(archive, name, frame, &out->raw, &out->plane, &out->width, &out->height) == 1;
  });
}
