#include "script/vm/read_marks.h"

#include "message/message_state.h"
#include "platform/shell/user_settings.h"
#include "script/vm/script_variables.h"

u8 ReadFlags[kReadScenes * kReadBytesPerScene];
ReadCountersBlock ReadCounters;

namespace {

// Byte index of id in the current scene, or -1 when it has no mark.
i64 ReadFlagByte(u32 id) {
  const u32 scene = MessageState.SceneNumber;
  if (scene >= kReadScenes || id >= kReadIdsPerScene) return -1;
  return i64(scene) * kReadBytesPerScene + id / 8;
}

}  // namespace

void MarkRead(u32 id, int isChoice) {
  const i64 at = ReadFlagByte(id);
  if (at < 0) return;
  const u8 before = ReadFlags[at];
  const u8 after = u8(before | (1u << (id % 8)));
  ReadFlags[at] = after;
  if (after == before) return;
  if (isChoice) ++ReadCounters.choices[MessageState.SceneNumber];
  else ++ReadCounters.messages[MessageState.SceneNumber];
}

int IsRead(u32 id, int force) {
  if (!force && GetScriptVar(kVarReplayMode) != 0) return 0;
  const i64 at = ReadFlagByte(id);
  if (at < 0) return 0;
  return (ReadFlags[at] >> (id % 8)) & 1;
}

int ReadSkipApplies(u32 id) {
  return GameSettings.AutoSkip && IsRead(id, 0) && !MessageState.readSkipCancelled ? 1 : 0;
}
