// What the save and load page shows of one save file without loading it:
// the thumbnail, and two lines of the moment it was saved (the message then
// waiting, or the choices then offered). Read straight from the file, every
// field bounded and checked, so that a damaged file shows as damaged and
// never steers an allocation or a copy.
#pragma once
#include <string>

#include "platform/host/kelt_types.h"
#include "screens/save_format.h"

constexpr int kSummaryChoices = 5;
constexpr int kSummaryNameBytes = 53;
constexpr int kSummaryTextBytes = 275;
constexpr int kSummaryLabelBytes = 55;  // one choice label's share of text

struct SlotSummary {
  u32 hasSummary;  // something to show
  u32 hasName;     // the message had a speaker name
  u32 isChoice;    // a choice menu was open
  u32 choiceCount;
  u32 choiceEnabled[kSummaryChoices];  // each saved choice's enabled word
  char name[kSummaryNameBytes];        // speaker name, at most 52 bytes
  char text[kSummaryTextBytes];        // message text (274 bytes at most), or five labels of 55 bytes
};
static_assert(sizeof(SlotSummary) == 364);

// What became of reading an entry's file.
enum SaveEntryState : u32 {
  kSaveEntryMissing = 0,  // no file: an empty entry
  kSaveEntryShown = 1,    // read; the summary and thumbnail (if any) are good
  kSaveEntryDamaged = 2,  // the file is there but a load would refuse it
};

// The summary from a save body's message and choice blocks (each already
// checked by its block check).
void SummariseSaveBlocks(const u8* message, const u8* choices, SlotSummary* out);

// Reads a save file's summary and, when it has one, its thumbnail as the
// B, G, R planes of kThumbnailWidth x kThumbnailHeight into thumbnail
// (kThumbnailPixelBytes), setting *hasThumbnail. The file is judged by the
// load's own check (CheckSaveFile): shown when a load would take it, damaged
// when a load would refuse it or it is no regular file. A thumbnail that
// does not decode to exactly its size leaves *hasThumbnail 0 and the entry
// shown, since the load never reads it. Each file's verdict is kept while the
// file stays the same, so a page shown again costs no second check.
SaveEntryState ReadSaveEntry(const std::string& path, SlotSummary* summary, u8* thumbnail, u32* hasThumbnail);

// Shortens a display line in place: a text of more than 32 bytes keeps its
// first 30 bytes (29 when a double-byte character would cross byte 30) and
// gets "…". text must hold the result (at most 33 bytes with the NUL), which
// any text longer than 32 bytes does.
void TruncateWithEllipsis(char* text);

// The (at most) two display lines of a summary, each shortened; returns how
// many. Choices: the enabled labels numbered from 1 ("1.label"). Messages:
// the text split at its "\n" breaks, a line over 52 bytes cut there and
// continued on the next line. The speaker name is not shown.
constexpr int kSummaryLineBytes = 64;
int SummaryLines(const SlotSummary& summary, char lines[2][kSummaryLineBytes]);
