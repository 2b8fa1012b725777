/*
 * Assigns the line's voices to sound slots and applies volume, mute, pan and fades to them.
 * FadeOutVoiceBank fades channels of the current bank and flips VoiceBank, so it must run before a
 * new voice picks its channel; IsVoiceBankPlaying then looks at the new bank alone. A voice file's
 * prefix gives the character, which indexes the volume and mute settings. The same file name,
 * matched against the pictures on stage, gives the pan, and UpdateVoicePans recomputes it from the
 * LipSync records while a voice sounds.
 */
#include "message/voices.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/files/byte_order.h"
#include "platform/host/host_files.h"
#include "message/backlog.h"
#include "state/user_settings.h"
#include "platform/sound/sound_system.h"
#include "script/stage/plane_anim.h"
#include "script/stage/stage_planes.h"
#include "script/vm/script_sound.h"

u32 VoiceBank = 0;
// The stored channel is bank x 4 + kind x 2 + voice, with kind and voice swapped against the
// index: bank 1, first voice, kind 1 is index 5, channel 6. Each bank thus has its character
// voices in its first two channels.
const u32 VoiceChannelTable[8] = {0, 2, 1, 3, 4, 6, 5, 7};
PanTableData PanTable = {};
i32 SampleVoiceCharacter = -1;

namespace {
// The story's voiced characters: the prefixes their voice files start with.
const char* const kPrefixes0[] = {"MINA_", "MIN_", nullptr};
const char* const kPrefixes1[] = {"TOUY_", nullptr};
const char* const kPrefixes2[] = {"CH02_", nullptr};
const char* const kPrefixes3[] = {"CH03_", nullptr};
const char* const kPrefixes4[] = {"CH04_", nullptr};
const char* const kPrefixes5[] = {"CH05_", nullptr};
const char* const kPrefixes6[] = {"CH06_", nullptr};
const char* const kPrefixes7[] = {"CH07_", nullptr};
const char* const kPrefixes8[] = {"CH08_", nullptr};
const char* const kPrefixes9[] = {"CH09_", nullptr};
const char* const kPrefixes10[] = {"CH10_", nullptr};
const char* const kPrefixes11[] = {"CH11_", nullptr};
const char* const kPrefixes12[] = {"CH12_", nullptr};
const char* const kPrefixes13[] = {"CH13_", nullptr};
const char* const kPrefixes14[] = {"CH14_", nullptr};
const char* const kPrefixes15[] = {"CH15_", nullptr};
const char* const kPrefixes16[] = {"CH16_", nullptr};
// Without an underscore, names such as NARR01 and NARR_01 both match.
const char* const kPrefixes17[] = {"NARR", nullptr};
// Indexed by character number. The null that closes each list ends the inner loop of
// FindVoiceCharacter.
const char* const* const VoicePrefixTable[kVoicedCharacters] = {
    kPrefixes0,  kPrefixes1,  kPrefixes2,  kPrefixes3,  kPrefixes4,  kPrefixes5,  kPrefixes6,  kPrefixes7,  kPrefixes8,
    kPrefixes9,  kPrefixes10, kPrefixes11, kPrefixes12, kPrefixes13, kPrefixes14, kPrefixes15, kPrefixes16, kPrefixes17,
};
// The settings screen mutes the two groups separately.
const u32 VoiceGroupFlags[kVoicedCharacters] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0};

}  // namespace

const char* const SampleVoicePrefixTable[kVoicedCharacters] = {
    "MINA_", "TOUY_", "CH02_", "CH03_", "CH04_", "CH05_", "CH06_", "CH07_", "CH08_",
    "CH09_", "CH10_", "CH11_", "CH12_", "CH13_", "CH14_", "CH15_", "CH16_", "NARR_",
};

u32 VoiceGroupOf(int character) {
  return character >= 0 && character < kVoicedCharacters ? VoiceGroupFlags[character] : 0;
}

namespace {
// Volume and Mute share one layout: entry 4 for general voices, 5 to 22 for characters 0 to 17,
// and 23 for kOtherSpeaker.
constexpr int kGeneralVoiceEntry = 4;
constexpr int kCharacterEntryBase = 5;

bool StartsWithNoCase(const char* s, const char* prefix) {
  size_t n = strlen(prefix);
  // A name shorter than the prefix fails on its length; an empty prefix matches any name.
  return strnlen(s, n) == n && strncasecmp(s, prefix, n) == 0;
}

bool SlotSounding(int channel) { return IsSoundSlotPlaying(VoiceChannelSlot(channel)); }

void FadeChannel(int channel) {
  int slot = VoiceChannelSlot(channel);
  // A slot already fading is left alone, so repeated calls do not ask for a second fade.
  if (IsSoundSlotPlaying(slot) && !IsSoundSlotFadingOut(slot)) FadeOutSoundSlot(slot, kVoiceFadeMs);
}

// The character channels (both banks) of a line's voice v.
void FadeVoiceOf(int v) {
  FadeChannel(v);
  FadeChannel(4 + v);
}
}  // namespace

