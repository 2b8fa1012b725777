// What choosing a settings widget does: the value is written into the user
// settings (saved to the key when the game closes) and applied at once where
// the running game must follow; the reset of every setting; the sample
// voices.
#include <algorithm>
#include <cstdio>

#include "state/message_state.h"
#include "message/voices.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/sound/sound_system.h"
#include "screens/config_screen.h"
#include "screens/input_routing_actions.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "screens/shortcut_menu.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/vm/read_marks.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include "platform/graphics/main_window.h"
#include "shell/string_table.h"
#include "state/user_settings.h"

namespace {

ConfigScreenStateBlock& S = ConfigScreenState;
GameSettingsBlock& G = GameSettings;

// One index serves both G.Volume and G.Mute. Character c is entry 5 + c, and ResetSettings treats
// entries 5 to 23 as one run.
constexpr int kMusicEntry = 0, kEffectEntry = 1, kSystemEntry = 2, kMovieEntry = 3, kGeneralVoiceEntry = 4;
constexpr int kCharacterEntry = 5, kOtherVoicesEntry = 23;
constexpr int kSampleSlot = 18;

// Option groups in the order the decide key walks them.
struct OptionGroup {
  u8 page;
  u8 ids[7];  // 0 ends the list
};
// Ids repeat between the pages, such as 1, 2, 14 and 15, so the page is part of the key. Places
// not listed are filled with 0.
constexpr OptionGroup kOptionGroups[] = {
    {1, {1, 2}},   {1, {14, 15}}, {1, {27, 28}},   {1, {29, 30}},         {1, {32, 33}},
    {1, {34, 35, 36, 37, 38}},    {1, {39, 40}},   {1, {41, 42, 43}},     {1, {44, 45}},
    {1, {47, 48}}, {1, {49, 50}}, {1, {63, 64, 65, 66}},
    {2, {1, 2}},   {2, {14, 15}}, {2, {27, 28}},   {2, {40, 41}},         {2, {53, 54}},
    {2, {66, 67}}, {2, {68, 69, 70, 72, 73, 74}},  {2, {86, 87}},         {2, {113, 114}}, {2, {115, 116}},
};

// The id must not be 0, which would match the unused places of a short group. ConfigInput has
// already returned for such a focus.
const OptionGroup* GroupOf(int page, int id) {
  for (const OptionGroup& g : kOptionGroups) {
    if (g.page != page) continue;
    for (u8 member : g.ids)
      if (member == id) return &g;
  }
  return nullptr;
}

// The decide key moves on to the group's next widget and its grid cell.
void FocusNextInGroup(const OptionGroup& g, int id) {
  int n = 0;
  while (n < 7 && g.ids[n]) ++n;
  int k = 0;
  while (k < n && g.ids[k] != id) ++k;
  // The walk wraps round: in the group 63-66, id 66 is at k = 3, and (3 + 1) % 4 leads back to 63.
  const int next = g.ids[(k + 1) % n];
  S.focusItem = next;
  const ConfigGridCells& grid = S.page == 0 ? kConfigGrid1 : kConfigGrid2;
  for (int r = 0; r < kCfgGridRows; ++r)
    for (int c = 0; c < kCfgGridColumns; ++c)
      if (grid[r][c] == next) {
        // The cell must follow the focused item, or the grid position and the highlighted widget
        // would disagree. When the item is not in the grid the old cell stays.
        S.focusCell = NavCell{c, r};
        return;
      }
}

// Called for its effect on the cache, after a font change has cleared the old ones and the new
// face is set.
void ReadyGlyphCache() { GetGlyphCache(MessageFontFace()); }

// The global focus is fixed when a sound buffer is made, so a new setting
// takes a new sound system. A game without one (it is made by the program's
// start) gets none here either.
bool RecreateSoundSystem(HostWindow* window) {
  // G.DeactivePlay is read here, so callers store the new value first. What was playing belonged
  // to the deleted system, so they start the music and effects again afterwards.
  if (!SoundSystemObject) return false;
  DeleteSoundSystem(SoundSystemObject);
  SoundSystemObject = InitSoundSystem(new SoundSystem(), window, G.DeactivePlay ? 1 : 0);
  return true;
}

// The voice slots of character c now: both banks' channel of voice 1 and of
// voice 2 when it speaks them, and the sample slot when its sample plays.
template <typename F>
void ForCharacterSlots(int c, F f) {
  // Each of the two voices has a slot in both banks, 10 and 14 or 11 and 15. A character speaking
  // both gets all four, and slot 18 as well while its sample is the latest one played.
  if (i32(LipSync[0].character) == c) {
    f(10);
    f(14);
  }
  if (i32(LipSync[1].character) == c) {
    f(11);
    f(15);
  }
  if (SampleVoiceCharacter == c) f(kSampleSlot);
}

// The two music players share the script's 0-10 volume between them: at 7, player 0 gets 7 and
// player 1 gets 3, each then scaled by the music setting.
void ApplyMusicVolume() {
  const i32 v = std::clamp(BgmState.volume, 0, 10);
  SetBgmVolume(0, ScaleScriptVolume(v, kMusicGroup), 0);
  SetBgmVolume(1, ScaleScriptVolume(10 - v, kMusicGroup), 0);
}

void ApplyEffectVolume() {
  for (int k = 0; k < kSeChannels; ++k)
    SetSoundSlotVolume(k, ScaleScriptVolume(ScriptSeChannels[k].volume, kEffectGroup), 0);
}

void ApplySystemVolume() {
  // System sounds have no script volume, so the setting goes to the slots unscaled.
  for (int slot = 5; slot <= 7; ++slot) SetSoundSlotVolume(slot, i32(G.Volume[kSystemEntry]), 0);
}

bool CharacterInRange(int c) { return c >= 0 && c < kVoicedCharacters; }

// The current message's colour follows the read-text colour setting.
void RecolourMessage() {
  // Colour 1 needs both the setting and a message already read; otherwise it is 0. Every entry of
  // colourIndex is overwritten, so the text already on screen changes together with what follows.
  if (!MessageState.active) return;
  const u8 colour = G.TextColor && IsRead(MessageState.messageId, 0) ? 1 : 0;
  MessageState.textColour = colour;
  for (u8& b : MessageState.colourIndex) b = colour;
}

// Page 1's option widgets. true when a setting changed.
bool ApplyPage1Option(int id, HostWindow* window) {
  // Choosing the value already set returns false, so ConfigInput neither redraws for it nor plays
  // the decide sound.
  auto set = [](u32& field, u32 value) {
    if (field == value) return false;
    field = value;
    return true;
  };
  switch (id) {
    case 1: case 2:
      // ToggleScreenMode flips the mode, so picking the mode already in use must stop here or it
      // would switch away from it.
      if ((id == 2) == (FullScreenMode != 0)) return false;
      ToggleScreenMode(window);
      SystemUiFlags.MenuFullRedraw = 1;
      return true;
    case 14: case 15: return set(G.EffectSkip, u32(id - 14));
    // Some pairs store their first id as 1 and the second as 0, as here, while others store the
    // offset from the first id. Check the direction before adding or moving a widget.
    case 27: case 28: return set(G.Dialog, id == 27 ? 1 : 0);
    case 29: case 30:
      // The caches are emptied before the font settings change and filled again after, so no glyph
      // of the old font remains. Id 29 also sets the face from string 1; id 30 keeps the present
      // name. This reports a change even when the choice is the same.
      ClearGlyphCaches();
      G.UseDefaultFont = u32(id - 29);
      if (id == 29) SetFontName(GetResString(1));
      ReadyGlyphCache();
      RestartConfigPreview();
      return true;
    case 32: case 33: return set(G.DisableCursor, u32(id - 32));
    case 34: case 35: case 36: case 37: case 38:
      // Ids 34-38 store speeds 0-4. The preview starts over so that the sample shows the new speed
      // from its first character.
      if (!set(G.MsgSpeed, u32(id - 34))) return false;
      RestartConfigPreview();
      return true;
    case 39: case 40: return set(G.CursorHide, u32(id - 39));
    case 41: case 42: case 43: return set(G.CursorTime, u32(id - 41));
    case 44: case 45:
      if (!set(G.SkipType, id == 44 ? 1 : 0)) return false;
      if (G.SkipType == 1) MessageState.skipToggle = 0;
      return true;
    case 47: case 48:
      // The order matters: the setting is stored, the sound system made anew from it, and then the
      // music and effects started on the new system.
      if (!set(G.DeactivePlay, id == 47 ? 1 : 0)) return false;
      RecreateSoundSystem(window);
      RestartBgm();
      RestoreSeChannels();
      return true;
    case 49: case 50: {
      const bool changed = set(G.TextColor, id == 49 ? 1 : 0);
      RecolourMessage();
      return changed;
    }
    case 63: case 64: case 65: case 66: return set(G.RButtonMode, u32(id - 63));
    default: return false;
  }
}

bool ApplyPage2Option(int id) {
  // The selected character indexes the mute entries below, so it is held in range.
  const int c = std::clamp(S.voiceCharacter, 0, kVoicedCharacters - 1);
  auto mute = [](int entry, bool muted) {
    if ((G.Mute[entry] != 0) == muted) return false;
    G.Mute[entry] = muted ? 1 : 0;
    return true;
  };
  switch (id) {
    case 1: case 2:
      if (!mute(kMusicEntry, id == 2)) return false;
      // Muting stops both music players, while unmuting starts the music again. The mute entry is
      // already updated when either runs.
      if (id == 2) {
        StopBgm(0);
        StopBgm(1);
      } else {
        RestartBgm();
      }
      return true;
    case 27: case 28:
      if (!mute(kEffectEntry, id == 28)) return false;
      if (id == 28) DestroySeChannels();
      else RestoreSeChannels();
      return true;
    case 14: case 15: return mute(kMovieEntry, id == 15);
    case 53: case 54: return mute(kSystemEntry, id == 54);
    case 66: case 67: {
      const u32 v = u32(id - 66);
      if (G.VoiceSkip == v) return false;
      G.VoiceSkip = v;
      return true;
    }
    // The group buttons always report a change, even when the whole group already has that mute.
    case 40: case 41: SetVoiceGroupMute(2, id == 41); return true;
    case 113: case 114: SetVoiceGroupMute(0, id == 114); return true;
    case 115: case 116: SetVoiceGroupMute(1, id == 116); return true;
    case 68: case 69: case 70: case 72: case 73: case 74:
      // The selection decides which character the volume slider 88 and the buttons 86 and 87 act
      // on.
      if (S.voiceCharacter == id - 68) return false;
      S.voiceCharacter = id - 68;
      return true;
    case 86: case 87:
      if (!mute(kCharacterEntry + c, id == 87)) return false;
      // Muting fades out what the character is saying now. Unmuting only clears the entry, with no
      // voice restarted here.
      if (id == 87) FadeCharacterVoices(c);
      return true;
    default: return false;
  }
}

// A slider's new value: a click takes the step under the pointer, the
// decide key the next step round. Then the side effect.
bool ApplySlider(const ConfigWidget& w, int id, bool byKeys) {
  u32* value = ConfigSliderValue(w.page, w.id);
  if (!value) return false;
  u32 next;
  if (w.page == 1) {
    // A click on id 11 of the slider starting at 3 gives 11 - 3 + 1 = 9. The key adds one step and
    // goes from 11 back to 1.
    next = byKeys ? (*value >= 11 ? 1 : std::max<u32>(*value, 1) + 1) : u32(id - w.id + 1);
  } else {
    // The key first rounds down to a full step, so 650 goes to 700, and 1000 goes round to 0. A
    // click on id 61 of slider 55 gives 600.
    const u32 v = std::min<u32>(*value, 1000) / 100 * 100;
    next = byKeys ? (v >= 1000 ? 0 : v + 100) : u32(id - w.id) * 100;
  }
  if (next == *value) return false;
  *value = next;
  if (w.page == 1) return true;
  const int c = std::clamp(S.voiceCharacter, 0, kVoicedCharacters - 1);
  switch (w.id) {
    case 3: ApplyMusicVolume(); break;
    case 29: ApplyEffectVolume(); break;
    case 55: ApplySystemVolume(); break;
    case 42: SetVoiceVolume(i32(next)); break;
    // Only the slots this character is using are changed; another character's voice keeps its own
    // volume.
    case 88: ForCharacterSlots(c, [next](int slot) { SetSoundSlotVolume(slot, i32(next), 0); }); break;
    default: break;  // movie sound applies when a movie opens
  }
  return true;
}

// A question over the screen: a click glides the cursor onto it.
void Ask(u32* request, i32 kind, bool byKeys) {
  *request = 1;
  AskYesNo(kind, !byKeys);
}

bool TitleMenu() { return GetScriptVar(kVarTitleMenu) != 0; }

// The buttons shared by both pages. true when the action sounds the decide
// sound through ConfigRedraw.
bool RunButton(int id, bool byKeys) {
  switch (id) {
    case 101: case 102: SwitchConfigPage(id - 100); return false;
    // The settings close before the next screen opens. Id 103 passes 0 to OpenSaveLoad and id 104
    // passes 1.
    case 103: case 104:
      CloseConfig(0);
      SystemUiFlags.SaveLoadOpenedByScript = TitleMenu() ? 1 : 0;
      OpenSaveLoad(id - 103, 1);
      return true;
    case 105:
      CloseConfig(0);
      OpenShortcutMenu();
      return true;
    case 106: Ask(&SystemUiFlags.ResetSettingsRequest, kYesNoResetSettings, byKeys); return true;
    case 107:
      if (TitleMenu()) return false;
      CloseConfig(300);
      ReturnToGame();
      return true;
    case 108:
      // Id 108 depends on where the player is: in the title menu it closes the settings and
      // returns, in the game it asks before going to the title. Id 107 does nothing in the title
      // menu.
      if (TitleMenu()) {
        CloseConfig(300);
        ReturnToGame();
      } else {
        Ask(&SystemUiFlags.Title, kYesNoTitle, byKeys);
      }
      return true;
    case 109: Ask(&SystemUiFlags.Quit, kYesNoQuit, byKeys); return true;
    default: return false;
  }
}

}  // namespace

