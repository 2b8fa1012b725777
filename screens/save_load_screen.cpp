#include "screens/save_load_screen.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void OpenSaveLoad(int mode, int resetFocus) {}
KELT_STANDIN void SetSaveLoadStartPage(int page) {}
KELT_STANDIN void SaveLoadKeyInput(const InputRecord* keyboard, const InputRecord* pad) {}
KELT_STANDIN void SaveLoadMouseMove(i32 x, i32 y) {}
KELT_STANDIN void SaveLoadClick(i32 x, i32 y) {}
KELT_STANDIN void CloseSaveLoad(u32 fadeMs) {}
KELT_STANDIN void OpenSaveScreenFromGame(int resetFocus) {}
KELT_STANDIN void OpenLoadScreenFromGame(int resetFocus) {}
KELT_STANDIN void DrawSaveLoadPage() {}
KELT_STANDIN i32 SaveLoadFocusedSlot(i32* entry) {
  *entry = 0;
  return 0;
}
KELT_STANDIN void ReloadSaveThumbnail(int slot, int entry) {}
KELT_STANDIN void FreeSaveLoad() {}
