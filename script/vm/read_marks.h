// Which messages and choices the player has already seen, across every
// play-through: one bit per id of each scene. Kept in the system data file;
// zeroed by the game start-up before that file is read, untouched by slot
// saves and the return to the title. The system data file reads and writes
// them.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kReadFlagScenes = 1000;
constexpr int kReadFlagBytesPerScene = 1000;  // one bit per message or choice id 0-7999
// Read marks, bit (id & 7) of byte id / 8 of the scene's row. Cleared by the
// start-up before the file is read; kept across loads and the title.
extern u8 ReadFlags[kReadFlagScenes][kReadFlagBytesPerScene];
struct ReadCountersBlock {
  u32 messages[kReadFlagScenes];  // per scene: messages read for the first time
  u32 choices[kReadFlagScenes];   // per scene: choices read for the first time
};
extern ReadCountersBlock ReadCounters;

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
