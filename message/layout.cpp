/*
 * Breaks the display text into lines under the kinsoku rules and gives each byte a packed word
 * with its size, line, vertical offset and line height. WrapMessageText comes first and counts in
 * bytes: where a natural line end is forbidden it writes an explicit break through InsertLineBreak
 * and has ShiftCharAttributes move the per-byte arrays along. LayoutMessageAttributes then walks
 * the result in pixels, replacing the plain sizes it finds in MessageState.layout with packed
 * words, so it runs once per built text. The measuring functions read the packed words, except
 * CountMessageLines, which looks at the text alone.
 */
#include "message/layout.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "message/markup.h"
#include "state/message_state.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "state/user_settings.h"

namespace {

const char* const kNoEndFull[] = {"\x81\x69", "\x81\x75", "\x81\x77", "\x81\x73", "\x81\x79", "\x81\x67", nullptr};
const char* const kNoEndHalf[] = {"(", "\xA2", nullptr};
const char* const kNoStartFull[] = {
    "\x81\x45", "\x81\x6A", "\x81\x76", "\x81\x78", "\x81\x74", "\x81\x7A", "\x81\x41", "\x81\x42",
    "\x81\x5B", "\x81\x48", "\x81\x49", "\x82\x9F", "\x82\xA1", "\x82\xA3", "\x82\xA5", "\x82\xA7",
    "\x82\xE1", "\x82\xE3", "\x82\xE5", "\x82\xC1", "\x83\x40", "\x83\x42", "\x83\x44", "\x83\x46",
    "\x83\x48", "\x83\x83", "\x83\x85", "\x83\x87", "\x83\x62", "\x81\x68", nullptr};
const char* const kNoStartHalf[] = {"\xA5", ")", "\xA3", "\xA4", "\xA1", "\xB0", "?", "!", "\xA7",
                                    "\xA8", "\xA9", "\xAA", "\xAB", "\xAC", "\xAD", "\xAE", "\xAF", nullptr};

// The list passed must hold entries of exactly this many bytes. A length of 0 would match the
// first entry, which is why callers turn the terminator away beforehand.
bool InList(const char* const* list, const char* s, int bytes) {
  for (; *list; ++list)
    if (memcmp(*list, s, size_t(bytes)) == 0) return true;
  return false;
}

bool IsOpener(const char* s) {
  int n = MessageCharLen(s);
  if (n == 0) return false;
  return InList(n == 2 ? kNoEndFull : kNoEndHalf, s, n);
}

// A break is the two characters backslash and n, not a newline byte. Ask on a character boundary,
// since the second byte of a Shift-JIS character can itself be a backslash.
bool IsBreakAt(const char* s) { return s[0] == '\\' && s[1] == 'n'; }

// Character starts of s[from, end), walking from from (a character boundary).
std::vector<int> CharStarts(const char* s, int from, int end) {
  std::vector<int> v;
  for (int i = from; i < end;) {
    v.push_back(i);
    int n = MessageCharLen(s + i);
    // A terminator ahead of end has length 0 and would otherwise hold the walk in place forever.
    if (n == 0) break;
    i += n;
  }
  return v;
}

// Pixels per byte, fraction cut off: size 100 gives 12, so a two-byte character is 24 wide.
int Advance(u32 size) { return int(double(size) * 0.12); }
int LineHeightOf(u32 size) { return int(double(size) * 0.24); }

const char* MessageFace() {
  return MessageState.specialFont ? GameSettings.SpecialFontName : MessageFontFace();
}

// Descent of the message font at the cell size of a glyph size, by size.
struct DescentCache {
  const char* face;
  int known[512];
  bool have[512];
  // Tries the already cached metrics and creates a font when that fails. The have flag marks a
  // filled entry, because a descent of 0 is a valid result.
  int Get(u32 size) {
    size = std::min(size, 511u);
    if (!have[size]) {
      HostTextMetrics tm{};
      int cw = Advance(size), ch = LineHeightOf(size);
      if (!GetCachedTextMetrics(cw, ch, face, &tm)) GetFontMetrics(cw, ch, face, &tm);
      known[size] = tm.descent;
      have[size] = true;
    }
    return known[size];
  }
};

// Where a line that the width would end at b ends under the kinsoku rules: an
// opening bracket moves down to open the next line, and a character that may
// not start a line takes the last permitted character down with it. Returns b
// when the rules are met or no earlier break leaves the line non-empty.
int KinsokuBreak(const char* text, int start, int b) {
  std::vector<int> starts = CharStarts(text, start, b);
  int k = int(starts.size()) - 1;
  while (k >= 0 && IsOpener(text + starts[size_t(k)])) --k;
  // Some openers were passed over, so the line ends before the first of them: for "ab(" with b =
  // 3, k stops at 1 and the result is 2. A line of nothing but openers keeps b.
  if (k < int(starts.size()) - 1) return k < 0 ? b : starts[size_t(k + 1)];
  if (!IsKinsokuChar(text + b)) return b;
  while (k >= 0 && IsKinsokuChar(text + starts[size_t(k)])) --k;
  // For "ab!!" with b = 3 the walk passes the "!" at 2 and stops at "b", so the break moves to 1
  // and "b!!" opens the next line. At k = 0 the line would become empty, hence b stays.
  return k <= 0 ? b : starts[size_t(k)];
}

// Reads plain sizes, so it has to run before LayOutLine packs the same range.
u32 LargestSize(int start, int end) {
  u32 m = 0;
  for (int j = start; j < end && j < kMessageBytes; ++j) m = std::max(m, std::min(MessageState.layout[j], 511u));
  return m;
}

// Packs one finished line. Smaller characters are pushed down until all baselines meet: with sizes
// 200 and 100 the heights are 48 and 24, so the small one starts at 24, and with descents of, say,
// 6 and 3 it rises to 21. Both baselines then lie at 42.
void LayOutLine(int start, int end, u32 maxSize, u32 line, DescentCache& fonts) {
  MessageStateBlock& ms = MessageState;
  u32 lineHeight = u32(LineHeightOf(maxSize));
  int descentMax = fonts.Get(maxSize);
  for (int j = start; j < end && j < kMessageBytes; ++j) {
    u32 s = std::min(ms.layout[j], 511u);
    i32 y = i32(lineHeight) - LineHeightOf(s);
    if (s != maxSize) y += fonts.Get(s) - descentMax;
    ms.layout[j] = s << 23 | (line & 7) << 20 | (u32(y) & 511) << 11 | (lineHeight & 511) << 2;
  }
}

}  // namespace

