// Picture sub-commands of kelt-asset: PNG to ".zel", ".msk", ".zom" and
// ".fil", and any frame back to PNG.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/files/byte_order.h"
#include "platform/files/image_loading.h"
#include "platform/files/png_file.h"
#include "platform/files/zel_chip_reader.h"
#include "platform/files/zel_reader.h"
#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "tools/asset_command.h"

namespace {

int Usage(const char* text) {
  fprintf(stderr, "usage: kelt-asset %s\n", text);
  return 2;
}

// "PICTURE.png[@X,Y[,key]]": a frame's picture, placement and green key.
struct FrameArg {
  std::string path;
  i32 x = 0, y = 0;
  u32 greenKey = 0;
};

bool ParseFrameArg(const std::string& arg, FrameArg* out) {
  size_t at = arg.rfind('@');
  out->path = arg.substr(0, at);
  if (at == std::string::npos) return true;
  std::vector<std::string> parts;
  // The added comma closes the last part, so the loop needs no special case for it. A trailing
  // comma in the argument, as in "10,20,", makes a third, empty part, which is refused because it
  // is not "key".
  std::string rest = arg.substr(at + 1) + ",";
  for (size_t p = 0, c; (c = rest.find(',', p)) != std::string::npos; p = c + 1) parts.push_back(rest.substr(p, c - p));
  long x = 0, y = 0;
  if (parts.size() < 2 || parts.size() > 3 || !ParseStrictInt(parts[0], INT32_MIN, INT32_MAX, &x) ||
      !ParseStrictInt(parts[1], INT32_MIN, INT32_MAX, &y) || (parts.size() == 3 && parts[2] != "key"))
    return false;
  out->x = i32(x);
  out->y = i32(y);
  out->greenKey = parts.size() == 3 ? 1 : 0;
  return true;
}

// Fills three parallel lists: index i in frames, pixels and sizes describes the same picture.
// channels is the number of bytes per pixel the caller will work with: 1 for grey, 3 for RGB, 4
// for RGBA. An empty list also gives false, but without a message, so callers check the argument
// count first.
bool ReadFrames(const std::vector<std::string>& args, size_t first, int channels, std::vector<FrameArg>* frames,
                std::vector<std::vector<u8>>* pixels, std::vector<std::pair<u32, u32>>* sizes) {
  for (size_t i = first; i < args.size(); ++i) {
    FrameArg f;
    if (!ParseFrameArg(args[i], &f)) {
      fprintf(stderr, "bad frame argument %s (PICTURE.png[@X,Y[,key]])\n", args[i].c_str());
      return false;
    }
    u32 w = 0, h = 0;
    std::vector<u8> px;
    std::string why;
    if (!ReadPngFile(f.path, channels, &w, &h, &px, &why)) {
      fprintf(stderr, "cannot read the picture %s: %s\n", f.path.c_str(), why.c_str());
      return false;
    }
    frames->push_back(f);
    pixels->push_back(std::move(px));
    sizes->push_back({w, h});
  }
  return !frames->empty();
}

// Returns an exit status, not a bool: 0 is success, and the commands return it directly.
int WriteOut(const std::string& path, const std::vector<u8>& bytes) {
  if (!HostWriteFileAtomic(path, bytes.data(), bytes.size())) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int Build(const char* magic, u16 bpp, const std::string& out, const std::vector<ZelWriteFrame>& frames) {
  std::vector<u8> bytes;
  std::string error;
  if (!ZelBuild(magic, bpp, frames, &bytes, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return WriteOut(out, bytes);
}

// A palette of the colours of an RGB picture; false past 256 colours.
bool PaletteOf(const std::vector<u8>& rgb, std::vector<u8>* palette, std::vector<u8>* indices) {
  // Maps a colour packed as 0xRRGGBB to its palette index; indices are given in order of first
  // appearance.
  std::map<u32, u8> seen;
  // 256 entries of four bytes in the order blue, green, red and a fourth byte left 0. Entries no
  // colour takes stay 0.
  palette->assign(1024, 0);
  indices->resize(rgb.size() / 3);
  for (size_t i = 0; i < indices->size(); ++i) {
    u32 c = u32(rgb[3 * i]) << 16 | u32(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    auto it = seen.find(c);
    if (it == seen.end()) {
      // Tested only when a new colour turns up, so a picture with exactly 256 colours passes and
      // the 257th fails. It also keeps the index below within a u8.
      if (seen.size() == 256) return false;
      u8 n = u8(seen.size());
      it = seen.emplace(c, n).first;
      (*palette)[4 * n] = rgb[3 * i + 2];
      (*palette)[4 * n + 1] = rgb[3 * i + 1];
      (*palette)[4 * n + 2] = rgb[3 * i];
    }
    (*indices)[i] = it->second;
  }
  return true;
}

const char kZelUsage[] = "zel-encode [--8bit] OUT.zel PICTURE.png[@X,Y[,key]]...";

// first is the position of OUT.zel, so the pictures start at first + 1 and at least first + 2
// arguments are needed. All pictures are read and converted before the output is written; one bad
// picture leaves no partial file.
int ZelEncode(const std::vector<std::string>& args) {
  bool eight = !args.empty() && args[0] == "--8bit";
  size_t first = eight ? 1 : 0;
  if (args.size() < first + 2) return Usage(kZelUsage);
  std::vector<FrameArg> frames;
  std::vector<std::vector<u8>> pixels;
  std::vector<std::pair<u32, u32>> sizes;
  if (!ReadFrames(args, first + 1, 3, &frames, &pixels, &sizes)) return 1;
  std::vector<ZelWriteFrame> out;
  for (size_t i = 0; i < frames.size(); ++i) {
    ZelWriteFrame f{sizes[i].first, sizes[i].second, frames[i].x, frames[i].y, frames[i].greenKey, {}, {}};
    // Each frame gets a palette of its own, so the limit of 256 colours holds for each picture,
    // not for the whole file.
    if (eight) {
      if (!PaletteOf(pixels[i], &f.palette, &f.planes)) {
        fprintf(stderr, "%s has more than 256 colours\n", frames[i].path.c_str());
        return 1;
      }
    } else {
      f.planes = PlanesFromRgb(pixels[i].data(), f.width, f.height);
    }
    out.push_back(std::move(f));
  }
  return Build("ZELF", eight ? 8 : 24, args[first], out);
}

int MskEncode(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("msk-encode OUT.msk GREY.png[@X,Y]...");
  std::vector<FrameArg> frames;
  std::vector<std::vector<u8>> pixels;
  std::vector<std::pair<u32, u32>> sizes;
  if (!ReadFrames(args, 1, 1, &frames, &pixels, &sizes)) return 1;
  std::vector<ZelWriteFrame> out;
  // The grey values serve directly as the indices, with a grey palette beside them. A ",key"
  // suffix is accepted by the shared parser but has no effect here, as the key is written as 0.
  for (size_t i = 0; i < frames.size(); ++i)
    out.push_back({sizes[i].first, sizes[i].second, frames[i].x, frames[i].y, 0, pixels[i], GreyPalette()});
  return Build("ZELF", 8, args[0], out);
}

int ZomEncode(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("zom-encode OUT.zom RGBA.png...");
  std::vector<FrameArg> frames;
  std::vector<std::vector<u8>> pixels;
  std::vector<std::pair<u32, u32>> sizes;
  if (!ReadFrames(args, 1, 4, &frames, &pixels, &sizes)) return 1;
  std::vector<ZelWriteFrame> out;
  // Arguments go through the shared parser, so the "@X,Y[,key]" suffix works here too, although
  // the usage text leaves it out.
  for (size_t i = 0; i < frames.size(); ++i) {
    out.push_back({sizes[i].first, sizes[i].second, frames[i].x, frames[i].y, frames[i].greenKey,
                   PlanesFromRgba(pixels[i].data(), sizes[i].first, sizes[i].second), {}});
  }
  return Build("ZOMF", 32, args[0], out);
}

int FilEncode(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("fil-encode OUT.fil PICTURE.png  (pixels of grey 128 and up set their bit)");
  u32 w = 0, h = 0;
  std::vector<u8> grey;
  std::string why;
  if (!ReadPngFile(args[1], 1, &w, &h, &grey, &why)) {
    fprintf(stderr, "cannot read the picture %s: %s\n", args[1].c_str(), why.c_str());
    return 1;
  }
  // Each row starts on a new byte: a width of 10 takes 2 bytes, and the 6 spare bits stay 0.
  const u32 rowBytes = (w + 7) / 8;
  std::vector<u8> bits(size_t(rowBytes) * h, 0);
  // The leftmost pixel of a byte is its top bit. For x = 10 that is byte 1 and mask 0x80 >> 2 =
  // 0x20.
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x)
      if (grey[size_t(y) * w + x] >= 128) bits[size_t(y) * rowBytes + x / 8] |= u8(0x80 >> (x % 8));
  std::vector<u8> out;
  std::string error;
  if (!FilBuild(w, h, bits, &out, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return WriteOut(args[0], out);
}

}  // namespace

// On success the stream holds the open FILE and the caller must close it; on failure the message
// is already printed and *s is left empty.
bool OpenHostFile(const std::string& path, ArcStream* s) {
  *s = ArcStream{0, nullptr, 0};
  int err = 0;
  FILE* f = HostOpenReadStream(path, &err);
  if (!f) {
    fprintf(stderr, "cannot open %s: %s\n", path.c_str(), FileErrorText(err).c_str());
    return false;
  }
  fseeko(f, 0, SEEK_END);
  off_t size = ftello(f);
  // The sign is tested before the cast, since -1 from ftello would turn into a huge unsigned
  // number. The upper limit is there because the stream keeps its size in 32 bits.
  if (size < 0 || u64(size) > 0xFFFFFFFFu) {
    // The text is made before fclose, which may change errno.
    fprintf(stderr, "cannot open %s: %s\n", path.c_str(), FileErrorText(size < 0 ? errno : EFBIG).c_str());
    fclose(f);
    return false;
  }
  *s = ArcStream{u32(size), f, 0};
  return true;
}

namespace {

const char kDecodeUsage[] = "pic-decode [--indices] IN.zel|IN.msk|IN.zom FRAME OUT.png  (frames from 1)";

// Files with the magic "ZOMF" are decoded to four channels, everything else through planes to RGB,
// or to one channel with --indices. Both branches leave their result in out, channels, w and ht,
// and the PNG is written only when ok is set.
int PicDecode(const std::vector<std::string>& args) {
  bool indices = !args.empty() && args[0] == "--indices";
  size_t a = indices ? 1 : 0;
  if (args.size() != a + 3) return Usage(kDecodeUsage);
  long frameNumber = 0;
  // Users count frames from 1, but the readers that take an index count from 0, hence the frame -
  // 1 below.
  if (!ParseStrictInt(args[a + 1], 1, 65535, &frameNumber)) {
    fprintf(stderr, "pic-decode: bad frame number %s (1-65535)\n", args[a + 1].c_str());
    return 2;
  }
  int frame = int(frameNumber);
  ArcStream s;
  if (!OpenHostFile(args[a], &s)) return 1;
  ZelHeader h;
  if (!ZelReadHeader(&s, &h)) {
    ArcCloseEntry(&s);
    fprintf(stderr, "%s: not a picture file\n", args[a].c_str());
    return 1;
  }
  bool ok = false;
  std::vector<u8> out;
  int channels = 3;
  u32 w = 0, ht = 0;
  if (memcmp(h.magic, "ZOMF", 4) == 0) {
    ZelFile zf;
    OpenZelStream(&zf, &s);
    u32 key = 0;
    // If the file did not open or the frame has no size, ok stays false and the shared error
    // message below reports it.
    if (zf.error == 0 && frame >= 1 && GetZelFrameSize(&zf, u32(frame - 1), &w, &ht, &key)) {
      std::vector<u8> px(size_t(w) * ht * 4);
      // The masks put red in the lowest byte and alpha in the highest, which on a little-endian
      // machine gives the bytes R, G, B, A.
      const u32 rgba[4] = {0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
      ok = DecodeZelFrame(&zf, u32(frame - 1), rgba, px.data(), i32(w * 4), px.size(), nullptr, 32);
      out = std::move(px);
      channels = 4;
    }
    CloseZelFile(&zf);
  } else {
    // Zeroed first, because its width and height size the buffer below.
    ZelFrameRecord rec{};
    u64 dataOffset = 0;
    const int paletted = h.bitsPerPixel == 8;
    if (frame >= 1) ZelReadFrameRecord(&s, h, u32(frame - 1), paletted, paletted ? 1 : 3, &rec, &dataOffset);
    // Room for three planes in both modes. With --indices only the first plane is kept: for
    // 640x480 that is 307200 of the 921600 bytes.
    std::vector<u8> planes(size_t(rec.width) * rec.height * 3);
    if (indices) {
      ok = ReadZelMaskPlaneStream(&s, &rec, planes.data(), planes.size(), frame, 0);
      if (ok) out.assign(planes.begin(), planes.begin() + long(size_t(rec.width) * rec.height));
      channels = 1;
    } else {
      ok = DecodeZelImageStream(&s, &rec, planes.data(), planes.size(), frame, 0);
      if (ok) out = RgbFromPlanes(planes.data(), rec.width, rec.height);
    }
    w = rec.width;
    ht = rec.height;
    ArcCloseEntry(&s);
  }
  if (!ok) {
    fprintf(stderr, "%s: frame %d cannot be decoded\n", args[a].c_str(), frame);
    return 1;
  }
  if (!WritePngFile(args[a + 2], channels, w, ht, out.data())) {
    fprintf(stderr, "cannot write %s\n", args[a + 2].c_str());
    return 1;
  }
  return 0;
}

int FilDecode(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("fil-decode IN.fil OUT.png");
  ArcStream s;
  if (!OpenHostFile(args[0], &s)) return 1;
  // Zeroed, so that bytes the read does not fill count as 0.
  u8 head[8] = {0};
  // The size is read ahead of the real decoding because the bit buffer has to be allocated before
  // ReadFilterStream can fill it.
  ArcReadAt(&s, 0, head, sizeof head);
  u32 w = GetU32(head), h = GetU32(head + 4);
  // Comes before the allocation, so a damaged header cannot ask for an enormous buffer; an
  // oversized side makes both 0 and the buffer empty.
  if (w > kMaxPictureSide || h > kMaxPictureSide) w = h = 0;
  std::vector<u8> bits(size_t((w + 7) / 8) * h);
  bool ok = ReadFilterStream(&s, bits.data(), bits.size(), &w, &h);
  ArcCloseEntry(&s);
  if (!ok) {
    fprintf(stderr, "%s: not a readable filter file\n", args[0].c_str());
    return 1;
  }
  // Worked out only now, because ReadFilterStream was given w and h by address and may have set
  // them.
  const u32 rowBytes = (w + 7) / 8;
  std::vector<u8> grey(size_t(w) * h);
  // Reverses the packing of fil-encode. Only 0 and 255 come out, so a grey of 200 that was encoded
  // returns as 255.
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) grey[size_t(y) * w + x] = (bits[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
  return WritePngFile(args[1], 1, w, h, grey.data()) ? 0 : 1;
}

}  // namespace

KELT_ASSET_COMMAND("zel-encode", "[--8bit] OUT.zel PICTURE.png[@X,Y[,key]]...  frames of a picture (8-bit: palette of its colours)", ZelEncode);
KELT_ASSET_COMMAND("msk-encode", "OUT.msk GREY.png[@X,Y]...  8-bit mask frames from grey pictures", MskEncode);
KELT_ASSET_COMMAND("zom-encode", "OUT.zom RGBA.png...  four-channel chip pictures", ZomEncode);
KELT_ASSET_COMMAND("fil-encode", "OUT.fil PICTURE.png  one bit a pixel (grey 128 and up set)", FilEncode);
KELT_ASSET_COMMAND("pic-decode", "[--indices] IN FRAME OUT.png  a frame of a .zel/.msk/.zom back to PNG", PicDecode);
KELT_ASSET_COMMAND("fil-decode", "IN.fil OUT.png  a filter file as a black and white picture", FilDecode);
