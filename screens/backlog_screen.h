// The backlog screen: the messages and choices of the backlog ring as a
// scrolling list of 17 text lines with names, ruby and keyword links. A
// click on a voiced line plays its voice again; a click on a link opens the
// dictionary. In its script mode it shows a list the scripts supplied.
#pragma once
#include <vector>

#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"
#include "platform/graphics/system_pictures.h"

struct BacklogEntry;

constexpr int kBacklogVisibleLines = 17;
constexpr int kBacklogLineBytes = 53;  // 52 bytes and the NUL
constexpr u32 kBacklogTextLayerW = 1005, kBacklogTextLayerH = 700;

// Controls of the screen (the hit map's bytes): the buttons, then the 17
// visible text lines.
enum BacklogControl : i32 {
  kBacklogLineUp = 1,
  kBacklogPageUp = 2,
  kBacklogPageDown = 3,
  kBacklogLineDown = 4,
  kBacklogClose = 5,
  kBacklogFirstLine = 6,  // 6-22: visible lines 0-16
};

// One line of the list.
struct BacklogLine {
  i32 entry;   // ring index of its BacklogEntry; -1 for headers, separators and blank lines
  i32 lineNo;  // the line's number within its message
  i32 colour;  // glyph colour index
  i32 font;    // 1: the special font
  i32 first, end;  // byte range of the line in the entry's text
  char text[kBacklogLineBytes];
  u16 links[kBacklogLineBytes];  // keyword id per byte, 0xFFFF none
};

// Lifetime: zeroed by the game start-up; the pictures, buffers and lines
// live from the opening to the closing. The open flag is
// SystemUiFlags.BacklogScreenOpen, mirrored in the ring's screenOpen.
struct BacklogScreenStateBlock {
  i32 focusItem;  // 0 none, 1-5 the buttons, 6-22 the visible lines
  i32 scroll;     // first visible line, 0 to lineCount - 17
  i32 mode;       // 0 the ring's history, 1 the scripts' list
  u32 voiceReplayed;
  u32 dragging;   // the scroll thumb is held
  i32 wheelFrames;  // consecutive frames the wheel turned
  MaskBuffer hitMap;     // "blogip.msk", read with its own size
  MaskBuffer sheetMask;  // "NmBase.msk"
  AlignedBuffer coverage;  // text coverage of the 1005x700 layer
  std::vector<BacklogLine> lines;  // at least 17 while open
};
extern BacklogScreenStateBlock BacklogScreenState;

// A line the scripts supply for the script mode; kind 0-3 picks its colour
// and font. The list is read when the screen opens in that mode.
struct BacklogListLine {
  u32 kind;
  const char* text;
};
extern std::vector<BacklogListLine> BacklogScriptList;

// 1 when open; 0 (nothing open, the clock running) when a picture, mask or
// hit map is missing or the script mode has no list.
int OpenBacklogScreen(int mode);
// The strength the backlog's base is composed over the scene with, from the
// player's opacity setting.
int BacklogBaseAlpha();
void OpenBacklogFromGame();
bool IsBacklogScreenOpen();
void CloseBacklogScreen();
void FreeBacklogScreen();
// Draws into the next capture slot.
void DrawBacklogScreen();
i32 BacklogHitTest(i32 x, i32 y);
int CanScrollBacklog();
// Scroll position for a point on the scroll bar, -1 when the point is off
// it (or grabs the thumb, which starts a drag).
i32 GetBacklogScrollFromY(i32 x, i32 y);
void BacklogClickAt(i32 x, i32 y, int byMouse, int silent);
void OnBacklogClick(i32 x, i32 y);  // a click of the mouse
void BacklogKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void BacklogMouseMove(i32 x, i32 y, i32 wheel);
void EndBacklogScrollDrag();  // the left button went up, ending a scroll-bar drag

// The list's lines: from the ring (1/0) or from the scripts' list (0 when empty).
int BuildBacklogLines();
int BuildListLines();
// Line n of a message's text as the window wraps it: lines end at the
// two-character "\n", and a line over 52 bytes is cut there on a character
// boundary. text receives the line (53 bytes); first/end its byte range in
// source. 0 when the text has no line n.
int ExtractWrappedLine(int n, char* text, const char* source, size_t sourceBytes, i32* first, i32* end);

// The entry of the line selected on the screen and that line's display line
// within the entry (the voice replay asks); null when none is selected.
const BacklogEntry* BacklogScreenEntry();
u32 BacklogScreenLine();
