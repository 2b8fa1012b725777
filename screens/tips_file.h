// The glossary database "tips.dat": for each keyword id (0-256) its name and
// the pages of its explanation, and ten groups (the keyword window's
// categories) that list keyword ids in display order. Read once at start-up,
// kept for the whole run.
//
// File layout (numbers little-endian u32; S = the text area's size):
//   0            S bytes   text area: per keyword its name, then its pages,
//                          each ended by a NUL
//   S            per group 0-9: a count, then that many keyword ids
//   then         257 offsets (first string of each keyword in the text area)
//   then         257 page counts
//   file end - 4 S
// Nothing in the file is trusted: every size, count, offset and id is checked
// against the file before the database takes it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"
#include "state/keyword_flags.h"

constexpr int kTipGroups = 10;
// The largest "tips.dat" read; a glossary is text and a few tables.
constexpr size_t kTipsMaxFileBytes = size_t(16) << 20;

// Lifetime: made at start-up (TipsObject), deleted at shut-down. An empty
// database (no text, every count 0) when the file is missing or damaged.
struct TipsFile {
  std::vector<char> text;             // the text area
  u32 count[kTipGroups];              // keyword ids in each group
  std::vector<u32> ids[kTipGroups];   // each below kKeywordCount
  u32 offset[kKeywordCount];          // a listed keyword's first string in the text area
  u32 pages[kKeywordCount];           // a listed keyword's pages; its strings all end inside the text
};

extern TipsFile* TipsObject;

// Reads the database from the bytes of a file. A damaged file leaves tips
// empty, returns 0 and says why in *error (when given).
int ParseTips(const u8* data, size_t size, TipsFile* tips, std::string* error);
// Fills tips from "tips.dat" in the installation folder. A missing file gives
// an empty database silently; a damaged one an empty database and a line on
// standard error. Returns tips.
TipsFile* LoadTips(TipsFile* tips);
void DeleteTips(TipsFile* tips);

// Keyword id at position item of group; -1 outside the lists.
i32 TipId(const TipsFile* tips, int group, int item);
// Entries of a group; 0 outside 0-9 or without a database.
u32 TipGroupCount(const TipsFile* tips, int group);
// String n + 1 of the keyword at position item of group: n = -1 its name,
// 0 its first page, up to its page count - 1. Null outside the lists and
// for a page the keyword does not have.
const char* GetTipString(const TipsFile* tips, int group, int item, int n);
// The first group and the first position in it that list id; (-1, -1) when
// none does.
void FindTip(const TipsFile* tips, i32 id, i32* group, i32* item);
// Pages of a listed keyword; 0 for one no group lists.
u32 TipPageCount(const TipsFile* tips, i32 id);

// Writing a database, for the asset tool and test fixtures.
struct TipsKeyword {
  u32 id;                          // 0-256
  std::string name;                // Shift-JIS
  std::vector<std::string> pages;  // Shift-JIS with markup
};
// The file for these keywords and groups (each a list of ids). Fails on an id
// out of range, a keyword given twice, a group listing an unknown id or a
// string holding a NUL.
bool BuildTips(const std::vector<TipsKeyword>& keywords, const std::vector<u32> groups[kTipGroups],
               std::vector<u8>* out, std::string* error);