const char* const* const KinsokuTables[4] = {kNoEndFull, kNoEndHalf, kNoStartFull, kNoStartHalf};

// The result counts bytes, a two-byte character taking two. Size 50 gives a 12-pixel cell and 1248
// / 12 = 104 bytes, which at 6 pixels each is the 624-pixel line. The lower bound of 1 keeps tiny
// sizes from dividing by zero.
int GetCharsPerLine(int sizePercent) {
  if (sizePercent == 100) return 52;
  return 1248 / std::max(1, int(double(sizePercent) * 0.01 * 24));
}

// The walk has to begin at the start of the text, because a byte taken alone can't tell whether it
// is the second half of a character. With a two-byte character in front, n = 2 gives 0 and n = 3
// gives 1.
int IsCharStartBefore(const char* text, int n) {
  if (!text || n < 1) return 0;
  int i = 0;
  while (i < n - 1 && text[i] != 0) i += MessageCharLen(text + i);
  return i == n - 1 ? 1 : 0;
}

int IsKinsokuChar(const char* position) {
  if (!position) return 0;
  int n = MessageCharLen(position);
  if (n == 0) return 0;
  return InList(n == 2 ? kNoStartFull : kNoStartHalf, position, n) ? 1 : 0;
}

int InsertLineBreak(char* line, int* moved, int rule) {
  int len = int(strlen(line));
  // The line built so far starts after the last explicit break.
  std::vector<int> all = CharStarts(line, 0, len);
  int lineStart = 0;
  // The last character is left out of the search, since a break needs two.
  for (size_t k = 0; k + 1 < all.size(); ++k)
    if (IsBreakAt(line + all[k])) lineStart = all[k] + 2;
  std::vector<int> starts = CharStarts(line, lineStart, len);
  int k = int(starts.size()) - 1;
  int cut;
  if (rule == 0) {
    while (k >= 0 && IsOpener(line + starts[size_t(k)])) --k;
    if (k < 0) return 0;
    // The cut falls right after the last character that is no opener: "abc(" is cut at 3, moved is
    // 1 and the line becomes "abc" plus the break.
    cut = starts[size_t(k)] + MessageCharLen(line + starts[size_t(k)]);
  } else {
    while (k >= 0 && IsKinsokuChar(line + starts[size_t(k)])) --k;
    if (k <= 0) return 0;  // the permitted character would leave an empty line
    // The permitted character itself goes down: "ab!" is cut at 1 and moved is 2, so "b!" opens
    // the next line.
    cut = starts[size_t(k)];
  }
  if (moved) *moved = len - cut;
  line[cut] = '\\';
  line[cut + 1] = 'n';
  line[cut + 2] = 0;
  return 1;
}

