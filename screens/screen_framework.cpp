/*
 * Holds the game still behind a system screen, composes the screen's pictures over the stage and
 * starts the transitions in and out. BeginScreenOpen keeps the visible picture in
 * kSlotMenuCapture, pauses the clock and redraws the scene into kSlotScreenImage; FinishScreenOpen
 * then starts the transition or takes the pause back. Between them a menu can be laid over the
 * scene: LoadMenuPicture fills MenuFrames and the slots, and LoadMenuFrames, which relies on both,
 * blends them through their masks. kSlotScreenImage is the shared work surface, so whatever it
 * showed must be copied away before a capture.
 */
#include "screens/screen_framework.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "message/choice_window.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clipboard.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_events.h"
#include "platform/host/sjis.h"
#include "platform/input/input_dispatch.h"
#include "platform/movie/movie_player.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "script/stage/captions.h"
#include "script/stage/crosshairs.h"
#include "script/stage/effect_manager.h"
#include "script/stage/fairy_sparkles.h"
#include "script/stage/screen_effect.h"
#include "script/stage/screen_frame.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/ticker.h"
#include "script/stage/timer_shift.h"
#include "script/stage/transitions.h"
#include "script/stage/weather.h"
#include "script/vm/script_file.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"

MenuFramesBlock MenuFrames;

namespace {

constexpr Rect kChoiceRect{352, 35, 928, 435};

bool MovieInPlane() { return MoviePlayMode == 3 || MoviePlayMode == 4; }

// The overlays of the stage, drawn with zero elapsed time.
void DrawStageOverlays() {
  DrawWeather(0);
  if (IsFairyEffectActive()) DrawFairyEffect(0);
  i32 x = 0, y = 0;
  GetMessageWindowPos(&x, &y);
  // Only a window moved right is pulled back to 0; a negative x stays. Likewise a y of 520 would
  // end at 744, so it becomes 496 and the rectangle ends at 720.
  if (x > 0) x = 0;
  if (y + 224 > 720) y = 496;
  const Rect message{x, y, x + 1280, y + 224};
  const Rect face{x - 47, y + 8, x + 125, y + 180};
  if (EffectManagerExists()) DrawEffects(&message, &kChoiceRect, &face);
  if (TickerExists()) DrawTicker(&message, &kChoiceRect, &face);
  DrawCrosshairs(0);
  UpdateScreenEffect(0);
  RenderScreenFrame(0);
  DrawCaptions(0);
}

void DrawWindowsStill() {
  DrawChoiceWindow(0, 1, 1);
  // Without an active message the window is still drawn if the script asked to keep it and it is
  // visible.
  if (MessageState.active || (GetScriptVar(kVarKeepWindow) && MessageWindowState.visible)) {
    if (NovelPageState.novelMode) DrawNovelMessage(0, 0, 0);
    else DrawMessageWindow(0, 0, 0);
  }
  DrawFaceWindow();
  DrawClickWait();
  UpdateModeIcons(0, 0);
}

// Frees what the masks hold, not the array itself, which stays the caller's to free.
void FreeMasks(MaskBuffer* masks, u32 count) {
  for (u32 i = 0; i < count; ++i) FreeMaskBuffer(&masks[i]);
}

}  // namespace

// Pauses do not nest: a second call returns at once, so PauseStartMs keeps the start of the first
// pause and a single resume ends it.
void PauseGameClock() {
  if (GamePaused) return;
  if (MovieInPlane()) StopMovie();
  SetEffectManagerPaused(1);
  SystemUiFlags.PauseStartMs = HostTimeMs();
  GamePaused = 1;
}

// Moves the stage's timers by the length of the pause, with extraMs handed on separately: paused
// at 1000 and resumed at 1500 with 300 extra, ShiftTimers gets 500 and 300. Does nothing when the
// game is not paused.
void ResumeGameClock(int extraMs) {
  if (!GamePaused) return;
  if (MovieInPlane()) ResumeMovie();
  // The stage's timers read the pause as still running while they move.
  ShiftTimers(HostTimeMs() - SystemUiFlags.PauseStartMs, u32(extraMs));
  SetEffectManagerPaused(0);
  GamePaused = 0;
}

void CaptureSceneForMenu(int applyMos, int withWindow) {
  ComposeStage(u32(applyMos));
  ExchangeCaptureSlots();
  // shownSlot is read after the exchange and must not be fetched earlier.
  BlitWholeSlot(kSlotScreenImage, int(TransitionState.shownSlot));
  DrawStageOverlays();
  // While a transition is on, the windows are left out even if the caller asked for them.
  if (withWindow && !TransitionState.on) DrawWindowsStill();
}

