// Slot saves, quick saves and auto saves: user slots 1-90 ("save001"...),
// the quick ring 101-105 and the auto ring 1-5 ("asave1"...), in the save
// folder with the save extension.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"
#include "state/play_flags.h"

struct SaveHead;

// 1 when the save is loaded and its scene rebuilt. 0 when the file is
// missing; 0 with the load-error message when it fails any check, in which
// case the running game is left exactly as it was; 0 with a message when a
// picture it names cannot be rebuilt after the game was replaced.
int LoadGame(int slot, int flags);  // flags 1: an auto save. 1 when loaded
// 1 when written whole; 0 when the slot is outside its kind, no script runs,
// the script's name does not fit the save, or the write failed (all but the
// first shown to the player). A failure leaves the slot's old file as it was.
int SaveGame(int slot, int flags);
// Tells the player a file of theirs could not be written (the old one is kept).
void ReportSaveFailure(const std::string& path);
int GetNextQuickSaveSlot();
i32 FindNewestQuickSaveSlot();  // -1 when there is none
i32 FindNewestSave(int quick, int isAuto);  // slot, or -1 when there is none
int SaveFileExists(int slot, int isAuto);
int AnySaveFileExists();
// The scene with the message window as the player sees it, kept as the
// thumbnail the next save stores (SystemUiFlags.ThumbnailValid when taken).
void CaptureSaveThumbnail();
int QuickSave();  // the quick save's capture, SaveGame and clean-up; 1 when saved
// 1 when the last LoadGame that failed had already replaced the running
// game (its scene is then half built); 0 when it was refused beforehand.
int LoadGameTornDown();
// The save stamp of a slot's file (0 when it cannot be read); 1 when read.
int ReadSaveStamp(int slot, int isAuto, u32* stamp);
// The script position an auto save holds; name17 receives the 17-byte name
// field and must hold 18 bytes. 1 when read.
int ReadAutoSaveHeader(int slot, u32* offset, char* name17);

// 1 for a slot a save file may have: 1-90 and 101-105, or auto 1-5.
int IsSaveSlot(int slot, int isAuto);
// The slot's file in the save folder; "" for a slot outside its kind or
// while the save folder is unknown.
std::string SaveFilePath(int slot, int isAuto);
// The head of a slot's file; 0 (and a zeroed head) when it is missing or not a save.
int ReadSaveHead(int slot, int isAuto, SaveHead* out);
// Null when a whole file may be loaded: located, every block checked, the
// script it names readable with the saved position at the start of one of
// its records, and so each call frame's return position in its caller. script
// and fromPatch receive the script file for the load to install.
const char* CheckSaveFile(const std::vector<u8>& file, size_t* thumbnailBytes, std::vector<u8>* script,
                          u32* fromPatch);
// The time effects A and B are measured at when saving: the moment the game
// clock stopped while a screen holds it, else now.
u32 SaveReferenceTime();
