// Weak stand-ins for functions that other subsystems define. Each is replaced
// at link time by its owner's definition; until then it does the least that
// keeps the script engine coherent: nothing happens and nothing is running.
#include <cstdlib>

#include "platform/host/host_events.h"

#include "script/vm/script_hooks.h"

#define KELT_WEAK __attribute__((weak))

KELT_WEAK void RequestQuit(HostWindow* window) {
  QuitRequested = 1;
  if (window) HostPostMessage(window, kWmClose, 0, 0);
}

KELT_WEAK bool IsSoundSlotPlaying(int) { return false; }
KELT_WEAK void StopSoundSlot(int) {}
KELT_WEAK void FadeOutVoiceBank(int) {}
KELT_WEAK bool IsVoiceBankPlaying() { return false; }

KELT_WEAK bool IsPlaneAnimationRunning() { return false; }
KELT_WEAK void ClearPlaneAnimationsRunning() {}
KELT_WEAK void StepTransition(u32) {}
KELT_WEAK void CopyScreenToShownCapture() {}
KELT_WEAK void SetScreenFrame(int) {}
KELT_WEAK void ClearChapterCaption() {}

KELT_WEAK void ParseRuby(char*) {}
KELT_WEAK void ClearBacklog() {}
KELT_WEAK bool IsBacklogScreenOpen() { return false; }
KELT_WEAK void StopLipSyncWhenVoicesEnd() {}

KELT_WEAK void OpenSaveLoad(int, int) {}
KELT_WEAK void LoadSystemMenu(int) {}
KELT_WEAK void OpenBacklogScreen(int) {}
KELT_WEAK void OpenConfig(int, int) {}
KELT_WEAK int LoadGame(int, int) { return 0; }
KELT_WEAK int SaveGame(int, int) { return 0; }
KELT_WEAK int GetNextQuickSaveSlot() { return 0; }
KELT_WEAK void CaptureSceneForMenu(int, int) {}
KELT_WEAK int CaptureThumbnail() { return 0; }
KELT_WEAK void FreeThumbnail() {}

KELT_WEAK int GameRand() { return std::rand() & 0x7FFF; }
