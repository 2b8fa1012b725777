// What the input handlers ask of the rest of the game: the screens, the
// message window, the script and the stage. Until a part lands,
// input_routing_pending.cpp stands in for it with weak definitions that its
// real ones replace: every screen stays closed, nothing runs, no message is
// shown, nothing is saved.
#pragma once
#include "platform/host/kelt_types.h"

struct InputRecord;

// --- shell and display ---
extern u32 WindowActive;           // the game window is the active one
void MinimiseMainWindow();
int PlaySeOrVoice(int slot, const char* name, int isVoice, int volume, int loops, int fadeIn, int fadeMs,
                  int startDelayMs, int pan, int reverbPreset);

// --- yes/no dialog ---
i32 YesNoSelection();              // -1 none, 0 yes, 1 no, 3 cancelled
void SetYesNoSelection(i32 selection);  // also sets the dialog's key-selected flag
i32 YesNoHitTest(i32 x, i32 y);    // 0/1, -1 for none
void BeginYesNoClose();
int OpenYesNo(i32 defaultSelection, i32 kind);  // 1 when shown

// --- screen framework ---
void PauseGameClock();
int CaptureDialogBackdrop();
void ReturnToGame();
void StartTransition(i32 kind, u32 ms);
int TransitionRunning();
void EndTransitionAtNextStep();    // switch the running one to kind 0

// --- the screens: each handles its own focus, items and sounds ---
void ShortcutMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void SaveLoadKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void ConfigKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void DictionaryKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void KeywordWindowKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void BacklogKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void SystemMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad);
int SystemMenuFading();
int ConfigOnFirstPage();
void ShortcutMenuMouseMove(i32 x, i32 y);
void SaveLoadMouseMove(i32 x, i32 y);
void ConfigMouseMove(i32 x, i32 y);
void DictionaryMouseMove(i32 x, i32 y);
void KeywordWindowMouseMove(i32 x, i32 y, i32 wheel);
void BacklogMouseMove(i32 x, i32 y, i32 wheel);
int SystemMenuHitTest(i32 x, i32 y);   // item under the point
i32 SystemMenuHover();
void SetSystemMenuHover(i32 item);
void ShortcutMenuClick(i32 x, i32 y);
void SaveLoadClick(i32 x, i32 y);
void ConfigInput(i32 x, i32 y);
void DictionaryClick(i32 x, i32 y);
void KeywordWindowClick(i32 x, i32 y);
void OnBacklogClick(i32 x, i32 y);
void SystemMenuClick(i32 x, i32 y);
void CloseShortcutMenu(int fade, int resume);
void CloseSaveLoad(u32 fadeMs);
void CloseConfig(u32 fadeMs);
void CloseDictionaryToKeywordWindow();
void CloseKeywordWindow();
void CloseBacklogScreen();
void CloseSystemMenu();
void OpenSettingsFromGame();       // at page (last page + 1), bar buttons reset
void OpenSaveScreenFromGame(int resetFocus);
void OpenLoadScreenFromGame(int resetFocus);
void OpenShortcutMenuFromGame();   // clears the settings screen's at-title flag first
void OpenBacklogFromGame();
void OpenSystemMenuFromGame();
void SystemMenuFirstItemCentre(i32* x, i32* y);
extern u32 AnySaveExists;
extern u32 QuickSaveExists;
i32 FindNewestQuickSaveSlot();     // 0 when there is none
// The quick save's capture and save (thumbnail, SaveGame, clean-up). 1 when saved.
int QuickSave();

// --- script ---
u32 IsSkippableScriptRunning();
void SkipScript();
int ScriptTimerWaiting();
int TimedPauseRunning();
void EndTimedPause();
int IsAwaitedSePlaying();
void StopAwaitedSe();
i32 EngineVariable(int index);
int ClickMapLoaded();
void ClickMapMoveFocus(u32 directionBits);  // bit 0 up, 1 down, 2 left, 3 right
void ClickMapSetButton(i32 value);
void ClickMapHover(i32 x, i32 y);           // hit test into the hover region
void ClearClickMapHover();
int ChoiceMenuOpen();
u32 ChoiceEnabledMask();                    // bit i: choice i enabled
i32 ChoiceHighlight();                      // -1 none
void SetChoiceHighlight(i32 choice);        // with a choice redraw
int PickChoice(i32 choice);                 // backlog record, SelectChoice; 1 when chosen
int ChoiceWindowFading();

// --- stage ---
int ScreenEffectRepeating();
void EndScreenEffect();            // window back at its default place, message redraw
int PlaneEffectStoppable();        // effect A or B running as the decide key may stop
void StopAllPlaneMotion();
int ViewSecondTweenRunning();
void EndViewSecondTween();
int PictureScrollMode();
void ScrollPictureByStick(i32 rx, i32 ry);
void ScrollPictureByWheel(i32 wheel);
int SkippableMovieRunning();       // play mode 2, flagged skippable
void EndMovieNow();

// --- message window, skip and auto ---
int MessageActive();
int MessageWaitsForClick();
int MessageTyped();
int TimedTyping();
int GlyphFadePending();
int MessageReadBefore();
int MessageWindowHidden();         // hidden by the player
void SetMessageWindowHidden(int hidden);
int MessageWindowAnimating();
void AdvanceMessage();             // reveal, skip fades or end the wait; voices per VoiceSkip
i32 KeywordLinkAt(i32 x, i32 y);   // -1 for none
void OpenKeywordDictionary(i32 id, int fromKeywordWindow);
void RenderMessageText(int full);
int SkipOn();
int ReadSkipOn();
void StartSkip();                  // skip on, glyph fades skipped, voices faded out
void StopSkip();                   // skip off, read-skip stopped
void FadeOutVoices();
void ToggleSkipToggle();
void ClearSkipToggle();
void ToggleAutoMode();
void RestartAutoClock(u32 now);
u32 BacklogEntryCount();
extern u32 BarHoverId;             // 1-10 the bar button under the cursor, 0 none
i32 BarHitTest(i32 x, i32 y);
void ResetBarButtons();
int CanReplayPageVoice();
void ReplayVoice();