// Opens a two-entry gap in the per-byte arrays for a break just inserted. sourcePos counts bytes
// of the unwrapped text and breaksSoFar the bytes inserted before this break, so call it before
// either is updated: position 52 with 1 byte moved and one earlier break gives 52 - 1 + 2 = 53.
// The last two entries fall off the end, and ruby positions at or after the gap move with their
// base text.
void ShiftCharAttributes(int sourcePos, int moved, int breaksSoFar) {
  MessageStateBlock& ms = MessageState;
  int at = sourcePos - moved + breaksSoFar;
  if (at < 0) at = 0;
  if (at < kMessageBytes) {
    int keep = kMessageBytes - 2 - at;  // entries that stay inside the arrays
    if (keep > 0) {
      memmove(ms.linkId + at + 2, ms.linkId + at, sizeof(u16) * size_t(keep));
      memmove(ms.waitMs + at + 2, ms.waitMs + at, sizeof(u32) * size_t(keep));
      memmove(ms.cursorFlag + at + 2, ms.cursorFlag + at, size_t(keep));
      memmove(ms.colourIndex + at + 2, ms.colourIndex + at, size_t(keep));
      memmove(ms.layout + at + 2, ms.layout + at, sizeof(u32) * size_t(keep));
    }
    for (int k = at; k < at + 2 && k < kMessageBytes; ++k) {
      ms.linkId[k] = kNoLink;
      ms.waitMs[k] = 0;
      ms.cursorFlag[k] = 0;
      ms.colourIndex[k] = 0;
      ms.layout[k] = 0;
    }
  }
  u32 count = std::min(ms.RubyTable.count, u32(kRubyEntries));
  for (u32 r = 0; r < count; ++r)
    if (ms.RubyTable.entries[r].position >= u32(at)) ms.RubyTable.entries[r].position += 2;
}

