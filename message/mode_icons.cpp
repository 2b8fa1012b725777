// The skip and auto indicators beside the message window: they fade in when
// their mode starts and out when it stops, and rest drawn only while the
// player is looking at a message or a choice.
#include <algorithm>

#include "state/message_state.h"
#include "message/message_window.h"
#include "state/user_settings.h"
#include "script/stage/stage_waits.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

namespace {

constexpr u32 kIconFadeMs = 250;

struct ModeIconState {
  u32 on;
  u32 alpha;       // 0-255
  i32 fade;        // 1 in, -1 out, 0 none
  u32 elapsedMs;
  u32 lengthMs;
  u32 fromAlpha;
};
ModeIconState Icons[2];  // 0 skip (skin frame 36), 1 auto (frame 37)

void StartFade(ModeIconState& s, i32 dir) {
  const u32 target = dir > 0 ? 255 : 0;
  s.fromAlpha = s.alpha;
  s.fade = dir;
  s.elapsedMs = 0;
  // The length scales with the alpha still to cover, so a fade reversed midway keeps its speed:
  // from 102 up to 255 is 153, giving 250 * 153 / 255 = 150 ms. The minimum of 1 keeps StepFade
  // from dividing by zero when no distance is left.
  s.lengthMs = std::max<u32>(1, kIconFadeMs * (target > s.alpha ? target - s.alpha : s.alpha - target) / 255);
}

void StepFade(ModeIconState& s, u32 ms) {
  if (!s.fade) return;
  s.elapsedMs = std::min(s.elapsedMs + ms, s.lengthMs);
  const u32 target = s.fade > 0 ? 255 : 0;
  const double t = double(s.elapsedMs) / s.lengthMs;
  s.alpha = u32(s.fromAlpha + (double(target) - s.fromAlpha) * t);
  if (s.elapsedMs >= s.lengthMs) {
    s.alpha = target;
    // Only a finished fade-out clears on; until then the icon is still drawn while it dims.
    if (s.fade < 0) s.on = 0;
    s.fade = 0;
  }
}

}  // namespace

void UpdateModeIcons(u32 elapsedMs, i32 skipKeyHeld) {
  const MessageStateBlock& ms = MessageState;
  if (ms.hiddenByUser) return;
  // While held during a transition, fades neither advance nor draw. Afterwards both icons restart
  // from zero, so a mode still running fades in afresh.
  if (ModeIconsHeld) {
    if (TransitionState.on) return;
    ModeIconsHeld = 0;
    Icons[0] = Icons[1] = ModeIconState{};
  }
  const bool keep = GetScriptVar(kVarKeepWindow) && MessageWindowState.visible;
  const bool looking = ChoiceMenu.open || ms.active || keep;
  const bool wanted[2] = {ms.skip || ms.readSkip || (ms.skipToggle && ChoiceMenu.open), AutoModeState.autoMode != 0};
  for (int i = 0; i < 2; ++i) {
    ModeIconState& s = Icons[i];
    // Stepping comes before the mode check, so a fade started below is first drawn at its starting
    // alpha.
    StepFade(s, elapsedMs);
    const bool attended = looking || (i == 0 && skipKeyHeld);
    // A mode that returns during its fade-out turns the fade round from the current alpha.
    if (wanted[i] && (!s.on || s.fade < 0)) {
      s.on = 1;
      StartFade(s, 1);
    } else if (!wanted[i] && s.on && s.fade >= 0) {
      if (!attended) s = ModeIconState{};
      else StartFade(s, -1);
    }
    if (!GameSettings.SkipIcon || !s.on) continue;
    const int frame = 36 + i;  // skin frame number
    if (WindowSkin.frameCount < frame) continue;
    // A running fade is drawn even when unattended; a resting icon stays on but is skipped until
    // attended again.
    const u32 alpha = s.fade ? s.alpha : attended ? 255 : 0;
    if (alpha == 0) continue;
    const ZelFrameRecord& f = WindowSkin.frames[frame - 1];
    BlendMasked(kSlotScreenImage, MsgPosDefault[0] + f.x, MsgPosDefault[1] + f.y, kSlotSkinFrames.first + frame - 1,
                Rect{0, 0, i32(f.width), i32(f.height)}, WindowSkin.masks[frame - 1], alpha);
  }
}
