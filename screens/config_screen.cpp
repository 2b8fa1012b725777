// The settings screen's life: opening over a captured scene, the page
// switch, closing, what the pointer is over, which widgets may be chosen,
// and the key focus.
#include "screens/config_screen.h"

#include <cstdio>
#include <cstdlib>

#include "message/message_draw.h"
#include "state/message_state.h"
#include "message/voices.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/surface_slots.h"
#include "screens/input_routing.h"
#include "screens/save_files.h"
#include "screens/screen_framework.h"
#include "platform/graphics/system_pictures.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "script/vm/script_variables.h"
#include "platform/graphics/main_window.h"
#include "state/shell_state.h"
#include "state/user_settings.h"

// The page in here counts from 0, while OpenConfig, SwitchConfigPage, LoadHitMap and the widget
// table count from 1. Every widget lookup therefore passes S.page + 1, and page 2's button is 101
// + S.page = 102.
ConfigScreenStateBlock ConfigScreenState;
u32 ConfigRedraw = 0;

namespace {

constexpr u32 kMenuTransitionKind = 142, kMenuTransitionMs = 300;
// One byte per preview pixel: 631 * 537 = 338847.
constexpr size_t kPreviewBytes = size_t(kCfgPreviewWidth) * kCfgPreviewHeight;

// A reference, not a copy: assigning to S overwrites the global block itself.
ConfigScreenStateBlock& S = ConfigScreenState;


void FreeHitMap() { FreeMaskBuffer(&S.hitMap); }

// Page, voice character and focus are left alone, so they outlast a close. previewCoverage points
// into the previewRaw block, so only previewRaw is freed and both pointers are cleared together.
void FreeFramesAndBuffers() {
  for (int slot = kSlotScreenFrames.first; slot <= kSlotScreenFrames.Last(); ++slot) ReleaseSlot(slot);
  for (MaskBuffer& m : S.frameMasks) FreeMaskBuffer(&m);
  FreeHitMap();
  free(S.previewRaw);
  S.previewRaw = nullptr;
  S.previewCoverage = nullptr;
  S.frameCount = 0;
}

// The hit map of a page; it must cover the whole picture, since every
// position of the picture is looked up in it.
bool LoadHitMap(int page) {
  // The old page's map goes before the new one is read, so after a failure there is no former page
  // to fall back on; both callers answer false by closing the screen.
  FreeHitMap();
  char name[16];
  snprintf(name, sizeof name, "cfg_p%dm.msk", page);
  MaskBuffer& m = S.hitMap;
  if (!LoadMaskBuffer(ResolveImageArchive(name), name, 1, &m.raw, &m.plane, &m.width, &m.height)) {
    fprintf(stderr, "keltivane: %s: missing or not an 8-bit map\n", name);
    return false;
  }
  if (m.width < 1280 || m.height < 720) {
    fprintf(stderr, "keltivane: %s: %ux%u does not cover the 1280x720 picture\n", name, m.width, m.height);
    FreeHitMap();
    return false;
  }
  return true;
}

// Every picture frame with its placement, and the alpha mask of every frame
// from frame 1 on, each the size of its frame (the blend reads a mask with
// its frame's width as pitch).
bool LoadPictures() {
  if (!LoadMenuPicture("cfgbg.zel") || MenuFrames.count < u32(kCfgFrameCount)) {
    fprintf(stderr, "keltivane: cfgbg.zel: missing or fewer than %d frames\n", int(kCfgFrameCount));
    return false;
  }
  S.frameCount = u32(kCfgFrameCount);
  // The placements are copied out of the shared MenuFrames before LoadMenuFrames runs for the mask
  // file, so S.frames holds those of the pictures.
  for (int k = 0; k < kCfgFrameCount; ++k) S.frames[k] = MenuFrames.records[k];
  if (!LoadMenuFrames("cfgbg.msk", 1, 255)) return false;
  const char* archive = ResolveImageArchive("cfgbg.msk");
  // Masks are asked for by their number in the file, which counts from 1: the first portrait, k =
  // 27, takes file frame 28. Entry 0 gets no mask here.
  for (int k = 1; k < kCfgFrameCount; ++k) {
    MaskBuffer& m = S.frameMasks[k];
    if (!LoadMaskBuffer(archive, "cfgbg.msk", k + 1, &m.raw, &m.plane, &m.width, &m.height) ||
        m.width != S.frames[k].width || m.height != S.frames[k].height) {
      fprintf(stderr, "keltivane: cfgbg.msk frame %d: missing, not 8-bit or not the size of its picture\n", k + 1);
      return false;
    }
  }
  // A failure here or above returns with the earlier pieces still loaded; OpenConfig then calls
  // CloseConfig, which frees them.
  if (!CreateSlotSurface(kSlotSettingsPreview, kCfgPreviewWidth, kCfgPreviewHeight)) return false;
  S.previewRaw = static_cast<u8*>(calloc(kPreviewBytes + 7, 1));
  if (!S.previewRaw) return false;
  // Rounds up to a multiple of 8. A block at ...03 gives ...08 and skips 5 bytes; at most 7 are
  // skipped, which is why the allocation has 7 to spare and kPreviewBytes still fit.
  S.previewCoverage = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(S.previewRaw) + 7) & ~uintptr_t(7));
  return true;
}

