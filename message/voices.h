// Voices: the line's voices on two banks of four sound channels, so that a
// new line starts while the previous one fades; per-character volumes and
// mutes; and the pan that follows the speaking character's picture, found
// through the "pan.dat" table of pictures and voice-name prefixes.
#pragma once
#include <vector>

#include "message/pan_file.h"
#include "platform/host/kelt_types.h"
#include "script/vm/script_interpreter.h"

struct StagePlane;

constexpr int kVoiceChannels = 9;       // 0-7 the two banks, 8 the settings screen's sample voice
constexpr int kSampleVoiceChannel = 8;
constexpr int kVoicedCharacters = 18;
constexpr int kOtherSpeaker = 18;       // FindVoiceCharacter's answer for anyone else
constexpr i32 kNoSpeakerPan = 9999;
constexpr u32 kVoiceFadeMs = 75;

// The bank the next voices use; flipped whenever the voices fade out.
// Cleared at start-up and by the return to the title.
extern u32 VoiceBank;
// Channel by bank x 4 + voice x 2 + kind (voice 0/1: the line's first or
// second voice; kind 0 character voice, 1 general voice).
extern const u32 VoiceChannelTable[8];

extern PanTableData PanTable;  // made at game start, emptied at shut-down

// The installation folder's "pan.dat"; a missing file leaves the table empty.
int LoadPanTable(PanTableData* table);
const PanEntry* FindPanEntry(const char* pictureName);

// which -1: the four channels of the current bank; 0 its first-voice
// channels; other values its second-voice channels; the sample channel
// always. Then the bank flips.
void FadeOutVoiceBank(int which);
bool IsVoiceBankPlaying();
// Volume 0-1000 for a channel 0-8 and a character 0-18; 0 out of range.
i32 GetVoiceVolumeSetting(int channel, int character);
int IsVoiceMuted(int kind, int character);
int FindVoiceCharacter(const char* fileName);
// The playing voices (either bank) of the lines character speaks fade out
// over kVoiceFadeMs, as a mute of that character asks.
void FadeCharacterVoices(int character);
// group 0: characters of flag 0, 1: of flag 1, 2: everyone (and the others' entry).
void SetVoiceGroupMute(int group, int muted);
void SetVoiceVolume(i32 volume);
void UpdateVoicePans();
i32 GetSpeakerPan(const char* voiceName, const StagePlane* planes, i32* xOffset, i32* plane);
i32 ComputePlanePan(int plane, i32 xOffset);
// The interpreter's lip-sync step: a mouth stops at the end of its loop once
// no voice of the current bank sounds.
void StopLipSyncWhenVoicesEnd();
void FadeOutVoices();  // every voice of the current bank
void ClearPendingVoice1();  // the pending entry forgets its first voice
i32 GetPendingVoiceLength();  // decoded bytes of the pending entry's first voice; -1 when none or muted
// The sound slot of a voice channel.
int VoiceChannelSlot(int channel);
// The character whose sample voice the settings screen plays now (-1: none).
extern i32 SampleVoiceCharacter;
// The settings screen's sample voices of character c are "<prefix>SA_<nn>.ogg".
extern const char* const SampleVoicePrefixTable[kVoicedCharacters];
// The voice group (0 or 1) the settings screen mutes character c with; 0
// outside 0-17.
u32 VoiceGroupOf(int character);

// The voice records of the script format (script_opcode_list.h).
ScriptFlow OpVoice(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpVoice2(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpVoiceFade(const ScriptRecord& rec, const ScriptContext& ctx);
