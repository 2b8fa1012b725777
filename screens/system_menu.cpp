/*
 * Draws the in-game system menu onto the screen image and turns keys, mouse moves and clicks into
 * saves, loads and questions. A load starts mask and picture jobs, waits for them and checks their
 * sizes before the variant counts as loaded; until then the menu cannot open. The selection is the
 * shared state: input sets it, drawing picks each item's frame from it, and CarryOutSystemMenuItem
 * acts on it. Opening pauses the game clock; only CloseSystemMenu resumes it here, so paths that
 * lead to another screen clear just the open flag.
 */
#include "screens/system_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/picture_jobs.h"
#include "platform/graphics/surface_slots.h"
#include "platform/input/input_devices.h"
#include "screens/config_screen.h"
#include "screens/input_routing.h"
#include "screens/input_routing_actions.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "platform/graphics/system_pictures.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/transitions.h"
#include "state/user_settings.h"

SystemMenuStateBlock SystemMenuState;

namespace {

// Top to bottom as drawn and stepped through by the keys; the position here, not the item id,
// gives the short menu's frame.
constexpr i32 kShortOrder[4] = {kMenuItemSettings, kMenuItemTitleShort, kMenuItemTitle, kMenuItemQuit};
constexpr int kFullItems = 7;
constexpr int kFullSelectedOffset = 7;   // frames 8-14
constexpr int kShortSelectedOffset = 4;  // frames 5-8
constexpr int kLoadDisabledFrame = 15, kQuickLoadDisabledFrame = 16;

bool FullMenu() { return SystemMenuState.variant == 1; }
i32 MenuTop() { return FullMenu() ? kSystemMenuTopFull : kSystemMenuTopShort; }

void FreeMasks() {
  for (MaskBuffer& m : SystemMenuState.masks) FreeMaskBuffer(&m);
  FreeMaskBuffer(&SystemMenuState.hitMap);
}

// Also serves as the membership test for the short menu: -1 means the item is not on it.
int ShortPosition(i32 item) {
  for (int p = 0; p < 4; ++p)
    if (kShortOrder[p] == item) return p;
  return -1;
}

// The frame an item shows now: disabled wins over selected.
int ItemFrame(i32 item) {
  // In the full menu the id is the frame: Settings is 5, or 5 + 7 = 12 when selected. The short
  // menu goes by position: Settings is at 0, so frame 1, or 5 when selected.
  if (FullMenu()) {
    if (!IsSystemMenuItemEnabled(item)) return item == kMenuItemLoad ? kLoadDisabledFrame : kQuickLoadDisabledFrame;
    return SystemMenuState.selection == item ? item + kFullSelectedOffset : item;
  }
  const int p = ShortPosition(item);
  return SystemMenuState.selection == item ? p + 1 + kShortSelectedOffset : p + 1;
}

// Frame k blended onto slot 1 through mask (its own or a faded copy).
void BlitFrame(int k, const u8* mask) {
  // The callers pass frame numbers worked out from item ids, so one beyond the loaded frames is
  // skipped and not read from a stale record.
  if (k < 0 || u32(k) >= SystemMenuState.frameCount || !mask) return;
  const ZelFrameRecord& rec = SystemMenuState.frames[k];
  const BlitSize size{i32(rec.width), i32(rec.height)};
  const Point over{0, 0};
  // The frame's own offset is relative to the menu's corner, which is lower for the short menu.
  const Point at{kSystemMenuX + rec.x, MenuTop() + rec.y};
  AlphaBlitBounded(&size, &over, kSlotScreenImage, kSlotScreenImage, kSlotSystemMenuFrames.first + k, &at, &at, 255,
                   mask, size_t(rec.width) * rec.height, kAlphaBlitMask);
}

// alpha in [0, 1]; each mask byte times alpha, truncated.
void BlitFrameFaded(int k, double alpha) {
  // With alpha 0.5 a mask byte of 255 becomes 127. The faded bytes go into a copy because the
  // loaded mask has to stay at full strength for the next step of the fade.
  if (k < 0 || u32(k) >= SystemMenuState.frameCount) return;
  const MaskBuffer& m = SystemMenuState.masks[k];
  if (!m.plane) return;
  // At full strength the loaded mask is used directly, which spares the copy on every frame after
  // the fade.
  if (alpha >= 1.0) {
    BlitFrame(k, m.plane);
    return;
  }
  const size_t n = size_t(m.width) * m.height;
  // One byte at least, since malloc(0) may return null and would look like a failure. When memory
  // does run out the frame is left undrawn.
  u8* copy = static_cast<u8*>(malloc(n ? n : 1));
  if (!copy) return;
  for (size_t i = 0; i < n; ++i) copy[i] = u8(m.plane[i] * alpha);
  BlitFrame(k, copy);
  free(copy);
}

// The background goes first, as the items are blended over it.
void DrawMenuFrames(double alpha) {
  BlitFrameFaded(0, alpha);
  if (FullMenu()) {
    for (i32 item = 1; item <= kFullItems; ++item) BlitFrameFaded(ItemFrame(item), alpha);
  } else {
    for (i32 item : kShortOrder) BlitFrameFaded(ItemFrame(item), alpha);
  }
}

// A variant being loaded: its frames go into their slots and its masks are
// decoded on the picture-job workers; nothing reads them until EndFiles.
struct MenuLoad {
  bool pending;
  int variant;
  u32 count;  // frames started
  u32 masks;  // mask jobs started
  char picture[24], maskName[24], hit[24];
  const char* archive;
  SlotPictureJob frames[kSystemMenuMaxFrames];
  bool maskOk[kSystemMenuMaxFrames];
  int tickets[kSystemMenuMaxFrames];
};
MenuLoad Loading;

// The jobs of the load, waited for; true when every frame is in its slot.
bool WaitForFiles() {
  // Can be called again at any time: the counts are zero after the first call, so the second waits
  // for nothing and returns true.
  MenuLoad& L = Loading;
  bool framesOk = true;
  for (u32 k = 0; k < L.count; ++k) {
    // The finish call stands before the && so that every started job is finished even after one
    // has failed. frameCount then stops at the last frame before the first failure.
    framesOk = FinishSlotPictureJob(&L.frames[k]) && framesOk;
    if (framesOk) SystemMenuState.frameCount = k + 1;
  }
  for (u32 k = 0; k < L.masks; ++k) WaitPictureJob(L.tickets[k]);
  L.count = L.masks = 0;
  return framesOk;
}

// Starts the jobs and returns without waiting for them when all goes well. The workers write
// straight into SystemMenuState.masks, so that block must not be reset until WaitForFiles has run.
bool BeginFiles(int variant) {
  MenuLoad& L = Loading;
  snprintf(L.picture, sizeof L.picture, "sysmnu%d.zel", variant);
  snprintf(L.maskName, sizeof L.maskName, "sysmnu%d.msk", variant);
  snprintf(L.hit, sizeof L.hit, "sysmnip%d.msk", variant);
  L.archive = ResolveImageArchive(L.picture);
  const u32 count = CountZelFrames(L.picture, L.archive);
  if (count == 0) return false;
  if (count > kSystemMenuMaxFrames) {
    fprintf(stderr, "keltivane: %s holds %u frames, more than the menu's %u\n", L.picture, count,
            kSystemMenuMaxFrames);
    return false;
  }
  const char* maskArchive = ResolveImageArchive(L.maskName);
  for (u32 k = 0; k < count; ++k) {
    L.maskOk[k] = false;
    L.tickets[k] = StartMaskLoad(maskArchive, L.maskName, int(k) + 1, &SystemMenuState.masks[k], &L.maskOk[k]);
  }
  // Set before the frames are started, so that the failure path below waits for the masks too.
  L.masks = count;
  L.count = u32(StartFramePictureJobs(L.frames, int(count), L.picture, L.archive, kSlotSystemMenuFrames.first,
                                      SystemMenuState.frames));
  // A frame that cannot be read is told at once, as it always was.
  if (L.count < count) {
    WaitForFiles();
    return false;
  }
  return true;
}

// Takes the mask count first, because WaitForFiles sets it to zero and the size check would then
// run over nothing.
bool EndFiles() {
  MenuLoad& L = Loading;
  const u32 count = L.masks;
  if (!WaitForFiles()) return false;
  for (u32 k = 0; k < count; ++k) {
    const MaskBuffer& m = SystemMenuState.masks[k];
    const ZelFrameRecord& rec = SystemMenuState.frames[k];
    // The blend reads each mask with its picture's width as pitch.
    if (!L.maskOk[k] || m.width != rec.width || m.height != rec.height) {
      fprintf(stderr, "keltivane: %s frame %u: missing, not 8-bit or not the size of its picture\n", L.maskName,
              k + 1);
      return false;
    }
  }
  MaskBuffer& h = SystemMenuState.hitMap;
  if (!LoadMaskBuffer(ResolveImageArchive(L.hit), L.hit, 1, &h.raw, &h.plane, &h.width, &h.height)) {
    fprintf(stderr, "keltivane: %s cannot be read\n", L.hit);
    return false;
  }
  return true;
}

// A question asked from the menu; the menu hands the pause on to it. When
// nothing shows and nothing was answered the menu closes as a cancel would.
void AskFromMenu(u32* request, i32 kind, int byMouse) {
  *request = 1;
  const int shown = AskYesNo(kind, byMouse);
  if (!shown && !YesNoDone) {
    CloseSystemMenu();
    return;
  }
  // Only the flag is cleared. CloseSystemMenu would also resume the clock while the question is
  // up.
  SystemMenuOpen = 0;
}

}  // namespace

