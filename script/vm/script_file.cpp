/*
 * Finds scripts, unscrambles them into one heap buffer and keeps the call stack through which a
 * script returns to its caller. Reading and installing are separate steps; LoadScript joins them,
 * and calls and returns go through it. ScriptState owns the buffer, and each install frees the one
 * before. A load that fails leaves no script loaded, so the old one does not run on.
 */
#include "script/vm/script_file.h"

#include <cstdlib>
#include <cstring>

#include "state/message_state.h"
#include "platform/files/arc_archive.h"
#include "platform/files/byte_order.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "script/script_hooks.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_records.h"
#include "platform/sound/sound_system.h"
#include "script/stage/plane_anim.h"
#include "script/stage/transitions.h"
#include "script/vm/script_tick.h"

ScriptStateBlock ScriptState;
ScriptCallStackBlock ScriptCallStack;
// The null entry ends the list; InstallScript walks the names until it meets it.
const char* const SkippableScripts[] = {"brand", nullptr};
u32 SkippableScriptRunning;
u32 IsSkippableScriptRunning() { return SkippableScriptRunning; }

void UnloadScript() {
  // Freeing a null buffer does nothing, so unloading twice does no harm. The pointer and size are
  // reset together, while the name and trailer stay until the next install.
  std::free(ScriptState.buffer);
  ScriptState.buffer = nullptr;
  ScriptState.ip = 0;
  ScriptState.bodySize = 0;
}

namespace {

bool ReadLooseScript(const std::string& fileName, std::vector<u8>* out, bool* exists) {
  std::string path = HostResolvePath(GetCurrentFolder(), fileName);
  *exists = !path.empty() && HostFileExists(path);
  // The caller needs the two outcomes apart: a missing loose file lets the search go on to the
  // archives, one that exists but cannot be read ends it.
  if (!*exists) return false;
  return HostReadFile(path, out, kMaxScriptBodyBytes + kScriptTrailerBytes);
}

}  // namespace

int ReadScriptFile(const char* name, std::vector<u8>* file, u32* fromPatch) {
  file->clear();
  *fromPatch = 0;
  if (!IsValidScriptName(name)) return 0;
  std::string fileName = std::string(name) + ".zsr";
  bool looseExists = false;
  // The order is loose file, patch archive, main archive. An entry that cannot be read whole from
  // the patch archive falls through to the main one, and fromPatch stays 0.
  if (ReadLooseScript(fileName, file, &looseExists)) {
    // the loose file wins
  } else if (looseExists) {
    return 0;  // a loose file that cannot be read fails the load
  } else if (ReadScriptArchiveEntry("QEV+.ARC", fileName.c_str(), file)) {
    *fromPatch = 1;
  } else if (!ReadScriptArchiveEntry("QEV.ARC", fileName.c_str(), file)) {
    return 0;
  }
  return file->size() >= kScriptTrailerBytes ? 1 : 0;
}

int InstallScript(const char* name, const std::vector<u8>& file, u32 fromPatch) {
  // Copy the name before freeing: callers pass names that live in the buffer
  // about to be freed (jump and call records) or in the call stack.
  bool valid = IsValidScriptName(name) && file.size() >= kScriptTrailerBytes;
  char nameCopy[kScriptNameBytes] = {};
  if (valid) std::memcpy(nameCopy, name, std::strlen(name));
  UnloadScript();
  ScriptState.fromPatchArchive = fromPatch;
  // The old script is already gone at this point, so even a refused name or a file that is too
  // short leaves nothing loaded.
  if (!valid) return 0;
  u32 bodySize = u32(file.size() - kScriptTrailerBytes);
  // One spare NUL after the body keeps a stray C-string read inside the block.
  u8* buffer = static_cast<u8*>(std::malloc(size_t(bodySize) + 1));
  if (!buffer) return 0;
  for (u32 i = 0; i < bodySize; ++i) buffer[i] = UnscrambleScriptByte(file[i]);
  buffer[bodySize] = 0;
  ScriptState.trailer[0] = GetU32(&file[bodySize]);
  ScriptState.trailer[1] = GetU32(&file[bodySize + 4]);
  std::memcpy(ScriptState.name, nameCopy, sizeof nameCopy);
  ScriptState.bodySize = bodySize;
  ScriptState.buffer = buffer;
  ScriptState.ip = 0;
  // Worked out afresh on every install, so the flag does not outlast the script it was set for.
  // Letter case does not matter.
  SkippableScriptRunning = 0;
  for (const char* const* s = SkippableScripts; *s; ++s)
    if (HostCompareNoCase(*s, nameCopy) == 0) SkippableScriptRunning = 1;
  return 1;
}

