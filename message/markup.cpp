/*
 * Takes message markup apart and leaves plain display text with attributes for each byte.
 * ParseRuby goes first: it moves annotations to the ruby table and copies other tokens through
 * untouched. BuildDisplayText then interprets those tokens, rewriting the text in place and
 * filling the arrays of MessageState. Ruby positions are computed before the tokens are gone, so
 * both passes rely on MatchToken and have to agree on how many bytes each token leaves behind.
 */
#include "state/system_ui_flags.h"
#include "message/markup.h"

#include <algorithm>
#include <cstring>

#include "message/typewriter.h"
#include "message/voices.h"
#include "script/vm/script_variables.h"
#include "state/message_state.h"
#include "state/keyword_flags.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"

// Searched in order; the first token equal to the text wins. Entries 21, 22
// and 29 repeat earlier ones and are never reached.
const MarkupToken MarkupTokenTable[kMarkupTokenCount] = {
    {"\\n", 0}, {"%LC", 0}, {"%C", 4},  {"%TS", 3}, {"%TE", 0}, {"%AS", 2}, {"%AE", 0}, {"%WS", 3},
    {"%WE", 0}, {"%LR", 0}, {"%LL", 0}, {"%K", 0},  {"%P", 0},  {"%p", 0},  {"%N", 0},  {"%O", 0},
    {"%FE", 0}, {"%FS", 0}, {"%LF", 0}, {"%E", 0},  {"%V", 0},  {"%WS", 3}, {"%WE", 0}, {"%W", 0},
    {"%T", 3},  {"%XS", 2}, {"%XE", 0}, {"%X", 3},  {"%as", 2}, {"%AE", 0}, {"%FF", 0}, {"%", 3},
};

// The place in this list is the colour index stored per byte. Codes are compared byte for byte, so
// lower-case digits match nothing.
const char* const MarkupColourCodes[16] = {"0000", "000F", "5555", "55FF", "5F5F", "77FF", "7F7F", "BFBF",
                                           "F00F", "F44F", "F55F", "F668", "F8FF", "FABF", "FF5F", "FFFF"};

namespace {

// The values are indexes into MarkupTokenTable, so the two have to change together. Tokens without
// a name here are removed and have no effect.
enum Token {
  kBreak = 0, kAlignCentre = 1, kColour = 2, kLinkStart = 3, kLinkEnd = 4, kCursorOn = 5, kCursorOff = 6,
  kPauseOn = 7, kPauseOff = 8, kAlignRight = 9, kAlignLeft = 10, kKeyWait = 11, kNewLine = 14, kPageEndO = 15,
  kAlignLeftF = 18, kPageEndE = 19, kVoiceTimed = 20, kMotionStart = 23, kPauseOnce = 24, kSizeFromPixels = 25,
  kSizeReset = 26, kCursorOnLower = 28, kAllAtOnce = 30, kSizePercent = 31,
};

// Pauses stay below the slow-typing marker; sizes fit the layout word's 9 bits.
constexpr i32 kMaxPauseMs = i32(kSlowTypingWait) - 1;
constexpr i32 kMaxSizePercent = 511;

struct Match {
  int index;     // -1 none
  int length;    // token plus the operand taken
  int operand;   // operand bytes taken (0 when missing)
  bool hasOperand;
};

// The operand is taken only when enough bytes follow and it ends on a
// character boundary: an operand never takes half of a double-byte character.
Match MatchToken(const char* s) {
  Match m{-1, 0, 0, false};
  // Table order decides between tokens that share a beginning: "%TS" stands before "%T", and the
  // bare "%" comes last because it would match every other percent token.
  for (int t = 0; t < kMarkupTokenCount; ++t) {
    const char* tok = MarkupTokenTable[t].token;
    size_t n = strlen(tok);
    if (strncmp(s, tok, n) != 0) continue;
    m.index = t;
    m.length = int(n);
    int need = MarkupTokenTable[t].operandBytes;
    if (need > 0) {
      const char* op = s + n;
      // The count moves in whole characters and can overshoot. After "%TS", the text "12" and a
      // two-byte character give 1, 2, 4, which is not 3, so no operand is taken and those
      // characters stay in the text.
      int got = 0;
      while (got < need && op[got] != 0) got += MessageCharLen(op + got);
      if (got == need) {
        m.operand = need;
        m.hasOperand = true;
        m.length += need;
      }
    }
    return m;
  }
  return m;
}

// Reads a decimal number (leading blanks and a sign allowed) from exactly n
// characters; false when no digit is there.
bool ReadNumber(const char* s, int n, i32* out) {
  int i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  // On failure out keeps its old value. Otherwise reading stops at the first non-digit, so "12a"
  // is 12.
  if (i >= n || s[i] < '0' || s[i] > '9') return false;
  i32 v = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  *out = neg ? -v : v;
  return true;
}

i32 Clamp(i32 v, i32 lo, i32 hi) { return std::min(std::max(v, lo), hi); }

// Bytes a token leaves in the display text: the line breaks become "\n".
int DisplayBytesOf(int index) { return (index == kBreak || index == kNewLine) ? 2 : 0; }

size_t BoundedLength(const char* text) { return strnlen(text, kMessageBytes - 1); }

}  // namespace

