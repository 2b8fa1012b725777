/*
 * Looks up pictures and masks by name and decodes one frame into separate byte planes. The by-name
 * frame readers open the entry, hand it to the matching stream function and close it whatever the
 * outcome; the stream functions leave it open for their caller. Each stream function reads the
 * header, then the checked record, and fills the caller's record only once everything has
 * succeeded. For frame 1 a PNG of the same name is tried first, except for masks.
 */
#include "platform/files/zel_reader.h"

#include <cstdlib>
#include <cstring>

#include "platform/files/image_tone.h"
#include "platform/files/png_image.h"

namespace {

// An 8-bit file carries a palette before each frame's data; the loader
// readers decide by the depth alone.
int HasPalettes(const ZelHeader& h) { return h.bitsPerPixel == 8; }

// Frame 1 from its PNG stand-in, decoded into planes; 0 when there is none
// or it is not usable.
int DecodePngStandIn(const char* name, const char* archive, ZelFrameRecord* record, u8* planes,
                     size_t planesBytes) {
  char pngName[kPathBytes];
  if (!PngNameFor(name, pngName, sizeof pngName)) return 0;
  PngImage img;
  OpenPngImage(archive, &img, pngName, 0);
  int ok = img.error == 0 && CopyPngToPlanes(&img, planes, planesBytes);
  if (ok) *record = ZelFrameRecord{img.width, img.height, 0, 0, 0, 0};
  ClosePngImage(&img);
  return ok;
}

}  // namespace

int PngNameFor(const char* name, char* out, size_t outBytes) {
  if (!name) return 0;
  const char* dot = strrchr(name, '.');
  size_t stem = dot ? size_t(dot - name) : strlen(name);
  // The 5 is ".png" with its terminator: "abc.zel" has a stem of 3 and needs 8 bytes.
  if (stem + 5 > outBytes) return 0;
  memcpy(out, name, stem);
  memcpy(out + stem, ".png", 5);
  return 1;
}

u16 CountZelFrames(const char* name, const char* archive) {
  ArcStream s;
  if (!OpenLoaderEntry(archive, name, &s)) return 0;
  ZelHeader h;
  // The magic is compared only after a successful read, because h is uninitialised until then.
  u16 n = (ZelReadHeader(&s, &h) && memcmp(h.magic, "ZELF", 4) == 0) ? h.frameCount : 0;
  ArcCloseEntry(&s);
  return n;
}

int ReadZelFrameInfo(const char* name, const char* archive, ZelFrameRecord* record, u32* bitsPerPixel,
                     int frameNumber, int noPng) {
  if (frameNumber == 1 && !noPng) {
    char pngName[kPathBytes];
    if (PngNameFor(name, pngName, sizeof pngName)) {
      PngImage img;
      OpenPngImage(archive, &img, pngName, 1);
      int ok = img.error == 0;
      if (ok) {
        *record = ZelFrameRecord{img.width, img.height, 0, 0, 0, 0};
        *bitsPerPixel = 24;
      }
      ClosePngImage(&img);
      if (ok) return 1;
    }
  }
  // Only frame 1 can come from a PNG, so a bad number is refused here, before the entry is opened.
  if (frameNumber < 1) return 0;
  ArcStream s;
  if (!OpenLoaderEntry(archive, name, &s)) return 0;
  int ok = ReadZelFrameInfoStream(&s, record, bitsPerPixel, frameNumber);
  ArcCloseEntry(&s);
  return ok;
}

int ReadZelFrameInfoStream(ArcStream* s, ZelFrameRecord* record, u32* bitsPerPixel, int frameNumber) {
  ZelHeader h;
  ZelFrameRecord rec;
  u64 dataOffset = 0;
  // frameNumber is tested before the subtraction, as 0 would turn into the unsigned index
  // 4294967295. The header must be read before its depth can choose one plane or three.
  if (frameNumber < 1 || !ZelReadHeader(s, &h) || memcmp(h.magic, "ZELF", 4) != 0 ||
      !ZelReadFrameRecord(s, h, u32(frameNumber - 1), HasPalettes(h), h.bitsPerPixel == 8 ? 1 : 3, &rec,
                          &dataOffset))
    return 0;
  *record = rec;
  *bitsPerPixel = h.bitsPerPixel;
  return 1;
}

