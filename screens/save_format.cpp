#include "screens/save_format.h"

#include <cstring>

#include "platform/files/byte_order.h"
#include "platform/files/lzss.h"
#include "script/vm/script_file.h"

static_assert(kSaveHeadBytes == 4 + kSavedScriptNameBytes + 4);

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

const char* LocateSaveBody(const u8* file, size_t size, size_t* thumbnailBytes) {
  *thumbnailBytes = 0;
  if (size < kSaveBodyBytes) return "the file is shorter than a save";
  // The length decides whether a thumbnail is there: a save without one may
  // well start with a stamp that reads "ZELF".
  size_t t = size - kSaveBodyBytes;
  if (t == 0) return nullptr;
  if (t <= kThumbnailHeadBytes || t > kThumbnailHeadBytes + kThumbnailMaxDataBytes)
    return "the file is not the length of a save";
  if (std::memcmp(file, "ZELF", 4) != 0 || GetU16(file + 4) != 1 || GetU16(file + 6) != 24)
    return "the thumbnail is not a save's picture";
  if (GetU32(file + 8) != kThumbnailWidth || GetU32(file + 12) != kThumbnailHeight || GetU32(file + 16) != 0 ||
      GetU32(file + 20) != 0)
    return "the thumbnail has the wrong size";
  if (GetU32(file + 28) != t - kThumbnailHeadBytes) return "the thumbnail's length does not match the file";
  *thumbnailBytes = t;
  return nullptr;
}

int ParseSaveHead(const u8* head, size_t headBytes, u64 fileSize, SaveHead* out) {
  *out = SaveHead{};
  if (fileSize < kSaveBodyBytes || fileSize > kSaveFileMaxBytes) return 0;
  // The locator reads the thumbnail's head whenever the file has one.
  if (fileSize > kSaveBodyBytes && headBytes < kThumbnailHeadBytes) return 0;
  size_t thumbnail = 0;
  if (LocateSaveBody(head, size_t(fileSize), &thumbnail)) return 0;
  if (headBytes < thumbnail + kSaveHeadBytes) return 0;
  const u8* body = head + thumbnail;
  out->stamp = SaveBodyStamp(body);
  std::memcpy(out->scriptName, SaveBodyScriptName(body), kSavedScriptNameBytes);
  out->scriptOffset = SaveBodyScriptOffset(body);
  return 1;
}
