// Stand-ins for what the start-up calls of parts still to come. Without them
// the game starts as an empty story: no system data is read or written, no
// save can be loaded, and no script runs.
#include "screens/game_startup_hooks.h"

#define KELT_PENDING __attribute__((weak))

// "Missing" keeps the first-run state; writing nothing keeps whatever file
// the player has untouched.
KELT_PENDING int ReadSystemData() { return 0; }
KELT_PENDING int WriteSystemData() { return 0; }

KELT_PENDING int LoadGame(int, int) { return 0; }
KELT_PENDING i32 FindNewestSave(int, int) { return -1; }
KELT_PENDING int SaveFileExists(int, int) { return 0; }
KELT_PENDING int AnySaveFileExists() { return 0; }
KELT_PENDING void SetSaveLoadStartPage(int) {}

KELT_PENDING int LoadScript(const char*) { return 1; }
KELT_PENDING void UnloadScript() {}

KELT_PENDING void LoadWindowSkin(int) {}
KELT_PENDING void FreeWindowSkin() {}
KELT_PENDING void LoadTextColorDefs() {}
KELT_PENDING void LoadSystemMenu(int) {}
