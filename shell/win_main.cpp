#include "shell/win_main.h"

#include <cstdio>
#include <cstring>

#include "platform/graphics/display_device.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_events.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input_script.h"
#include "platform/host/host_instance.h"
#include "platform/host/host_system.h"
#include "platform/host/host_window.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_dispatch.h"
#include "platform/movie/movie_player.h"
#include "shell/command_line.h"
#include "shell/cpu_features.h"
#include "shell/hook_check.h"
#include "state/display_settings.h"
#include "platform/graphics/main_window.h"
#include "shell/window_proc.h"
#include "state/shell_state.h"
#include "shell/startup_dialog_model.h"
#include "shell/startup_requirements.h"
#include "shell/string_table.h"
#include "shell/text_entry.h"
#include "state/user_settings.h"
#include "resources/program_texts.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_system.h"
#include "screens/auto_save.h"
#include "screens/game_startup.h"
#include "screens/frame_composer.h"
#include "screens/game_tick.h"
#include "screens/input_routing.h"
#include "script/vm/script_interpreter.h"

MainLoopCounters LoopCounters;

namespace {
void ShowStartMessage(HostWindow* owner, int id) {
  ShowMessage(owner, kBoxIconStop, kProductFullTitle, "%s", GetResString(id));
}

// A failure after the window exists: everything made so far goes, then the message.
int EndAfterWindow(int messageId, bool subsystemsUp) {
  if (subsystemsUp) ShutdownSubsystems();
  ShowStartMessage(MainWindow, messageId);
  DestroyTextEntry(TextEntryObject);
  TextEntryObject = nullptr;
  HostDestroyWindow(MainWindow);
  MainWindow = nullptr;
  HostResetMessages();
  return kExitStartFailed;
}

// Held bits become released bits once; nothing is held or pressed.
void ReleaseHeld(InputRecord* r) {
  r->released = r->held;
  r->pressed = 0;
  r->held = 0;
}

void FreeCursors() {
  FreeHandCursor(CursorTable[1]);
  HostFreeCursor(CursorTable[0]);
  CursorTable[0] = CursorTable[1] = nullptr;
}
}  // namespace

int InitSubsystems(int forceFeedback) {
  // The sound output opens beside the input, the display and the game's
  // start-up; its failure is still reported after theirs, in the order the
  // steps are taken (see RunProgram).
  BeginSoundDeviceOpen();
  if (!InitInput(MainWindow, forceFeedback)) return 3;
  int displayOk;
  if (FullScreenMode && SafeMode) {
    i32 bits = HostDesktopBitsPerPixel();
    displayOk = InitDisplayFullScreen(MainWindow, bits < 16 ? 16 : bits, 0);
    HostSleepMs(1000);
  } else {
    displayOk = InitDisplayWindowed(MainWindow, 0);
  }
  if (!displayOk) return 1;
  SoundSystemObject = StartSoundSystem(new SoundSystem(), MainWindow, GameSettings.DeactivePlay ? 1 : 0);
  return 0;
}

int FinishSubsystems() { return FinishSoundSystemStart(SoundSystemObject) != 0 ? 2 : 0; }

void ShutdownSubsystems() {
  // A set-up that stopped before the sound step leaves its open untaken;
  // after it, the sound system holds the open and releases it.
  if (!SoundSystemObject) CancelSoundDeviceOpen();
  ReleaseMovie();
  ShutdownInput();
  ReleaseDisplay();
  if (SoundSystemObject) {
    DeleteSoundSystem(SoundSystemObject);
    SoundSystemObject = nullptr;
  }
}

int PumpMessages(WindowMessage* msg) {
  while (HostPeekMessage(msg, false)) {
    HostPeekMessage(msg, true);
    if (msg->message == kWmQuit) return 0;
    if (msg->message == kWmKeyDown && msg->window && msg->window == MainWindow && Accelerators && msg->lParam == 0) {
      bool taken = false;
      for (const AcceleratorEntry* a = Accelerators; a->key; ++a) {
        if (a->key == msg->wParam) {
          HostSendMessage(msg->window, kWmCommand, a->command, 0);
          taken = true;
          break;
        }
      }
      if (taken) continue;
    }
    HostDispatchMessage(msg);
  }
  return 1;
}

void RunPassWork(u32 now, u32 prevNow) {
  u32 dt = now - prevNow;
  ++LoopCounters.passes;
  if (HostClockFixedStepMs()) InputTimerProc();
  // On the fixed-step clock sound time catches up here, once a pass.
  AdvanceSoundClock(now);
  if (WindowActive) {
    ReadInput(&KeyboardInput, &PadInput);
  } else {
    ReleaseHeld(&KeyboardInput);
    ReleaseHeld(&PadInput);
    ClearInput();
  }
  if (RunInBackground || WindowActive || RedrawRequested) {
    i32 skipHeld = 0;
    ++LoopCounters.framesRun;
    int activity = DispatchInput(&KeyboardInput, &PadInput, now, &skipHeld);
    TickGameState(dt, now);
    RunScript(now, skipHeld);
    // A close confirmed inside the script step (a modal error box pumps
    // messages) has already destroyed the window.
    if (!StopMainLoop) {
      DrawFrame(dt, now, skipHeld);
      ++LoopCounters.framesDrawn;
    }
    UpdateCursorAutoHide(dt, activity);
    RedrawRequested = 0;
  }
  // An inactive exclusive full screen does not own the display; a window
  // keeps presenting its last picture.
  if (!(!WindowActive && !RunInBackground && FullScreenMode && SafeMode) && !StopMainLoop) {
    PresentFrame(MainWindow);
    ++LoopCounters.presents;
  }
  RunPendingAutoSave();
}