bool InputLocked() { return SystemUiFlags.InputLocked != 0; }
bool MutedEntry(int n) { return GameSettings.Mute[n] != 0; }
// Characters follow the first five entries of the table: character 0 is entry 5, character 17 is
// entry 22.
bool CharacterMuted(int c) { return MutedEntry(5 + c); }

// Some character of c0..c1 (of the group, or every one for group 2) is muted
// (muted true) or on (muted false).
bool SomeCharacter(int c0, int c1, int group, bool muted) {
  // When no character of the range belongs to the group, the answer is false for muted and for on
  // alike.
  for (int c = c0; c <= c1; ++c) {
    if (group != 2 && int(VoiceGroupOf(c)) != group) continue;
    if (CharacterMuted(c) == muted) return true;
  }
  return false;
}

// The widget of page 1 that shows the value in force of its group; 0 for
// widgets that show none.
bool IsCurrentPage1(i32 id) {
  // While input is locked these two settings count as 0 whatever is stored, so 14 and 48 show as
  // current.
  const u32 effectSkip = InputLocked() ? 0 : GameSettings.EffectSkip;
  const u32 deactivePlay = InputLocked() ? 0 : GameSettings.DeactivePlay;
  switch (id) {
    case 1: case 2: return id == (GameSettings.DisplayMode ? 2 : 1);
    case 14: case 15: return id == 14 + (effectSkip ? 1 : 0);
    // The pairs do not all run the same way: here a nonzero setting picks the first id, while for
    // 32/33 it picks the second.
    case 27: case 28: return id == (GameSettings.Dialog ? 27 : 28);
    case 29: case 30: return id == (GameSettings.UseDefaultFont ? 30 : 29);
    case 32: case 33: return id == 32 + (GameSettings.DisableCursor ? 1 : 0);
    // The ids follow the values in order, so speed 2 marks 36. A value above 4 marks none of the
    // five.
    case 34: case 35: case 36: case 37: case 38: return u32(id - 34) == GetMessageSpeed();
    case 39: case 40: return id == 39 + (GameSettings.CursorHide ? 1 : 0);
    case 41: case 42: case 43: return u32(id - 41) == GameSettings.CursorTime;
    case 44: case 45: return id == (GameSettings.SkipType == 1 ? 44 : 45);
    case 47: case 48: return id == (deactivePlay ? 47 : 48);
    case 49: case 50: return id == (GameSettings.TextColor ? 49 : 50);
    case 63: case 64: case 65: case 66: return u32(id - 63) == GameSettings.RButtonMode;
    default: return false;
  }
}

