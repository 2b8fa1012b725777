// The current message and the novel page: the records every part of the
// message window reads, and the flags on which the script interpreter waits.
// Both blocks are written raw into slot saves, so their layouts are a file
// format. Cleared by the game start-up and the return to the title; replaced
// whole by a slot-save load.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

struct MessageStateBlock {
  u32 SceneNumber;        // scene of the read marks; set by the script
  u32 skipToggle;         // skip held on by the toggle (remembered across a choice)
  u32 skip;               // skip mode runs
  u32 readSkip;           // read-skip runs
  u32 readSkipCancelled;  // the player stopped read-skip
  u32 active;             // a message is in progress
  u32 hiddenByUser;       // the player hid the window
  u32 waiting;            // the interpreter waits for this message to end
  u32 hasName;
  u32 isRead;
  u32 revealAll;          // a click asked for the rest of the text at once
  u32 typed;              // every byte of the text is shown
  u32 newPage;            // window base or novel page must be redrawn
  u32 keyWait;            // "%K": the message waits for a click
  u32 empty;
  u32 pageEnd;
  u32 pageEndQueued;      // the interpreter waits for the page-end fade
  u32 pageEndClearsPage;
  u32 pageEndLatched;
  u32 endsWithBreak;
  u32 specialFont;
  u32 bytesInLine;
  u32 linesTyped;
  u32 sizePercent;
  u32 skin;
  u32 mode;
  u32 charsShown;
  u32 nameColour;
  u32 textColour;
  u32 messageId;
  u32 timedOn;
  u32 timedMs;
  u32 timedStart;         // ms clock
  u32 allAtOnce;
  u32 align[3];
  u32 lineLens[3];
  u8 rubyTable[884];      // u32 count, then 20 entries of 44 bytes
  u8 colourIndex[1024];
  i32 waitSourcePos;
  u32 linkCount;
  u32 waitMs[1024];
  u8 cursorFlag[1024];
  u32 layout[1024];
  u16 linkId[1024];
  char name[1024];
  char text[1024];
};
static_assert(sizeof(MessageStateBlock) == 15388);
static_assert(offsetof(MessageStateBlock, waiting) == 28);
static_assert(offsetof(MessageStateBlock, pageEndQueued) == 64);
static_assert(offsetof(MessageStateBlock, rubyTable) == 160);
static_assert(offsetof(MessageStateBlock, waitSourcePos) == 2068);
static_assert(offsetof(MessageStateBlock, name) == 13340);
static_assert(offsetof(MessageStateBlock, text) == 14364);

struct NovelPageStateBlock {
  i32 novelWindowStyle;
  u32 novelMode;          // 0 ADV window, 1 novel mode
  u32 modeSwitchFading;   // the window animates for a switch of presentation
  u32 clickWaitX;
  u32 pageLines;          // a new page starts at 15
  u32 pageMsgs;
  u32 lineCounted;        // the current message's lines were added to pageLines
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
extern NovelPageStateBlock NovelPageState;
extern MessageWindowStateBlock MessageWindowState;
extern ChoiceFadeStateBlock ChoiceFadeState;
