/*
 * Moves charsShown, a byte position, through the message text once per frame, then decides when
 * the typed message ends. The two frame functions choose between instant, timed, slow and
 * speed-driven reveal, start a wait mark's motion once its position is reached, and set typed at
 * the end of the text. The two end functions do nothing until typed is set, and clear it when the
 * message may go without a key. Pauses run through one shared counter that has to survive from
 * frame to frame.
 */
#include "message/typewriter.h"
#include "platform/host/host_clock.h"

#include <algorithm>
#include <cstring>

#include "message/glyph_fade.h"
#include "message/markup.h"
#include "message/voices.h"
#include "script/stage/plane_motion.h"
#include "state/message_state.h"
#include "state/user_settings.h"
#include "script/vm/script_tick.h"

CharPauseCounterBlock CharPauseCounter;
u32 AdvTypeAccumulator;
u32 NovelTypeAccumulator;

namespace {

constexpr u32 kSlowThreshold = 6;
constexpr int kPageEndCharsPerFrame = 52;

int TextLength() { return int(strnlen(MessageState.text, kMessageBytes - 1)); }

u32 PauseAt(int pos) { return pos >= 0 && pos < kMessageBytes ? MessageState.waitMs[pos] : 0; }
// The wait array also carries kSlowTypingWait, a mark that switches to slow typing and is not a
// time in milliseconds.
bool IsRealPause(u32 w) { return w != 0 && w != kSlowTypingWait; }

// Bytes of the character at s: a double-byte character and a backslash with
// its following byte are one step.
int StepBytes(const char* s) {
  if (!*s) return 0;
  if (*s == '\\' && s[1]) return 2;
  return MessageCharLen(s);
}

void RevealAll() { MessageState.charsShown = u32(TextLength()); }

void FinishTyping() {
  MessageState.charsShown = std::min(MessageState.charsShown, u32(TextLength()));
  if (MessageState.charsShown != u32(TextLength())) return;
  MessageState.typed = 1;
  // A cleared counter lets EndTypedAdvMessage time a pause stored after the last character from
  // zero.
  CharPauseCounter = {};
  ClickWaitIcon.frame = 0;
}

void CheckWaitMark() {
  // The negative test comes first because the cast would turn -1 into a huge position. Setting -1
  // below makes the motion start once per mark.
  if (MessageState.waitSourcePos < 0 || MessageState.charsShown < u32(MessageState.waitSourcePos)) return;
  StartWaitMarkMotion();
  MessageState.waitSourcePos = -1;
}

// Advances by the speed table (or slowly); true when the typewriter was asked.
bool SpeedAdvance(u32* acc, int steps, u32 elapsed, bool slow) {
  const u32 shown = MessageState.charsShown;
  const u32 s = u32(std::max(steps, 0));
  if (slow) {
    // The accumulator decides when to advance, this frame's steps decide how far. At one step a
    // frame, the sixth frame reaches 6 and shows one character. Nothing shown yet means no
    // waiting.
    if (*acc < kSlowThreshold && s < kSlowThreshold && shown > 0) return false;
    MessageState.charsShown += u32(AdvanceTypewriterFrom(int(shown), int(std::min(s, kSlowThreshold)), elapsed));
    return true;
  }
  const u32 speed = GetMessageSpeed();
  int n;
  if (speed <= 2) {
    const u32 t = speed == 0 ? 7 : speed == 1 ? 5 : 3;
    // A real pause bypasses the threshold: AdvanceTypewriterFrom has to run on each frame of it
    // for its milliseconds to add up.
    if (*acc < t && s < t && shown > 0 && !IsRealPause(PauseAt(int(shown)))) return false;
    n = int(std::min(s, t));
  } else if (speed == 3) {
    n = int(s);
  } else if (speed == 4) {
    n = kMessageBytes;
  } else {
    return false;
  }
  MessageState.charsShown += u32(AdvanceTypewriterFrom(int(shown), n, elapsed));
  return true;
}

}  // namespace

void ResetCharPauseCounter() { CharPauseCounter = {}; }

