// Preparing a message the way the message commands do: reset, ruby, markup,
// line breaking and layout, over MessageState.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "message/layout.h"
#include "message/markup.h"
#include "state/message_state.h"
#include "state/keyword_flags.h"
#include "platform/host/sjis.h"

inline void ResetMessage() {
  memset(&MessageState, 0, sizeof MessageState);
  memset(&NovelPageState, 0, sizeof NovelPageState);
  memset(KeywordReadFlags, 0, sizeof KeywordReadFlags);
  MessageState.sizePercent = 100;
  MessageState.empty = 1;
  MessageState.waitSourcePos = -1;
}

// Markup given in UTF-8; the text is stored as Shift-JIS, cut to the field.
inline void PrepareMarkup(const std::string& utf8, int colour = 0) {
  ResetMessage();
  SjisCopyBounded(MessageState.text, sizeof MessageState.text, Utf8ToSjis(utf8).c_str());
  ParseRuby(MessageState.text, 0);
  BuildDisplayText(colour, MessageState.text, 0, 0);
}

inline void PrepareLayout(const std::string& utf8) {
  PrepareMarkup(utf8);
  WrapMessageText(MessageState.text);
  LayoutMessageAttributes();
}

inline std::string DisplayUtf8() { return SjisToUtf8(MessageState.text); }

// The display lines as the layout words place them (break bytes left out).
inline std::vector<std::string> LaidOutLines() {
  std::vector<std::string> lines;
  const char* t = MessageState.text;
  for (int i = 0; t[i];) {
    int n = MessageCharLen(t + i);
    u32 word = MessageState.layout[i];
    if (LayoutSize(word) != 0) {
      u32 line = LayoutLine(word);
      if (lines.size() <= line) lines.resize(line + 1);
      lines[line] += SjisToUtf8(std::string(t + i, size_t(n)));
    }
    i += n;
  }
  return lines;
}
