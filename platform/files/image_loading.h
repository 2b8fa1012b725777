// Loading pictures from archives or loose files into surface slots, and masks.
#pragma once
#include <cstddef>

#include "platform/files/fil_file.h"
#include "platform/files/zel_format.h"
#include "platform/host/kelt_types.h"

struct HostSurface;

// An 8-bit plane (alpha mask or hit map whose bytes are item ids). The owner
// frees raw.
struct MaskBuffer {
  u8* raw;        // the allocation
  u8* plane;      // raw rounded up to a multiple of 8; width x height bytes, rows top-down
  u32 width;
  u32 height;
};

// Frame frameNumber of a picture (frame 1 may come from its PNG stand-in)
// with a tone mode into slot. Fails on an odd width (the slot keeps the
// surface just made).
int LoadImageToSlot(const char* name, int slot, int frameNumber, const char* archive, int toneMode);  // 1/0
// As LoadImageToSlot with tone mode 0, also giving the frame's record (with its
// stored placement) and depth; odd widths are accepted.
int LoadImageToSlotWithRect(const char* name, int slot, int frameNumber, ZelFrameRecord* record,
                            u32* bitsPerPixel, const char* archive);
// Frame 1 into slot, then for each set bit k of overlayBits frame k + 2 laid
// over it at its placement (pure green transparent where its record asks).
int LoadImageWithOverlays(int slot, u32 overlayBits, const char* archive, const char* name, int toneMode);  // 1/0
// Frame frameNumber of a picture (frame 1 may come from its PNG stand-in) as
// new B, G, R planes, touching no slot: what the slot loaders decode, safe on
// a picture-job worker. Returns the allocation to free (*planes points into
// it) with the frame's record, or null.
u8* DecodeFramePlanes(const char* name, const char* archive, int frameNumber, int toneMode,
                      ZelFrameRecord* record, u32* bitsPerPixel, u8** planes);
// A frame loaded into its slot on a picture-job worker: the slot is made at
// once at the frame's stored size (pictures many and large need not hold up
// the main thread), the picture is decoded and converted into it by the
// worker. Nothing may read or write the slot until FinishSlotPictureJob.
struct SlotPictureJob {
  const char* name;     // both kept alive by the caller until the finish
  const char* archive;
  int slot;
  int frame;
  ZelFrameRecord record;  // the frame's stored record (placement kept)
  HostSurface* surface;
  bool ok;
  int ticket;
  bool started;
};
// record: the frame's stored record, as ReadZelFrameInfo gives it.
// refuseOddWidth as LoadImageToSlot. 0 (nothing started) when the slot
// cannot be made or an odd width is refused.
int StartSlotPictureJob(SlotPictureJob* job, const char* name, const char* archive, int frameNumber, int slot,
                        const ZelFrameRecord& record, int refuseOddWidth);
// Frames 1 to count of one picture into slots firstSlot onward, each as
// StartSlotPictureJob (frame 1 may be a PNG stand-in; the others' records are
// read through one opening), records[k] getting frame k + 1's stored record.
// Stops at the first frame whose record cannot be read or whose slot cannot
// be made; returns how many were started, in order.
int StartFramePictureJobs(SlotPictureJob* jobs, int count, const char* name, const char* archive, int firstSlot,
                          ZelFrameRecord* records);
// Waits for a started job: 1 when the picture is in its slot (with its
// colour key and source recorded, as LoadImageToSlot leaves it), else 0.
int FinishSlotPictureJob(SlotPictureJob* job);
// An 8-bit frame into a new aligned buffer; width and height may be null.
int LoadMaskBuffer(const char* archive, const char* name, int frameNumber, u8** raw, u8** plane, u32* width,
                   u32* height);
// The bits of a ".fil" file into buffer, which holds bufferBytes; the file's
// width and height must give exactly ((width + 7) / 8) x height bytes, and they
// must fit.
int ReadFilterFile(const char* name, const char* archive, u8* buffer, size_t bufferBytes);
