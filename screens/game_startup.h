// The game's own start-up and shut-down.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

// startName: the start script, or with isSavePath the save file to load. 1 when ready.
int InitGame(HostWindow* window, const char* startName, int isSavePath);
// Frees what the start-up made. The system data file is written only after a
// start that succeeded.
void ShutdownGame();

// 1 from a successful InitGame until ShutdownGame.
extern u32 GameStartupDone;
