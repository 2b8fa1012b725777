// The backlog recorder: a ring of the last 256 messages and choices with the
// voices of each line. The whole block goes raw into every slot save, so its
// layout is a file format: little-endian, fixed-width fields, every byte kept.
#pragma once
#include <cstddef>

#include "state/message_state.h"
#include "platform/host/kelt_types.h"

constexpr int kBacklogEntries = 256;
constexpr int kBacklogTextBytes = 276;       // 275 bytes and the NUL
constexpr int kBacklogCharBytes = 165;       // per-byte colour and layout entries
constexpr int kBacklogNameBytes = 53;        // 52 bytes and the NUL
constexpr int kBacklogVoiceFileBytes = 20;   // 19 bytes and the NUL
constexpr int kBacklogChoices = 5;
constexpr int kBacklogChoiceTextBytes = 55;  // 54 bytes and the NUL, five in the text field
constexpr int kBacklogExtraVoices = 2;

// The backlog operations of RecordBacklog.
enum BacklogOp : int {
  kBacklogVoice1 = 0,  // the pending entry's first voice
  kBacklogCommit = 1,  // the current message into the pending entry, then advance
  kBacklogChoice = 2,  // the open choice menu into the pending entry, then advance
  kBacklogAmend = 3,   // the newest message takes the whole appended text
  kBacklogVoice2 = 4,  // the pending entry's second voice
};

struct BacklogVoice {
  u32 has;
  u32 pan;     // -1000..1000
  u32 param;
  char file[kBacklogVoiceFileBytes];
};
static_assert(sizeof(BacklogVoice) == 32);

// A second voice of a line's appended text.
struct BacklogExtraVoice {
  u32 startLine;      // display line where the appended text begins
  u32 hasVoice;
  u32 pan;
  u32 param;
  char file[kBacklogVoiceFileBytes];
  // The pending entry's voice-2 fields at the append.
  u32 voice2Has;
  u32 voice2Pan;
  u32 voice2Param;
  char voice2File[kBacklogVoiceFileBytes];
  u32 voice2Kind;
};
static_assert(sizeof(BacklogExtraVoice) == 72);

struct BacklogEntry {
  u32 lines;          // display lines; for a choice entry the number of choices
  u32 pageLines;      // the novel page's lines when committed
  u32 hasName;
  BacklogVoice voice1;
  u32 isChoice;
  u32 voice1Kind;     // 0 character voice, 1 general voice
  BacklogVoice voice2;
  u32 voice2Kind;
  u32 pageEnd;        // the message ended a novel page
  u32 specialFont;
  u32 choiceCount;
  u32 chosen;         // index of the choice taken
  u32 choiceValue[kBacklogChoices];  // each choice record's enabled flag
  u32 sizePercent;
  u32 nameColour;
  u32 textColour;
  u32 extraVoiceCount;  // 0-2
  BacklogExtraVoice extraVoice[kBacklogExtraVoices];
  u32 align[3];
  u8 colourIndex[kBacklogCharBytes];
  char name[kBacklogNameBytes];
  u16 linkId[kMessageBytes];
  u16 reserved;       // never written; zero in a cleared block
  u32 layout[kBacklogCharBytes];
  RubyTableBlock RubyTable;
  char text[kBacklogTextBytes];  // a choice entry: five 55-byte choice texts
};
static_assert(sizeof(BacklogEntry) == 4384);
static_assert(offsetof(BacklogEntry, voice1) == 12);
static_assert(offsetof(BacklogEntry, isChoice) == 44);
static_assert(offsetof(BacklogEntry, voice2) == 52);
static_assert(offsetof(BacklogEntry, pageEnd) == 88);
static_assert(offsetof(BacklogEntry, choiceValue) == 104);
static_assert(offsetof(BacklogEntry, extraVoiceCount) == 136);
static_assert(offsetof(BacklogEntry, extraVoice) == 140);
static_assert(offsetof(BacklogEntry, align) == 284);
static_assert(offsetof(BacklogEntry, colourIndex) == 296);
static_assert(offsetof(BacklogEntry, name) == 461);
static_assert(offsetof(BacklogEntry, linkId) == 514);
static_assert(offsetof(BacklogEntry, reserved) == 2562);
static_assert(offsetof(BacklogEntry, layout) == 2564);
static_assert(offsetof(BacklogEntry, RubyTable) == 3224);
static_assert(offsetof(BacklogEntry, text) == 4108);

// Cleared at game start, by the script's clear command and by the return to
// the title; saved and loaded whole with each slot save.
struct BacklogBlock {
  u32 screenOpen;     // the backlog screen is open (the screen owns it)
  u32 count;          // entries held, 0-256
  u32 writeIndex;     // the pending entry, 0-255
  BacklogEntry entries[kBacklogEntries];
};
static_assert(sizeof(BacklogBlock) == 1122316);
static_assert(offsetof(BacklogBlock, entries) == 12);
extern BacklogBlock Backlog;

// op: BacklogOp. string: the voice file (ops 0 and 4); flag: the voice kind
// (ops 0 and 4), the chosen index (op 2), "attach the pending voice" (op 3).
void RecordBacklog(int op, const char* string, int flag, i32 pan, i32 param);
void ClearBacklog();
u32 BacklogEntryCount();
// The newest entry, or null when none is held.
BacklogEntry* NewestBacklogEntry();
// The entry the next record fills (the voice commands fill its voices first).
BacklogEntry* PendingBacklogEntry();
int IsNewestEntryPageEnd();
// The page's voice can be played again (the bar's voice button).
int CanReplayPageVoice();
// Plays a line's voices again: with the backlog screen closed the newest
// entry's (which 0: its voices; 1: its last extra voice record; fromBar picks
// the extra record when there is one), with it open the screen's selected
// line's. 1/0 (0 when a voice failed to start).
int ReplayVoice(int which, int fromBar);

// Checks a block read from a save before it replaces the running one: the
// ring's indexes, every string's NUL, the voice and choice counts, lines,
// sizes, alignment, ruby and colours. 1 when the block is sound.
int ValidateBacklog(const BacklogBlock& block);
// The same over the block's bytes as a save holds them, at any alignment.
int ValidateBacklogBytes(const u8* block);