int MessageCharLen(const char* s) {
  if (s[0] == 0) return 0;
  // A lead byte without a legal second byte counts as one character, so a walk never steps over
  // the terminator.
  return (SjisIsLead(u8(s[0])) && s[1] != 0 && SjisIsTrail(u8(s[1]))) ? 2 : 1;
}

int MatchMarkupToken(const char* s, int* length, int* operandBytes) {
  const Match m = MatchToken(s);
  *length = m.length;
  *operandBytes = m.operand;
  return m.index;
}

bool ReadMarkupNumber(const char* s, int n, i32* out) { return ReadNumber(s, n, out); }

int MeasureControlToken(const char* position) {
  if (!position || position[0] == 0) return 0;
  Match m = MatchToken(position);
  // Covers both no match (-1) and the line break (0).
  if (m.index <= kBreak) return 0;
  return m.length;
}

// Builds the result in a local buffer and copies it back at the very end, which is why a malformed
// annotation can return midway and leave the text alone. The buffer suffices because removing
// annotations only shortens the text.
void ParseRuby(char* text, int keep) {
  RubyTableBlock& table = MessageState.RubyTable;
  if (!keep) memset(&table, 0, sizeof table);
  // With keep the count comes from earlier state, so it is bounded before it serves as an index.
  if (table.count > u32(kRubyEntries)) table.count = kRubyEntries;
  size_t len = BoundedLength(text);
  text[len] = 0;
  char out[kMessageBytes];
  int o = 0;
  int markup = 0;  // markup bytes copied so far that the display text will not hold
  size_t i = 0;
  while (i < len) {
    int cl = MessageCharLen(text + i);
    // Two-byte characters are copied whole, since their second byte may have the value of "{" or
    // "%". The final byte can't open an annotation and is copied as it is.
    if (i + 1 == len || cl == 2) {
      memcpy(out + o, text + i, size_t(cl));
      o += cl;
      i += size_t(cl);
      continue;
    }
    if (text[i] != '{') {
      Match m = MatchToken(text + i);
      if (m.index > kBreak) {
        memcpy(out + o, text + i, size_t(m.length));
        o += m.length;
        i += size_t(m.length);
        // "%K" adds 2 because it vanishes, while "%N" adds 0 because a two-byte break replaces it.
        // In "%K{ab:cd}" the base is copied at offset 2, and 2 - 2 gives ruby position 0.
        markup += m.length - DisplayBytesOf(m.index);
      } else {
        out[o++] = text[i++];
      }
      continue;
    }
    // An annotation: the base stays in the text, the ruby goes to the table.
    int position = o - markup;
    size_t j = i + 1;
    int baseStart = o;
    while (j < len && text[j] != ':') {
      int n = MessageCharLen(text + j);
      memcpy(out + o, text + j, size_t(n));
      o += n;
      j += size_t(n);
    }
    if (j >= len) return;  // no ":" : the text stays exactly as it was
    ++j;
    char ruby[kRubyBytes];
    int rubyBytes = 0, rubyChars = 0;
    while (j < len && text[j] != '}') {
      int n = MessageCharLen(text + j);
      if (rubyBytes + n > kRubyBytes - 2) return;  // ruby longer than 30 bytes
      memcpy(ruby + rubyBytes, text + j, size_t(n));
      rubyBytes += n;
      ++rubyChars;
      j += size_t(n);
    }
    if (j >= len) return;  // no "}"
    ruby[rubyBytes] = 0;
    // When the table is full the base text still stays, just without its ruby.
    if (table.count < u32(kRubyEntries)) {
      RubyEntry& e = table.entries[table.count++];
      e.position = u32(position);
      e.rubyChars = u32(rubyChars);
      e.baseBytes = u32(o - baseStart);
      memset(e.ruby, 0, sizeof e.ruby);
      memcpy(e.ruby, ruby, size_t(rubyBytes) + 1);
    }
    i = j + 1;
  }
  out[o] = 0;
  memcpy(text, out, size_t(o) + 1);
}

