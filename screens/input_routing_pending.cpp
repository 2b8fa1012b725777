// Stand-ins for the parts of the game the input handlers call, until each
// lands (weak: the real definitions replace these). Every screen is closed,
// nothing runs, no message is shown, nothing is saved.
#include "screens/input_routing_hooks.h"

#define KELT_PENDING __attribute__((weak))

KELT_PENDING u32 AnySaveExists = 0;
KELT_PENDING u32 QuickSaveExists = 0;
KELT_PENDING u32 BarHoverId = 0;

KELT_PENDING int PlaySeOrVoice(int, const char*, int, int, int, int, int, int, int, int) { return 0; }
KELT_PENDING i32 YesNoSelection() { return -1; }
KELT_PENDING void SetYesNoSelection(i32) {}
KELT_PENDING i32 YesNoHitTest(i32, i32) { return -1; }
KELT_PENDING void BeginYesNoClose() {}
KELT_PENDING int OpenYesNo(i32, i32) { return 0; }
KELT_PENDING void PauseGameClock() {}
KELT_PENDING int CaptureDialogBackdrop() { return 0; }
KELT_PENDING void ReturnToGame() {}
KELT_PENDING void StartTransition(i32, u32) {}
KELT_PENDING int TransitionRunning() { return 0; }
KELT_PENDING void EndTransitionAtNextStep() {}
KELT_PENDING void ShortcutMenuKeyInput(const InputRecord*, const InputRecord*) {}
KELT_PENDING void SaveLoadKeyInput(const InputRecord*, const InputRecord*) {}
KELT_PENDING void ConfigKeyInput(const InputRecord*, const InputRecord*) {}
KELT_PENDING void DictionaryKeyInput(const InputRecord*, const InputRecord*) {}
KELT_PENDING void KeywordWindowKeyInput(const InputRecord*, const InputRecord*) {}
KELT_PENDING void BacklogKeyInput(const InputRecord*, const InputRecord*) {}
KELT_PENDING void SystemMenuKeyInput(const InputRecord*, const InputRecord*) {}
KELT_PENDING int SystemMenuFading() { return 0; }
KELT_PENDING int ConfigOnFirstPage() { return 0; }
KELT_PENDING void ShortcutMenuMouseMove(i32, i32) {}
KELT_PENDING void SaveLoadMouseMove(i32, i32) {}
KELT_PENDING void ConfigMouseMove(i32, i32) {}
KELT_PENDING void DictionaryMouseMove(i32, i32) {}
KELT_PENDING void KeywordWindowMouseMove(i32, i32, i32) {}
KELT_PENDING void BacklogMouseMove(i32, i32, i32) {}
KELT_PENDING int SystemMenuHitTest(i32, i32) { return 0; }
KELT_PENDING i32 SystemMenuHover() { return 0; }
KELT_PENDING void SetSystemMenuHover(i32) {}
KELT_PENDING void ShortcutMenuClick(i32, i32) {}
KELT_PENDING void SaveLoadClick(i32, i32) {}
KELT_PENDING void ConfigInput(i32, i32) {}
KELT_PENDING void DictionaryClick(i32, i32) {}
KELT_PENDING void KeywordWindowClick(i32, i32) {}
KELT_PENDING void OnBacklogClick(i32, i32) {}
KELT_PENDING void SystemMenuClick(i32, i32) {}
KELT_PENDING void CloseShortcutMenu(int, int) {}
KELT_PENDING void CloseSaveLoad(u32) {}
KELT_PENDING void CloseConfig(u32) {}
KELT_PENDING void CloseDictionaryToKeywordWindow() {}
KELT_PENDING void CloseKeywordWindow() {}
KELT_PENDING void CloseBacklogScreen() {}
KELT_PENDING void CloseSystemMenu() {}
KELT_PENDING void OpenSettingsFromGame() {}
KELT_PENDING void OpenSaveScreenFromGame(int) {}
KELT_PENDING void OpenLoadScreenFromGame(int) {}
KELT_PENDING void OpenShortcutMenuFromGame() {}
KELT_PENDING void OpenBacklogFromGame() {}
KELT_PENDING void OpenSystemMenuFromGame() {}
KELT_PENDING void SystemMenuFirstItemCentre(i32* x, i32* y) { *x = *y = 0; }
KELT_PENDING i32 FindNewestQuickSaveSlot() { return 0; }
KELT_PENDING int QuickSave() { return 0; }
KELT_PENDING int IsAwaitedSePlaying() { return 0; }
KELT_PENDING void StopAwaitedSe() {}
KELT_PENDING int ClickMapLoaded() { return 0; }
KELT_PENDING void ClickMapMoveFocus(u32) {}
KELT_PENDING void ClickMapSetButton(i32) {}
KELT_PENDING void ClickMapHover(i32, i32) {}
KELT_PENDING void ClearClickMapHover() {}
KELT_PENDING u32 ChoiceEnabledMask() { return 0; }
KELT_PENDING i32 ChoiceHighlight() { return -1; }
KELT_PENDING void SetChoiceHighlight(i32) {}
KELT_PENDING int PickChoice(i32) { return 0; }
KELT_PENDING int ChoiceWindowFading() { return 0; }
KELT_PENDING int ScreenEffectRepeating() { return 0; }
KELT_PENDING void EndScreenEffect() {}
KELT_PENDING int PlaneEffectStoppable() { return 0; }
KELT_PENDING void StopAllPlaneMotion() {}
KELT_PENDING int ViewSecondTweenRunning() { return 0; }
KELT_PENDING void EndViewSecondTween() {}
KELT_PENDING int PictureScrollMode() { return 0; }
KELT_PENDING void ScrollPictureByStick(i32, i32) {}
KELT_PENDING void ScrollPictureByWheel(i32) {}
KELT_PENDING int SkippableMovieRunning() { return 0; }
KELT_PENDING void EndMovieNow() {}
KELT_PENDING void OpenKeywordDictionary(i32, int) {}
KELT_PENDING void FadeOutVoices() {}
KELT_PENDING void ToggleAutoMode() {}
KELT_PENDING void RestartAutoClock(u32) {}
KELT_PENDING u32 BacklogEntryCount() { return 0; }
KELT_PENDING i32 BarHitTest(i32, i32) { return 0; }
KELT_PENDING void ResetBarButtons() {}
KELT_PENDING int CanReplayPageVoice() { return 0; }
KELT_PENDING void ReplayVoice() {}