// The pause counter has three states: zeroed (not begun), active (running), and inactive with
// elapsedMs at or past lengthMs (over). A 100 ms pause at 16 ms a frame begins on one frame,
// reaches 112 after seven more, and is passed on the next.
int AdvanceTypewriterFrom(int from, int n, u32 elapsedMs) {
  const char* text = MessageState.text;
  const int len = TextLength();
  if (from < 0 || from > len) return 0;
  int pos = from;
  for (int c = 0; c < n && pos < len; ++c) {
    const u32 w = PauseAt(pos);
    if (IsRealPause(w)) {
      CharPauseCounterBlock& p = CharPauseCounter;
      if (p.active) {
        p.elapsedMs += elapsedMs;
        if (p.elapsedMs >= p.lengthMs) p.active = 0;  // over: the next frame passes it
        break;
      }
      if (p.elapsedMs < p.lengthMs || p.lengthMs == 0) {
        p = {1, 0, w};
        break;
      }
      MessageState.waitMs[pos] = 0;  // a redraw does not pause again
    }
    // Without this, a finished pause would leave its times behind, and a following shorter one
    // would seem over before it began.
    CharPauseCounter = {};
    const int step = StepBytes(text + pos);
    if (step == 0) break;
    // Keeps a double-byte character cut off by the end of the text from moving the position past
    // it.
    pos = std::min(pos + step, len);
  }
  return pos - from;
}

int AdvanceTypewriter(const char* textAtReveal, int n, u32 elapsedMs) {
  const i64 from = textAtReveal - MessageState.text;
  // The offset has meaning just for a pointer into MessageState.text; one outside the buffer
  // reveals nothing.
  if (from < 0 || from >= kMessageBytes) return 0;
  return AdvanceTypewriterFrom(int(from), n, elapsedMs);
}

int AdvanceChars(const char* text, int n) {
  int pos = 0;
  for (int c = 0; c < n; ++c) {
    const int step = StepBytes(text + pos);
    if (step == 0) break;
    pos += step;
  }
  return pos;
}

int CountCharsShownAt(const char* text, u32 durationMs, u32 startTime, u32 elapsedMs, u32 now) {
  const int len = int(strnlen(text, kMessageBytes - 1));
  if (durationMs == 0) return len;
  const u32 t = std::min(TimeSince(now, startTime), durationMs);
  // The share of time is taken of the byte length but spent on characters, so double-byte text
  // finishes early: ten such characters (20 bytes) over 1000 ms get n = 11 at 500 ms and are all
  // shown.
  const int n = std::min(len, int(double(t) / durationMs * len) + 1);
  // The duration alone times the reveal: per-character pauses would restart
  // on every walk from the start and never run out, and reading them at
  // offsets from the reveal position would leave the per-byte arrays.
  (void)elapsedMs;
  return AdvanceChars(text, n);
}

void TypeAdvFrame(int steps, u32 elapsedMs, u32 now) {
  MessageStateBlock& ms = MessageState;
  if (ms.typed) return;
  AdvTypeAccumulator += u32(std::max(steps, 0));
  // revealAll is a single request and is cleared here, while the two skip flags stay set. Jumping
  // to the end ignores pauses.
  if (ms.revealAll || ms.skip || ms.readSkip) {
    ms.revealAll = 0;
    RevealAll();
  } else if (ms.timedOn) {
    ms.charsShown = u32(CountCharsShownAt(ms.text, ms.timedMs, ms.timedStart, elapsedMs, now));
    AdvTypeAccumulator = 0;
  } else if (ms.mode == 1 || PauseAt(int(ms.charsShown)) == kSlowTypingWait) {
    if (SpeedAdvance(&AdvTypeAccumulator, steps, elapsedMs, true)) AdvTypeAccumulator = 0;
  } else if (ms.allAtOnce) {
    RevealAll();
    AdvTypeAccumulator = 0;
  } else if (SpeedAdvance(&AdvTypeAccumulator, steps, elapsedMs, false)) {
    AdvTypeAccumulator = 0;
  }
  CheckWaitMark();
  FinishTyping();
}

