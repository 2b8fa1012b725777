#include "screens/save_format.h"

#include <cstring>

#include "platform/files/byte_order.h"
#include "platform/files/lzss.h"
#include "script/vm/script_file.h"

namespace {

// One capture is often saved more than once (several slots from one visit to
// the save screen): its compressed stream is kept, and made again only for
// other pixels.
struct CompressedThumbnail {
  std::vector<u8> pixels;
  std::vector<u8> stream;
};
CompressedThumbnail LastThumbnail;

const std::vector<u8>& CompressThumbnail(const u8* planes) {
  CompressedThumbnail& t = LastThumbnail;
  if (t.pixels.size() != kThumbnailPixelBytes || std::memcmp(t.pixels.data(), planes, kThumbnailPixelBytes) != 0) {
    t.stream.clear();
    LzssEncode(planes, kThumbnailPixelBytes, &t.stream);
    t.pixels.assign(planes, planes + kThumbnailPixelBytes);
  }
  return t.stream;
}
}  // namespace

void PrepareSaveThumbnail(const u8* thumbnailPlanes) {
  if (thumbnailPlanes) CompressThumbnail(thumbnailPlanes);
}

void BuildSaveFile(const u8* thumbnailPlanes, u32 stamp, u32 referenceMs, std::vector<u8>* out) {
  out->clear();
  out->reserve(kSaveFileMaxBytes);
  if (thumbnailPlanes) {
    out->resize(kThumbnailHeadBytes);
    const std::vector<u8>& stream = CompressThumbnail(thumbnailPlanes);
    out->insert(out->end(), stream.begin(), stream.end());
    // A "ZELF" picture of one 24-bit frame, placed at the origin, no key.
    u8* h = out->data();
    std::memcpy(h, "ZELF", 4);
    PutU16(h + 4, 1);
    PutU16(h + 6, 24);
    PutU32(h + 8, kThumbnailWidth);
    PutU32(h + 12, kThumbnailHeight);
    PutU32(h + 16, 0);
    PutU32(h + 20, 0);
    PutU32(h + 24, 0);
    PutU32(h + 28, u32(out->size() - kThumbnailHeadBytes));
  }
  size_t bodyAt = out->size();
  out->resize(bodyAt + kSaveBodyBytes);
  WriteSaveBody(out->data() + bodyAt, stamp, referenceMs);
}
