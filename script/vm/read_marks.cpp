/*
 * Keeps one read bit per id and scene and counts first readings per scene. Marking and testing
 * share one bounds-checked byte lookup, so both act on MessageState.SceneNumber as it stands at
 * the call.
 */
#include "script/vm/read_marks.h"

#include "state/message_state.h"
#include "state/user_settings.h"
#include "script/vm/script_variables.h"

u8 ReadFlags[kReadFlagScenes][kReadFlagBytesPerScene];
ReadCountersBlock ReadCounters;

namespace {

// The byte of id in the current scene, or null when it has no mark.
u8* ReadFlagByte(u32 id) {
  const u32 scene = MessageState.SceneNumber;
  if (scene >= kReadScenes || id >= kReadIdsPerScene) return nullptr;
  return &ReadFlags[scene][id / 8];
}

}  // namespace

void MarkRead(u32 id, int isChoice) {
  u8* at = ReadFlagByte(id);
  if (!at) return;
  const u8 before = *at;
  // Id 13 lies in byte 1 at bit 5, so the mask is 0x20.
  const u8 after = u8(before | (1u << (id % 8)));
  *at = after;
  // Marking an id again leaves the byte unchanged and stops here, so the counters rise only on a
  // first reading.
  if (after == before) return;
  if (isChoice) ++ReadCounters.choices[MessageState.SceneNumber];
  else ++ReadCounters.messages[MessageState.SceneNumber];
}

int IsRead(u32 id, int force) {
  if (!force && GetScriptVar(kVarReplayMode) != 0) return 0;
  const u8* at = ReadFlagByte(id);
  if (!at) return 0;
  return (*at >> (id % 8)) & 1;
}

int ReadSkipApplies(u32 id) {
  return GameSettings.AutoSkip && IsRead(id, 0) && !MessageState.readSkipCancelled ? 1 : 0;
}
