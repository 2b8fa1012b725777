// Weak stand-ins for functions that other subsystems define. Each is replaced
// at link time by its owner's definition; until then it does the least that
// keeps the script engine coherent: nothing happens and nothing is running.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/host/sjis.h"
#include "script/vm/script_hooks.h"

#define KELT_WEAK __attribute__((weak))

KELT_WEAK u32 QuitRequested = 0;
KELT_WEAK u32 MouseActive = 1;
KELT_WEAK u32 SkipKeyHeldFlag = 0;

KELT_WEAK int ShowMessage(void*, u32, const char* caption, const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::fprintf(stderr, "[%s] %s\n", SjisToUtf8(caption ? caption : "").c_str(), SjisToUtf8(text).c_str());
  return 1;
}

KELT_WEAK const char* GetResString(int id) {
  static std::string cache;
  const char* utf8 = "";
  switch (id) {
    case 13: utf8 = "不明なエラーが発生しました"; break;
    case 14: utf8 = "メモリアロケーションエラー"; break;
    case 15: utf8 = "ファイル[%s]がオープンできません"; break;
    case 16: utf8 = "動画が再生できません"; break;
    case 17: utf8 = "スクリプト実行エラー"; break;
    default: break;
  }
  cache = Utf8ToSjis(utf8);
  return cache.c_str();
}

KELT_WEAK void RequestQuit() { QuitRequested = 1; }
KELT_WEAK bool IsMainWindowMinimised() { return false; }
KELT_WEAK void RunSystemRequest() {}
KELT_WEAK void GlideCursorTo(i32, i32, u32) {}

KELT_WEAK bool IsAwaitedSePlaying() { return false; }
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

KELT_WEAK void HideMessageWindow(int) {}
KELT_WEAK void ClearFaceWindowShown() {}
KELT_WEAK void LoadWindowSkin(int) {}
KELT_WEAK void RenderMessageText(int) {}
KELT_WEAK void ParseRuby(char*) {}
KELT_WEAK void ClearBacklog() {}
KELT_WEAK bool IsBacklogScreenOpen() { return false; }
KELT_WEAK bool IsGlyphFadePending() { return false; }
KELT_WEAK void StopLipSyncWhenVoicesEnd() {}

KELT_WEAK int OpenYesNo(int, int) { return 0; }
KELT_WEAK void OpenSaveLoad(int, int) {}
KELT_WEAK void LoadSystemMenu(int) {}
KELT_WEAK void OpenBacklogScreen(int) {}
KELT_WEAK void OpenConfig(int, int) {}
KELT_WEAK int LoadGame(int, int) { return 0; }
KELT_WEAK int FindNewestQuickSaveSlot() { return 0; }
KELT_WEAK int SaveGame(int, int) { return 0; }
KELT_WEAK int GetNextQuickSaveSlot() { return 0; }
KELT_WEAK void CaptureSceneForMenu(int, int) {}
KELT_WEAK int CaptureThumbnail() { return 0; }
KELT_WEAK void FreeThumbnail() {}
KELT_WEAK bool AnySaveExists() { return false; }
KELT_WEAK bool QuickSaveExists() { return false; }

KELT_WEAK int GameRand() { return std::rand() & 0x7FFF; }