// Frame f, counted from 1, goes to slot kSlotScreenBase + f - 1 and to records[f - 1]. A picture
// without frames counts as a failure.
int LoadMenuPicture(const char* name) {
  const char* archive = ResolveImageArchive(name);
  // Frames past the band would land in other screens' and subsystems' slots.
  const u32 count = std::min<u32>(CountZelFrames(name, archive), kMenuMaxFrames);
  MenuFrames.count = 0;
  for (u32 f = 1; f <= count; ++f) {
    u32 bits = 0;
    if (!LoadImageToSlotWithRect(name, kSlotScreenBase + int(f) - 1, int(f), &MenuFrames.records[f - 1], &bits,
                                 archive))
      return 0;
    // Raised only after a frame has loaded, so a failure at frame 3 leaves count at 2 and no
    // record beyond it is used.
    MenuFrames.count = f;
  }
  return count > 0 ? 1 : 0;
}

// Every mask is loaded and measured before the first blend, so a bad one returns 0 with the slots
// untouched. With single set only the base frame is blended; alpha weakens the base alone, the
// other frames go on at 255.
int LoadMenuFrames(const char* maskName, int single, int alpha) {
  const char* archive = ResolveImageArchive(maskName);
  const u32 maskCount = single ? 1 : std::min<u32>(CountZelFrames(maskName, archive), MenuFrames.count);
  if (maskCount == 0 || MenuFrames.count == 0) return 0;
  // Zeroed because the failure path frees the whole array, including entries not loaded yet.
  MaskBuffer* masks = static_cast<MaskBuffer*>(calloc(maskCount, sizeof(MaskBuffer)));
  if (!masks) return 0;
  for (u32 f = 1; f <= maskCount; ++f) {
    MaskBuffer& m = masks[f - 1];
    const ZelFrameRecord& rec = MenuFrames.records[f - 1];
    // The blend reads each mask with its frame's width as pitch.
    if (!LoadMaskBuffer(archive, maskName, int(f), &m.raw, &m.plane, &m.width, &m.height) ||
        m.width != rec.width || m.height != rec.height) {
      fprintf(stderr, "keltivane: %s frame %u: missing, not 8-bit or not the size of its picture\n", maskName, f);
      FreeMasks(masks, maskCount);
      free(masks);
      return 0;
    }
  }
  // Must come before the loop, which uses kSlotScreenBase as the finished background of the other
  // frames.
  BlendMenuBase(masks[0], alpha);
  const Point origin{0, 0};
  for (u32 f = 2; f <= maskCount; ++f) {
    const ZelFrameRecord& rec = MenuFrames.records[f - 1];
    const int slot = kSlotScreenBase + int(f) - 1;
    const BlitSize size{i32(rec.width), i32(rec.height)};
    const Point at{rec.x, rec.y};
    // Blends against the base slot, not the work surface, so overlapping frames do not show
    // through each other.
    AlphaBlitBounded(&size, &origin, kSlotScreenImage, kSlotScreenBase, slot, &at, &at, 255, masks[f - 1].plane,
                     size_t(rec.width) * rec.height, kAlphaBlitMask);
    // Puts the blended patch back into the frame's own slot: a 200x50 frame at (40, 600) takes
    // (40, 600)-(240, 650) to (0, 0)-(200, 50). The slot then holds frame and background together.
    BlitSlot(slot, kSlotScreenImage, Rect{rec.x, rec.y, rec.x + i32(rec.width), rec.y + i32(rec.height)},
             Rect{origin.x, origin.y, origin.x + i32(rec.width), origin.y + i32(rec.height)});
  }
  FreeMasks(masks, maskCount);
  free(masks);
  return 1;
}

// Leaves scene and base picture combined in both kSlotScreenImage and kSlotScreenBase. The bare
// picture is gone afterwards, so another blend needs LoadMenuPicture again.
int BlendMenuBase(const MaskBuffer& mask, int alpha) {
  if (MenuFrames.count == 0) return 0;
  const ZelFrameRecord& base = MenuFrames.records[0];
  if (!mask.plane || mask.width != base.width || mask.height != base.height) return 0;
  const BlitSize baseSize{i32(base.width), i32(base.height)};
  const Point origin{0, 0};
  const size_t baseBytes = size_t(base.width) * base.height;
  const u8* baseMask = mask.plane;
  u8* scaled = nullptr;
  // 255 skips the scaling because dividing by 256 would turn a mask value of 255 into 254. At
  // alpha 128 a mask value of 200 becomes 100. If the allocation fails, the mask is used at full
  // strength.
  if (alpha != 255) {
    scaled = static_cast<u8*>(malloc(baseBytes ? baseBytes : 1));
    if (scaled) {
      const u32 a = u32(std::clamp(alpha, 0, 255));
      for (size_t i = 0; i < baseBytes; ++i) scaled[i] = u8(baseMask[i] * a / 256);
      baseMask = scaled;
    }
  }
  AlphaBlitBounded(&baseSize, &origin, kSlotScreenImage, kSlotScreenImage, kSlotScreenBase, &origin, &origin, 255,
                   baseMask, baseBytes, kAlphaBlitMask);
  free(scaled);
  BlitWholeSlot(kSlotScreenBase, kSlotScreenImage);
  return 1;
}

