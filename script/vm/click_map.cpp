/*
 * Loads a click map and tells which of its regions is under the mouse or the keyboard focus. A map
 * has two views of the same region ids: a mask with one id per pixel for the mouse, and a small
 * grid for moving the focus. Both count a region only while its script variable is not 0, and both
 * store the result in ClickMap.current, which OpClickmapRead hands to the script with the chosen
 * value. The mask's memory is held outside the ClickMap record, so RestoreClickMap must load it
 * again after a saved record has been put in place.
 */
#include "script/vm/click_map.h"

#include <cstdlib>
#include <cstring>

#include "platform/files/arc_archive.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_format.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/main_window.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include <cstdio>

ClickMapBlock ClickMap;

namespace {

// The live mask beside the record.
u8* MaskBlock;
// Points into MaskBlock at an address that is a multiple of 8. It must not be freed itself.
u8* MaskPlane;

void FreeMaskPlane() {
  std::free(MaskBlock);
  MaskBlock = MaskPlane = nullptr;
}

// A region whose variable lies outside the script variables is never enabled.
bool RegionEnabled(u32 id) {
  // Ids count from 1 and 0 means no region, so id 3 uses regionVar[2]. Mask and grid bytes can
  // hold ids above the last region; they are refused here before the array is read.
  if (id == 0 || id > u32(kClickMapRegions)) return false;
  const u32 var = ClickMap.regionVar[id - 1];
  return var < u32(kScriptVariableCount) && GetScriptVar(i32(var)) != 0;
}

u8 Cell(u32 row, u32 column) { return ClickMap.grid[row][column]; }

// The current region is left out, as it may fill several neighbouring cells: a move passes over
// them to the next region.
bool Candidate(u32 row, u32 column) {
  const u8 id = Cell(row, column);
  return id != 0 && RegionEnabled(id) && i16(id) != ClickMap.current;
}

i32 Focus(u32 row, u32 column) {
  ClickMap.focusRow = row;
  ClickMap.focusColumn = column;
  return Cell(row, column);
}

// Used when a move finds nothing. It returns the id in the focused cell without asking whether
// that region is enabled.
i32 Stay() { return Cell(ClickMap.focusRow % kClickMapRows, ClickMap.focusColumn % kClickMapColumns); }

// Rows from `from` stepping by `step` (excluding the start), each scanned
// left to right or right to left; the first candidate takes the focus.
bool SearchRows(i32 from, i32 step, bool leftToRight, i32* result) {
  // Nearer rows are finished first, so any candidate in the next row wins over one in line further
  // away.
  for (i32 r = from + step; r >= 0 && r < kClickMapRows; r += step)
    for (i32 k = 0; k < kClickMapColumns; ++k) {
      const i32 c = leftToRight ? k : kClickMapColumns - 1 - k;
      if (Candidate(u32(r), u32(c))) {
        *result = Focus(u32(r), u32(c));
        return true;
      }
    }
  return false;
}

// The same column (vertical) or the same row (horizontal), nearest first.
bool SearchLine(bool vertical, i32 step, i32* result) {
  // Signed copies, because the walk up or left ends when k reaches -1.
  const i32 row = i32(ClickMap.focusRow), column = i32(ClickMap.focusColumn);
  for (i32 k = (vertical ? row : column) + step; k >= 0 && k < (vertical ? kClickMapRows : kClickMapColumns); k += step) {
    const u32 r = u32(vertical ? k : row), c = u32(vertical ? column : k);
    if (Candidate(r, c)) {
      *result = Focus(r, c);
      return true;
    }
  }
  return false;
}

bool FocusCellValid() {
  return ClickMap.focusRow < u32(kClickMapRows) && ClickMap.focusColumn < u32(kClickMapColumns);
}

// The mask of the table, sized and decoded from one open entry.
int LoadMaskPlane(const char* maskName) {
  char file[kClickMapMaskNameBytes + 4];
  std::snprintf(file, sizeof file, "%s.msk", maskName);
  ArcStream s{};
  if (!OpenLoaderEntry(ResolveImageArchive(file), file, &s)) return 0;
  ZelHeader h;
  ZelFrameRecord rec;
  u64 dataOffset = 0;
  // One byte per pixel is required because the pixels are used directly as region ids.
  int ok = ZelReadHeader(&s, &h) && h.bitsPerPixel == 8 && ZelReadFrameRecord(&s, h, 0, 1, 1, &rec, &dataOffset);
  u8* block = nullptr;
  if (ok) {
    const size_t bytes = size_t(rec.width) * rec.height;
    // Seven spare bytes leave room to round up to a multiple of 8: an address ending in 3 moves to
    // the one ending in 8. The block's own address is kept for free().
    block = static_cast<u8*>(std::malloc(bytes + 7));
    u8* plane = block ? reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t(7)) : nullptr;
    ZelFrameRecord got{};
    // The buffer was sized from the first frame record, so the decoded size must match it.
    ok = plane && ReadZelMaskPlaneStream(&s, &got, plane, bytes, 1, 0) && got.width == rec.width &&
         got.height == rec.height;
    if (ok) {
      // The block passes to MaskBlock on success alone; otherwise it is freed at the end, where a
      // null block does no harm.
      MaskBlock = block;
      MaskPlane = plane;
      ClickMap.maskWidth = rec.width;
      ClickMap.maskHeight = rec.height;
    }
  }
  ArcCloseEntry(&s);
  if (!ok) std::free(block);
  return ok;
}

}  // namespace

