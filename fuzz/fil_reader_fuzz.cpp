/*
 * Reads the input as a filter stream into a 64 KiB buffer that is kept from run to run.
 */
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_stream.h"
#include "platform/files/image_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArcStream s;
  if (!OpenFuzzStream(data, size, &s)) return 0;
  static std::vector<u8> bits(64 * 1024);
  u32 w = 0, h = 0;
  ReadFilterStream(&s, bits.data(), bits.size(), &w, &h);
  ArcCloseEntry(&s);
  return 0;
}
