// The sample story's chip pictures: "demo-chips DIR" reads the yes/no
// questions already drawn into DIR ("yesno1.zel" to "yesno7.zel" with their
// masks) and writes each as "YesNoN.zom", its frames with the mask as their
// alpha and their placement kept, so that a question asked while the chip
// transition runs looks and answers as the flat one does; and "tdfilt.zom",
// the veil the chip box is drawn over.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/zel_reader.h"
#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "screens/yes_no_kinds.h"
#include "tools/asset_command.h"

namespace {

// The veil's colour and opacity. The chip code stretches a chip's first
// tile, all 256x256 texels of it, over the screen: the veil fills that tile
// whole, or only its corner of the screen would be veiled.
constexpr u32 kVeilSide = 256;
constexpr u8 kVeilAlpha = 150, kVeilRed = 10, kVeilGreen = 12, kVeilBlue = 30;

bool WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  return HostWriteFileAtomic(path, bytes.data(), bytes.size());
}

// Frame k (from 1) of a picture file with its record, as B, G, R planes or
// as an 8-bit plane; false when it cannot be read.
bool ReadFrame(const std::string& path, int k, bool mask, ZelFrameRecord* rec, std::vector<u8>* out) {
  ArcStream s;
  if (!OpenHostFile(path, &s)) return false;
  u32 bits = 0;
  bool ok = ReadZelFrameInfoStream(&s, rec, &bits, k) != 0;
  if (ok) {
    out->assign(size_t(rec->width) * rec->height * (mask ? 1 : 3), 0);
    ok = mask ? ReadZelMaskPlaneStream(&s, rec, out->data(), out->size(), k, 0) != 0
              : DecodeZelImageStream(&s, rec, out->data(), out->size(), k, 0) != 0;
  }
  ArcCloseEntry(&s);
  return ok;
}

// Frame k of the picture with frame k of the mask as alpha; false (with a
// message) when either is missing or their sizes differ.
bool ChipFrame(const std::string& picture, const std::string& mask, int k, ZelWriteFrame* out) {
  ZelFrameRecord rec{}, maskRec{};
  std::vector<u8> bgr, alpha;
  if (!ReadFrame(picture, k, false, &rec, &bgr) || !ReadFrame(mask, k, true, &maskRec, &alpha) ||
      maskRec.width != rec.width || maskRec.height != rec.height) {
    fprintf(stderr, "demo-chips: frame %d of %s or of its mask cannot be read, or their sizes differ\n", k,
            picture.c_str());
    return false;
  }
  const size_t pixels = size_t(rec.width) * rec.height;
  const std::vector<u8> rgb = RgbFromPlanes(bgr.data(), rec.width, rec.height);
  std::vector<u8> rgba(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) rgba[i * 4 + size_t(c)] = rgb[i * 3 + size_t(c)];
    rgba[i * 4 + 3] = alpha[i];
  }
  *out = ZelWriteFrame{rec.width, rec.height, rec.x, rec.y, 0, PlanesFromRgba(rgba.data(), rec.width, rec.height), {}};
  return true;
}

int DemoChips(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-chips DIR\n");
    return 2;
  }
  const std::string& dir = args[0];
  std::vector<u8> bytes;
  std::string error;
  for (int kind = kYesNoOverwrite; kind <= kYesNoResetSettings; ++kind) {
    const std::string base = dir + "/yesno" + std::to_string(kind);
    // The box, the two buttons and the two selected buttons.
    std::vector<ZelWriteFrame> frames(5);
    for (int k = 1; k <= 5; ++k)
      if (!ChipFrame(base + ".zel", base + ".msk", k, &frames[size_t(k - 1)])) return 1;
    if (!ZelBuild("ZOMF", 32, frames, &bytes, &error) ||
        !WriteFile(dir + "/YesNo" + std::to_string(kind) + ".zom", bytes)) {
      fprintf(stderr, "demo-chips: cannot write YesNo%d.zom into %s %s\n", kind, dir.c_str(), error.c_str());
      return 1;
    }
  }
  std::vector<u8> veil(size_t(kVeilSide) * kVeilSide * 4);
  for (size_t i = 0; i < veil.size(); i += 4) {
    veil[i] = kVeilRed;
    veil[i + 1] = kVeilGreen;
    veil[i + 2] = kVeilBlue;
    veil[i + 3] = kVeilAlpha;
  }
  if (!ZelBuild("ZOMF", 32, {ZelWriteFrame{kVeilSide, kVeilSide, 0, 0, 0, PlanesFromRgba(veil.data(), kVeilSide, kVeilSide), {}}},
                &bytes, &error) ||
      !WriteFile(dir + "/tdfilt.zom", bytes)) {
    fprintf(stderr, "demo-chips: cannot write tdfilt.zom into %s %s\n", dir.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-chips", "DIR  the chip yes/no boxes (YesNoN.zom) from DIR's yesnoN.zel and masks, and tdfilt.zom",
                   DemoChips);
