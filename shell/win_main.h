// The program's start-up, main loop and shut-down on the one game thread.
#pragma once
#include "platform/host/kelt_types.h"

struct WindowMessage;

constexpr u32 kMinPassMs = 15;  // a pass of the main loop lasts at least this long

// Exit codes: 0 for a normal end, a second start, or a cancelled start-up
// dialog; kExitStartFailed for every start that failed (the shell must learn
// of it), with or without a message.
constexpr int kExitStartFailed = 1;

// What the main loop has done since start-up (for the log and the tests).
struct MainLoopCounters {
  u32 passes;       // passes that ran their work
  u32 framesRun;    // passes that ran the game's frame
  u32 framesDrawn;  // frames that reached the frame composer
  u32 presents;
};
extern MainLoopCounters LoopCounters;

// The entry point: commandLine is the whole command line (Shift-JIS, no
// program name). Returns the exit code.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

// 0 on success, 1 display failed, 3 input failed. The sound system is made
// with its output still opening; FinishSubsystems waits for the open: 0, or
// 2 when sound failed.
int InitSubsystems(int forceFeedback);
int FinishSubsystems();
void ShutdownSubsystems();

// 0 when the quit message was taken (into *msg), else 1 once the queue is empty.
int PumpMessages(WindowMessage* msg);

// The main loop: runs passes until the quit message; returns its exit code.
int RunMainLoop();
// The work of one pass at now (input, frame, present, auto save); prevNow is
// the previous pass's clock value.
void RunPassWork(u32 now, u32 prevNow);
// Waits until kMinPassMs have passed since passNow, then pumps (on the
// fixed-step clock: pumps once and moves the clock on by its step); 0 when the
// quit message was taken (into *msg).
int PumpUntilPassEnds(u32 passNow, WindowMessage* msg);
