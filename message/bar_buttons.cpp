/*
 * Keeps the state of the message bar's buttons and draws them over the message window on the
 * screen image. MakeBarButtons builds them from the loaded skin; after that UpdateBarButtons works
 * out each button's state per frame and hands it to SetBarButtonState, which starts the
 * cross-fades and draws. Fades move on only through AdvanceBarButtonCounters, and BarFrameAlpha
 * turns them into alpha. The buttons point at masks held by WindowSkin, so they must be freed or
 * rebuilt when the skin changes.
 */
#include "message/bar_buttons.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "message/backlog.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/input/input_dispatch.h"
#include "platform/sound/sound_system.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"
#include "script/stage/stage_waits.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "state/play_flags.h"

BarButton* BarButtons[kBarButtons];
u32 BarHoverId;
u32 BarQuickSaved;

namespace {

enum BarId : u32 {
  kQuickSave = 1, kQuickLoad, kSave, kLoad, kBacklog, kSettings, kAuto, kSkip, kVoice, kHide,
};

constexpr int kHoverSoundSlot = 6;
constexpr i32 kScreenShakeKind = 7;
constexpr int kQuickSaveSoundSlot = 7;
constexpr int kSystemSoundEntry = 2;

// Skin frame numbers (from 1) of button b's states; 0 none.
u32 SkinFrameOf(int b, u32 state) {
  // Button 0 uses frames 2, 12 and 22, and button 9 uses 11, 21 and 31. Only quick save (32), auto
  // (33) and skip (34) have an active picture; for the others 0 makes MakeBarButtons leave the
  // slot empty.
  switch (state) {
    case kBarDisabled: return u32(b + 2);
    case kBarNormal: return u32(b + 12);
    case kBarHover: return u32(b + 22);
    default: return b == 0 ? 32 : b == 6 ? 33 : b == 7 ? 34 : 0;
  }
}

// A fade with no time or no range to cover is not marked as running, so BarFrameAlpha then goes by
// the button's state alone.
void StartFade(BarButtonFrame* f, u32 from, u32 range, u32 direction, u32 ms) {
  f->startAlpha = u8(from);
  f->alphaRange = u8(range);
  f->direction = direction;
  f->fade = TimeCounter{0, 1, 0, ms, 1, 0, 0};
  f->fading = ms > 0 && range > 0 ? 1 : 0;
}

void StopFade(BarButtonFrame* f) {
  f->fading = 0;
  f->fade.active = 0;
  f->startAlpha = 0;
  f->alphaRange = 255;
}

// The alpha change a running fade has made so far.
double FadeChange(const BarButtonFrame& f) {
  // An end of 0 would divide by zero, so such a fade counts as complete. With a range of 255, 50
  // of 150 ms give 85.
  if (!f.fade.end) return f.alphaRange;
  return f.alphaRange * double(std::min(f.fade.current, f.fade.end)) / f.fade.end;
}

bool ScriptTimerWaits() { return ScriptTimer.waiting != 0; }
bool SkipShown() { return MessageSkipping() || (ChoiceMenu.open && MessageState.skipToggle); }
bool SkipBarred() { return GameSettings.SkipType && !MessageState.isRead; }

bool CursorAtOrBelowWindow(i32 windowY) { return CursorState.gameY >= windowY; }

void DrawButton(const BarButton& b, i32 wx, i32 wy, double scale) {
  for (u32 k = 0; k < 4; ++k) {
    const BarButtonFrame& f = b.frames[k];
    if (!f.slot || !f.mask || !f.mask->plane) continue;
    const u32 alpha = BarFrameAlpha(f, b.state, k);
    const u32 opacity = u32(alpha * scale);
    if (opacity == 0) continue;
    BlendMasked(kSlotScreenImage, wx + f.rect.left, wy + f.rect.top, int(f.slot),
                Rect{0, 0, f.rect.right - f.rect.left, f.rect.bottom - f.rect.top}, *f.mask, opacity);
  }
}

void DrawAll(double scale) {
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  for (BarButton* b : BarButtons)
    if (b) DrawButton(*b, wx, wy, scale);
}

// Button id's state this frame, starting from hover or normal.
u32 FrameState(u32 id, u32 s) {
  const bool menus = SystemUiFlags.MenusDisabled != 0;
  const bool timer = ScriptTimerWaits();
  switch (id) {
    // Later tests override earlier ones: a waiting script timer only takes the hover away,
    // disabled menus disable the button, and the active frame wins over both while the sound
    // plays. BarQuickSaved is cleared on the first frame that finds the sound silent.
    case kQuickSave:
      if (timer && s == kBarHover) s = kBarNormal;
      if (menus) s = kBarDisabled;
      if (BarQuickSaved) {
        const bool sounding =
            SoundSystemObject && SoundSystemObject->status == 0 && IsSoundSlotPlaying(kQuickSaveSoundSlot);
        if (sounding) s = kBarActive;
        else BarQuickSaved = 0;
      }
      return s;
    case kQuickLoad: return !QuickSaveExists || menus ? kBarDisabled : s;
    case kSave: return menus ? kBarDisabled : s;
    case kLoad: return !AnySaveExists || menus ? kBarDisabled : s;
    case kBacklog: return BacklogEntryCount() == 0 || timer ? kBarDisabled : s;
    case kSettings:
    case kHide: return timer ? kBarDisabled : s;
    case kAuto: return AutoModeState.autoMode ? kBarActive : s;
    // A skip already running shows as active even where a new one would be barred, so SkipShown
    // has to be tested first.
    case kSkip: return SkipShown() ? kBarActive : SkipBarred() ? kBarDisabled : s;
    case kVoice: return !CanReplayPageVoice() || MessageSkipping() ? kBarDisabled : s;
    default: return s;
  }
}

// Button id's state when the bar is shown afresh (no hover, no fades).
u32 ResetState(u32 id) {
  const bool barred = SystemUiFlags.MenusDisabled || GetScriptVar(kVarReplayMode);
  switch (id) {
    case kQuickSave:
    case kSave: return barred ? kBarDisabled : kBarNormal;
    case kQuickLoad: return barred || !QuickSaveExists ? kBarDisabled : kBarNormal;
    case kLoad: return barred || !AnySaveExists ? kBarDisabled : kBarNormal;
    case kAuto: return AutoModeState.autoMode ? kBarActive : kBarNormal;
    case kSkip: return SkipShown() ? kBarActive : SkipBarred() ? kBarDisabled : kBarNormal;
    case kVoice: return CanReplayPageVoice() && !MessageSkipping() ? kBarNormal : kBarDisabled;
    default: return kBarNormal;
  }
}

}  // namespace

