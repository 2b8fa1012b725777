// The game's own start-up and shut-down.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

// startName: the start script, or with isSavePath the save file to load. 1 when ready.
int InitGame(HostWindow* window, const char* startName, int isSavePath);
void ShutdownGame();
