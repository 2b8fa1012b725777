// The backlog screen's list of lines, built once per opening from the ring
// or from the scripts' list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "message/backlog.h"
#include "state/message_state.h"
#include "platform/host/sjis.h"
#include "screens/backlog_screen.h"
#include "screens/keyword_window.h"

std::vector<BacklogListLine> BacklogScriptList;

namespace {

constexpr int kLineMax = kBacklogLineBytes - 1;
constexpr int kEntryTextLines = 3;  // besides the separator an entry takes its header and 3 more lines

BacklogLine Blank() {
  BacklogLine l{};
  l.entry = -1;
  l.colour = 15;
  std::fill(std::begin(l.links), std::end(l.links), kNoLink);
  return l;
}

// A line of text cut on a character boundary to 52 bytes.
BacklogLine TextLine(const std::string& text, i32 entry, i32 colour, i32 font) {
  BacklogLine l = Blank();
  l.entry = entry;
  l.colour = colour;
  l.font = font;
  SjisCopyBounded(l.text, sizeof l.text, text.c_str());
  return l;
}

// A fixed field that may fill its whole width without a NUL.
std::string Field(const char* s, size_t bytes) { return std::string(s, strnlen(s, bytes)); }

// Where the text's line n starts, or the walk's end when it has no line n.
// The walk goes character by character: a trail byte may be "\" or "n".
bool WalkToLine(int n, const char* s, size_t len, size_t* start, size_t* stop, size_t* next) {
  size_t pos = 0;
  for (int line = 0;; ++line) {
    if (pos >= len && line > 0) return false;
    size_t p = pos, cut = len, after = len;
    while (p < len) {
      if (s[p] == '\\' && p + 1 < len && s[p + 1] == 'n') {
        cut = p;
        after = p + 2;
        break;
      }
      const size_t c = (SjisIsLead(u8(s[p])) && p + 1 < len) ? 2 : 1;
      if (p + c - pos > size_t(kLineMax)) {
        // Too long for a line: cut before the character that would cross
        // the edge (a lead byte never ends a line).
        cut = p;
        after = p;
        break;
      }
      p += c;
    }
    if (line == n) {
      *start = pos;
      *stop = cut;
      *next = after;
      return true;
    }
    if (after == len && cut == len) return false;
    pos = after;
  }
}

i32 EntryLineCount(const BacklogEntry& e, int* textLines) {
  if (e.isChoice) {
    int enabled = 0;
    for (int j = 0; j < kBacklogChoices; ++j)
      if (e.choiceValue[j]) ++enabled;
    *textLines = enabled;
  } else {
    *textLines = int(std::min<u32>(e.lines, 64));
  }
  return 1 + std::max(kEntryTextLines, *textLines);
}

}  // namespace

int ExtractWrappedLine(int n, char* text, const char* source, size_t sourceBytes, i32* first, i32* end) {
  text[0] = 0;
  *first = *end = 0;
  if (n < 0 || !source) return 0;
  const size_t len = strnlen(source, sourceBytes);
  size_t start = 0, stop = 0, next = 0;
  if (!WalkToLine(n, source, len, &start, &stop, &next)) {
    *first = *end = i32(len);
    return 0;
  }
  memcpy(text, source + start, stop - start);
  text[stop - start] = 0;
  *first = i32(start);
  *end = i32(stop);
  return 1;
}

int BuildBacklogLines() {
  std::vector<BacklogLine>& out = BacklogScreenState.lines;
  out.clear();
  // The ring's indexes come from saves too: keep them inside the ring.
  u32 count = std::min<u32>(Backlog.count, kBacklogEntries);
  u32 first = (Backlog.writeIndex % kBacklogEntries + kBacklogEntries - count) % kBacklogEntries;
  if (count == u32(kBacklogEntries)) {
    // The oldest entry is the one the next message fills.
    first = (first + 1) % kBacklogEntries;
    count = kBacklogEntries - 1;
  }
  static const std::string kChoiceHeader = Utf8ToSjis("】選択【");
  static const std::string kOpen = Utf8ToSjis("】"), kClose = Utf8ToSjis("【");
  std::vector<BacklogLine> lines;
  for (u32 i = 0; i < count; ++i) {
    const i32 index = i32((first + i) % kBacklogEntries);
    const BacklogEntry& e = Backlog.entries[index];
    if (i > 0) lines.push_back(Blank());
    int textLines = 0;
    const i32 total = EntryLineCount(e, &textLines);
    const size_t before = lines.size();
    const i32 font = e.specialFont ? 1 : 0;
    if (e.isChoice) {
      lines.push_back(TextLine(kChoiceHeader, -1, 15, 0));
      for (int j = 0; j < kBacklogChoices; ++j) {
        if (!e.choiceValue[j]) continue;
        const std::string label = Field(e.text + j * kBacklogChoiceTextBytes, kBacklogChoiceTextBytes);
        BacklogLine l = TextLine(std::to_string(j + 1) + "." + label, index, u32(j) == e.chosen ? 1 : 15, 0);
        lines.push_back(l);
      }
    } else {
      std::string name = e.hasName ? Field(e.name, kBacklogNameBytes) : std::string();
      // The whole header must fit its line: the name gives way, on a
      // character boundary, so that both brackets stay.
      char cut[kBacklogLineBytes - 4];
      SjisCopyBounded(cut, sizeof cut, name.c_str());
      lines.push_back(TextLine(kOpen + cut + kClose, -1, 15, font));
      const i32 colour = e.voice1.has ? 13 : 15;
      for (int n = 0; n < textLines; ++n) {
        BacklogLine l = Blank();
        if (!ExtractWrappedLine(n, l.text, e.text, sizeof e.text, &l.first, &l.end)) break;
        l.entry = index;
        l.lineNo = n;
        l.colour = colour;
        l.font = font;
        for (i32 b = l.first; b < l.end && b - l.first < kLineMax; ++b) l.links[b - l.first] = e.linkId[b];
        lines.push_back(l);
      }
    }
    while (lines.size() - before < size_t(total)) lines.push_back(Blank());
  }
  // Fewer than a screenful: blank lines first, so the messages sit at the bottom.
  const size_t pad = lines.size() < size_t(kBacklogVisibleLines) ? kBacklogVisibleLines - lines.size() : 0;
  out.assign(pad, Blank());
  out.insert(out.end(), lines.begin(), lines.end());
  return 1;
}

int BuildListLines() {
  std::vector<BacklogLine>& out = BacklogScreenState.lines;
  out.clear();
  static const i32 kColours[4] = {15, 8, 15, 4};
  for (const BacklogListLine& item : BacklogScriptList) {
    if (!item.text) break;
    const u32 kind = item.kind <= 3 ? item.kind : 0;
    // The list is drawn in the page font, so it takes the pages' text forms.
    char text[1024];
    SjisCopyBounded(text, sizeof text, item.text);
    NormalizeDictionaryText(text);
    out.push_back(TextLine(text, -1, kColours[kind], kind != 0 ? 1 : 0));
  }
  if (out.empty()) return 0;
  while (out.size() < size_t(kBacklogVisibleLines)) out.push_back(Blank());
  return 1;
}
