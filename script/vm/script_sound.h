// What the script's sound commands remember: the music record (saved with
// every slot save), the two voices' lip-sync records and the last voice's
// name; and the commands themselves. Cleared at game start-up and
// by the return to the title; the records of a save replace them on a load.
#pragma once
#include <algorithm>
#include <cstddef>

#include "platform/host/kelt_types.h"
#include "script/vm/script_interpreter.h"

constexpr int kVoiceNameBytes = 20;
constexpr i32 kPanFollowSpeaker = 101;

struct BgmStateRecord {
  u32 playing;            // music was started (also while the music group is muted)
  i32 loops;              // -1 endless
  i32 volume;             // 0-10; the ".sub" companion plays at 10 - volume
  char name[kPathBytes];  // file name with ".ogg", NUL-terminated
};
static_assert(sizeof(BgmStateRecord) == 272 && offsetof(BgmStateRecord, name) == 12);

// Not saved: a load starts no voice.
struct LipSyncRecord {
  u32 plane;              // stage plane whose sequence moves the mouth
  i32 pan;                // the record's pan operand (101: follow the speaker)
  u32 sequence;           // animation sequence within the plane
  u32 character;          // voice character 0-18
  u32 active;             // the voice was started
  u32 started;            // a mouth sequence was started
  u32 panFollowsSpeaker;
  i32 speakerPlane;
  i32 speakerOffset;
};

extern BgmStateRecord BgmState;
extern LipSyncRecord LipSync[2];

// The file name of the last voice a voice command started (Shift-JIS);
// empty when none did. The voice command writes it.
constexpr u32 kLastVoiceNameBytes = 260;
extern char LastVoiceName[kLastVoiceNameBytes];

// The sound groups of the script's music and sound effects: their entries of
// the player's volumes and mutes.
enum : int { kMusicGroup = 0, kEffectGroup = 1 };

// The script volume 0-10 of a sound group at the player's setting (0-1000).
i32 ScaleScriptVolume(i32 volume, int group);
// 2 for names that begin with "SYSSE" (the system sounds), else 1.
int SoundGroupOf(const char* name);
// name, with ".ogg" appended when it has no ".", into out, zeros after it to
// outSize (the name is stored whole in save records); false (nothing written)
// when it does not fit.
bool MakeSoundFileName(const char* name, char* out, size_t outSize);

// A script pan (-100 to 100, held there) on the sound system's scale.
inline i32 ScriptPan(i32 pan) { return std::clamp(pan, -100, 100) * 10; }

// After a load or a change of the settings: the music of the record starts
// again (nothing while muted or when none plays).
void RestartBgm();
// A record from a save made safe: names ended and plain, values in range.
void SanitizeSoundRecords();
void ClearSoundRecords();

// The sound records of the script format (script_opcode_list.h); the voice
// records are the voices' own (message/voices.h).
ScriptFlow OpBgm(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBgmStop(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBgmVolume(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBgmPosition(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSe(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSeStop(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSeVolume(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSeFade(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSeWait(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSeVolumeWait(const ScriptRecord& rec, const ScriptContext& ctx);
