// The current message and the novel-page counters. Both records are written
// raw into every slot save, so their layouts are a file format: little-endian,
// fixed-width fields, every byte stored.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

constexpr int kMessageBytes = 1024;  // text and every per-byte array: 1023 bytes plus a terminator
constexpr int kRubyEntries = 20;
constexpr int kRubyBytes = 32;       // at most 30 used
constexpr u16 kNoLink = 0xFFFF;
constexpr u32 kSlowTypingWait = 999; // waitMs value that marks slow typing

struct RubyEntry {
  u32 position;        // byte position of the base in the display text
  u32 rubyChars;       // characters of the ruby (a double-byte character counts 1)
  u32 baseBytes;       // bytes of the base
  char ruby[kRubyBytes];
};
static_assert(sizeof(RubyEntry) == 44);

struct RubyTableBlock {
  u32 count;           // at most 20
  RubyEntry entries[kRubyEntries];
};
static_assert(sizeof(RubyTableBlock) == 884);

// Cleared by the game start and the return to the title; saved and loaded raw.
struct MessageStateBlock {
  u32 SceneNumber;         // selects the read-flag block
  u32 skipToggle;
  u32 skip;
  u32 readSkip;
  u32 readSkipCancelled;
  u32 active;              // a message is in progress
  u32 hiddenByUser;
  u32 waiting;             // the interpreter waits for this message
  u32 hasName;
  u32 isRead;
  u32 revealAll;
  u32 typed;               // every byte is shown
  u32 newPage;
  u32 keyWait;             // "%K": waits for a click
  u32 empty;               // no visible character
  u32 pageEnd;
  u32 pageEndQueued;
  u32 pageEndClearsPage;
  u32 pageEndLatched;
  u32 endsWithBreak;
  u32 specialFont;
  u32 bytesInLine;
  u32 linesTyped;
  u32 sizePercent;         // glyph size in effect, percent (100 at a message's start)
  u32 skin;
  u32 mode;
  u32 charsShown;          // bytes revealed
  u32 nameColour;
  u32 textColour;
  u32 messageId;
  u32 timedOn;
  u32 timedMs;             // ms
  u32 timedStart;          // clock ms
  u32 allAtOnce;
  u32 align[3];            // display lines 0-2: 0 left, 1 centre, 2 right
  u32 lineLens[3];         // bytes of display lines 0-2
  RubyTableBlock RubyTable;
  u8 colourIndex[kMessageBytes];
  i32 waitSourcePos;       // source position of "%W", -1 none
  u32 linkCount;
  u32 waitMs[kMessageBytes];      // ms before each byte (0 none, 999 slow typing)
  u8 cursorFlag[kMessageBytes];   // typing-cursor value per byte
  u32 layout[kMessageBytes];      // size percent during markup, then the packed layout word
  u16 linkId[kMessageBytes];      // kNoLink none
  char name[kMessageBytes];       // Shift-JIS, NUL-terminated
  char text[kMessageBytes];       // prepared display text, Shift-JIS, NUL-terminated
};
static_assert(sizeof(MessageStateBlock) == 15388);
static_assert(offsetof(MessageStateBlock, align) == 136);
static_assert(offsetof(MessageStateBlock, RubyTable) == 160);
static_assert(offsetof(MessageStateBlock, colourIndex) == 1044);
static_assert(offsetof(MessageStateBlock, waitSourcePos) == 2068);
static_assert(offsetof(MessageStateBlock, waitMs) == 2076);
static_assert(offsetof(MessageStateBlock, cursorFlag) == 6172);
static_assert(offsetof(MessageStateBlock, layout) == 7196);
static_assert(offsetof(MessageStateBlock, linkId) == 11292);
static_assert(offsetof(MessageStateBlock, name) == 13340);
static_assert(offsetof(MessageStateBlock, text) == 14364);

// Cleared by the game start and the return to the title; saved and loaded raw.
struct NovelPageStateBlock {
  i32 novelWindowStyle;
  u32 novelMode;           // 0 the window, 1 novel mode
  u32 modeSwitchFading;
  u32 clickWaitX;
  u32 pageLines;           // a new page starts at 15
  u32 pageMsgs;
  u32 lineCounted;
  u32 msgCount;
};
static_assert(sizeof(NovelPageStateBlock) == 32);

// The message window's show/hide animation (only novelAtShow reaches saves).
struct MessageWindowStateBlock {
  u32 fadeStep;
  u32 visible;
  u32 direction;          // 1 show, 0 hide
  u32 animating;
  u32 hideFinished;
  u32 novelAtShow;
};
static_assert(sizeof(MessageWindowStateBlock) == 24);

// The choice window's fade.
struct ChoiceFadeStateBlock {
  u32 counter;            // 1-21
  u32 active;
  u32 fadingIn;           // 1 in, 0 out
};

extern MessageStateBlock MessageState;

// The player skips messages: held skip or the skip through read text.
inline bool MessageSkipping() { return MessageState.skip || MessageState.readSkip; }
extern NovelPageStateBlock NovelPageState;
extern MessageWindowStateBlock MessageWindowState;
extern ChoiceFadeStateBlock ChoiceFadeState;
// Raised when the stage is reset with its capture kept on screen (background
// mode 2): the capture may hold a mode icon, so the live icons go off and stay
// undrawn until the transition that follows has ended. Not saved.
extern u32 ModeIconsHeld;