// Returns the setting itself, so ApplySlider writes through the pointer and DrawSlider reads the
// same field. The result for id 88 belongs to the selected character and has to be fetched again
// when the selection changes. An id that starts no slider gives null.
u32* ConfigSliderValue(int page, int firstId) {
  if (page == 1) {
    switch (firstId) {
      case 3: return &G.MsgAlpha;
      case 16: return &G.LogAlpha;
      case 51: return &G.AutoMsg;
      default: return nullptr;
    }
  }
  switch (firstId) {
    case 3: return &G.Volume[kMusicEntry];
    case 16: return &G.Volume[kMovieEntry];
    case 29: return &G.Volume[kEffectEntry];
    case 42: return &G.Volume[kOtherVoicesEntry];
    case 55: return &G.Volume[kSystemEntry];
    case 88: return &G.Volume[kCharacterEntry + std::clamp(S.voiceCharacter, 0, kVoicedCharacters - 1)];
    default: return nullptr;
  }
}

void ConfigInput(int byKeys, HostWindow* window) {
  const int id = S.focusItem;
  if (id <= 0) return;
  const int page = S.page + 1;
  bool redraw = false;
  // Buttons are looked up before widgets because they are the same on both pages and do not depend
  // on the page number.
  if (id >= kCfgButtonFirst && id <= kCfgButtonLast) {
    redraw = RunButton(id, byKeys != 0);
  } else if (const ConfigWidget* w = FindConfigWidget(page, id)) {
    switch (w->kind) {
      case kCfgSlider: redraw = ApplySlider(*w, id, byKeys != 0); break;
      case kCfgToggle: {
        u32& field = id == 46 ? G.SelSkip : G.SelAuto;
        field = field ? 0 : 1;
        redraw = true;
        break;
      }
      case kCfgFontNext:
        G.UseDefaultFont = 1;
        ClearGlyphCaches();
        if (FontList.selected) {
          // The list is walked backwards and wraps from its head to the tail. The face is set
          // before the cache is made ready, which looks it up.
          FontList.selected = FontList.selected->prev ? FontList.selected->prev : FontList.tail;
          if (FontList.selected) SetFontName(FontList.selected->face);
        }
        ReadyGlyphCache();
        SystemUiFlags.MenuFullRedraw = 1;
        RestartConfigPreview();
        redraw = true;
        break;
      case kCfgVoiceButton:
        // Ids from 110 play a sample and leave redraw false, so the decide sound does not play
        // along with it. Voice buttons with lower ids are ordinary options and fall through.
        if (id >= 110) {
          PlayVoiceSample(id - 110);
          break;
        }
        [[fallthrough]];
      default:
        redraw = page == 1 ? ApplyPage1Option(id, window) : ApplyPage2Option(id);
        // The decide key moves the focus on even when the option changed nothing; a click leaves
        // it in place.
        if (const OptionGroup* g = GroupOf(page, id); g && byKeys) FocusNextInGroup(*g, id);
        break;
    }
  }
  if (redraw) ConfigRedraw = 1;
  // The focus is read again because the action may have changed it; with no focus left there is no
  // decide sound.
  if (redraw && S.focusItem != 0) PlaySystemSound(kSoundDecide);
}

