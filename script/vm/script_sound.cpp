/*
 * Turns the script's volumes and file names into what the sound system takes, and starts, stops
 * and clears playback from the remembered records. RestartBgm relies on BgmState alone, so
 * whatever changes the music must keep that record current. Records from outside go through
 * SanitizeSoundRecords before they are played, since playback uses their names as they stand.
 */
#include "script/vm/script_sound.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "script/vm/script_se_channels.h"
#include "state/user_settings.h"
#include "platform/sound/sound_system.h"

BgmStateRecord BgmState = {};
LipSyncRecord LipSync[2] = {};
char LastVoiceName[kLastVoiceNameBytes];

namespace {

// Ends a name inside its field and refuses one that could reach outside the
// sound archives' folder; false empties it.
bool MakePlainName(char* name, size_t size) {
  // The NUL must come first: the searches below run to the end of the string.
  name[size - 1] = 0;
  if (std::strpbrk(name, "/\\:") || std::strstr(name, "..")) {
    std::memset(name, 0, size);
    return false;
  }
  return true;
}
}  // namespace

i32 ScaleScriptVolume(i32 volume, int group) {
  if (group < 0 || group > 2) return 0;
  i32 v = std::clamp(volume, 0, 10);
  u32 setting = std::min<u32>(GameSettings.Volume[group], 1000);
  // Volume 7 at setting 800 gives 560; the largest result is 1000.
  return i32(double(v) * setting * 0.1);
}

int SoundGroupOf(const char* name) { return (name && strncasecmp(name, "SYSSE", 5) == 0) ? 2 : 1; }

// A name that already has an extension keeps it; ".ogg" is added only to a
// name without a dot, for music as for effects and voices.
bool MakeSoundFileName(const char* name, char* out, size_t outSize) {
  if (!name || !outSize) return false;
  size_t n = strnlen(name, outSize);
  bool addOgg = !std::memchr(name, '.', n);
  // "bgm01" needs 5 + 4 + 1 = 10 bytes, the last for the NUL.
  size_t need = n + (addOgg ? 4 : 0) + 1;
  if (n >= outSize || need > outSize) return false;
  std::memcpy(out, name, n);
  if (addOgg) std::memcpy(out + n, ".ogg", 4);
  std::memset(out + need - 1, 0, outSize - need + 1);
  return true;
}

void RestartBgm() {
  // Both slots stop before the test, so a muted group or an empty record leaves silence.
  StopBgm(0);
  StopBgm(1);
  if (!BgmState.playing || !BgmState.name[0] || GameSettings.Mute[kMusicGroup]) return;
  i32 v = BgmState.volume;
  // The second slot starts only if the first did; volume 7 there means 3 here.
  if (PlayBgm(BgmState.name, 0, ScaleScriptVolume(v, kMusicGroup), 0, 0, BgmState.loops, 0))
    PlayBgm(BgmState.name, 1, ScaleScriptVolume(10 - v, kMusicGroup), 0, 0, BgmState.loops, 0);
}

void SanitizeSoundRecords() {
  if (!MakePlainName(BgmState.name, sizeof BgmState.name)) BgmState.playing = 0;
  BgmState.volume = std::clamp(BgmState.volume, 0, 10);
  BgmState.loops = std::max(BgmState.loops, -1);
  BgmState.playing = BgmState.playing ? 1 : 0;
  for (ScriptSeChannelRecord& r : ScriptSeChannels) {
    // Without a usable name the channel loses its flags too, so a restore skips it.
    if (!MakePlainName(r.name, sizeof r.name)) r.playing = r.endless = r.awaitEnd = 0;
    r.volume = std::clamp(r.volume, 0, 10);
    r.pan = std::clamp(r.pan, -1000, 1000);
    if (r.reverb < 0 || r.reverb >= 30) r.reverb = 0;
  }
}

void ClearSoundRecords() {
  BgmState = {};
  std::memset(ScriptSeChannels, 0, sizeof ScriptSeChannels);
  std::memset(LipSync, 0, sizeof LipSync);
  std::memset(LastVoiceName, 0, sizeof LastVoiceName);
}

void StopScriptSounds(u32 musicFadeMs) {
  DestroySeChannels();
  FadeOutBgm(0, musicFadeMs);
  FadeOutBgm(1, musicFadeMs);
  // Keeps a later RestartBgm from bringing the faded music back.
  BgmState.playing = 0;
}
