// Things that run on time but belong to no drawing: play time, the script
// timer, the timed pause, the click-wait icon, auto mode and the held-key
// guards. The game tick (screens/game_tick.h) runs them once per frame
// before the interpreter.
#pragma once
#include "platform/host/kelt_types.h"

// Lifetime: total read from the system data file at start-up; slot zeroed by
// the clear-locals operation and restored from slot saves.
struct PlayTimeBlock {
  u32 totalMs;
  u32 slotMs;
};
extern PlayTimeBlock PlayTime;

// The script's one timer. Zeroed by the game start-up and the return to the title.
struct ScriptTimerBlock {
  u32 waiting;   // the script waits for the deadline (yield gate)
  u32 running;
  u32 expired;
  u32 start;     // ms clock
  u32 deadline;  // ms clock
};
extern ScriptTimerBlock ScriptTimer;

// The timed pause; off when the program starts.
struct TimedPauseBlock {
  u32 on;      // yield gate
  u32 start;   // ms clock
  u32 length;  // ms; 0 = until a click or the auto-mode time
};
extern TimedPauseBlock TimedPause;

// Auto mode. Zeroed by the game start-up and the return to the title.
struct AutoModeStateBlock {
  u32 autoMode;
  u32 clickWaitStarted;  // the message became ready for auto mode ...
  u32 textLength;        // bytes of the current message
  u32 clickWaitStart;    // ... at this ms clock value
};
extern AutoModeStateBlock AutoModeState;

struct ClickWaitIconBlock {
  u32 frame;     // 0-7
  u32 lastStep;  // ms clock
};
extern ClickWaitIconBlock ClickWaitIcon;

// Auto-mode times by the AutoMsg setting (0-10).
extern const u32 AutoMsgPerByteMs[11];
extern const u32 AutoMsgBaseMs[11];

// True when the clock value a is at or after b (wrap-safe for spans under 2^31 ms).
inline bool ClockReached(u32 now, u32 mark) { return i32(now - mark) >= 0; }

void StartScriptTimer(u32 tenths, u32 now);

// What the input handlers ask of the timer, the timed pause and auto mode.
int ScriptTimerWaiting();
int TimedPauseRunning();
void EndTimedPause();
void ToggleAutoMode();
void RestartAutoClock(u32 now);
