// What the script engine needs from the other subsystems. Each function is
// declared here with the signature its owner gives it; until that owner is
// built, a weak placeholder in pending_script_hooks.cpp stands in (doing
// nothing, or answering "not running"), and the owner's definition replaces it
// at link time.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/cursor.h"
#include "platform/input/input_dispatch.h"
#include "platform/shell/shell_state.h"    // QuitRequested, MainWindow
#include "platform/shell/string_table.h"   // GetResString, ShowMessage
#include "screens/input_routing.h"
#include "screens/system_requests.h"       // RunSystemRequest, once per frame

constexpr u32 kMessageBoxPlain = kBoxOk;
constexpr u32 kMessageBoxError = kBoxIconStop;

// Screen framework: QuitRequested = 1 and a close posted to the window.
void RequestQuit(HostWindow* window);
bool IsMainWindowMinimised();


// Sound.
int IsAwaitedSePlaying();            // also clears awaits that have finished
bool IsSoundSlotPlaying(int slot);
void StopSoundSlot(int slot);        // destroys the slot's stream and clears the slot
void FadeOutVoiceBank(int channel);  // -1: every channel of the active bank
bool IsVoiceBankPlaying();

// Stage.
bool IsPlaneAnimationRunning();
void ClearPlaneAnimationsRunning();  // every sequence of the seven planes
void StepTransition(u32 now);        // one step of the running screen transition
void CopyScreenToShownCapture();     // slot 1 whole into the shown capture slot
void SetScreenFrame(int frame);
void ClearChapterCaption();

// Message window.
void HideMessageWindow(int immediate);
void ClearFaceWindowShown();        // the face is drawn again with the window
void LoadWindowSkin(int style);
void RenderMessageText(int full);
void ParseRuby(char* text);
void ClearBacklog();
bool IsBacklogScreenOpen();
bool IsGlyphFadePending();
// Sets the stop request of a lip-sync mouth once no voice of the active bank plays.
void StopLipSyncWhenVoicesEnd();

// Screens and saves.
int OpenYesNo(i32 defaultSelection, i32 kind);  // 1 when shown
void OpenSaveLoad(int mode, int resetFocus);
void LoadSystemMenu(int variant);
void OpenBacklogScreen(int scriptMode);
void OpenConfig(int page, int fromScript);
int LoadGame(int slot, int flags);
i32 FindNewestQuickSaveSlot();  // 0 when there is none
int SaveGame(int slot, int flags);
int GetNextQuickSaveSlot();
void CaptureSceneForMenu(int applyMos, int withWindow);
int CaptureThumbnail();
void FreeThumbnail();
extern u32 AnySaveExists;
extern u32 QuickSaveExists;

// The runtime's 15-bit generator (0-32767).
int GameRand();