// Copies the text line by line into result and lets p run through the unwrapped source. A line
// that ends naturally at the width gets no break written, as the layout by pixels ends it there by
// itself. The width follows the one size in sizePercent, which BuildDisplayText leaves at the last
// size in effect.
int WrapMessageText(char* text) {
  MessageStateBlock& ms = MessageState;
  const int w = GetCharsPerLine(int(ms.sizePercent));
  const int len = int(strnlen(text, kMessageBytes - 1));
  std::string src(text, size_t(len));
  std::string result;
  result.reserve(size_t(len) * 2 + 4);
  int p = 0, breaks = 0, done = 1;
  // Whether an explicit break follows a position (the author broke the lines there).
  auto breakFollows = [&](int from) {
    for (int i = from; i < len;) {
      if (IsBreakAt(src.c_str() + i)) return true;
      i += MessageCharLen(src.c_str() + i);
    }
    return false;
  };
  while (p < len) {
    int e = p;
    while (e < len && !IsBreakAt(src.c_str() + e)) e += MessageCharLen(src.c_str() + e);
    int lastChar = p;
    bool cut = false, endsAtBreak = false;
    if (e - p > w) {
      int q = p;
      while (q < len) {
        int n = MessageCharLen(src.c_str() + q);
        if (q + n - p > w) break;
        lastChar = q;
        q += n;
      }
      // At least one character has to be taken, or p would never advance.
      if (q == p) q = p + MessageCharLen(src.c_str() + p);  // a line narrower than one character
      result.append(src, size_t(p), size_t(q - p));
      p = q;
      cut = true;
    } else {
      for (int q = p; q < e; q += MessageCharLen(src.c_str() + q)) lastChar = q;
      result.append(src, size_t(p), size_t(e - p));
      if (e < len) {
        result.append("\\n");
        endsAtBreak = true;
        e += 2;
      }
      p = e;
    }
    // The kinsoku rules are applied to the stretch after the author's last break, and there only
    // once the text has reached the width or a line was cut.
    if (endsAtBreak || breakFollows(p) || !(int(result.size()) >= w || cut)) continue;
    for (int rule = 0; rule < 2; ++rule) {
      // Rule 0 looks at the last character placed, rule 1 at the first one still to come. A break
      // made by rule 0 moves p back, so rule 1 then judges the new start of the line.
      bool wanted = rule == 0 ? IsOpener(src.c_str() + lastChar) : IsKinsokuChar(src.c_str() + p) != 0;
      if (!wanted) continue;
      std::vector<char> line(result.begin(), result.end());
      // Room for the two bytes of the break and the terminator.
      line.resize(line.size() + 3, 0);
      int moved = 0;
      if (!InsertLineBreak(line.data(), &moved, rule)) {
        done = 0;
        continue;
      }
      result.assign(line.data());
      ShiftCharAttributes(p, moved, breaks);
      breaks += 2;
      // The bytes taken off the end are read again as the start of the next line. With 52 bytes to
      // a line and "c!" across the limit, p goes from 52 back to 51.
      p -= moved;
    }
  }
  // The display text holds at most 1023 bytes: cut on a character boundary,
  // never between the two bytes of a break.
  int keep = 0;
  for (int i = 0; i < int(result.size());) {
    int n = IsBreakAt(result.c_str() + i) ? 2 : MessageCharLen(result.c_str() + i);
    if (i + n > kMessageBytes - 1) break;
    i += n;
    keep = i;
  }
  memcpy(text, result.data(), size_t(keep));
  text[keep] = 0;
  u32 count = std::min(ms.RubyTable.count, u32(kRubyEntries));
  // Ruby whose base starts beyond the kept text is dropped, and the rest closes up in order.
  u32 kept = 0;
  for (u32 r = 0; r < count; ++r)
    if (ms.RubyTable.entries[r].position < u32(keep)) ms.RubyTable.entries[kept++] = ms.RubyTable.entries[r];
  ms.RubyTable.count = kept;
  return done;
}

// The result is zeroed first, so a font that can't be created yields zero metrics.
void GetFontMetrics(int cellWidth, int cellHeight, const char* face, HostTextMetrics* out) {
  if (!out) return;
  *out = HostTextMetrics{};
  HostFont* font = nullptr;
  if (!CreateGameFont(face, &font, cellWidth, cellHeight, 0)) return;
  HostGetTextMetrics(font, out);
  HostDestroyFont(font);
}

// Walks the text once, closing a line at a break, at the full width or at the end. Entries from
// start onwards still hold plain sizes, while those before it are already packed, and this
// boundary must not be crossed backwards.
void LayoutMessageAttributes() {
  MessageStateBlock& ms = MessageState;
  const char* text = ms.text;
  const int len = int(strnlen(text, kMessageBytes - 1));
  static DescentCache fonts;
  // The face can change between messages, so no descent is carried over from the last call.
  memset(&fonts, 0, sizeof fonts);
  fonts.face = MessageFace();
  // The byte wrapper leaves lines alone where the author broke them later on;
  // the breaks by width follow it.
  int lastBreak = -1;
  for (int i = 0; i < len; i += IsBreakAt(text + i) ? 2 : std::max(1, MessageCharLen(text + i)))
    if (IsBreakAt(text + i)) lastBreak = i;
  // A break by width, moved earlier where the kinsoku rules ask: when it moved,
  // the line ends there and the walk starts again at the moved characters.
  auto kinsokuMoved = [&](int start, int b, int* to) {
    if (b >= len || b < lastBreak || IsBreakAt(text + b)) return false;
    *to = KinsokuBreak(text, start, b);
    return *to != b;
  };
  int start = 0, width = 0;
  u32 maxSize = 0, line = 0;
  for (int i = 0; i < len;) {
    if (IsBreakAt(text + i)) {
      if (i > start) {
        LayOutLine(start, i, maxSize, line, fonts);
        ++line;
      }
      ms.layout[i] = (line & 7) << 20;
      ms.layout[i + 1] = (line & 7) << 20;
      i += 2;
      start = i;
      width = 0;
      maxSize = 0;
      continue;
    }
    int n = MessageCharLen(text + i);
    u32 size = std::min(ms.layout[i + n - 1], 511u);
    int adv = Advance(size) * n;
    width += adv;
    int next = i + n;
    int moved = 0;
    // The first character of a line never overflows it, however wide, so each line takes at least
    // one.
    bool overflow = width > kLineWidthPixels && i > start;
    // An overflowing character puts the break before it, an exact fit puts it after. Either place
    // can be forbidden.
    if ((overflow && kinsokuMoved(start, i, &moved)) ||
        (!overflow && width >= kLineWidthPixels && kinsokuMoved(start, next, &moved))) {
      // The largest size is worked out again, because maxSize may come from a character that moves
      // down.
      LayOutLine(start, moved, LargestSize(start, moved), line, fonts);
      ++line;
      // KinsokuBreak moves a break to a point after start, so stepping back here still makes
      // progress.
      i = start = moved;
      width = 0;
      maxSize = 0;
      continue;
    }
    if (overflow) {
      // The character overflows: the line ends before it, the next starts with it.
      LayOutLine(start, i, maxSize, line, fonts);
      ++line;
      start = i;
      width = adv;
      maxSize = size;
    } else {
      maxSize = std::max(maxSize, size);
    }
    if (width >= kLineWidthPixels || next >= len) {
      LayOutLine(start, next, maxSize, line, fonts);
      if (width >= kLineWidthPixels) ++line;
      start = next;
      width = 0;
      maxSize = 0;
    }
    i = next;
  }
}