bool IsCurrentPage2(i32 id) {
  switch (id) {
    case 1: case 2: return id == 1 + (MutedEntry(0) ? 1 : 0);
    case 14: case 15: return id == 14 + (MutedEntry(3) ? 1 : 0);
    case 27: case 28: return id == 27 + (MutedEntry(1) ? 1 : 0);
    case 53: case 54: return id == 53 + (MutedEntry(2) ? 1 : 0);
    case 66: case 67: return id == 66 + (GameSettings.VoiceSkip ? 1 : 0);
    case 86: case 87: return id == 86 + (CharacterMuted(S.voiceCharacter) ? 1 : 0);
    // Buttons 68-74 stand for characters 0-6. A shown character above 6 gives an id past 74, so no
    // button is current then.
    default: return id >= 68 && id <= 74 && id == 68 + S.voiceCharacter;
  }
}

// True means the id may be chosen, not that it is to be passed over.
bool SkipRule(i32 id) { return IsConfigItemSelectable(id) != 0; }

}  // namespace

// Characters 1-14 answer the all-voices pair; the groups look at 1-13.
int IsConfigWidgetCurrent(i32 id) {
  if (S.page == 0) return IsCurrentPage1(id);
  switch (id) {
    // 40 is current when none of characters 1-14 is muted, 41 when all of them are. With only
    // character 5 muted neither is current, and IsConfigItemSelectable lets both be chosen.
    case 40: return !SomeCharacter(1, 14, 2, true);
    case 41: return !SomeCharacter(1, 14, 2, false);
    case 113: return IsVoiceGroupUniform(0, 0);
    case 114: return IsVoiceGroupUniform(0, 1);
    case 115: return IsVoiceGroupUniform(1, 0);
    case 116: return IsVoiceGroupUniform(1, 1);
    default: return IsCurrentPage2(id);
  }
}

// Decides for pointer and keys alike: ConfigHitTest and the focus grids both ask here. Blank grid
// cells and empty map positions are id 0 and are refused at once.
int IsConfigItemSelectable(i32 id) {
  if (id <= 0) return 0;
  if (id >= kCfgButtonFirst && id <= kCfgButtonLast) {
    if (id == 101 + S.page) return 0;  // the page shown
    if (id == 103 || id == 104) {
      if (SystemUiFlags.MenusDisabled) return 0;
      if (id == 103 && GetScriptVar(kVarTitleMenu)) return 0;
      if (id == 104 && !AnySaveExists) return 0;
    }
    if (id == 107 && S.atTitle) return 0;
    return 1;
  }
  // The pages reuse ids (29 is an option on page 1 and a slider on page 2), so the lookup must
  // name the page.
  const ConfigWidget* w = FindConfigWidget(S.page + 1, id);
  if (!w) return 0;
  if (w->kind == kCfgSlider || w->kind == kCfgToggle || w->kind == kCfgFontNext) return 1;
  // A value already in force cannot be chosen again, so neither the keys nor the pointer stop on
  // it.
  if (S.page == 0) return IsCurrentPage1(id) ? 0 : 1;
  switch (id) {
    case 40: return SomeCharacter(1, 14, 2, true);
    case 41: return SomeCharacter(1, 14, 2, false);
    case 113: return SomeCharacter(1, 13, 0, true);
    case 114: return SomeCharacter(1, 13, 0, false);
    case 115: return SomeCharacter(1, 13, 1, true);
    case 116: return SomeCharacter(1, 13, 1, false);
    case 71: return 0;
    // The voice samples can be chosen only while the shown character is not muted.
    case 110: case 111: case 112: return CharacterMuted(S.voiceCharacter) ? 0 : 1;
    default: return IsCurrentPage2(id) ? 0 : 1;
  }
}

// Gives -1 outside the 1280x720 picture, 0 where nothing can be chosen, otherwise the id under the
// point.
i32 ConfigHitTest(i32 x, i32 y) {
  if (x < 0 || y < 0 || x >= 1280 || y >= 720) return -1;
  const MaskBuffer& m = S.hitMap;
  if (!m.plane || u32(x) >= m.width || u32(y) >= m.height) return 0;
  // The map holds one id per pixel, and its rows are m.width apart, which may be more than 1280.
  const i32 id = m.plane[size_t(y) * m.width + size_t(x)];
  if (id == 107 && S.atTitle) return 0;
  return IsConfigItemSelectable(id) ? id : 0;
}