int PumpUntilPassEnds(u32 passNow, WindowMessage* msg) {
  if (HostClockFixedStepMs()) {
    if (!PumpMessages(msg)) return 0;
    // A pass on the fixed-step clock lasts its step and never waits.
    HostClockEndPass();
    return 1;
  }
  // The messages are taken once, when the pass is over: the next pass sees
  // them as fresh as before, and a waiting game asks the display once a pass
  // instead of on both sides of the sleep.
  for (u32 elapsed = HostTimeMs() - passNow; elapsed < kMinPassMs; elapsed = HostTimeMs() - passNow)
    HostSleepMs(kMinPassMs - elapsed);
  return PumpMessages(msg);
}

int RunMainLoop() {
  WindowMessage msg = {};
  u32 prevNow = HostTimeMs();
  u32 now = prevNow;
  for (;;) {
    if (!StopMainLoop) {
      now = HostTimeMs();
      RunPassWork(now, prevNow);
      prevNow = now;
    }
    if (!PumpUntilPassEnds(StopMainLoop ? HostTimeMs() : now, &msg)) break;
  }
  return i32(u32(msg.wParam));
}

namespace {
int RunProgram(void* instance, const char* commandLine) {
  char startName[kPathBytes];
  memset(startName, 0, sizeof(startName));
  HostInstallSignalHandlers();
  if (!CheckHooksAtStart()) return kExitStartFailed;

  int instanceState = HostAcquireInstance(kProductFullTitle);
  if (instanceState == kInstanceOther) {
    HostAskOtherInstanceToRaise(kProductFullTitle);
    return 0;
  }

  u32 savePathFlag = 0;
  // A command line that cannot be read is told like any other start that
  // cannot go on, never a silent end.
  if (ParseCommandLine(commandLine ? commandLine : "", startName, &savePathFlag) != 0) {
    ShowStartMessage(nullptr, 10);
    return kExitStartFailed;
  }

  AppInstance = instance;
  DetectCpuFeatures(&CpuFeatureSet);
  if (!CheckStartupRequirements()) return kExitStartFailed;
  if (RunStartupDialog(instance) != 0) return 0;

  if (!HostVideoInit()) return kExitStartFailed;
  CursorTable[0] = HostLoadSystemCursor(kHostCursorArrow);
  CursorTable[1] = LoadHandCursor();

  if (!LoadSettings()) {
    ShowStartMessage(nullptr, 11);
    FreeCursors();
    return kExitStartFailed;
  }
  if (!RegisterMainWindowClass()) return kExitStartFailed;

  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  GameSettings.DisplayMode = ds.FullScreen ? 1 : 0;
  if (!CreateMainWindow()) {
    FreeCursors();
    return kExitStartFailed;
  }

  Accelerators = kAcceleratorTable;
  HostShowWindow(MainWindow);

  TextEntryObject = InitTextEntry(new TextEntry());
  if (!TextEntryObject->savedInputContext) DetachTextInput(TextEntryObject);

  int r = InitSubsystems(ds.JoyPad == 3);
  // The game starts while the sound output is still opening; the open is
  // taken before a message is chosen, so a failed sound start still ends
  // the program with its own message, ahead of the game's.
  const bool started = r == 0 && HostDefaultLanguageId() == kLanguageJapanese &&
                       InitGame(MainWindow, startName, int(savePathFlag));
  if (r == 0) r = FinishSubsystems();
  if (r != 0 || !started) {
    int code = EndAfterWindow(r != 0 ? r + 6 : 10, true);
    FreeCursors();
    return code;
  }

  MouseState = MouseStateRecord{};
  CursorState.shown = 1;
  while (HostShowCursor(true) < 0) {
  }
  StartInputTimer();

  HostInputScriptStart(HostTimeMs());
  if (HostVideoIsDummy()) fprintf(stderr, "keltivane: main loop started\n");
  int exitCode = RunMainLoop();
  if (HostVideoIsDummy())
    fprintf(stderr, "keltivane: ended after %u passes, %u frames drawn\n", LoopCounters.passes, LoopCounters.framesDrawn);

  ShutdownSubsystems();
  FreeCursors();
  return exitCode;
}
}  // namespace

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
  int code = RunProgram(instance, commandLine);
  HostVideoShutdown();
  // Settings written at the start (a first run's key) are flushed beside the
  // game; whatever the way out, they are on the disk before it ends.
  HostWaitForReplacedFiles();
  HostReleaseInstance();
  return code;
}