int LoadClickMap(const char* fileName, const char* archive) {
  // This zeroes ClickMap before fileName is read, so the name must not point into that record.
  // RestoreClickMap passes its own copy.
  FreeClickMap();
  if (!fileName || std::strlen(fileName) >= size_t(kClickMapFileNameBytes)) return 0;
  ArcStream s{};
  if (!OpenLoaderEntry(archive, fileName, &s)) return 0;
  u8 data[kClickMapFileBytes];
  const int read = s.size >= kClickMapFileBytes && ArcReadAt(&s, 0, data, sizeof data);
  ArcCloseEntry(&s);
  ClickMapFile file;
  if (!read || !ParseClickMapFile(data, sizeof data, &file)) return 0;
  // On success this has already stored the mask's size in ClickMap. The rest is filled in
  // afterwards and loaded is set last.
  if (!LoadMaskPlane(file.maskName)) {
    FreeClickMap();
    return 0;
  }
  std::strcpy(ClickMap.fileName, fileName);
  ClickMap.header = file.header;
  std::memcpy(ClickMap.regionVar, file.regionVar, sizeof ClickMap.regionVar);
  std::memcpy(ClickMap.grid, file.grid, sizeof ClickMap.grid);
  ClickMap.loaded = 1;
  return 1;
}

void FreeClickMap() {
  FreeMaskPlane();
  std::memset(&ClickMap, 0, sizeof ClickMap);
}

i32 ClickMapHitTest(i32 x, i32 y) {
  // Negative positions are refused before the unsigned comparisons below, where they would become
  // huge numbers.
  if (!ClickMap.loaded || !MaskPlane || x < 0 || y < 0) return 0;
  if (u32(x) >= ClickMap.maskWidth || u32(y) >= ClickMap.maskHeight) return 0;
  const u8 id = MaskPlane[size_t(y) * ClickMap.maskWidth + size_t(x)];
  return RegionEnabled(id) ? id : 0;
}

// Scans row by row from the top left and, unlike Candidate, accepts the current region. With no
// enabled region the focus rests on cell (0, 0) and the result is 0.
i32 FocusClickMapFirst() {
  for (u32 r = 0; r < u32(kClickMapRows); ++r)
    for (u32 c = 0; c < u32(kClickMapColumns); ++c)
      if (Cell(r, c) != 0 && RegionEnabled(Cell(r, c))) return Focus(r, c);
  Focus(0, 0);
  return 0;
}

// Tries the same column upwards, nearest first, then the rows above from left to right. With no
// current region, or a focus outside the grid, it starts at the first enabled region, as the other
// three moves do.
i32 MoveClickMapFocusUp() {
  if (ClickMap.current == 0 || !FocusCellValid()) return FocusClickMapFirst();
  i32 id = 0;
  if (ClickMap.focusRow > 0 && (SearchLine(true, -1, &id) || SearchRows(i32(ClickMap.focusRow), -1, true, &id)))
    return id;
  return Stay();
}

// After the rest of the row the search goes on in the rows above, from left to right. On the top
// row it stays within that row.
i32 MoveClickMapFocusLeft() {
  if (ClickMap.current == 0 || !FocusCellValid()) return FocusClickMapFirst();
  i32 id = 0;
  if (ClickMap.focusColumn > 0 && SearchLine(false, -1, &id)) return id;
  if (ClickMap.focusRow > 0 && SearchRows(i32(ClickMap.focusRow), -1, true, &id)) return id;
  return Stay();
}

// Mirrors the move up: the column downwards first, then the rows below, here scanned from right to
// left.
i32 MoveClickMapFocusDown() {
  if (ClickMap.current == 0 || !FocusCellValid()) return FocusClickMapFirst();
  i32 id = 0;
  if (ClickMap.focusRow + 1 < u32(kClickMapRows) &&
      (SearchLine(true, 1, &id) || SearchRows(i32(ClickMap.focusRow), 1, false, &id)))
    return id;
  return Stay();
}

