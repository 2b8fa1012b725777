// What the input handlers ask of and do to the current message.
#include <cstring>

#include "message/glyph_fade.h"
#include "message/message_input.h"
#include "state/message_state.h"
#include "message/window_chrome.h"
#include "state/user_settings.h"
#include "message/voices.h"
#include "script/vm/script_tick.h"
#include "state/play_flags.h"

namespace {
int TextLength() { return int(strnlen(MessageState.text, kMessageBytes - 1)); }
}  // namespace

int MessageActive() { return MessageState.active ? 1 : 0; }
int MessageWaitsForClick() { return MessageState.active && MessageState.waiting ? 1 : 0; }
int MessageTyped() { return MessageState.typed ? 1 : 0; }
int TimedTyping() { return MessageState.timedOn && !MessageState.typed ? 1 : 0; }
int GlyphFadePending() { return IsGlyphFadePending() ? 1 : 0; }
int MessageReadBefore() { return MessageState.isRead ? 1 : 0; }
int MessageWindowHidden() { return MessageState.hiddenByUser ? 1 : 0; }
void SetMessageWindowHidden(int hidden) { MessageState.hiddenByUser = hidden ? 1 : 0; }
int MessageWindowAnimating() { return MessageWindowState.animating ? 1 : 0; }

void EndAnsweredMessage() {
  MessageStateBlock& ms = MessageState;
  if (NovelPageState.novelMode && !NovelPageState.lineCounted) {
    NovelPageState.pageLines += ms.linesTyped + 1;
    NovelPageState.lineCounted = 1;
  }
  ms.revealAll = 0;
  ms.active = 0;
  ms.waiting = 0;
}

void AdvanceMessage() {
  MessageStateBlock& ms = MessageState;
  if (!ms.typed && u32(TextLength()) != ms.charsShown) {
    if (!ms.timedOn && ms.mode != 2) ms.revealAll = 1;
    return;
  }
  if (IsGlyphFadePending()) {
    GlyphFadeSkip = 1;
    return;
  }
  if (!ms.pageEnd && !ms.pageEndQueued) {
    EndAnsweredMessage();
  } else if (ms.keyWait) {
    // The click answers the key wait; the page end after it runs next
    // (left set, the novel page would wait for a click that never comes).
    ms.keyWait = 0;
    ms.waiting = 0;
  }
  if (!GameSettings.VoiceSkip) FadeOutVoiceBank(-1);
}

int SkipOn() { return MessageState.skip ? 1 : 0; }
int ReadSkipOn() { return MessageState.readSkip ? 1 : 0; }
void StartSkip() {
  MessageState.skip = 1;
  GlyphFadeSkip = 1;
  FadeOutVoiceBank(-1);
}
void StopSkip() {
  MessageState.skip = 0;
  if (MessageState.readSkip) MessageState.readSkipCancelled = 1;
  MessageState.readSkip = 0;
}
void ToggleSkipToggle() { MessageState.skipToggle = MessageState.skipToggle ? 0 : 1; }
void ClearSkipToggle() { MessageState.skipToggle = 0; }

void StopSkipMode() { MessageState.skip = 0; }

// A skip held on by the key ends when the window loses the player's attention.
int IsSkipOrAutoActive() {
  if (SkipHeldByKey) MessageState.skip = 0;
  SkipHeldByKey = 0;
  return MessageState.skip || MessageState.readSkip || AutoModeState.autoMode ? 1 : 0;
}