u32 BarFrameAlpha(const BarButtonFrame& f, u32 state, u32 index) {
  // At rest only the current state's frame is visible. During a fade the state is ignored, and the
  // frame's own start, change and direction decide.
  if (!f.fading) return index == state ? 255 : 0;
  const double change = FadeChange(f);
  const double a = f.direction ? f.startAlpha + change : f.startAlpha - change;
  return u32(std::clamp(a, 0.0, 255.0));
}

void InitBarButton(BarButton* b, const Rect rects[4], const u32 slots[4], const MaskBuffer* const masks[4]) {
  b->state = kBarDisabled;
  for (int k = 0; k < 4; ++k) {
    BarButtonFrame& f = b->frames[k];
    f = BarButtonFrame{};
    f.slot = slots[k];
    f.rect = rects[k];
    f.mask = masks[k];
    f.startAlpha = 0;
    f.alphaRange = 255;
  }
}

void MakeBarButtons() {
  FreeBarButtons();
  for (int b = 0; b < kBarButtons; ++b) {
    Rect rects[4]{};
    u32 slots[4]{};
    const MaskBuffer* masks[4]{};
    for (u32 s = 0; s < 4; ++s) {
      const u32 frame = SkinFrameOf(b, s);
      // A missing frame keeps slot 0 and a null mask, which DrawButton passes over.
      if (frame == 0 || int(frame) > WindowSkin.frameCount) continue;
      const ZelFrameRecord& r = WindowSkin.frames[frame - 1];
      rects[s] = Rect{r.x, r.y, r.x + i32(r.width), r.y + i32(r.height)};
      slots[s] = u32(kSlotSkinFrames.first) + frame - 1;
      masks[s] = &WindowSkin.masks[frame - 1];
    }
    BarButtons[b] = new BarButton;
    InitBarButton(BarButtons[b], rects, slots, masks);
  }
}

void FreeBarButtons() {
  for (BarButton*& b : BarButtons) {
    delete b;
    b = nullptr;
  }
}

