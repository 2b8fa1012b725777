#include "script/vm/script_tick.h"
#include "platform/graphics/main_window.h"
#include "state/message_state.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"

PlayTimeBlock PlayTime;
ScriptTimerBlock ScriptTimer;
TimedPauseBlock TimedPause;
AutoModeStateBlock AutoModeState;
ClickWaitIconBlock ClickWaitIcon;

// Step 0's per-byte time keeps auto mode from moving on any message with text.
const u32 AutoMsgPerByteMs[11] = {16777215, 7, 10, 20, 30, 40, 50, 55, 60, 65, 70};
const u32 AutoMsgBaseMs[11] = {75, 70, 100, 200, 300, 400, 500, 550, 600, 650, 700};

void StartScriptTimer(u32 tenths, u32 now) {
  ScriptTimer.running = 1;
  ScriptTimer.expired = 0;
  ScriptTimer.start = now;
  ScriptTimer.deadline = now + tenths * 100;
}

int ScriptTimerWaiting() { return ScriptTimer.waiting ? 1 : 0; }
int TimedPauseRunning() { return TimedPause.on ? 1 : 0; }
void EndTimedPause() { TimedPause.on = 0; }

void ToggleAutoMode() { AutoModeState.autoMode = AutoModeState.autoMode ? 0 : 1; }
// The message counts as ready for auto mode from now.
void RestartAutoClock(u32 now) {
  AutoModeState.clickWaitStarted = 1;
  AutoModeState.clickWaitStart = now;
}
