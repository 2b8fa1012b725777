#include "screens/yes_no_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/surface_slots.h"
#include "platform/sound/sound_system.h"
#include "screens/screen_framework.h"
#include "screens/screen_table.h"
#include "screens/system_menu.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"
#include "message/message_window.h"

YesNoDialogStateBlock YesNoDialogState;

namespace {

constexpr i32 kOriginX = kYesNoOriginX, kOriginY = kYesNoOriginY;
constexpr u32 kFadeSteps = 10;
constexpr int kSampleVoiceSlot = 18;  // the settings screen's sample voice

void FreeMasks() {
  for (MaskBuffer& m : YesNoDialogState.frameMasks) FreeMaskBuffer(&m);
  FreeMaskBuffer(&YesNoDialogState.hitMap);
}

// The frame of a button as it is drawn now: selected or not.
int ButtonFrame(int button) {
  return (YesNoDialogState.selection == button ? kYesNoFrameYesSelected : kYesNoFrameYes) + button;
}

// One frame at the origin plus its own placement, through mask (the frame's
// own, or a faded copy of it of the same size).
void BlitFrame(int frame, const u8* mask) {
  if (frame < 1 || frame > int(YesNoDialogState.frameCount) || !mask) return;
  const ZelFrameRecord& rec = YesNoDialogState.frames[frame - 1];
  const BlitSize size{i32(rec.width), i32(rec.height)};
  const Point over{0, 0};
  const Point at{kOriginX + rec.x, kOriginY + rec.y};
  AlphaBlitBounded(&size, &over, kSlotScreenImage, kSlotScreenImage, kSlotYesNoFrames.first + frame - 1, &at, &at, 255, mask,
                   size_t(rec.width) * rec.height, kAlphaBlitColorKey | kAlphaBlitMask);
}

// Each mask byte times factor, rounded, into a temporary copy. false when
// the copy cannot be made (the frame is then skipped).
bool BlitFrameFaded(int frame, double factor) {
  if (frame < 1 || frame > int(YesNoDialogState.frameCount)) return true;
  const MaskBuffer& m = YesNoDialogState.frameMasks[frame - 1];
  const size_t n = size_t(m.width) * m.height;
  u8* copy = static_cast<u8*>(malloc(n ? n : 1));
  if (!copy) return false;
  for (size_t i = 0; i < n; ++i) copy[i] = u8(std::lround(m.plane[i] * factor));
  BlitFrame(frame, copy);
  free(copy);
  return true;
}

// Loads the kind's frames into slots 721 onward and their masks; the band
// holds kYesNoMaxFrames, so frames past it are not loaded.
bool LoadPictures(i32 kind) {
  // A question asked while the last one still fades out takes its place.
  FreeMasks();
  char picture[32], masks[32];
  snprintf(picture, sizeof picture, "yesno%d.zel", kind);
  snprintf(masks, sizeof masks, "yesno%d.msk", kind);
  const char* archive = ResolveImageArchive(picture);
  const u32 count = std::min<u32>(CountZelFrames(picture, archive), kYesNoMaxFrames);
  if (count == 0) return false;
  const char* maskArchive = ResolveImageArchive(masks);
  for (u32 k = 1; k <= count; ++k) {
    ZelFrameRecord& rec = YesNoDialogState.frames[k - 1];
    u32 bits = 0;
    if (!LoadImageToSlotWithRect(picture, kSlotYesNoFrames.first + int(k) - 1, int(k), &rec, &bits, archive)) return false;
    YesNoDialogState.frameCount = k;
    MaskBuffer& m = YesNoDialogState.frameMasks[k - 1];
    if (!LoadMaskBuffer(maskArchive, masks, int(k), &m.raw, &m.plane, &m.width, &m.height)) return false;
    // The blend reads the mask with its picture's pitch.
    if (m.width != rec.width || m.height != rec.height) {
      fprintf(stderr, "keltivane: %s frame %u: the mask is not the size of its picture\n", masks, k);
      return false;
    }
  }
  return true;
}

bool LoadHitMap() {
  MaskBuffer& hit = YesNoDialogState.hitMap;
  return LoadMaskBuffer(ResolveImageArchive("yesnoip.msk"), "yesnoip.msk", 1, &hit.raw, &hit.plane, &hit.width,
                        &hit.height) != 0;
}

// While the chip transition runs the box is drawn from chips over it.
bool LoadChipBox(i32 kind) {
  FreeMasks();
  // The box of a question still fading out may be another kind's.
  FreeYesNoChips(ChipManagerObject);
  if (LoadYesNoChips(kind, EffectsSkipped() ? 1 : 0)) return true;
  FreeYesNoChips(ChipManagerObject);  // a box in part would be drawn over the transition
  return false;
}

// The request a question of this kind was asked for.
u32* RequestOfKind(i32 kind) {
  switch (kind) {
    case kYesNoOverwrite: return &SystemUiFlags.OverwriteSave;
    case kYesNoTitle:
    case kYesNoTitleFromMenu: return &SystemUiFlags.Title;
    case kYesNoQuit: return &SystemUiFlags.Quit;
    case kYesNoLoad:
    case kYesNoQuickLoad: return &SystemUiFlags.Load;
    case kYesNoResetSettings: return &SystemUiFlags.ResetSettingsRequest;
    default: return nullptr;
  }
}

}  // namespace