int ReadZelMaskPlaneStream(ArcStream* s, ZelFrameRecord* record, u8* plane, size_t planeBytes, int frameNumber,
                           int toneMode) {
  ZelHeader h;
  ZelFrameRecord rec;
  u64 dataOffset = 0;
  if (frameNumber < 1 || !ZelReadHeader(s, &h) || h.bitsPerPixel != 8) return 0;
  if (!ZelReadFrameRecord(s, h, u32(frameNumber - 1), 1, 1, &rec, &dataOffset)) return 0;
  size_t n = size_t(rec.width) * rec.height;
  // The palette is stepped over and the raw indices become the mask levels. With a grey palette,
  // where entry i is i, i, i, index and level are the same.
  if (n > planeBytes || !ZelDecodeData(s, dataOffset + kZelPaletteBytes, rec.dataSize, plane, n)) return 0;
  ApplyMaskTone(toneMode, rec.width, rec.height, plane);
  *record = rec;
  return 1;
}

int DecodeZelImageStream(ArcStream* s, ZelFrameRecord* record, u8* planes, size_t planesBytes, int frameNumber,
                         int toneMode) {
  ZelHeader h;
  ZelFrameRecord rec;
  u64 dataOffset = 0;
  if (frameNumber < 1 || !ZelReadHeader(s, &h)) return 0;
  const int paletted = HasPalettes(h);
  if (!ZelReadFrameRecord(s, h, u32(frameNumber - 1), paletted, paletted ? 1 : 3, &rec, &dataOffset)) return 0;
  size_t n = size_t(rec.width) * rec.height;
  // CheckRecord caps n at 2^25, so n * 3 cannot overflow.
  if (n * 3 > planesBytes) return 0;
  if (paletted) {
    u8 palette[kZelPaletteBytes];
    // The indices need a buffer of their own, since each one spreads into three planes. n is never
    // 0 here because CheckRecord refuses empty frames.
    u8* indices = static_cast<u8*>(malloc(n));
    int ok = indices && ArcReadAt(s, dataOffset, palette, sizeof palette) &&
             ZelDecodeData(s, dataOffset + kZelPaletteBytes, rec.dataSize, indices, n);
    if (ok) {
      for (size_t i = 0; i < n; ++i) {
        // An index is one byte, so the furthest entry starts at 4 * 255 = 1020 and no index can
        // leave the 1,024-byte palette. With n = 4, pixel 1 of index 2 reads bytes 8 to 10 and
        // writes planes[1], planes[5] and planes[9].
        const u8* e = palette + 4 * indices[i];
        planes[i] = e[0];
        planes[n + i] = e[1];
        planes[2 * n + i] = e[2];
      }
    }
    free(indices);
    if (!ok) return 0;
  } else if (!ZelDecodeData(s, dataOffset, rec.dataSize, planes, n * 3)) {
    return 0;
  }
  // The tone runs on the finished B, G, R planes, so paletted and 24-bit frames are treated alike.
  ApplyPictureTone(toneMode, rec.width, rec.height, planes);
  *record = rec;
  return 1;
}

int ReadZelMaskPlane(const char* name, const char* archive, ZelFrameRecord* record, u8* plane, size_t planeBytes,
                     int frameNumber, int toneMode) {
  ArcStream s;
  if (!OpenLoaderEntry(archive, name, &s)) return 0;
  int ok = ReadZelMaskPlaneStream(&s, record, plane, planeBytes, frameNumber, toneMode);
  ArcCloseEntry(&s);
  return ok;
}

int DecodeZelImage(const char* name, const char* archive, ZelFrameRecord* record, u8* planes, size_t planesBytes,
                   int frameNumber, int toneMode) {
  // A PNG that does not open or does not copy into planes is no error; the entry itself is then
  // decoded.
  if (frameNumber == 1 && DecodePngStandIn(name, archive, record, planes, planesBytes)) {
    // The PNG path bypasses DecodeZelImageStream, which applies the tone for the other path, so it
    // is applied here.
    ApplyPictureTone(toneMode, record->width, record->height, planes);
    return 1;
  }
  ArcStream s;
  if (!OpenLoaderEntry(archive, name, &s)) return 0;
  int ok = DecodeZelImageStream(&s, record, planes, planesBytes, frameNumber, toneMode);
  ArcCloseEntry(&s);
  return ok;
}
