// Slot saves of any bytes: the first input byte picks the block the rest
// overwrites, so every block's check is reached; a body that passes every
// check is read into the game state, which must then hold only bounded
// names. The input's head is also tried as the start of a whole file of a
// save's length or a little more.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "state/message_state.h"
#include "screens/save_blocks.h"
#include "screens/save_format.h"
#include "script/stage/stage_planes.h"
#include "script/vm/script_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<u8> body(kSaveBodyBytes);
  if (size == 0) return 0;
  // The locator reads the thumbnail's head only; the length is claimed.
  u8 head[kThumbnailHeadBytes] = {};
  std::memcpy(head, data, size < sizeof head ? size : sizeof head);
  size_t thumbnail = 0;
  const size_t claimed = kSaveBodyBytes + (size_t(data[0]) << 8 | (size > 1 ? data[1] : 0));
  if (!LocateSaveBody(head, claimed, &thumbnail) &&
      (thumbnail + kSaveBodyBytes != claimed && thumbnail != 0))
    abort();

  const SaveBlock& b = kSaveBlocks[data[0] % kSaveBlockCount];
  size_t n = size - 1 < b.size + 64 ? size - 1 : b.size + 64;
  if (b.offset + n > kSaveBodyBytes) n = kSaveBodyBytes - b.offset;
  std::memcpy(&body[4], "start", 6);
  std::memcpy(&body[b.offset], data + 1, n);
  if (!CheckSaveBody(body.data())) {
    ReadSaveBody(body.data());
    if (ScriptCallStack.depth > kMaxCallDepth) abort();
    if (MessageState.RubyTable.count > u32(kRubyEntries)) abort();
    if (!std::memchr(MessageState.text, 0, sizeof MessageState.text)) abort();
    for (const StagePlane& p : StagePlanes)
      if (!std::memchr(p.name, 0, sizeof p.name)) abort();
  }
  std::memset(&body[b.offset], 0, n);  // the next input starts from zeros again
  return 0;
}
