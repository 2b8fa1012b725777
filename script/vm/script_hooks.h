// What the script engine needs from the other subsystems. Each function is
// declared here with the signature its owner gives it; until that owner is
// built, a weak placeholder in pending_script_hooks.cpp stands in (doing
// nothing, or answering "not running"), and the owner's definition replaces it
// at link time.
#pragma once
#include "platform/host/kelt_types.h"

// Shell: the confirmed-quit flag and the message box.
extern u32 QuitRequested;
// Formats printf-style, appends a line break and shows a box; returns the answer.
int ShowMessage(void* owner, u32 boxType, const char* caption, const char* format, ...);
// Text of the string table entry id (1-17), Shift-JIS.
const char* GetResString(int id);
constexpr u32 kMessageBoxPlain = 0x00;
constexpr u32 kMessageBoxError = 0x10;

// Screen framework: QuitRequested = 1 and a close posted to the main window.
void RequestQuit();
bool IsMainWindowMinimised();
void RunSystemRequest();

// Input: the mouse was used last (1) or the keys (0); the key handler's
// skip-key flag of this frame.
extern u32 MouseActive;
extern u32 SkipKeyHeldFlag;
void GlideCursorTo(i32 x, i32 y, u32 ms);

// Sound.
bool IsAwaitedSePlaying();           // also clears awaits that have finished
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
void RenderMessageText(int now);
void ParseRuby(char* text);
void ClearBacklog();
bool IsBacklogScreenOpen();
bool IsGlyphFadePending();
// Sets the stop request of a lip-sync mouth once no voice of the active bank plays.
void StopLipSyncWhenVoicesEnd();

// Screens and saves.
int OpenYesNo(int kind, int defaultButton);  // 1 when shown
void OpenSaveLoad(int mode, int resetFocus);
void LoadSystemMenu(int variant);
void OpenBacklogScreen(int scriptMode);
void OpenConfig(int page, int fromScript);
int LoadGame(int slot, int flags);
int FindNewestQuickSaveSlot();
int SaveGame(int slot, int flags);
int GetNextQuickSaveSlot();
void CaptureSceneForMenu(int applyMos, int withWindow);
int CaptureThumbnail();
void FreeThumbnail();
bool AnySaveExists();
bool QuickSaveExists();

// The runtime's 15-bit generator (0-32767).
int GameRand();