// Interprets a copy of the text, as the original is overwritten along the way. No token yields
// more bytes than it had, so the output can't outgrow the field. The caller sets ms.empty to 1
// beforehand, and the first visible character clears it. Size and alignment start from what
// MessageState holds, so appended text carries them on.
void BuildDisplayText(int colour, char* text, int keep, int keepFrom) {
  MessageStateBlock& ms = MessageState;
  ResetCharPauseCounter();
  // Without a voice token in this text the timing stays 0.
  ScriptVariables[kVarTimedTyping] = 0;
  size_t len = BoundedLength(text);
  char src[kMessageBytes];
  memcpy(src, text, len);
  src[len] = 0;
  if (keepFrom < 0) keepFrom = 0;

  u8 curColour = u8(colour);
  u16 link = kNoLink;
  u8 cursor = 0;
  u32 pause = 0;
  u32 align = ms.align[0];
  int o = 0;
  int lastBreakAt = -1;  // output position of the last "\n" written
  auto emit = [&](char c, u8 cur, u32 size) {
    text[o] = c;
    ms.colourIndex[o] = curColour;
    ms.cursorFlag[o] = cur;
    ms.layout[o] = size;
    ms.linkId[o] = link;
    // A wait already present wins over the running pause: a one-off pause is stored at this
    // position before its character arrives.
    if (ms.waitMs[o] == 0) ms.waitMs[o] = pause;
    ++o;
  };

  size_t i = 0;
  while (i < len) {
    // Past keepFrom both values simply remain, so appended text goes on in the colour and link of
    // the last shown byte.
    if (keep && i < size_t(keepFrom)) {
      curColour = ms.colourIndex[i];
      link = ms.linkId[i];
    }
    if (MessageCharLen(src + i) == 2) {
      emit(src[i], cursor, ms.sizePercent);
      emit(src[i + 1], cursor, ms.sizePercent);
      ms.empty = 0;
      ms.endsWithBreak = 0;
      i += 2;
      continue;
    }
    Match m = MatchToken(src + i);
    if (m.index < 0) {
      emit(src[i], cursor, ms.sizePercent);
      ms.empty = 0;
      ms.endsWithBreak = 0;
      ++i;
      continue;
    }
    // The operand is the tail of the match.
    const char* op = src + i + (m.length - m.operand);
    i32 n = 0;
    bool read = m.hasOperand && ReadNumber(op, m.operand, &n);
    switch (m.index) {
      case kBreak:
      case kNewLine:
        lastBreakAt = o;
        // Size 0 marks the two break bytes, so the layout functions can tell them from visible
        // text.
        emit('\\', 0, 0);
        emit('n', 0, 0);
        ms.endsWithBreak = 1;
        break;
      case kAlignCentre: align = 1; break;
      case kAlignRight: align = 2; break;
      case kAlignLeft:
      case kAlignLeftF: align = 0; break;
      case kColour:
        if (m.hasOperand) {
          for (int c = 0; c < 16; ++c)
            if (memcmp(op, MarkupColourCodes[c], 4) == 0) curColour = u8(c);
        }
        break;
      case kLinkStart:
        link = kNoLink;
        if (read && n >= 0) {
          link = u16(n);
          ++ms.linkCount;
          // The flag is raised from 0 to 1 only, leaving any higher state alone.
          if (n < kKeywordCount && KeywordReadFlags[n] == 0) KeywordReadFlags[n] = 1;
        }
        break;
      case kLinkEnd: link = kNoLink; break;
      case kCursorOn:
      case kCursorOnLower:
        // Stored plus one, so that 0 can mean no cursor: "%AS05" stores 6, and an unreadable
        // operand stores 1.
        if (m.hasOperand) cursor = u8(Clamp(read ? n : 0, 0, 99) + 1);
        break;
      case kCursorOff: cursor = 0; break;
      case kPauseOn:
        if (m.hasOperand) pause = u32(Clamp(read ? n : 0, 0, kMaxPauseMs));
        break;
      case kPauseOff: pause = 0; break;
      case kKeyWait: ms.keyWait = 1; break;
      case kPageEndO:
      case kPageEndE:
        // While text is being skipped the token is removed but requests no page end.
        if (!(ms.skip || ms.readSkip || EffectsSkipped())) {
          ms.pageEnd = 1;
          ms.pageEndLatched = 1;
        }
        break;
      case kVoiceTimed: {
        // A voice whose stream is missing times the text as 0; a muted one
        // leaves the timing as it was.
        const i32 bytes = GetPendingVoiceLength();
        // The hundredth is cut to a whole number before doubling: 12345 bytes give 123 and then
        // 246.
        if (bytes >= 0) ScriptVariables[kVarTimedTyping] = u16(i16(2 * i32(0.01 * double(bytes))));
        break;
      }
      // This is a position in the source with its markup, not in the display text.
      case kMotionStart: ms.waitSourcePos = i32(i); break;
      case kPauseOnce:
        // Sets the wait of the next byte to be written and leaves the running pause as it is.
        if (m.hasOperand && o < kMessageBytes) ms.waitMs[o] = u32(Clamp(read ? n : 0, 0, kMaxPauseMs));
        break;
      case kSizeFromPixels:
        if (m.hasOperand) {
          // An unreadable operand, one of 0 or less, and 99 all fall back to 24 pixels, which is
          // 100 percent. 36 pixels give 150.
          if (!read || n <= 0 || n == 99) n = 24;
          // Whole percents of the 24-pixel normal height, so that 24 pixels is 100 %.
          ms.sizePercent = u32(n * 100 / 24);
        }
        break;
      case kSizeReset: ms.sizePercent = 100; break;
      case kAllAtOnce: ms.allAtOnce = 1; break;
      case kSizePercent:
        if (m.hasOperand) ms.sizePercent = u32((!read || n <= 0) ? 100 : std::min(n, kMaxSizePercent));
        break;
      default: break;  // removed without effect
    }
    i += size_t(m.length);
  }
  text[o] = 0;
  // The last alignment token decides for all three lines.
  ms.align[0] = ms.align[1] = ms.align[2] = align;
  // On a novel page a break at the very end of visible text is cut off again.
  if (NovelPageState.novelMode && !ms.empty && lastBreakAt >= 0 && lastBreakAt == o - 2) text[lastBreakAt] = 0;
}