// Resets the selection and the fade along with the pictures, but leaves the open flag alone.
void UnloadSystemMenu() {
  WaitForFiles();  // no worker may still be writing what goes here
  Loading.pending = false;
  for (int s = kSlotSystemMenuFrames.first; s <= kSlotSystemMenuFrames.Last(); ++s) ReleaseSlot(s);
  FreeMasks();
  SystemMenuState = SystemMenuStateBlock{};
}

int BeginSystemMenuLoad(int variant) {
  // A load still pending is completed first, since there is a single Loading block and its jobs
  // write into the shared state.
  EndSystemMenuLoad();
  if (SystemMenuState.loaded && SystemMenuState.variant == variant) return 1;
  UnloadSystemMenu();
  // One digit keeps the file names within their buffers. The old menu is already gone here, so a
  // variant out of range leaves none loaded.
  if (variant < 0 || variant > 9) return 0;
  // The variant counts as loaded only once every file is in: a failed load
  // leaves no menu, and asking for the same variant again tries again.
  if (!BeginFiles(variant)) {
    UnloadSystemMenu();
    return 0;
  }
  Loading.pending = true;
  Loading.variant = variant;
  return 1;
}

int EndSystemMenuLoad() {
  // With nothing pending this reports the present state, so it gives 1 after a begin that found
  // its variant already loaded.
  if (!Loading.pending) return int(SystemMenuState.loaded);
  Loading.pending = false;
  if (!EndFiles()) {
    UnloadSystemMenu();
    return 0;
  }
  SystemMenuState.variant = Loading.variant;
  SystemMenuState.loaded = 1;
  return 1;
}

