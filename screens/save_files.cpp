#include "screens/save_files.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 AnySaveExists = 0;
KELT_STANDIN u32 QuickSaveExists = 0;
KELT_STANDIN int LoadGame(int slot, int flags) { return 0; }
KELT_STANDIN int SaveGame(int slot, int flags) { return 0; }
KELT_STANDIN int GetNextQuickSaveSlot() { return 0; }
KELT_STANDIN i32 FindNewestQuickSaveSlot() { return 0; }
KELT_STANDIN i32 FindNewestSave(int quick, int isAuto) { return -1; }
KELT_STANDIN int SaveFileExists(int slot, int isAuto) { return 0; }
KELT_STANDIN int AnySaveFileExists() { return 0; }
KELT_STANDIN int QuickSave() { return 0; }
KELT_STANDIN int LoadGameTornDown() { return 0; }
