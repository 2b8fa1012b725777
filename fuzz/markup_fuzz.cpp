// Random Shift-JIS-ish message texts through ruby, markup, line breaking and
// layout, then an appended text the same way; the prepared text must stay
// inside its field and the ruby table inside its bounds.
#include <cstdint>
#include <cstring>

#include "message/layout.h"
#include "message/markup.h"
#include "state/message_state.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Reset(uint8_t flags) {
  memset(&MessageState, 0, sizeof MessageState);
  MessageState.sizePercent = 100;
  MessageState.empty = 1;
  MessageState.waitSourcePos = -1;
  memset(MessageState.linkId, 0xFF, sizeof MessageState.linkId);
  NovelPageState.novelMode = flags & 1;
  MessageState.skip = (flags >> 1) & 1;
}

void CheckState() {
  size_t len = strnlen(MessageState.text, kMessageBytes);
  Check(len < size_t(kMessageBytes));
  Check(MessageState.RubyTable.count <= u32(kRubyEntries));
  for (u32 r = 0; r < MessageState.RubyTable.count; ++r) {
    Check(MessageState.RubyTable.entries[r].position < u32(kMessageBytes));
    Check(strnlen(MessageState.RubyTable.entries[r].ruby, kRubyBytes) < size_t(kRubyBytes));
  }
  Check(MessageState.sizePercent <= 511);
  for (size_t i = 0; i < len; ++i) Check(MessageState.waitMs[i] < kSlowTypingWait);
}

void Prepare(int keep, int keepFrom) {
  ParseRuby(MessageState.text, keep);
  BuildDisplayText(int(MessageState.textColour), MessageState.text, keep, keepFrom);
  WrapMessageText(MessageState.text);
  LayoutMessageAttributes();
  CheckState();
  u32 lens[3];
  CountMessageLines(MessageState.text, lens);
  for (int line = 0; line < 8; ++line) {
    int w = 0, h = 0;
    MeasureLineAttributes(MessageState.text, line, &w, &h, MessageState.layout);
    MeasureLineWidth(line, 2000);
  }
}

}  // namespace

// Fonts are opened once per process (the layout reads font metrics); do it
// before the inputs so that one-time set-up is not taken for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Reset(0);
  strcpy(MessageState.text, "ab%150cd");
  Prepare(0, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Reset(data[0]);
  MessageState.textColour = data[1] & 15;
  data += 2;
  size -= 2;
  // A byte 0x00 splits the input into the message and a text appended to it.
  const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
  size_t first = split ? size_t(split - data) : size;
  if (first > size_t(kMessageBytes - 1)) first = kMessageBytes - 1;
  memcpy(MessageState.text, data, first);
  MessageState.text[first] = 0;
  Prepare(0, 0);
  if (split) {
    const uint8_t* more = split + 1;
    size_t rest = size - size_t(more - data);
    size_t old = strlen(MessageState.text);
    size_t room = size_t(kMessageBytes - 1) - old;
    const void* nul = memchr(more, 0, rest);
    if (nul) rest = size_t(static_cast<const uint8_t*>(nul) - more);
    if (rest > room) rest = room;
    memcpy(MessageState.text + old, more, rest);
    MessageState.text[old + rest] = 0;
    Prepare(1, int(old));
  }
  return 0;
}
