#include <cstdint>
#include <vector>

#include "fuzz/fuzz_stream.h"
#include "platform/files/zel_reader.h"

// The picture and mask decoders over any ".zel" bytes; tone modes from the
// first frame's record give the tone code a turn too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArcStream s;
  if (!OpenFuzzStream(data, size, &s)) return 0;
  static std::vector<u8> planes(64 * 1024 * 3);
  int tone = size > 1 ? data[size - 1] % 22 : 0;
  for (int frame = 1; frame <= 3; ++frame) {
    ZelFrameRecord rec;
    DecodeZelImageStream(&s, &rec, planes.data(), planes.size(), frame, tone);
    ReadZelMaskPlaneStream(&s, &rec, planes.data(), planes.size() / 3, frame, tone);
  }
  ArcCloseEntry(&s);
  return 0;
}
