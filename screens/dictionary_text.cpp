// The glossary's page text: normalising the punctuation and reading the
// markup of a tips string into the dictionary's display arrays.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "message/markup.h"
#include "state/message_state.h"
#include "platform/host/sjis.h"
#include "state/keyword_flags.h"
#include "screens/keyword_window.h"

namespace {

// Token indexes of MarkupTokenTable the page reads.
enum : int { kTokenBreak = 0, kTokenColour = 2, kTokenLinkStart = 3, kTokenLinkEnd = 4, kTokenNewLine = 14,
             kTokenPercent = 31 };

struct Replacement {
  std::string from;  // one double-byte character
  std::string to;
};

// Made once from their UTF-8 spelling, so the table reads as the characters.
const std::vector<Replacement>& Replacements() {
  static const std::vector<Replacement> table = [] {
    const char* pairs[][2] = {{"⑩", "   "}, {"⑳", " "},  {"、", "､"}, {"。", "｡"}, {"・", "･"},
                              {"「", "｢"},  {"」", "｣"}, {"．", "."}, {"！", "!"}, {"（", "("},
                              {"）", ")"}};
    std::vector<Replacement> t;
    for (const auto& p : pairs) t.push_back({Utf8ToSjis(p[0]), Utf8ToSjis(p[1])});
    return t;
  }();
  return table;
}

}  // namespace

void NormalizeDictionaryText(char* text) {
  const size_t len = strnlen(text, kDictionaryTextBytes - 1);
  std::string out;
  size_t i = 0;
  // A piece that would pass the 1023 bytes ends the text before it, so that
  // no character or token is cut in two.
  auto put = [&](const char* p, size_t n) {
    if (out.size() + n > size_t(kDictionaryTextBytes - 1)) return false;
    out.append(p, n);
    return true;
  };
  while (i < len) {
    const int cl = MessageCharLen(text + i);
    if (cl == 2) {
      const Replacement* hit = nullptr;
      for (const Replacement& r : Replacements())
        if (r.from.size() == 2 && memcmp(text + i, r.from.data(), 2) == 0) hit = &r;
      const bool ok = hit ? put(hit->to.data(), hit->to.size()) : put(text + i, 2);
      if (!ok) break;
      i += 2;
      continue;
    }
    int n = MeasureControlToken(text + i);
    if (n <= 0) n = 1;
    n = int(std::min(size_t(n), len - i));
    if (!put(text + i, size_t(n))) break;
    i += size_t(n);
  }
  memcpy(text, out.data(), out.size());
  text[out.size()] = 0;
}

void ParseDictionaryMarkup(const char* text) {
  DictionaryStateBlock& d = DictionaryState;
  memset(d.text, 0, sizeof d.text);
  memset(d.colour, 0, sizeof d.colour);
  for (u16& l : d.link) l = kNoLink;
  const size_t len = strnlen(text, kDictionaryTextBytes - 1);
  u8 colour = 15;
  u16 link = kNoLink;
  size_t o = 0;
  auto emit = [&](char c) {
    if (o >= size_t(kDictionaryTextBytes - 1)) return;
    d.text[o] = c;
    d.colour[o] = colour;
    d.link[o] = link;
    ++o;
  };
  size_t i = 0;
  while (i < len) {
    if (MessageCharLen(text + i) == 2) {
      emit(text[i]);
      emit(text[i + 1]);
      i += 2;
      continue;
    }
    int length = 0, operand = 0;
    const int token = MatchMarkupToken(text + i, &length, &operand);
    // A "%" that no operand follows is text.
    if (token < 0 || (token == kTokenPercent && operand == 0)) {
      emit(text[i++]);
      continue;
    }
    const char* op = text + i + (length - operand);
    switch (token) {
      case kTokenBreak:
      case kTokenNewLine:
        emit('\\');
        emit('n');
        break;
      case kTokenColour:
        if (operand)
          for (int c = 0; c < 16; ++c)
            if (memcmp(op, MarkupColourCodes[c], 4) == 0) colour = u8(c);
        break;
      case kTokenLinkStart: {
        i32 id = 0;
        link = kNoLink;
        if (operand && ReadMarkupNumber(op, operand, &id) && id >= 0) {
          link = u16(id);
          // Ids past the flag table mark the text as a link and nothing more.
          if (id < kKeywordCount && KeywordReadFlags[id] == 0) KeywordReadFlags[id] = 1;
        }
        break;
      }
      case kTokenLinkEnd: link = kNoLink; break;
      default: break;  // dropped with its operand
    }
    i += size_t(length);
  }
  d.text[o] = 0;
}
