/*
 * Opens a multi-frame picture and decodes one frame at a time into a caller's surface. Opening
 * reads the header and frame records and fixes the type; sizes can then be asked for and frames
 * decoded until CloseZelFile. Frame data is read from the still open stream on each decode. 8-bit
 * ZELF frames are copied as palette indices, ZOMF frames are packed from four planes by channel
 * masks, and 24-bit ZELF files open but are not decoded here.
 */
#include "platform/files/zel_chip_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

// A zero mask gives 31, which does no harm, since the shifted value is then masked to zero.
u32 LowestBit(u32 mask) {
  u32 s = 0;
  while (s < 31 && !(mask & (1u << s))) ++s;
  return s;
}

}  // namespace

// Takes over the stream and blanks the caller's copy, so that only f closes it. The error paths
// here release nothing, so CloseZelFile is due after a failed open too.
void OpenZelStream(ZelFile* f, ArcStream* stream) {
  memset(f, 0, sizeof *f);
  f->stream = *stream;
  *stream = ArcStream{0, nullptr, 0};
  if (!f->stream.file) {
    f->error = -1;
    return;
  }
  f->entrySize = f->stream.size;
  ZelHeader h;
  if (!ZelReadHeader(&f->stream, &h)) {
    f->error = -3;
    return;
  }
  memcpy(&f->magic, h.magic, 4);
  f->frameCount = h.frameCount;
  f->bitsPerPixel = h.bitsPerPixel;
  if (memcmp(h.magic, "ZOMF", 4) == 0) f->type = kZelTypeZomf;
  else if (memcmp(h.magic, "ZELF", 4) == 0) f->type = h.bitsPerPixel == 8 ? kZelTypeZelf8 : kZelTypeZelf24;
  else {
    f->error = -3;
    return;
  }
  if (h.frameCount == 0) {
    f->error = -3;
    return;
  }
  f->records = static_cast<ZelFrameRecord*>(calloc(h.frameCount, sizeof(ZelFrameRecord)));
  if (!f->records) {
    f->error = -2;
    return;
  }
  const int paletted = f->type == kZelTypeZelf8;
  const u32 planes = f->type == kZelTypeZomf ? 4 : paletted ? 1 : 3;
  // Every record must hold together now, so that decoding needs no checks
  // beyond the ones of its own data.
  if (!ZelReadRecords(&f->stream, h, paletted, planes, f->records, &f->dataStart)) f->error = -3;
}

void OpenZelFile(ZelFile* f, const char* entry, const char* archive) {
  ArcStream s;
  ArcOpenEntry(archive, &s, entry, nullptr);
  OpenZelStream(f, &s);
}

void CloseZelFile(ZelFile* f) {
  free(f->records);
  f->records = nullptr;
  ArcCloseEntry(&f->stream);
}

int GetZelFrameSize(const ZelFile* f, u32 index, u32* width, u32* height, u32* greenKey) {
  if (!f->records || index >= f->frameCount) return 0;
  *width = f->records[index].width;
  *height = f->records[index].height;
  if (greenKey) *greenKey = f->records[index].greenKey;
  return 1;
}

int DecodeZelFrame(ZelFile* f, u32 index, const u32 channelMasks[4], u8* dst, i32 pitch, size_t dstBytes,
                   Rect* sourceRect, int dstBpp) {
  if (!f->records || f->error != 0 || index >= f->frameCount || !dst || !f->stream.file || pitch <= 0) return 0;
  if (f->type == kZelTypeZelf24) return 0;
  if (f->type == kZelTypeZelf8 && dstBpp != 8) return 0;
  if (f->type == kZelTypeZomf && dstBpp != 16 && dstBpp != 32) return 0;
  const ZelFrameRecord& rec = f->records[index];
  Rect r{0, 0, i32(rec.width), i32(rec.height)};
  if (sourceRect) {
    // The right and bottom edges are trimmed in the caller's rectangle too; a negative left or top
    // is raised only in the local copy.
    if (sourceRect->right > i32(rec.width)) sourceRect->right = i32(rec.width);
    if (sourceRect->bottom > i32(rec.height)) sourceRect->bottom = i32(rec.height);
    r = *sourceRect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
  }
  // Nothing to draw counts as success. Past this line rows and cols are at least 1, so rows - 1
  // cannot wrap.
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  const u32 bytesPerPixel = u32(dstBpp) / 8;
  const u64 rows = u64(r.bottom - r.top), cols = u64(r.right - r.left);
  // The last row needs no full pitch: 10 rows of 16 pixels at 2 bytes with a pitch of 64 need 9 *
  // 64 + 32 = 608 bytes.
  if ((rows - 1) * u64(pitch) + cols * bytesPerPixel > dstBytes) return 0;
  if (cols * bytesPerPixel > u64(pitch)) return 0;

  const int paletted = f->type == kZelTypeZelf8;
  const u32 planes = paletted ? 1 : 4;
  u64 offset = f->dataStart;
  // Frames lie one after another, each 8-bit one behind its own palette: frame 2 starts after
  // three palettes and two data blocks.
  for (u32 i = 0; i < index; ++i) offset += (paletted ? kZelPaletteBytes : 0) + u64(f->records[i].dataSize);
  if (paletted) offset += kZelPaletteBytes;
  const size_t n = size_t(rec.width) * rec.height;
  u8* data = static_cast<u8*>(malloc(n * planes));
  if (!data) return 0;
  if (!ZelDecodeData(&f->stream, offset, rec.dataSize, data, n * planes)) {
    free(data);
    return 0;
  }
  if (paletted) {
    for (i32 y = r.top; y < r.bottom; ++y)
      memcpy(dst + size_t(y - r.top) * size_t(pitch), data + size_t(y) * rec.width + size_t(r.left), size_t(cols));
  } else {
    u32 shift[4];
    for (int k = 0; k < 4; ++k) shift[k] = LowestBit(channelMasks[k]);
    for (i32 y = r.top; y < r.bottom; ++y) {
      u8* row = dst + size_t(y - r.top) * size_t(pitch);
      for (i32 x = r.left; x < r.right; ++x) {
        size_t at = size_t(y) * rec.width + size_t(x);
        u32 v = 0;
        if (dstBpp == 32) {
          for (int k = 0; k < 4; ++k) v |= (u32(data[k * n + at]) << shift[k]) & channelMasks[k];
          memcpy(row + size_t(x - r.left) * 4, &v, 4);
        } else {
          // Keeps the top four bits of each channel: 0xAB under the mask 0x0F00 becomes 0x0A00.
          for (int k = 0; k < 4; ++k) v |= ((u32(data[k * n + at]) >> 4) << shift[k]) & (channelMasks[k] & 0xFFFF);
          u16 p = u16(v);
          memcpy(row + size_t(x - r.left) * 2, &p, 2);
        }
      }
    }
  }
  free(data);
  return 1;
}