int ResetSettings(HostWindow* window) {
  // The mode is toggled only from full screen, so the reset always asks for the window.
  if (FullScreenMode) {
    ToggleScreenMode(window);
    SystemUiFlags.MenuFullRedraw = 1;
  }
  G.EffectSkip = 0;
  G.SimpleWindow = 0;
  G.CursorHide = 0;
  G.RButtonMode = 0;
  G.MsgSpeed = 2;
  G.AutoMsg = 7;
  G.SkipType = 1;
  G.SysVoice = 0;
  ClearGlyphCaches();
  G.UseDefaultFont = 0;
  SetFontName(GetResString(1));
  ReadyGlyphCache();
  G.MsgAlpha = 9;
  G.LogAlpha = 9;
  G.SelSkip = 0;
  G.SelAuto = 0;
  G.CursorTime = 0;
  G.TextColor = 1;
  bool recreated = false;
  // InputLocked makes the stored value count as 0, which forces a new sound system. Otherwise a
  // setting of 1 already matches the default and the running system is kept.
  const u32 deactivePlay = SystemUiFlags.InputLocked ? 0 : G.DeactivePlay;
  if (deactivePlay == 0) {
    G.DeactivePlay = 1;
    recreated = RecreateSoundSystem(window);
  }
  // The old mute is remembered before it is cleared. Music that was audible on an unchanged sound
  // system plays on without a restart; the effects below follow the same rule.
  const bool musicWasMuted = G.Mute[kMusicEntry] != 0;
  G.Mute[kMusicEntry] = 0;
  if (musicWasMuted || recreated) RestartBgm();
  G.DisablePan = 0;
  G.Mute[kSystemEntry] = 0;
  const bool effectsWereMuted = G.Mute[kEffectEntry] != 0;
  G.Mute[kEffectEntry] = 0;
  if (effectsWereMuted || recreated) RestoreSeChannels();
  G.Mute[kMovieEntry] = 0;
  G.Mute[kGeneralVoiceEntry] = 0;
  for (int e = kCharacterEntry; e <= kOtherVoicesEntry; ++e) G.Mute[e] = 0;
  G.Volume[kMusicEntry] = 600;
  const i32 v = std::clamp(BgmState.volume, 0, 10);
  // This is the 600 default scaled by the script's volume, 60 per step: at 7 the first pair of
  // slots gets 420 and the second 180. Setting the slots after the restarts brings sounds started
  // under the old setting to the new level.
  for (int slot : {20, 21}) SetSoundSlotVolume(slot, v * 60, 0);
  for (int slot : {22, 23}) SetSoundSlotVolume(slot, (10 - v) * 60, 0);
  G.Volume[kEffectEntry] = 1000;
  // The effect default of 1000 makes 100 per script step, so a channel at 8 gets 800.
  for (int k = 0; k < kSeChannels; ++k) SetSoundSlotVolume(k, std::clamp(ScriptSeChannels[k].volume, 0, 10) * 100, 0);
  G.Volume[kSystemEntry] = 500;
  for (int slot = 5; slot <= 7; ++slot) SetSoundSlotVolume(slot, 500, 0);
  G.Volume[kMovieEntry] = 1000;
  for (int e = kCharacterEntry; e <= kOtherVoicesEntry; ++e) G.Volume[e] = 800;
  // These are the slots ForCharacterSlots can reach. They need no check of who is speaking, since
  // every character's entry has just become 800.
  for (int slot : {10, 14, 11, 15, kSampleSlot}) SetSoundSlotVolume(slot, 800, 0);
  G.Volume[kGeneralVoiceEntry] = 1000;
  for (int slot : {12, 16, 13, 17}) SetSoundSlotVolume(slot, 1000, 0);
  G.VoiceSkip = 0;
  G.DisableCursor = 0;
  G.DisableQuick = 0;
  G.SkipIcon = 1;
  G.Dialog = 1;
  ConfigRedraw = 1;
  return 1;
}