// Goes on in the rows below, from right to left, when nothing is left in the row.
i32 MoveClickMapFocusRight() {
  if (ClickMap.current == 0 || !FocusCellValid()) return FocusClickMapFirst();
  i32 id = 0;
  if (ClickMap.focusColumn + 1 < u32(kClickMapColumns) && SearchLine(false, 1, &id)) return id;
  if (ClickMap.focusRow + 1 < u32(kClickMapRows) && SearchRows(i32(ClickMap.focusRow), 1, false, &id)) return id;
  return Stay();
}

int ClickMapLoaded() { return ClickMap.loaded ? 1 : 0; }

void ClickMapMoveFocus(u32 bits) {
  if (!ClickMap.loaded) return;
  i32 id;
  // One direction is taken per call, in the order up, down, left, right: bits 1 and 4 together
  // move up.
  if (bits & 1u) id = MoveClickMapFocusUp();
  else if (bits & 2u) id = MoveClickMapFocusDown();
  else if (bits & 4u) id = MoveClickMapFocusLeft();
  else if (bits & 8u) id = MoveClickMapFocusRight();
  else return;
  ClickMap.current = i16(id);
}

void ClickMapSetButton(i32 value) {
  if (ClickMap.loaded) ClickMap.chosen = i16(value);
}

// The focus cell is not moved, so a keyboard move made while a region is hovered starts from the
// last focused cell, not from the mouse.
void ClickMapHover(i32 x, i32 y) {
  if (ClickMap.loaded) ClickMap.current = i16(ClickMapHitTest(x, y));
}

void ClearClickMapHover() { ClickMap.current = 0; }

void ClearClickMapChoice() { ClickMap.chosen = 0; }

void ClearClickMap() { FreeClickMap(); }

int ValidateClickMap(const ClickMapBlock& m) {
  // An unloaded record passes whatever else it holds, because RestoreClickMap zeroes it.
  if (m.loaded == 0) return 1;
  if (m.loaded != 1) return 0;
  if (!std::memchr(m.fileName, 0, sizeof m.fileName) || m.fileName[0] == 0) return 0;
  // Stricter than the moves, which check the focus themselves: a loaded record must have it inside
  // the grid.
  if (m.focusRow >= u32(kClickMapRows) || m.focusColumn >= u32(kClickMapColumns)) return 0;
  if (m.chosen < -1 || m.chosen > 5 || m.current < 0 || m.current > kClickMapRegions) return 0;
  return 1;
}

// Expects the saved record to be in ClickMap already. It reloads the map by its file name and then
// puts the saved fields back; any failure leaves no map loaded.
int RestoreClickMap() {
  FreeMaskPlane();
  if (!ClickMap.loaded) {
    std::memset(&ClickMap, 0, sizeof ClickMap);
    return 1;
  }
  // LoadClickMap clears ClickMap, so the saved values have to be kept here.
  const ClickMapBlock saved = ClickMap;
  if (!ValidateClickMap(saved) || !LoadClickMap(saved.fileName, ResolveImageArchive(saved.fileName))) {
    FreeClickMap();
    return 0;
  }
  // The mask must be the one the save was made with: its size bounds every hit test.
  if (ClickMap.maskWidth != saved.maskWidth || ClickMap.maskHeight != saved.maskHeight) {
    FreeClickMap();
    return 0;
  }
  // Brings back the focus, the current and the chosen region, which the load has just reset. The
  // size test above keeps the restored mask size true for the new plane.
  ClickMap = saved;
  ClickMap.maskBlockPointer = ClickMap.maskPlanePointer = 0;
  return 1;
}

// ---- the script's click-map commands ----

ScriptFlow OpClickmapLoad(const ScriptRecord& rec, const ScriptContext&) {
  const char* name = rec.str[0] ? rec.str[0] : "";
  char file[kClickMapFileNameBytes + 8];
  const int n = std::snprintf(file, sizeof file, "%s.tbl", name);
  ScriptState.ip = rec.end;
  // n counts the added ".tbl", so the name and its ending together must be shorter than the field.
  // A longer name was cut in file and is refused here.
  if (n < 0 || n >= kClickMapFileNameBytes || !LoadClickMap(file, ResolveImageArchive(file))) {
    ReportScriptError(2, name);
    RequestQuit(MainWindow);
    return kFlowStop;
  }
  return kFlowContinue;
}

ScriptFlow OpClickmapRead(const ScriptRecord& rec, const ScriptContext&) {
  // The cast keeps the low 16 bits, so a chosen value of -1 reaches the script as 65535.
  SetScriptVar(rec.value[0], u16(ClickMap.chosen));
  SetScriptVar(rec.value[1], u16(ClickMap.current));
  ScriptState.ip = rec.end;
  // Yields so that a script asking in a loop lets input be handled between two reads.
  return kFlowYield;
}

ScriptFlow OpClickmapFree(const ScriptRecord& rec, const ScriptContext&) {
  FreeClickMap();
  ScriptState.ip = rec.end;
  return kFlowContinue;
}
