// Which messages and choices the player has already seen, across every
// play-through: one bit per id of each scene. Kept in the system data file;
// zeroed by the game start-up before that file is read, untouched by slot
// saves and the return to the title.
#pragma once
#include "platform/host/kelt_types.h"
#include "screens/system_data.h"  // ReadFlags and ReadCounters live in the system data file

constexpr u32 kReadScenes = kReadFlagScenes;
constexpr u32 kReadBytesPerScene = kReadFlagBytesPerScene;
constexpr u32 kReadIdsPerScene = kReadBytesPerScene * 8;  // ids 0-7999

// Marks id in the current scene (MessageState.SceneNumber). Nothing for a
// scene or an id outside the table: an id past 7999 would land in the next
// scene's bytes.
void MarkRead(u32 id, int isChoice);
// 1 when id of the current scene is marked. Without force, 0 while replay
// mode (variable 995) runs.
int IsRead(u32 id, int force);
// Read-skip applies to this message: the AutoSkip setting is on, the id is
// read (replay mode counts as unread) and the player has not stopped read-skip.
int ReadSkipApplies(u32 id);