int IsScriptFileRecordStart(const std::vector<u8>& file, u32 pos) {
  if (file.size() < kScriptTrailerBytes) return 0;
  const u32 size = u32(file.size() - kScriptTrailerBytes);
  if (pos >= size) return 0;
  // Unscrambles into a copy of its own, so a position can be tested without touching the installed
  // script.
  std::vector<u8> body(size);
  for (u32 i = 0; i < size; ++i) body[i] = UnscrambleScriptByte(file[i]);
  return IsScriptRecordStart(body.data(), size, pos) ? 1 : 0;
}

int LoadScript(const char* name) {
  char nameCopy[kScriptNameBytes] = {};
  if (IsValidScriptName(name)) std::memcpy(nameCopy, name, std::strlen(name));
  std::vector<u8> file;
  u32 fromPatch = 0;
  if (!ReadScriptFile(nameCopy, &file, &fromPatch)) {
    // A failed read has not reached InstallScript, so the running script must be dropped here to
    // give the same result as a failed install.
    UnloadScript();
    ScriptState.fromPatchArchive = 0;
    return 0;
  }
  return InstallScript(nameCopy, file, fromPatch);
}

int CallScript(const char* name) {
  if (ScriptCallStack.depth >= kMaxCallDepth) return 0;
  // The frame is filled before the load, which overwrites the name and offset it saves. The depth
  // rises only after the load succeeds, so a failed call leaves no frame to return to.
  ScriptCallFrame& f = ScriptCallStack.frame[ScriptCallStack.depth];
  f.scene = MessageState.SceneNumber;
  f.offset = ScriptState.ip;
  std::memcpy(f.name, ScriptState.name, sizeof f.name);
  f.name[sizeof f.name - 1] = 0;
  if (!LoadScript(name)) return 0;
  ++ScriptCallStack.depth;
  return 1;
}

int ReturnScript() {
  if (ScriptCallStack.depth == 0 || ScriptCallStack.depth > kMaxCallDepth) return 0;
  // The frame is popped before the load, and a failed load does not put it back. The scene number
  // changes only once the caller's script is loaded.
  --ScriptCallStack.depth;
  const ScriptCallFrame& f = ScriptCallStack.frame[ScriptCallStack.depth];
  char name[kScriptNameBytes];
  std::memcpy(name, f.name, sizeof name);
  name[sizeof name - 1] = 0;
  if (!LoadScript(name)) return 0;
  // A saved offset past the body would leave the script; the interpreter
  // meets it as a corrupt record instead of reading outside the buffer.
  ScriptState.ip = f.offset <= ScriptState.bodySize ? f.offset : ScriptState.bodySize;
  MessageState.SceneNumber = f.scene;
  return 1;
}

void SkipScript() {
  // Must come before the flags are cleared below: a running transition gets one more step and the
  // screen is captured while it still counts as on.
  if (TransitionState.on) {
    StepTransition(HostTimeMs());
    CopyScreenToShownCapture();
  }
  SystemUiFlags.InputLocked = 0;
  ScriptTimer.waiting = 0;
  PlaneMotionState.on = 0;
  PlaneMotionState.delayMs = 0;
  PlaneTweenState.on = 0;
  PlaneTweenState.delayPending = 0;
  TransitionState.on = 0;
  for (int slot = 0; slot <= 4; ++slot) StopSoundSlot(slot);
  ClearPlaneAnimationsRunning();
  ScriptHooks.FadeOutVoiceBank(-1);
  // With no caller on the stack the current script stays loaded, and its position is unchanged.
  if (ScriptCallStack.depth > 0) ReturnScript();
}