// Sums over all bytes of a line, so a two-byte character adds its advance twice. Break bytes have
// size 0: they count as bytes but add no width and can't supply the height.
int MeasureLineAttributes(const char* text, int line, int* width, int* lineHeight, const u32* layout) {
  int bytes = 0, w = 0, h = 0;
  bool haveHeight = false;
  if (text && layout) {
    int len = int(strnlen(text, kMessageBytes - 1));
    for (int i = 0; i < len; ++i) {
      u32 word = layout[i];
      if (int(LayoutLine(word)) != line) continue;
      ++bytes;
      w += Advance(LayoutSize(word));
      if (!haveHeight && LayoutSize(word) != 0) {
        h = int(LayoutLineHeight(word));
        haveHeight = true;
      }
    }
  }
  if (width) *width = w;
  if (lineHeight) *lineHeight = h;
  return bytes;
}

// Width of the first n sized bytes of a line, for example how far typing has come. Break bytes
// don't use up n.
int MeasureLineWidth(int line, int n) {
  const MessageStateBlock& ms = MessageState;
  int len = int(strnlen(ms.text, kMessageBytes - 1));
  int w = 0, counted = 0;
  for (int i = 0; i < len && counted < n; ++i) {
    u32 word = ms.layout[i];
    if (int(LayoutLine(word)) != line || LayoutSize(word) == 0) continue;
    w += Advance(LayoutSize(word));
    ++counted;
  }
  return w;
}

// Counts with a fixed 52 bytes per line whatever the size, and empty lines don't count. 120 narrow
// bytes give 52, 52 and 16. One narrow character before 26 two-byte ones makes 53 bytes, so the
// first line ends at 51 to keep the last pair whole.
int CountMessageLines(const char* text, u32 lineLens[3]) {
  if (lineLens) lineLens[0] = lineLens[1] = lineLens[2] = 0;
  if (!text) return 0;
  int len = int(strnlen(text, kMessageBytes - 1));
  int lines = 0;
  auto add = [&](int bytes) {
    if (lineLens && lines < 3) lineLens[lines] = u32(bytes);
    ++lines;
  };
  int p = 0;
  while (p < len) {
    int e = p;
    while (e < len && !IsBreakAt(text + e)) e += MessageCharLen(text + e);
    int q = p;
    while (e - q > 52) {
      int c = q, last = q;
      while (c < e) {
        int n = MessageCharLen(text + c);
        if (c + n - q > 52) break;
        c += n;
        last = c;
      }
      add(last - q);
      q = last;
    }
    if (e > q) add(e - q);
    p = e < len ? e + 2 : e;
  }
  // The lengths stop at three lines, and so does the count unless the message is empty.
  if (!MessageState.empty) lines = std::min(lines, 3);
  return lines;
}
