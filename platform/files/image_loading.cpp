/*
 * Turns stored picture frames into surface slots, and mask entries into plain buffers.
 * DecodeFramePlanes does the decoding for both slot paths: the direct one uploads the planes at
 * once, while the job path makes the slot on the calling thread, lets a worker decode and convert
 * into it, and records the picture only in FinishSlotPictureJob. Temporary planes are freed on
 * every path; mask buffers pass to the caller on success.
 */
#include "platform/files/image_loading.h"

#include <cstdlib>
#include <cstring>

#include "platform/files/image_planes.h"
#include "platform/files/lzss.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/picture_jobs.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_surface.h"

// The decoded frame must have the size the record announced (a PNG stand-in
// that changed or failed in between does not). Only frame 1 may come from a
// PNG; any other is read through one opening of its archive, which costs a
// path lookup and an entry search each time.
u8* DecodeFramePlanes(const char* name, const char* archive, int frameNumber, int toneMode,
                      ZelFrameRecord* record, u32* bitsPerPixel, u8** planes) {
  ZelFrameRecord info;
  u32 bpp = 0;
  ArcStream s{};
  // For frame 1 the stream is never opened and stays zeroed, which makes the ArcCloseEntry calls
  // below do nothing.
  const bool pngMayStandIn = frameNumber == 1;
  if (pngMayStandIn ? !ReadZelFrameInfo(name, archive, &info, &bpp, frameNumber, 0)
                    : !OpenLoaderEntry(archive, name, &s) || !ReadZelFrameInfoStream(&s, &info, &bpp, frameNumber)) {
    ArcCloseEntry(&s);
    return nullptr;
  }
  // Three planes of one byte per pixel: 640 x 480 needs 921600 bytes.
  size_t bytes = size_t(info.width) * info.height * 3;
  u8* raw = AllocAlignedPlanes(bytes, planes);
  ZelFrameRecord got;
  int ok = raw && (pngMayStandIn ? DecodeZelImage(name, archive, &got, *planes, bytes, frameNumber, toneMode)
                                 : DecodeZelImageStream(&s, &got, *planes, bytes, frameNumber, toneMode));
  ArcCloseEntry(&s);
  if (!ok || got.width != info.width || got.height != info.height) {
    free(raw);
    return nullptr;
  }
  *record = info;
  if (bitsPerPixel) *bitsPerPixel = bpp;
  return raw;
}

namespace {

// Decoding comes first, so a frame that cannot be decoded leaves the slot as it was. The record is
// handed out only on full success, but the depth is already set once decoding succeeds.
int LoadFrameToSlot(const char* name, int slot, int frameNumber, const char* archive, int toneMode,
                    int refuseOddWidth, ZelFrameRecord* record, u32* bitsPerPixel) {
  u8* planes = nullptr;
  ZelFrameRecord rec;
  u8* raw = DecodeFramePlanes(name, archive, frameNumber, toneMode, &rec, bitsPerPixel, &planes);
  if (!raw) return 0;
  int ok = CreateSlotSurface(slot, int(rec.width), int(rec.height));
  if (ok && refuseOddWidth && (rec.width & 1)) ok = 0;
  if (ok) {
    ok = UploadPlanesToSlot(planes, slot, int(rec.width), int(rec.height), frameNumber, archive, name, toneMode);
  }
  free(raw);
  if (ok && record) *record = rec;
  return ok;
}

}  // namespace

int LoadImageToSlot(const char* name, int slot, int frameNumber, const char* archive, int toneMode) {
  return LoadFrameToSlot(name, slot, frameNumber, archive, toneMode, 1, nullptr, nullptr);
}

int LoadImageToSlotWithRect(const char* name, int slot, int frameNumber, ZelFrameRecord* record,
                            u32* bitsPerPixel, const char* archive) {
  return LoadFrameToSlot(name, slot, frameNumber, archive, 0, 0, record, bitsPerPixel);
}

// The worker keeps the job's address, so the struct must neither move nor go away before
// FinishSlotPictureJob returns.
int StartSlotPictureJob(SlotPictureJob* job, const char* name, const char* archive, int frameNumber, int slot,
                        const ZelFrameRecord& record, int refuseOddWidth) {
  *job = SlotPictureJob{name, archive, slot, frameNumber, record, nullptr, false, 0, false};
  if (!CreateSlotSurface(slot, int(record.width), int(record.height))) return 0;
  if (refuseOddWidth && (record.width & 1)) return 0;
  job->surface = GetSlotSurface(slot);
  // Locked and released once as a trial, so that a surface that cannot be locked is refused here,
  // before a job is started.
  if (!job->surface || !HostLockSurface(job->surface, nullptr)) return 0;
  HostUnlockSurface(job->surface);
  job->started = true;
  job->ticket = StartPictureJob([job] {
    u8* planes = nullptr;
    ZelFrameRecord got;
    u8* raw = DecodeFramePlanes(job->name, job->archive, job->frame, 0, &got, nullptr, &planes);
    // The surface was sized from the caller's record; converting a frame of another size would not
    // fit it. ok may be read only after the wait, as the worker writes it.
    job->ok = raw && got.width == job->record.width && got.height == job->record.height;
    if (job->ok) ConvertPlanesToSurface(planes, int(got.width), int(got.height), job->surface, 0, 0, 0);
    free(raw);
  });
  return 1;
}

