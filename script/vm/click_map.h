// Click maps: up to 255 clickable regions painted into an 8-bit mask whose
// pixel values are region ids, each enabled by a script variable, laid out
// on a 25x16 grid for keyboard and controller focus. The script loads a map,
// polls it each frame and frees it; the input handlers feed it.
#pragma once
#include <cstddef>
#include "platform/host/kelt_types.h"
#include "script/vm/click_map_file.h"
#include "script/vm/script_interpreter.h"

constexpr int kClickMapFileNameBytes = 18;

// Saved raw in every slot save; zeroed by FreeClickMap, the return to the
// title and a load of a save without a map. The two pointer words are
// written as 0: the live mask sits beside the record.
struct ClickMapBlock {
  u32 loaded;
  char fileName[kClickMapFileNameBytes];  // the ".tbl" file
  i16 chosen;         // region picked by a click or decide; -1 a cancel; 0 nothing this frame
  i16 current;        // region under the mouse or the key focus
  u16 reserved;
  u32 header;         // the file's first word, kept
  u32 maskWidth;
  u32 maskHeight;
  u32 focusColumn;    // 0-15
  u32 focusRow;       // 0-24
  u32 regionVar[kClickMapRegions];  // region k enabled by variable regionVar[k - 1]
  u32 maskBlockPointer;  // always 0
  u32 maskPlanePointer;  // always 0
  u8 grid[kClickMapRows][kClickMapColumns];
};
static_assert(sizeof(ClickMapBlock) == 1476);
static_assert(offsetof(ClickMapBlock, chosen) == 22);
static_assert(offsetof(ClickMapBlock, header) == 28);
static_assert(offsetof(ClickMapBlock, focusColumn) == 40);
static_assert(offsetof(ClickMapBlock, regionVar) == 48);
static_assert(offsetof(ClickMapBlock, maskBlockPointer) == 1068);
static_assert(offsetof(ClickMapBlock, grid) == 1076);
extern ClickMapBlock ClickMap;

// archive: an archive name, or empty for a loose file. 1/0.
int LoadClickMap(const char* fileName, const char* archive);
void FreeClickMap();
// Region id under a game point, or 0.
i32 ClickMapHitTest(i32 x, i32 y);
// Each returns the region id at the new focus cell.
i32 FocusClickMapFirst();
i32 MoveClickMapFocusUp();
i32 MoveClickMapFocusLeft();
i32 MoveClickMapFocusDown();
i32 MoveClickMapFocusRight();

// What the input handlers call.
int ClickMapLoaded();
void ClickMapMoveFocus(u32 directionBits);  // bit 0 up, 1 down, 2 left, 3 right
void ClickMapSetButton(i32 value);
void ClickMapHover(i32 x, i32 y);  // hit test into the hover region
void ClearClickMapHover();
void ClearClickMapChoice();  // forget the region chosen by a click
void ClearClickMap();  // its mask freed and the record cleared

// Checks a block read from a save before it replaces the running one: the
// file name's NUL, the focus cell, the button and region values. 1 when sound.
int ValidateClickMap(const ClickMapBlock& block);
// After a slot load has put a checked block in place: loads the mask again
// from the table the block names; the mask must have the saved size. 1 when
// the map is usable (or none is loaded); 0 leaves no map loaded.
int RestoreClickMap();

// The script's commands: load (the name plus ".tbl"; a failure ends the
// game), read the button and the region into two variables (the frame ends),
// free.
ScriptFlow OpClickmapLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpClickmapRead(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpClickmapFree(const ScriptRecord& rec, const ScriptContext& ctx);
