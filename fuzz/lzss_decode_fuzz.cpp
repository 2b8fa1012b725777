#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/files/lzss.h"

// The first two bytes give the destination size; the rest is the stream. A
// decode must stay inside the destination, and what decodes must encode and
// decode back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t cap = size_t(data[0]) | size_t(data[1]) << 8;
  std::vector<u8> out(cap);
  i64 n = LzssDecode(data + 2, size - 2, out.data(), out.size());
  if (n > i64(cap)) abort();
  if (n > 0) {
    std::vector<u8> stream;
    std::vector<u8> back(static_cast<size_t>(n));
    LzssEncode(out.data(), size_t(n), &stream);
    if (LzssDecode(stream.data(), stream.size(), back.data(), back.size()) != n) abort();
    for (i64 i = 0; i < n; ++i)
      if (back[size_t(i)] != out[size_t(i)]) abort();
  }
  return 0;
}