// Channels 0 to 8 use slots 10 to 18.
int VoiceChannelSlot(int channel) { return channel == kSampleVoiceChannel ? 18 : 10 + channel; }

int LoadPanTable(PanTableData* table) {
  table->count = 0;
  table->entries.clear();
  std::string path = HostResolvePath(GameSettings.InstallDir, "pan.dat");
  std::vector<u8> bytes;
  // A table of the stage's pictures is small; a huge file is no table.
  if (path.empty() || !HostReadFile(path, &bytes, 1u << 20)) return 0;
  return ParsePanTable(bytes.data(), bytes.size(), table);
}

// The first of several entries for one picture wins. The pointer leads into PanTable.entries and
// is invalid once the table is loaded again or cleared.
const PanEntry* FindPanEntry(const char* name) {
  for (const PanEntry& e : PanTable.entries)
    if (strcasecmp(e.picture, name) == 0) return &e;
  return nullptr;
}

void FadeOutVoiceBank(int which) {
  // The mask keeps the base at 0 or 4 whatever VoiceBank holds.
  int b = int(VoiceBank & 1) * 4;
  if (which == -1) {
    for (int c = 0; c < 4; ++c) FadeChannel(b + c);
  } else {
    int v = which == 0 ? 0 : 1;
    FadeChannel(b + v);
    FadeChannel(b + 2 + v);
  }
  FadeChannel(kSampleVoiceChannel);
  // The bank flips even when one voice's channels were faded, and even when nothing was sounding.
  VoiceBank = 1 - (VoiceBank & 1);
}

bool IsVoiceBankPlaying() {
  int b = int(VoiceBank & 1) * 4;
  for (int c = 0; c < 4; ++c)
    if (SlotSounding(b + c)) return true;
  return false;
}

void FadeOutVoices() { FadeOutVoiceBank(-1); }

void StopLipSyncWhenVoicesEnd() {
  if (IsVoiceBankPlaying()) return;
  for (const LipSyncRecord& r : LipSync)
    if (r.active && r.started) RequestPlaneAnimSequenceStop(i32(r.plane), i32(r.sequence));
}

namespace {
// The entry the next message commits; the voice commands fill it first.
BacklogEntry& PendingEntry() { return Backlog.entries[Backlog.writeIndex % kBacklogEntries]; }
}  // namespace

void ClearPendingVoice1() { PendingEntry().voice1.has = 0; }

i32 GetPendingVoiceLength() {
  const BacklogEntry& e = PendingEntry();
  if (!e.voice1.has) return -1;
  char file[kBacklogVoiceFileBytes];
  // Copied so that a zero can be forced at the end before the name is searched.
  std::memcpy(file, e.voice1.file, sizeof file);
  file[sizeof file - 1] = 0;
  const u32 kind = e.voice1Kind & 1;
  if (IsVoiceMuted(int(kind), FindVoiceCharacter(file))) return -1;
  // The first voice of its kind in the bank that plays now.
  const int channel = int(4 * (VoiceBank & 1) + 2 * kind);
  const float bytes = GetSoundSlotLength(VoiceChannelSlot(channel));
  // The upper bound lies below the largest i32, so the cast cannot overflow. A length outside the
  // range gives 0, which stays distinct from -1 for no voice or a muted one.
  return bytes > 0 && bytes < 2e9f ? i32(bytes) : 0;
}

i32 GetVoiceVolumeSetting(int channel, int character) {
  // The character is checked for general channels too, although their volume does not depend on
  // it.
  if (character < 0 || character > kOtherSpeaker) return 0;
  switch (channel) {
    case 0: case 1: case 4: case 5: case kSampleVoiceChannel:
      return i32(std::min<u32>(GameSettings.Volume[kCharacterEntryBase + character], 1000));
    case 2: case 3: case 6: case 7:
      return i32(std::min<u32>(GameSettings.Volume[kGeneralVoiceEntry], 1000));
    default:
      return 0;
  }
}

int IsVoiceMuted(int kind, int character) {
  if (kind == 0) return (character >= 0 && character <= kOtherSpeaker) ? GameSettings.Mute[kCharacterEntryBase + character] != 0 : 0;
  if (kind == 1) return GameSettings.Mute[kGeneralVoiceEntry] != 0;
  return 0;
}

