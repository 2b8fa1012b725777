// Stand-ins for what the start-up calls of parts still to come. Without them
// the game starts with no save to load and the message window's skin, text
// colours and system menu missing.
#include "screens/game_startup_hooks.h"

#define KELT_PENDING __attribute__((weak))

KELT_PENDING int LoadGame(int, int) { return 0; }
KELT_PENDING i32 FindNewestSave(int, int) { return -1; }
KELT_PENDING int SaveFileExists(int, int) { return 0; }
KELT_PENDING int AnySaveFileExists() { return 0; }
KELT_PENDING void SetSaveLoadStartPage(int) {}

KELT_PENDING void LoadSystemMenu(int) {}
