// Slot saves of any bytes: the first input byte picks the block the rest
// overwrites, so every block's check is reached; a body that passes every
// check is read into the game state, which must then hold only bounded names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "message/message_state.h"
#include "screens/save_blocks.h"
#include "screens/save_format.h"
#include "script/stage/stage_planes.h"
#include "script/vm/script_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<u8> body(kSaveBodyBytes);
  if (size == 0) return 0;
  // Whole files as well: the locator sees the raw bytes at a save's length.
  size_t thumbnail = 0;
  std::vector<u8> file(data, data + size);
  if (data[0] & 0x80) file.resize(kSaveBodyBytes + (size & 0xffff), 0);
  if (!LocateSaveBody(file.data(), file.size(), &thumbnail) && thumbnail > kThumbnailHeadBytes + kThumbnailMaxDataBytes)
    abort();

  std::fill(body.begin(), body.end(), 0);
  std::memcpy(&body[4], "start", 5);
  const SaveBlock& b = kSaveBlocks[data[0] % kSaveBlockCount];
  size_t n = size - 1 < b.size + 64 ? size - 1 : b.size + 64;
  if (b.offset + n > kSaveBodyBytes) n = kSaveBodyBytes - b.offset;
  std::memcpy(&body[b.offset], data + 1, n);
  if (CheckSaveBody(body.data())) return 0;
  ReadSaveBody(body.data());
  if (ScriptCallStack.depth > kMaxCallDepth) abort();
  if (MessageState.RubyTable.count > u32(kRubyEntries)) abort();
  if (!std::memchr(MessageState.text, 0, sizeof MessageState.text)) abort();
  for (const StagePlane& p : StagePlanes)
    if (!std::memchr(p.name, 0, sizeof p.name)) abort();
  return 0;
}