namespace {
// Both grids are copied from the layout tables on the first call; after that only S.page decides
// which one is returned. Rows the tables leave out are all 0.
const NavGrid* ConfigGrid() {
  static NavGrid grids[2];
  static bool made = false;
  if (!made) {
    for (int r = 0; r < kCfgGridRows; ++r)
      for (int c = 0; c < kCfgGridColumns; ++c) {
        grids[0].cells[r][c] = kConfigGrid1[r][c];
        grids[1].cells[r][c] = kConfigGrid2[r][c];
      }
    made = true;
  }
  return &grids[S.page == 1 ? 1 : 0];
}
}  // namespace

// These five return the id they reach but do not store it in S.focusItem; the caller does, as
// ConfigKeyInput shows.
i32 FocusConfigFirst() { return NavGridFirst(ConfigGrid(), &S.focusCell, SkipRule); }
i32 MoveConfigFocusUp() { return NavGridUpByRows(ConfigGrid(), &S.focusCell, S.focusItem, SkipRule, SkipRule); }
i32 MoveConfigFocusDown() { return NavGridDownByRows(ConfigGrid(), &S.focusCell, S.focusItem, SkipRule); }
i32 MoveConfigFocusLeft() { return NavGridLeft(ConfigGrid(), &S.focusCell, S.focusItem, SkipRule); }
i32 MoveConfigFocusRight() { return NavGridRight(ConfigGrid(), &S.focusCell, S.focusItem, SkipRule); }

int OpenConfig(int page, int atTitle) {
  if (page != 1 && page != 2) page = 1;
  // A screen opened over an open one starts from a clean slate.
  FreeFramesAndBuffers();
  CreateSlotSurface(kSlotMenuCapture, 1280, 720);
  // Keeps the picture from before the menu. It is copied into the transition's shown slot once the
  // screen is drawn, so the transition starts from the old picture.
  BlitWholeSlot(kSlotMenuCapture, kSlotScreenImage);
  PauseGameClock();
  CaptureSceneForMenu(0, 0);
  if (!LoadPictures() || !LoadHitMap(page)) {
    ReleaseSlot(kSlotMenuCapture);
    // A fade of 0 makes CloseConfig resume the clock paused above.
    CloseConfig(0);
    return 0;
  }
  S.page = page - 1;
  // The character indexes the portraits and the mute table, so it must lie in 0-17.
  if (S.voiceCharacter < 0 || S.voiceCharacter >= kCfgPortraits) S.voiceCharacter = 0;
  MessageState.skip = 0;
  S.focusItem = 0;
  S.lastFocus = 0;
  ConfigOpen = 1;
  SystemUiFlags.MenuFullRedraw = 1;
  RestartConfigPreview();
  // Must be set before DrawConfig, and on every open, since it also decides whether 107 can be
  // chosen.
  S.atTitle = atTitle ? 1 : 0;
  DrawConfig(0, 1);
  BlitWholeSlot(int(TransitionState.shownSlot), kSlotMenuCapture);
  ReleaseSlot(kSlotMenuCapture);
  StartTransition(kMenuTransitionKind, kMenuTransitionMs);
  return 1;
}

// Only the hit map is loaded anew, because OpenConfig already loaded the frames of both pages.
// S.page changes after the load has succeeded.
int SwitchConfigPage(int page) {
  PlaySystemSound(kSoundDecide);
  if (page != 1 && page != 2) return 0;
  if (!LoadHitMap(page)) {
    CloseConfig(0);
    return 0;
  }
  S.page = page - 1;
  S.focusItem = 0;
  SystemUiFlags.MenuFullRedraw = 1;
  RestartConfigPreview();
  DrawConfig(0, 1);
  StartTransition(kMenuTransitionKind, kMenuTransitionMs);
  return 1;
}