void CloseYesNo() {
  for (u32 k = 1; k <= kYesNoMaxFrames; ++k) ReleaseSlot(kSlotYesNoFrames.first + int(k) - 1);
  FreeMasks();
  if (YesNoDialogState.chipForm) FreeYesNoChips(ChipManagerObject);
  YesNoDialogState.chipForm = 0;
  YesNoDialogState.frameCount = 0;
  YesNoDialogState.fadeActive = 0;
}

int OpenYesNo(i32 defaultSelection, i32 kind) {
  if (kind == kYesNoLoad && SystemUiFlags.RequestSlot >= 101 && SystemUiFlags.RequestSlot <= 199)
    kind = kYesNoQuickLoad;
  if (kind == kYesNoTitle && SystemMenuVariant() == 2 && SystemMenuSelectedItem() == 8) kind = kYesNoTitleFromMenu;
  YesNoDialogState.kind = kind;
  if (!GameSettings.Dialog) {
    YesNoDone = 1;
    YesNoDialogState.selection = kYesNoYes;
    return 0;
  }
  const bool valid = kind >= kYesNoOverwrite && kind <= kYesNoResetSettings;
  // Over the chip transition the box is made of chips. A chip that cannot be
  // loaded has already been reported and the game is ending; the flat box
  // asks meanwhile, so that the question is not lost before the quit.
  const bool chips = valid && IsChipTransitionRunning() && LoadChipBox(kind);
  YesNoDialogState.chipForm = chips ? 1 : 0;
  if (!valid || !(chips || LoadPictures(kind)) || !LoadHitMap()) {
    // Nothing shows, so nothing may be carried out for this question later:
    // a request left standing would be run by the next unrelated "yes".
    fprintf(stderr, "keltivane: the question of kind %d cannot be shown\n", kind);
    CloseYesNo();
    if (u32* request = RequestOfKind(kind)) *request = 0;
    SystemUiFlags.CursorGlided = 0;
    return 0;
  }
  YesNoDialogState.selection = defaultSelection;
  YesNoOpen = 1;
  YesNoDialogState.keySelected = 1;
  // The chip box fades by itself (or not at all when effects are skipped).
  if (!EffectsSkipped() && !chips) {
    YesNoDialogState.fadeActive = 1;
    YesNoDialogState.fadeIn = 1;
    YesNoDialogState.fadeCounter = 1;
  }
  // A question asked while the script holds the input stops the scene's
  // sound with it, whichever form the box takes.
  if (SystemUiFlags.InputLocked && SoundSystemObject) SetAllSoundsPaused(1);
  return 1;
}

void DrawYesNoFaded(int steps) {
  const double factor = YesNoDialogState.fadeIn ? YesNoDialogState.fadeCounter * 0.1
                                                : 1.0 - YesNoDialogState.fadeCounter * 0.1;
  const double f = std::clamp(factor, 0.0, 1.0);
  if (!BlitFrameFaded(kYesNoFrameBox, f) || !BlitFrameFaded(ButtonFrame(0), f) || !BlitFrameFaded(ButtonFrame(1), f))
    return;
  YesNoDialogState.fadeCounter += u32(std::max(steps, 0));
  if (YesNoDialogState.fadeCounter > kFadeSteps) {
    YesNoDialogState.fadeActive = 0;
    if (!YesNoDialogState.fadeIn) CloseYesNo();
  }
}

void DrawYesNo(int steps) {
  if (YesNoDialogState.chipForm) return;  // the chip transition draws the box
  if (YesNoDialogState.fadeActive) {
    DrawYesNoFaded(steps);
    return;
  }
  if (!YesNoOpen) return;
  for (int frame : {int(kYesNoFrameBox), ButtonFrame(0), ButtonFrame(1)})
    if (frame <= int(YesNoDialogState.frameCount)) BlitFrame(frame, YesNoDialogState.frameMasks[frame - 1].plane);
  YesNoDialogState.keySelected = 0;
}

u32 IsYesNoFading() { return YesNoDialogState.fadeActive; }

i32 YesNoHitTest(i32 x, i32 y) {
  const MaskBuffer& hit = YesNoDialogState.hitMap;
  if (!hit.plane) return -1;
  const i64 hx = i64(x) - kOriginX, hy = i64(y) - kOriginY;
  if (hx < 0 || hy < 0 || hx >= i64(hit.width) || hy >= i64(hit.height)) return -1;
  const u8 b = hit.plane[size_t(hy) * hit.width + size_t(hx)];
  return b ? i32(b) - 1 : -1;
}

i32 YesNoSelection() { return YesNoDialogState.selection; }

void SetYesNoSelection(i32 selection) {
  YesNoDialogState.selection = selection;
  YesNoDialogState.keySelected = 1;
}

void BeginYesNoClose() {
  if (SystemUiFlags.InputLocked && SoundSystemObject) SetAllSoundsPaused(0);
  FadeOutSoundSlot(kSampleVoiceSlot, 75);
  const bool quitYes = YesNoDialogState.kind == kYesNoQuit && YesNoDialogState.selection == kYesNoYes;
  if (EffectsSkipped() || quitYes) {
    CloseYesNo();
  } else if (YesNoDialogState.chipForm) {
    // The chip box frees itself at the end of its fade.
    StartYesNoChipFadeOut();
    YesNoDialogState.chipForm = 0;
  } else {
    YesNoDialogState.fadeActive = 1;
    YesNoDialogState.fadeIn = 0;
    YesNoDialogState.fadeCounter = 1;
  }
  YesNoDone = 1;
  YesNoOpen = 0;
  if (!ScreenKeepsClockUnderBox() && DialogBackdropReady) {
    ResumeGameClock(0);
    DialogBackdropReady = 0;
    CaptureSceneForMenu(0, 0);
  }
}
