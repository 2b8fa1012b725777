#include <cstdint>
#include <vector>

#include "fuzz/fuzz_stream.h"
#include "platform/files/zel_chip_reader.h"

// The chip reader over any bytes: open, then every frame into 16-, 32- and
// 8-bit destinations of a fixed size, with and without a source rectangle.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArcStream s;
  if (!OpenFuzzStream(data, size, &s)) return 0;
  ZelFile zf;
  OpenZelStream(&zf, &s);
  if (zf.error == 0) {
    static const u32 masks[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    static std::vector<u8> dst(256 * 256 * 4);
    for (u32 i = 0; i < zf.frameCount && i < 4; ++i) {
      u32 w, h, key;
      GetZelFrameSize(&zf, i, &w, &h, &key);
      Rect r{1, 2, 300, 300};
      DecodeZelFrame(&zf, i, masks, dst.data(), 256 * 4, dst.size(), &r, 32);
      DecodeZelFrame(&zf, i, masks, dst.data(), 256 * 2, dst.size(), nullptr, 16);
      DecodeZelFrame(&zf, i, masks, dst.data(), 256, dst.size(), nullptr, 8);
    }
  }
  CloseZelFile(&zf);
  return 0;
}
