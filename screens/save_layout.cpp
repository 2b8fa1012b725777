/*
 * Finds a save's body from the file's length and reads the stamp, script name and script position
 * at its start. ParseSaveHead does this from a file's first bytes alone, using LocateSaveBody to
 * skip the thumbnail. Nothing is kept between calls, and the SaveBody readers check no bounds, so
 * the body must be located first.
 */
#include "screens/save_layout.h"

#include <cstring>

#include "platform/files/byte_order.h"

static_assert(kSaveHeadBytes == 4 + kSavedScriptNameBytes + 4);
static_assert(kSaveHeadBytes == kSaveScriptOffsetAt + 4);

const char* LocateSaveBody(const u8* file, size_t size, size_t* thumbnailBytes) {
  *thumbnailBytes = 0;
  // Must precede the unsigned subtraction below, which would otherwise wrap to a huge length.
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
  // Takes the whole file's size though head may hold less: the locator reads no byte past the
  // first 32.
  if (LocateSaveBody(head, size_t(fileSize), &thumbnail)) return 0;
  // With a 1032-byte thumbnail, 1057 bytes are needed.
  if (headBytes < thumbnail + kSaveHeadBytes) return 0;
  const u8* body = head + thumbnail;
  out->stamp = SaveBodyStamp(body);
  // Fills 17 of the 18 chars; the zeroing above leaves the closing NUL.
  std::memcpy(out->scriptName, SaveBodyScriptName(body), kSavedScriptNameBytes);
  out->scriptOffset = SaveBodyScriptOffset(body);
  return 1;
}

u32 SaveBodyStamp(const u8* body) { return GetU32(body + kSaveStampAt); }
u32 SaveBodyScriptOffset(const u8* body) { return GetU32(body + kSaveScriptOffsetAt); }
const char* SaveBodyScriptName(const u8* body) { return reinterpret_cast<const char*>(body + kSaveScriptNameAt); }
