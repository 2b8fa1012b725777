// The body of a slot save: the game-state blocks in one fixed order, each at
// a fixed offset with a fixed size, so that a save made by any build lines up
// with any other. The table in save_blocks.cpp is the one place that knows
// the order; the writer, the reader, the checks and the dump tool all walk it.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

// Bytes of a save after its optional thumbnail.
constexpr u32 kSaveBodyBytes = 2051433;
// The chapter title closes the file; the save screen reads it by seeking back.
constexpr u32 kSaveChapterTitleBytes = 68;

struct SaveBlock {
  const char* name;
  u32 offset;  // from the start of the body
  u32 size;
  // Game state into out[0..size); out is zeroed beforehand.
  void (*write)(u8* out);
  // What is wrong with the block's bytes, or null when they are safe to read.
  // Run over every block before any of them is read.
  const char* (*check)(const u8* in);
  // Bytes back into the game state. Only called on a body whose every block
  // passed its check. Null: the block is skipped.
  void (*read)(const u8* in);
};

extern const SaveBlock kSaveBlocks[];
extern const int kSaveBlockCount;

// The block of that name, or null.
const SaveBlock* FindSaveBlock(const char* name);

// The game state written as a body of kSaveBodyBytes; stamp is the clock at
// the save and referenceMs the time the running effects' elapsed times are
// measured at.
void WriteSaveBody(u8* body, u32 stamp, u32 referenceMs);
// Null when every block of the body may be read, else what is wrong; when
// failedBlock is given it receives the name of the block that failed.
const char* CheckSaveBody(const u8* body, const char** failedBlock = nullptr);
// The body into the game state; the caller has checked it.
void ReadSaveBody(const u8* body);

// Adds deltaMs to the start time of every running timed thing the body holds
// as a clock value: at a save made while the game clock stands still, the
// time since the pause (so that it does not count); at a load, the distance
// from the saving process's clock (the stamp) to this one's.
void MoveSavedStartTimes(u8* body, u32 deltaMs);

// Fields of the body that the load uses before it reads the blocks.
u32 SaveBodyStamp(const u8* body);
u32 SaveBodyScriptOffset(const u8* body);
// The saved script name (NUL-terminated within its field after a check).
const char* SaveBodyScriptName(const u8* body);
// The saved call stack (after a check): its depth, and frame k's caller name
// and return position in the caller's body.
u32 SaveBodyCallDepth(const u8* body);
const char* SaveBodyCallerName(const u8* body, u32 frame);
u32 SaveBodyCallReturn(const u8* body, u32 frame);
// The elapsed times of effects A and B the body holds; what the load uses to
// restart them.
u32 SaveBodyEffectElapsed(const u8* body, int effect);
// Where the saved looping movie was, in 100-ns units (0 when none played).
i64 SaveBodyMoviePosition(const u8* body);
// The x and y the script gave record `frame` (0-99) of plane `plane`'s
// animation; reloading the frames resets them from the picture.
Point SaveBodyAnimFramePlace(const u8* body, int plane, int frame);