void PlayVoiceSample(int n) {
  const int c = S.voiceCharacter;
  // The character indexes both the prefix table and the volume entries, so it is checked before
  // either is read.
  if (n < 0 || n > 2 || !CharacterInRange(c)) return;
  char name[64];
  // Sample 1 gives the character's prefix followed by "SA_01.ogg".
  snprintf(name, sizeof name, "%sSA_%02d.ogg", SampleVoicePrefixTable[c], n);
  PlaySeOrVoice(kSampleVoiceChannel, name, 1, i32(std::min<u32>(G.Volume[kCharacterEntry + c], 1000)), 0, 0, 0, 0, 0,
                0);
  // Remembering whose sample plays lets ForCharacterSlots pass later moves of the volume slider on
  // to the sample slot.
  SampleVoiceCharacter = c;
}

// Returns 1 when every member of the group has the given mute state, and 0 at the first that
// differs. Group 2 takes characters 1-14 without asking VoiceGroupOf; the other groups take those
// of 1-13 that it assigns to them. Character 0 is not counted.
int IsVoiceGroupUniform(int group, int value) {
  const bool muted = value != 0;
  const int last = group == 2 ? 14 : 13;
  for (int c = 1; c <= last; ++c) {
    if (group != 2 && int(VoiceGroupOf(c)) != group) continue;
    if ((G.Mute[kCharacterEntry + c] != 0) != muted) return 0;
  }
  return 1;
}