void CloseConfig(u32 fadeMs) {
  // Read before the flag is cleared: closing after a failed first open frees what was loaded but
  // does not redraw the message text.
  const bool wasOpen = ConfigOpen != 0;
  FreeFramesAndBuffers();
  ConfigOpen = 0;
  // With a nonzero fade the clock is not resumed here.
  if (fadeMs == 0) ResumeGameClock(0);
  if (wasOpen) RenderMessageText(0);
}

void RestartConfigPreview() {
  S.previewDone = 0;
  S.previewShown = 0;
  S.previewSteps = 0;
  S.previewHold = 0;
}

void ClearConfigScreenState() {
  // The buffers must be freed before the block is overwritten, since it holds the only pointers to
  // them used here.
  for (MaskBuffer& m : S.frameMasks) FreeMaskBuffer(&m);
  FreeHitMap();
  free(S.previewRaw);
  S = ConfigScreenStateBlock{};
  ConfigRedraw = 0;
}

int ConfigOnFirstPage() { return ConfigOpen && S.page == 0; }
int IsConfigSoundPageOpen() { return ConfigOpen && S.page == 1; }
void RequestConfigRedraw() { ConfigRedraw = 1; }

// S.page survives a close, so the settings come back on the page last shown.
void OpenSettingsFromGame() { OpenConfig(S.page == 1 ? 2 : 1, 0); }

void ConfigMouseMove(i32 x, i32 y) {
  const i32 hit = ConfigHitTest(x, y);
  const i32 old = S.focusItem;
  if (hit == old) return;
  S.focusItem = hit;
  ConfigRedraw = 1;
  if (hit <= 0) return;
  // Sliding along one slider is one widget, not a string of cursor moves.
  const ConfigWidget* a = FindConfigWidget(S.page + 1, old);
  const ConfigWidget* b = FindConfigWidget(S.page + 1, hit);
  // Going from id 3 to 7 on page 1 finds the same table entry twice, so the focus and the picture
  // change without a sound.
  const bool sameSlider = a && a == b && a->kind == kCfgSlider;
  if (!sameSlider && !(old == 107 && S.atTitle)) PlaySystemSound(kSoundCursor);
}

void ConfigClick(i32 x, i32 y) {
  // The click acts on what lies under the pointer, even when the keys moved
  // the focus elsewhere since the pointer last moved.
  const i32 hit = ConfigHitTest(x, y);
  if (hit != S.focusItem) {
    S.focusItem = hit;
    ConfigRedraw = 1;
  }
  // Called even when the pointer is over nothing (focus 0 or -1), unlike the key path, which asks
  // for a focus above 0.
  ConfigInput(0, MainWindow);
}

void ConfigKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  const u32 dirs = RepeatedDirections(keyboard, pad);
  i32 next = S.focusItem;
  // One step per call: with several directions held, up wins over down, then left, then right.
  if (dirs & 1u) next = MoveConfigFocusUp();
  else if (dirs & 2u) next = MoveConfigFocusDown();
  else if (dirs & 4u) next = MoveConfigFocusLeft();
  else if (dirs & 8u) next = MoveConfigFocusRight();
  if (next != S.focusItem) {
    S.focusItem = next;
    ConfigRedraw = 1;
    PlaySystemSound(kSoundCursor);
  }
  const bool decide = (keyboard->pressed & kKeyBitReturn) || (pad->pressed & PadBit(4));
  const bool cancel = (keyboard->pressed & kKeyBitSpace) || (pad->pressed & (PadBit(5) | PadBit(7)));
  // Uses the focus as just moved above. With nothing focused, a decide press does nothing, and a
  // cancel pressed along with it still closes the screen.
  if (decide && S.focusItem > 0) {
    ConfigInput(1, MainWindow);
  } else if (cancel) {
    PlaySystemSound(kSoundCancel);
    CloseConfig(300);
    ReturnToGame();
  }
}