int LoadSystemMenu(int variant) { return BeginSystemMenuLoad(variant) && EndSystemMenuLoad(); }

int OpenSystemMenu() {
  if (!SystemMenuState.loaded) return 0;
  // The fade starts at 1 and not 0, so the first frame drawn is already faintly visible at a
  // tenth.
  if (!EffectsSkipped()) {
    SystemMenuState.fadeCounter = 1;
    SystemMenuState.fading = 1;
  }
  PauseGameClock();
  SystemMenuState.selection = 0;
  SystemMenuOpen = 1;
  DialogBackdropReady = 0;
  CaptureDialogBackdrop();
  StartTransition(25, 160);
  return 1;
}

void CloseSystemMenu() {
  if (!EffectsSkipped()) {
    SystemMenuState.fadeCounter = int(kSystemMenuFadeSteps);
    SystemMenuState.fading = 1;
  }
  ResumeGameClock(0);
  if (DialogBackdropReady) {
    DialogBackdropReady = 0;
    CaptureSceneForMenu(0, 0);
  }
  SystemMenuOpen = 0;
  CaptureSceneForMenu(0, 0);
}

// Draws before it moves the counter. With one step a frame, opening shows counters 1 to 10 and
// ends at 11; with four steps it shows 1, 5 and 9 and ends at 13.
void DrawSystemMenu(int steps) {
  if (!SystemMenuState.loaded) return;
  if (SystemMenuState.fading) {
    DrawMenuFrames(std::clamp(SystemMenuState.fadeCounter * 0.1, 0.0, 1.0));
    if (SystemMenuOpen) {
      SystemMenuState.fadeCounter += steps;
      if (SystemMenuState.fadeCounter > int(kSystemMenuFadeSteps)) SystemMenuState.fading = 0;
    } else {
      SystemMenuState.fadeCounter -= steps;
      if (SystemMenuState.fadeCounter <= 0) SystemMenuState.fading = 0;
    }
    return;
  }
  if (SystemMenuOpen) DrawMenuFrames(1.0);
}