// The backdrop is composed once and reused while DialogBackdropReady stays set. Returns 0 if it
// has to be composed and the filter mask is not loaded, even when no filter would be applied.
int CaptureDialogBackdrop() {
  const bool unfiltered = GetScriptVar(kVarAskBeforeQuit) != 0;
  if (!DialogBackdropReady) {
    if (!DialogFilterMask.plane) return 0;
    CaptureSceneForMenu(0, 1);
    if (unfiltered) {
      BlitWholeSlot(kSlotDialogBackdrop, kSlotScreenImage);
    } else {
      int w = 0, h = 0;
      GetSlotSize(kSlotDialogFilter, &w, &h);
      // The filter mask is read with its own size, whatever the picture's.
      const BlitSize size{std::min(w, i32(DialogFilterMask.width)), std::min(h, i32(DialogFilterMask.height))};
      const Point origin{0, 0};
      BlitWholeSlot(kSlotDialogBackdrop, kSlotScreenImage);
      // At any other width the blend is skipped and the backdrop stays the plain scene copied just
      // before.
      if (w == i32(DialogFilterMask.width))
        AlphaBlitBounded(&size, &origin, kSlotDialogBackdrop, kSlotScreenImage, kSlotDialogFilter, &origin, &origin,
                         255, DialogFilterMask.plane, size_t(DialogFilterMask.width) * DialogFilterMask.height,
                         kAlphaBlitMask);
    }
    DialogBackdropReady = 1;
  }
  // Unfiltered, the backdrop goes straight into the shown slot; filtered, it goes into the next
  // slot and the shown one takes the work surface.
  const int target = int(unfiltered ? TransitionState.shownSlot : TransitionState.nextSlot);
  BlitWholeSlot(target, kSlotDialogBackdrop);
  if (!unfiltered) BlitWholeSlot(int(TransitionState.shownSlot), kSlotScreenImage);
  return target;
}

void ReturnToGame() {
  ReturningToGame = 1;
  CreateSlotSurface(kSlotMenuCapture, 1280, 720);
  BlitWholeSlot(kSlotMenuCapture, kSlotScreenImage);
  CaptureSceneForMenu(0, 1);
  // Both slot numbers are read after the capture, which exchanges the slots. The game's scene
  // becomes the picture to come and the saved screen the one being left.
  BlitWholeSlot(int(TransitionState.nextSlot), kSlotScreenImage);
  BlitWholeSlot(int(TransitionState.shownSlot), kSlotMenuCapture);
  StartTransition(142, 300);
}

void BeginScreenOpen() {
  CreateSlotSurface(kSlotMenuCapture, 1280, 720);
  BlitWholeSlot(kSlotMenuCapture, kSlotScreenImage);
  PauseGameClock();
  CaptureSceneForMenu(0, 0);
}

void FinishScreenOpen(int opened) {
  // The transition has to start from the picture seen before opening, so it is copied back before
  // its slot is released.
  if (opened) BlitWholeSlot(int(TransitionState.shownSlot), kSlotMenuCapture);
  ReleaseSlot(kSlotMenuCapture);
  if (!opened) {
    // Nothing opened, so nothing will hand the pause back.
    ResumeGameClock(0);
    return;
  }
  StartTransition(142, 300);
}

std::string ClipboardText() {
  // A message may be as long as its buffer; nothing here has a fixed size.
  std::string text;
  // strnlen keeps each field inside its array even if no NUL ends it.
  text.append(ScriptState.name, strnlen(ScriptState.name, sizeof ScriptState.name));
  text += '\t';
  text.append(LastVoiceName, strnlen(LastVoiceName, sizeof LastVoiceName));
  text += '\t';
  text.append(MessageState.text, strnlen(MessageState.text, sizeof MessageState.text));
  text += '\n';
  return text;
}

// The fields are joined as Shift-JIS and converted in one go; the tabs and the newline are ASCII
// and pass through unchanged.
void CopyTextToClipboard() { HostSetClipboardText(SjisToUtf8(ClipboardText())); }
