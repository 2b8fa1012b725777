// The per-frame game tick. It asks the screens, the window and the sound
// whether auto mode may move on, so it stands above them.
#include "screens/game_tick.h"

#include "message/glyph_fade.h"
#include "message/message_input.h"
#include "state/message_state.h"
#include "message/voices.h"
#include "platform/host/host_clock.h"
#include "screens/backlog_screen.h"
#include "screens/input_routing.h"
#include "screens/system_requests.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_tick.h"
#include "platform/graphics/main_window.h"
#include "state/user_settings.h"
#include "state/shell_state.h"

namespace {

bool AutoModeBlocked() {
  return SystemUiFlags.LoadScreenOpen || SystemUiFlags.SaveScreenOpen || ConfigOpen || TransitionState.on ||
         SystemUiFlags.Quit || MessageState.hiddenByUser || IsBacklogScreenOpen() || SystemMenuOpen ||
         YesNoOpen || ReturningToGame;
}

void RunAutoMode(u32 now) {
  if (!AutoModeState.autoMode || IsMainWindowMinimised() || !AutoModeState.clickWaitStarted || AutoModeBlocked())
    return;
  u32 step = GameSettings.AutoMsg <= 10 ? GameSettings.AutoMsg : 10;
  u32 elapsed = TimeSince(now, AutoModeState.clickWaitStart);
  if (!TimedPause.on) {
    // In 64 bits: the slowest step's wait per byte times a long text passes
    // 32 bits, and wrapped it would end a message the player meant to keep.
    u64 due = u64(AutoMsgPerByteMs[step]) * AutoModeState.textLength + AutoMsgBaseMs[step];
    if (elapsed < due || IsVoiceBankPlaying() || IsGlyphFadePending()) return;
    if (!MessageState.keyWait) return;  // a message without a key wait ends by itself
    if (MessageState.pageEnd) {
      // The key wait is answered; the page end that follows it runs now.
      MessageState.keyWait = 0;
      MessageState.waiting = 0;
    } else if (MessageState.waiting) {
      EndAnsweredMessage();
    }
  } else if (TimedPause.length == 0) {
    if (elapsed >= 5 * AutoMsgPerByteMs[step]) TimedPause.on = 0;
  }
}

}  // namespace

void TickGameState(u32 dtMs, u32 now) {
  PlayTime.totalMs += dtMs;
  PlayTime.slotMs += dtMs;
  RunSystemRequest(MainWindow);

  // While a screen holds the game's clock the timer stands still: the resume
  // moves its deadline on by the time the screen was open.
  if (ScriptTimer.running && !SystemUiFlags.GamePaused && ClockReached(now, ScriptTimer.deadline)) {
    ScriptTimer.running = 0;
    ScriptTimer.expired = 1;
  }
  if (ScriptTimer.waiting && ScriptTimer.expired) ScriptTimer.waiting = 0;

  if (!YesNoOpen && !SystemMenuOpen && TimeSince(now, ClickWaitIcon.lastStep) > 300) {
    ClickWaitIcon.lastStep = now;
    ClickWaitIcon.frame = ClickWaitIcon.frame >= 7 ? 0 : ClickWaitIcon.frame + 1;
  }

  RunAutoMode(now);

  if (MessageState.timedOn && MessageState.typed && MessageState.waiting) MessageState.timedOn = 0;

  if (TimedPause.on && TimedPause.length != 0 && TimeSince(now, TimedPause.start) >= TimedPause.length)
    TimedPause.on = 0;

  ExpireKeyHold(now);
}