int SystemMenuFading() { return SystemMenuState.fading ? 1 : 0; }

int IsSystemMenuItemEnabled(i32 item) {
  if (!FullMenu()) return ShortPosition(item) >= 0 ? 1 : 0;
  if (item < 1 || item > kFullItems) return 0;
  if (item == kMenuItemLoad && !AnySaveExists) return 0;
  if (item == kMenuItemQuickLoad && !QuickSaveExists) return 0;
  return 1;
}

int SystemMenuHitTest(i32 x, i32 y) {
  if (!SystemMenuState.loaded || SystemMenuState.frameCount == 0) return -1;
  const ZelFrameRecord& base = SystemMenuState.frames[0];
  // Worked in 64 bits so that an extreme coordinate cannot overflow in the subtraction.
  const i64 hx = i64(x) - kSystemMenuX, hy = i64(y) - MenuTop();
  if (hx < 0 || hy < 0 || hx >= i64(base.width) || hy >= i64(base.height)) return -1;
  // The hit map is read with its own size, whatever the background's.
  const MaskBuffer& hit = SystemMenuState.hitMap;
  if (!hit.plane || hx >= i64(hit.width) || hy >= i64(hit.height)) return 0;
  // For the full menu the point (520, 70) is column 8 of row 2, so the byte read is 2 * width + 8.
  const i32 item = hit.plane[size_t(hy) * hit.width + size_t(hx)];
  if (FullMenu() && (item == kMenuItemLoad || item == kMenuItemQuickLoad) && !IsSystemMenuItemEnabled(item)) return 0;
  return item;
}

// Stops at the first item without wrapping, and steps over a disabled one: from Quick Save with no
// save present, 3 - 1 gives Load, which becomes Save. With nothing selected either direction
// starts at the first item.
i32 SelectPrevSystemMenuItem() {
  i32& s = SystemMenuState.selection;
  if (s <= 0) {
    s = FullMenu() ? kMenuItemSave : kShortOrder[0];
  } else if (FullMenu()) {
    s = std::max(s - 1, i32(kMenuItemSave));
    if (s == kMenuItemLoad && !AnySaveExists) s = kMenuItemSave;
    if (s == kMenuItemQuickLoad && !QuickSaveExists) s = kMenuItemQuickSave;
  } else {
    const int p = ShortPosition(s);
    s = kShortOrder[p > 0 ? p - 1 : 0];
  }
  return s;
}

// The mirror of SelectPrevSystemMenuItem, stopping at Quit. From Quick Save with no quick save, 3
// + 1 gives Quick Load, which becomes Settings.
i32 SelectNextSystemMenuItem() {
  i32& s = SystemMenuState.selection;
  if (s <= 0) {
    s = FullMenu() ? kMenuItemSave : kShortOrder[0];
  } else if (FullMenu()) {
    s = std::min(s + 1, i32(kMenuItemQuit));
    if (s == kMenuItemLoad && !AnySaveExists) s = kMenuItemQuickSave;
    if (s == kMenuItemQuickLoad && !QuickSaveExists) s = kMenuItemSettings;
  } else {
    // The short menu steps by position, as its ids are not in order: 5, 8, 6, 7.
    const int p = ShortPosition(s);
    s = kShortOrder[p < 0 ? 0 : std::min(p + 1, 3)];
  }
  return s;
}