void SetBarButtonState(BarButton* b, u32 s, int instantA, int instantB) {
  if (!b || s > kBarActive) return;
  if (s != b->state) {
    if (instantA || instantB) {
      for (BarButtonFrame& f : b->frames) StopFade(&f);
    } else {
      for (u32 k = 0; k < 4; ++k) {
        BarButtonFrame& f = b->frames[k];
        // A frame at rest fades only if it belongs to the new or the old state; the others stay
        // hidden. That test needs the old b->state, so the new one is stored after the loop.
        if (!f.fading) {
          if (k == s) StartFade(&f, 0, 255, 1, kBarFadeMs);
          else if (k == b->state) StartFade(&f, 255, 255, 0, kBarFadeMs);
          continue;
        }
        // A frame caught in mid-fade goes on from its present alpha, so nothing jumps. Going from
        // normal to hover and back after 50 of 150 ms, normal stands at 170 and rises by 85 in
        // about 50 ms, while hover falls from 85 to 0 over the full 150.
        const u32 now = BarFrameAlpha(f, b->state, k);
        const double change = FadeChange(f);
        if (k == s) {
          // A reversed fade takes as long as it had run.
          const u32 ms = u32(change / 255.0 * kBarFadeMs);
          if (ms == 0) StopFade(&f);
          else StartFade(&f, now, 255 - now, 1, ms);
        } else {
          StartFade(&f, now, now, 0, kBarFadeMs);
        }
      }
    }
    b->state = s;
  }
  // Drawn even when the state has not changed, because UpdateBarButtons has no other step that
  // puts the button on the screen image.
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  DrawButton(*b, wx, wy, 1.0);
}

void UpdateBarButtons(i32, i32 windowY) {
  // With the cursor above the window's top edge the buttons are neither updated nor drawn here;
  // their fades still run on through AdvanceBarButtonCounters.
  if (!CursorAtOrBelowWindow(windowY)) return;
  const int instantA = MessageSkipping() ? 1 : 0;
  const int instantB = EffectsSkipped() ? 1 : 0;
  for (u32 id = 1; id <= u32(kBarButtons); ++id) {
    BarButton* b = BarButtons[id - 1];
    if (!b) continue;
    const u32 s = FrameState(id, BarHoverId == id ? kBarHover : kBarNormal);
    // b->state still holds the previous state, so the sound starts only on entering hover. After
    // SetBarButtonState the two would be equal and it would never play.
    if (s == kBarHover && b->state != kBarHover && ScreenEffectState.kind != kScreenShakeKind && !GameSettings.Mute[kSystemSoundEntry])
      PlaySeOrVoice(kHoverSoundSlot, "sysse01.ogg", 0, int(GameSettings.Volume[kSystemSoundEntry]), 0, 0, 0, 0, 0, 0);
    SetBarButtonState(b, s, instantA, instantB);
  }
}

void ResetBarButtonStates() {
  for (u32 id = 1; id <= u32(kBarButtons); ++id) {
    BarButton* b = BarButtons[id - 1];
    if (!b) continue;
    for (BarButtonFrame& f : b->frames) StopFade(&f);
    b->state = ResetState(id);
  }
}

void ResetBarButtons() { ResetBarButtonStates(); }

void AdvanceBarButtonCounters(u32 ms) {
  for (BarButton* b : BarButtons) {
    if (!b) continue;
    for (BarButtonFrame& f : b->frames) {
      if (!f.fading) continue;
      AdvanceCounter(&f.fade, ms);
      // Once the fade is marked as ended, BarFrameAlpha gives 255 for the current state's frame
      // and 0 for the others, which is where the fades were heading.
      if (!f.fade.active) {
        f.fading = 0;
        f.startAlpha = 0;
        f.alphaRange = 255;
      }
    }
  }
}

void DrawBarButtonsFaded(double p) {
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  if (!CursorAtOrBelowWindow(wy)) return;
  DrawAll(std::clamp(p, 0.0, 1.0));
}

i32 BarHitTest(i32 x, i32 y) {
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  if (WindowSkin.frameCount < 1) return -1;
  const ZelFrameRecord& f = WindowSkin.frames[0];
  const i32 left = wx + f.x, top = wy + f.y;
  if (x < left || y < top || x >= left + i32(f.width) || y >= top + i32(f.height)) return -1;
  const MaskBuffer& hit = WindowSkin.hitMask;
  // Mask coordinates count from the window's origin, not from the base frame's corner. A point
  // left of or above the origin wraps to a huge unsigned value and fails the size test below.
  const u32 hx = u32(x - wx), hy = u32(y - wy);
  // The hit mask is read with the base frame's width as its pitch; a mask
  // smaller than the frame has no button where it ends.
  if (!hit.plane || hx >= hit.width || hy >= hit.height) return 0;
  // Rows lie hit.width bytes apart: in a mask 100 wide, point (3, 2) is byte 203. Values above 10
  // count as no button.
  const u8 id = hit.plane[size_t(hy) * hit.width + hx];
  return id <= kBarButtons ? id : 0;
}
