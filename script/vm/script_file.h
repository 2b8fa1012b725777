// The one loaded script and the call stack that lets one script call
// another and come back; the file's bytes are zsr_file.h's.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"
#include "script/vm/zsr_file.h"

// Lifetime: replaced by every load; a failed load leaves no script (buffer
// null). Freed at shut-down.
struct ScriptStateBlock {
  u32 fromPatchArchive;  // 1 when the script came from "QEV+.ARC"
  u32 bodySize;          // bytes
  u32 trailer[2];
  char name[kScriptNameBytes];
  u8* buffer;            // descrambled body; null when no script is loaded
  u32 ip;                // offset of the next record in buffer (0..bodySize)
};
extern ScriptStateBlock ScriptState;

struct ScriptCallFrame {
  u32 scene;   // caller's SceneNumber at the call
  u32 offset;  // return position in the caller's body
  char name[kScriptNameBytes];
};
static_assert(sizeof(ScriptCallFrame) == 28);

constexpr u32 kMaxCallDepth = 8;
// Saved raw in slot saves. Cleared by the game start-up and the return to the title.
struct ScriptCallStackBlock {
  u32 depth;  // 0..8
  ScriptCallFrame frame[kMaxCallDepth];
};
static_assert(sizeof(ScriptCallStackBlock) == 228);
static_assert(offsetof(ScriptCallStackBlock, frame) == 4);
extern ScriptCallStackBlock ScriptCallStack;

// The scripts the player may cut short (null-terminated list), and whether
// the loaded script is one of them.
extern const char* const SkippableScripts[];
extern u32 SkippableScriptRunning;
u32 IsSkippableScriptRunning();

int LoadScript(const char* name);
// LoadScript in two steps, so that a caller can look at a script before the
// running one is replaced: the file's bytes (a loose file first, then the
// patch archive, then the base archive; fromPatch 1 for the patch archive),
// and the script made current from them.
int ReadScriptFile(const char* name, std::vector<u8>* file, u32* fromPatch);
int InstallScript(const char* name, const std::vector<u8>& file, u32 fromPatch);
// 1 when a record of the script file (as ReadScriptFile gives it) starts at
// pos of its body: a place the interpreter may resume from.
int IsScriptFileRecordStart(const std::vector<u8>& file, u32 pos);
int CallScript(const char* name);  // the caller has moved ip past the call record
int ReturnScript();
void SkipScript();
// Frees the loaded script (shut-down, tests).
void UnloadScript();

// Reads one archive entry whole into out. The one place that knows the
// archive reader; false when the archive or the entry is missing or short.
bool ReadScriptArchiveEntry(const char* archive, const char* entryName, std::vector<u8>* out);
