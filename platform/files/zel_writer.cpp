/*
 * Builds complete picture and bit-row files in memory, and converts between interleaved pixels and
 * the byte planes that pictures store. ZelBuild checks and compresses all frames before it writes
 * anything, then lays out header, records and data in frame order, because a reader finds a frame
 * only by adding up the sizes before it. When either builder fails, it sets error and leaves out
 * untouched. The plane converters check nothing: their input must hold width x height whole
 * pixels.
 */
#include "platform/files/zel_writer.h"

#include <cstring>

#include "platform/files/byte_order.h"
#include "platform/files/lzss.h"

bool ZelBuild(const char magic[4], u16 bitsPerPixel, const std::vector<ZelWriteFrame>& frames,
              std::vector<u8>* out, std::string* error) {
  const bool zom = memcmp(magic, "ZOMF", 4) == 0;
  if (!zom && memcmp(magic, "ZELF", 4) != 0) {
    *error = "magic must be ZELF or ZOMF";
    return false;
  }
  // The header keeps the frame count in 16 bits.
  if (frames.empty() || frames.size() > 0xFFFF) {
    *error = "a file holds 1 to 65535 frames";
    return false;
  }
  const bool paletted = !zom && bitsPerPixel == 8;
  const u32 planes = zom ? 4 : paletted ? 1 : 3;
  std::vector<std::vector<u8>> streams;
  for (const ZelWriteFrame& f : frames) {
    // These are the limits CheckRecord applies on reading, so a frame beyond them could be written
    // but not read back.
    if (f.width == 0 || f.height == 0 || f.width > kMaxPictureSide || f.height > kMaxPictureSide ||
        u64(f.width) * f.height > kMaxPicturePixels) {
      *error = "frame too large: " + std::to_string(f.width) + " x " + std::to_string(f.height) +
               " (the reader takes at most " + std::to_string(kMaxPictureSide) + " per side and " +
               std::to_string(kMaxPicturePixels) + " pixels)";
      return false;
    }
    if (f.planes.size() != size_t(f.width) * f.height * planes) {
      *error = "frame planes do not match the frame's size";
      return false;
    }
    if (paletted && f.palette.size() != kZelPaletteBytes) {
      *error = "an 8-bit frame needs a palette of 1,024 bytes";
      return false;
    }
    // All streams are made before the output starts, because the records precede the data and hold
    // each compressed size.
    streams.emplace_back();
    LzssEncode(f.planes.data(), f.planes.size(), &streams.back());
  }
  out->assign(4, 0);
  memcpy(out->data(), magic, 4);
  out->push_back(u8(frames.size()));
  out->push_back(u8(frames.size() >> 8));
  out->push_back(u8(bitsPerPixel));
  out->push_back(u8(bitsPerPixel >> 8));
  for (size_t i = 0; i < frames.size(); ++i) {
    const ZelWriteFrame& f = frames[i];
    AppendU32(out, f.width);
    AppendU32(out, f.height);
    AppendU32(out, u32(f.x));
    AppendU32(out, u32(f.y));
    AppendU32(out, f.greenKey);
    // This counts the LZSS bytes alone; the readers add the 1,024 palette bytes themselves.
    AppendU32(out, u32(streams[i].size()));
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    if (paletted) out->insert(out->end(), frames[i].palette.begin(), frames[i].palette.end());
    out->insert(out->end(), streams[i].begin(), streams[i].end());
  }
  return true;
}

bool FilBuild(u32 width, u32 height, const std::vector<u8>& bits, std::vector<u8>* out, std::string* error) {
  // Rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes, so 3 rows need 6.
  if (width == 0 || height == 0 || bits.size() != size_t((width + 7) / 8) * height) {
    *error = "bit rows do not match the size";
    return false;
  }
  std::vector<u8> stream;
  LzssEncode(bits.data(), bits.size(), &stream);
  out->clear();
  AppendU32(out, width);
  AppendU32(out, height);
  AppendU32(out, u32(stream.size()));
  out->insert(out->end(), stream.begin(), stream.end());
  return true;
}

// Two pixels R0 G0 B0 R1 G1 B1 become B0 B1 G0 G1 R0 R1.
std::vector<u8> PlanesFromRgb(const u8* rgb, u32 width, u32 height) {
  size_t n = size_t(width) * height;
  std::vector<u8> p(n * 3);
  for (size_t i = 0; i < n; ++i) {
    p[i] = rgb[3 * i + 2];
    p[n + i] = rgb[3 * i + 1];
    p[2 * n + i] = rgb[3 * i];
  }
  return p;
}

// Alpha moves from last to first: one pixel 10, 20, 30, 255 becomes 255, 10, 20, 30.
std::vector<u8> PlanesFromRgba(const u8* rgba, u32 width, u32 height) {
  size_t n = size_t(width) * height;
  std::vector<u8> p(n * 4);
  for (size_t i = 0; i < n; ++i) {
    p[i] = rgba[4 * i + 3];
    p[n + i] = rgba[4 * i];
    p[2 * n + i] = rgba[4 * i + 1];
    p[3 * n + i] = rgba[4 * i + 2];
  }
  return p;
}

std::vector<u8> RgbFromPlanes(const u8* planes, u32 width, u32 height) {
  size_t n = size_t(width) * height;
  std::vector<u8> rgb(n * 3);
  for (size_t i = 0; i < n; ++i) {
    rgb[3 * i] = planes[2 * n + i];
    rgb[3 * i + 1] = planes[n + i];
    rgb[3 * i + 2] = planes[i];
  }
  return rgb;
}

// Undoes PlanesFromRgba, so alpha returns from the first plane to the last byte of each pixel.
std::vector<u8> RgbaFromArgbPlanes(const u8* planes, u32 width, u32 height) {
  size_t n = size_t(width) * height;
  std::vector<u8> rgba(n * 4);
  for (size_t i = 0; i < n; ++i) {
    rgba[4 * i] = planes[n + i];
    rgba[4 * i + 1] = planes[2 * n + i];
    rgba[4 * i + 2] = planes[3 * n + i];
    rgba[4 * i + 3] = planes[i];
  }
  return rgba;
}

// The fourth byte of each entry stays 0, as the vector starts out zeroed.
std::vector<u8> GreyPalette() {
  std::vector<u8> p(kZelPaletteBytes);
  for (int i = 0; i < 256; ++i) p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = u8(i);
  return p;
}