void CarryOutSystemMenuItem(int byMouse) {
  const i32 item = SystemMenuState.selection;
  if (item > 0) PlaySystemSound(kSoundDecide);
  // A locked item still plays the decide sound but leaves the menu open. Settings, title and quit
  // do not look at the lock.
  const bool locked = SystemUiFlags.MenusDisabled != 0;
  switch (item) {
    case kMenuItemSave:
      if (locked) break;
      // The clock stays paused for the screen that follows, so this does not go through
      // CloseSystemMenu.
      SystemMenuOpen = 0;
      OpenSaveLoad(0, byMouse);
      break;
    case kMenuItemLoad:
      if (locked || !AnySaveExists) break;
      SystemMenuOpen = 0;
      OpenSaveLoad(1, byMouse);
      break;
    case kMenuItemQuickSave:
      if (locked) break;
      // A write that fails is shown by the save itself; a save refused
      // before writing is named here, so that no failure passes as saved.
      if (!QuickSave()) fprintf(stderr, "keltivane: the quick save from the system menu was not written\n");
      CloseSystemMenu();
      break;
    case kMenuItemQuickLoad: {
      if (locked) break;
      // The question stands over the backdrop the menu was opened on.
      const i32 slot = FindNewestQuickSaveSlot();
      // Asked of the slots themselves, not of QuickSaveExists; with none found the menu just
      // closes.
      if (slot <= 0) {
        CloseSystemMenu();
        break;
      }
      PlaySystemSound(kSoundDecide);
      SystemUiFlags.RequestSlot = u32(slot);
      AskFromMenu(&SystemUiFlags.Load, kYesNoLoad, byMouse);
      break;
    }
    case kMenuItemSettings:
      SystemMenuOpen = 0;
      OpenSettingsFromGame();
      break;
    case kMenuItemTitle:
    case kMenuItemTitleShort:
      AskFromMenu(&SystemUiFlags.Title, kYesNoTitle, byMouse);
      break;
    case kMenuItemQuit:
      AskFromMenu(&SystemUiFlags.Quit, kYesNoQuit, byMouse);
      break;
    default: break;
  }
}

void SystemMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  const u32 dirs = RepeatedDirections(keyboard, pad);
  const i32 before = SystemMenuState.selection;
  // When both directions come in at once the previous item wins. The step is taken before the
  // decide key is read, so a decide in the same frame acts on the new item.
  if (dirs & (1u | 4u)) SelectPrevSystemMenuItem();
  else if (dirs & (2u | 8u)) SelectNextSystemMenuItem();
  // Silent at either end of the list, where the selection does not change.
  if (SystemMenuState.selection != before && SystemMenuState.selection > 0) PlaySystemSound(kSoundCursor);
  const bool decide = (keyboard->pressed & kKeyBitReturn) || (pad->pressed & PadBit(4));
  const bool cancel = (keyboard->pressed & kKeyBitSpace) || (pad->pressed & (PadBit(5) | PadBit(7)));
  if (decide) {
    CarryOutSystemMenuItem(0);
  } else if (cancel) {
    PlaySystemSound(kSoundCancel);
    CloseSystemMenu();
  }
}

void SystemMenuMouseMove(i32 x, i32 y) {
  const i32 hit = SystemMenuHitTest(x, y);
  if (hit == SystemMenuState.selection) return;
  // Leaving the menu stores -1, which clears the selection, so a click outside carries out
  // nothing.
  SystemMenuState.selection = hit;
  if (hit > 0) PlaySystemSound(kSoundCursor);
}

i32 SystemMenuHover() { return SystemMenuState.selection; }
void SetSystemMenuHover(i32 item) { SystemMenuState.selection = item; }

// The position is ignored and the current selection is carried out, so the hover has to be up to
// date before the click arrives.
void SystemMenuClick(i32, i32) { CarryOutSystemMenuItem(1); }

void SystemMenuFirstItemCentre(i32* x, i32* y) {
  *x = kSystemMenuX;
  *y = MenuTop();
  // Without an item frame the menu's top left corner is the answer.
  if (SystemMenuState.frameCount < 2) return;
  const ZelFrameRecord& rec = SystemMenuState.frames[1];
  *x += rec.x + i32(rec.width / 2);
  *y += rec.y + i32(rec.height / 2);
}

int SystemMenuVariant() { return SystemMenuState.loaded ? SystemMenuState.variant : -1; }
i32 SystemMenuSelectedItem() { return SystemMenuState.selection; }