// Finish only the number of jobs returned: when a frame's record cannot be read, its job struct is
// left untouched, started included.
int StartFramePictureJobs(SlotPictureJob* jobs, int count, const char* name, const char* archive, int firstSlot,
                          ZelFrameRecord* records) {
  int started = 0;
  ArcStream stream{};
  // A single frame needs no shared stream. If opening fails, frame 1 can still start and the loop
  // ends at frame 2.
  const bool open = count < 2 || OpenLoaderEntry(archive, name, &stream);
  for (int i = 1; i <= count; ++i) {
    ZelFrameRecord info;
    u32 bpp = 0;
    const bool read = i == 1 ? ReadZelFrameInfo(name, archive, &info, &bpp, 1, 0) != 0
                             : open && ReadZelFrameInfoStream(&stream, &info, &bpp, i) != 0;
    if (!read || !StartSlotPictureJob(&jobs[i - 1], name, archive, i, firstSlot + i - 1, info, 0)) break;
    records[i - 1] = info;
    started = i;
  }
  // Closing is possible while the workers run, because each one opens the picture for itself in
  // DecodeFramePlanes.
  ArcCloseEntry(&stream);
  return started;
}

int FinishSlotPictureJob(SlotPictureJob* job) {
  if (!job->started) return 0;
  // Cleared before the wait, so a second finish returns 0 without waiting on the old ticket.
  job->started = false;
  WaitPictureJob(job->ticket);
  if (!job->ok) return 0;
  // Recorded after the wait and only on success; a failed job leaves the slot with its surface but
  // no recorded picture.
  RecordSlotPicture(job->slot, int(job->record.width), int(job->record.height), job->frame, job->archive, job->name,
                    0);
  return 1;
}

int LoadImageWithOverlays(int slot, u32 overlayBits, const char* archive, const char* name, int toneMode) {
  if (!LoadImageToSlot(name, slot, 1, archive, toneMode)) return 0;
  // overlayBits 5 lays frame 2 (bit 0), then frame 4 (bit 2), so higher bits end up on top.
  // Testing k first keeps the shift below 32, and the loop ends when no higher bit is left.
  for (u32 k = 0; k < 32 && (overlayBits >> k) != 0; ++k) {
    if (!(overlayBits & (1u << k))) continue;
    u8* planes = nullptr;
    ZelFrameRecord rec;
    u8* raw = DecodeFramePlanes(name, archive, int(k + 2), toneMode, &rec, nullptr, &planes);
    if (!raw) return 0;
    int ok = UploadPlanesAt(planes, slot, int(rec.width), int(rec.height), rec.x, rec.y, overlayBits,
                            rec.greenKey != 0);
    free(raw);
    // The slot keeps the base picture and the overlays laid so far.
    if (!ok) return 0;
  }
  return 1;
}

int LoadMaskBuffer(const char* archive, const char* name, int frameNumber, u8** raw, u8** plane, u32* width,
                   u32* height) {
  ArcStream s;
  if (!OpenLoaderEntry(archive, name, &s)) return 0;
  ZelFrameRecord info, got;
  u32 bpp = 0;
  u8* aligned = nullptr;
  u8* block = nullptr;
  // Only 8-bit frames are taken, as the buffer holds one byte per pixel.
  int ok = ReadZelFrameInfoStream(&s, &info, &bpp, frameNumber) && bpp == 8;
  const size_t bytes = ok ? size_t(info.width) * info.height : 0;
  ok = ok && (block = AllocAlignedPlanes(bytes, &aligned)) != nullptr &&
       ReadZelMaskPlaneStream(&s, &got, aligned, bytes, frameNumber, 0) && got.width == info.width &&
       got.height == info.height;
  ArcCloseEntry(&s);
  // The outputs are not touched on failure; block is still null if the record was refused.
  if (!ok) {
    free(block);
    return 0;
  }
  *raw = block;
  *plane = aligned;
  if (width) *width = info.width;
  if (height) *height = info.height;
  return 1;
}

// The mask's size is not passed back, so the caller has to know the row length.
int ReadFilterFile(const char* name, const char* archive, u8* buffer, size_t bufferBytes) {
  ArcStream s;
  if (!OpenLoaderEntry(archive, name, &s)) return 0;
  int ok = ReadFilterStream(&s, buffer, bufferBytes, nullptr, nullptr);
  ArcCloseEntry(&s);
  return ok;
}