void TypeNovelFrame(int steps, u32 elapsedMs, u32 now) {
  MessageStateBlock& ms = MessageState;
  if (ms.typed) return;
  NovelTypeAccumulator += u32(std::max(steps, 0));
  if (ms.revealAll || ms.skip || ms.readSkip) {
    ms.revealAll = 0;
    RevealAll();
  } else if (ms.timedOn) {
    ms.charsShown = u32(CountCharsShownAt(ms.text, ms.timedMs, ms.timedStart, elapsedMs, now));
    NovelTypeAccumulator = 0;
  } else if (ms.pageEnd) {
    // The rate ignores the step count, but a pause in the text still holds it back.
    ms.charsShown += u32(AdvanceTypewriterFrom(int(ms.charsShown), kPageEndCharsPerFrame, elapsedMs));
    NovelTypeAccumulator = 0;
  } else if (ms.allAtOnce) {
    RevealAll();
    NovelTypeAccumulator = 0;
  } else if (PauseAt(int(ms.charsShown)) == kSlowTypingWait) {
    if (SpeedAdvance(&NovelTypeAccumulator, steps, elapsedMs, true)) NovelTypeAccumulator = 0;
  } else if (SpeedAdvance(&NovelTypeAccumulator, steps, elapsedMs, false)) {
    NovelTypeAccumulator = 0;
  }
  CheckWaitMark();
  FinishTyping();
  // Reached once per message, on the frame that completes it, since a typed message returns at the
  // top.
  if (ms.typed) {
    AutoModeState.clickWaitStart = now;
    AutoModeState.clickWaitStarted = 1;
    if (ms.mode != 3 && !NovelPageState.lineCounted) ++NovelPageState.pageMsgs;
  }
}

void EndTypedAdvMessage(u32 elapsedMs, int wasTyped, u32 now) {
  MessageStateBlock& ms = MessageState;
  if (!ms.typed) return;
  const int at = int(ms.charsShown);
  const bool fading = IsGlyphFadePending();
  bool trailing = IsRealPause(PauseAt(at));
  // The pause after the last character starts counting when the glyph fades are done.
  if (trailing && !fading) {
    CharPauseCounterBlock& p = CharPauseCounter;
    if (!p.active && p.lengthMs == 0) {
      p = {1, 0, PauseAt(at)};
    } else if (p.active) {
      p.elapsedMs += elapsedMs;
      if (p.elapsedMs >= p.lengthMs) p.active = 0;
    }
    // A finished pause keeps its counter while a voice plays or a page end is due, so this test is
    // repeated on later frames until the message can end.
    if (!p.active && p.elapsedMs >= p.lengthMs && !IsVoiceBankPlaying() && !ms.pageEnd) {
      ms.waitMs[at] = 0;
      CharPauseCounter = {};
      ms.active = 0;
      ms.waiting = 0;
      ms.typed = 0;
      return;
    }
  }
  // Starting the click-wait clock takes a frame of its own; the ending below is tested from the
  // next frame on.
  if (!fading && !AutoModeState.clickWaitStarted) {
    AutoModeState.clickWaitStart = now;
    AutoModeState.clickWaitStarted = 1;
    return;
  }
  // wasTyped keeps a message from ending on the very frame that completed it; an empty one need
  // not wait.
  if (!trailing && !fading && !ms.keyWait && !IsVoiceBankPlaying() && ((ms.waiting && wasTyped) || ms.empty)) {
    ms.waiting = 0;
    ms.typed = 0;
  }
}

void EndTypedNovelMessage(int wasTyped, u32 now, void (*queuePageEnd)()) {
  MessageStateBlock& ms = MessageState;
  if (!ms.typed) return;
  const bool fading = IsGlyphFadePending();
  // Clearing pageEnd makes the callback run once per page end. The message stays typed meanwhile.
  if (ms.pageEnd && !ms.keyWait) {
    if (!fading && !IsVoiceBankPlaying()) {
      if (queuePageEnd) queuePageEnd();
      ms.pageEndQueued = 1;
      ms.pageEnd = 0;
      ms.waiting = 0;
    }
    return;
  }
  if (!fading && !AutoModeState.clickWaitStarted && ms.keyWait && !ms.empty) {
    AutoModeState.clickWaitStart = now;
    AutoModeState.clickWaitStarted = 1;
    return;
  }
  if (!fading && !ms.keyWait && ((ms.waiting && wasTyped) || ms.empty) && !IsVoiceBankPlaying()) {
    // With linesTyped at 2 the page grows by 3 lines, with an empty message by none. lineCounted,
    // set below, guards against adding the same lines twice.
    if (!NovelPageState.lineCounted) NovelPageState.pageLines += ms.empty ? 0 : ms.linesTyped + 1;
    ms.waiting = 0;
    ms.typed = 0;
    NovelPageState.lineCounted = 1;
    ClearGlyphFades();
  }
}