int FindVoiceCharacter(const char* name) {
  // The search ignores case: ch03_012 gives 3. A null name or an unknown prefix gives 18, which
  // still has its own volume and mute entries.
  if (!name) return kOtherSpeaker;
  for (int c = 0; c < kVoicedCharacters; ++c)
    for (const char* const* p = VoicePrefixTable[c]; *p; ++p)
      if (StartsWithNoCase(name, *p)) return c;
  return kOtherSpeaker;
}

void FadeCharacterVoices(int character) {
  for (int v = 0; v < 2; ++v)
    if (i32(LipSync[v].character) == character) FadeVoiceOf(v);
}

void SetVoiceGroupMute(int group, int muted) {
  for (int c = 0; c < kVoicedCharacters; ++c) {
    if (group != 2 && VoiceGroupFlags[c] != u32(group)) continue;
    GameSettings.Mute[kCharacterEntryBase + c] = muted ? 1 : 0;
    // Unmuting just clears the setting; muting also fades what the character is saying now,
    // including a sample voice.
    if (!muted) continue;
    FadeCharacterVoices(c);
    if (SampleVoiceCharacter == c) FadeChannel(kSampleVoiceChannel);
  }
  // Speakers without a known prefix belong to neither group, so their entry changes with group 2
  // alone.
  if (group == 2) GameSettings.Mute[kCharacterEntryBase + kOtherSpeaker] = muted ? 1 : 0;
}

void SetVoiceVolume(i32 volume) {
  u32 v = u32(std::clamp(volume, 0, 1000));
  // Writes entries 5 to 23 and leaves the general voice volume alone. The loop below brings
  // character channels that already sound to the new level.
  for (int e = kCharacterEntryBase; e <= kCharacterEntryBase + kOtherSpeaker; ++e) GameSettings.Volume[e] = v;
  for (int c : {0, 1, 4, 5, kSampleVoiceChannel})
    if (SlotSounding(c)) SetSoundSlotVolume(VoiceChannelSlot(c), i32(v), 0);
}

i32 ComputePlanePan(int plane, i32 xOffset) {
  if (plane < 0 || plane >= kPlaneCount) return 0;
  const StagePlane& p = StagePlanes[plane];
  // Widened to 64 bits because the difference of two extreme 32-bit edges would overflow.
  i64 width = i64(p.srcRect.right) - p.srcRect.left;
  i64 span = width / 2 + 640;
  // A rectangle from a damaged save can make the span zero or negative.
  if (span <= 0) return 0;
  // A picture 1280 wide has a span of 640 + 640 = 1280; with its left edge at 320 and an offset of
  // 0 the pan is 320 / 1280 x 1000 = 250.
  double pan = double(i64(p.dstRect.left) - xOffset) / double(span) * 1000.0;
  return i32(std::clamp(pan, -1000.0, 1000.0));
}

// Finds the lowest plane from 1 up whose picture is in the table with a prefix that fits the
// voice. The outputs are written on a match alone, and kNoSpeakerPan lies outside the -1000 to
// 1000 of a real pan. ComputePlanePan reads StagePlanes, so the index found fits when planes is
// that array, as Voice passes it.
i32 GetSpeakerPan(const char* voiceName, const StagePlane* planes, i32* xOffset, i32* plane) {
  if (!voiceName || !planes) return kNoSpeakerPan;
  for (int i = 1; i < kPlaneCount; ++i) {
    if (!planes[i].present) continue;
    // The plane's name may fill its field without a closing zero; the extra byte supplies it.
    char name[sizeof planes[i].name + 1] = {};
    std::memcpy(name, planes[i].name, sizeof planes[i].name);
    const PanEntry* e = FindPanEntry(name);
    if (!e || !StartsWithNoCase(voiceName, e->voicePrefix)) continue;
    if (xOffset) *xOffset = e->xOffset;
    if (plane) *plane = i;
    return ComputePlanePan(i, e->xOffset);
  }
  return kNoSpeakerPan;
}

void UpdateVoicePans() {
  int b = int(VoiceBank & 1) * 4;
  for (int r = 0; r < 2; ++r) {
    int character = b + r, general = b + 2 + r;
    bool cs = SlotSounding(character), gs = SlotSounding(general);
    if (!cs && !gs) continue;
    const LipSyncRecord& rec = LipSync[r];
    // A script pan of 50 becomes 500, on the scale ComputePlanePan uses; 101 gives the centre
    // instead of being clamped to 100.
    i32 pan;
    if (GameSettings.DisablePan) pan = 0;
    else if (rec.panFollowsSpeaker) pan = ComputePlanePan(rec.speakerPlane, rec.speakerOffset);
    else pan = rec.pan == 101 ? 0 : std::clamp(rec.pan, -100, 100) * 10;
    if (cs) SetSoundSlotPan(VoiceChannelSlot(character), pan);
    if (gs) SetSoundSlotPan(VoiceChannelSlot(general), pan);
  }
}
