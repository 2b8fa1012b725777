#include "message/backlog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "message/layout.h"
#include "message/message_hooks.h"
#include "state/message_state.h"
#include "message/voices.h"
#include "platform/host/sjis.h"
#include "platform/sound/sound_system.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_interpreter.h"

BacklogBlock Backlog;

namespace {

constexpr u32 kMaxColourIndex = 16;
constexpr u32 kMaxSizePercent = 511;  // the layout word keeps nine bits of size

u32 NewestIndex() { return (Backlog.writeIndex + kBacklogEntries - 1) % kBacklogEntries; }

BacklogEntry& Pending() { return Backlog.entries[Backlog.writeIndex % kBacklogEntries]; }

// The ring moves on. Once it is full the new pending entry is also the
// oldest one held, so it keeps its contents until it is filled.
void Advance() {
  Backlog.writeIndex = (Backlog.writeIndex + 1) % kBacklogEntries;
  if (Backlog.count < u32(kBacklogEntries)) ++Backlog.count;
  Pending().extraVoiceCount = 0;
}

// A message that no voice command came just before has no voice: neither
// voice of the ring's previous round in this entry is kept for it.
// A voice file name that does not fit is refused: a cut name would replay
// another file.
void SetVoice(BacklogVoice* v, u32* kind, const char* file, int flag, i32 pan, i32 param) {
  *v = BacklogVoice{};
  *kind = flag != 0 ? 1 : 0;
  if (!file || std::strlen(file) >= sizeof v->file) return;
  std::strcpy(v->file, file);
  v->has = 1;
  v->pan = u32(pan);
  v->param = u32(param);
}

// The text part of a commit or an amend: the current message, cut on a
// character boundary where the entry's fields end.
void CopyText(BacklogEntry* e) {
  MessageStateBlock& ms = MessageState;
  std::memset(e->text, 0, sizeof e->text);
  const size_t n = SjisCopyBounded(e->text, sizeof e->text, ms.text);
  const size_t per = std::min<size_t>(n, kBacklogCharBytes);
  std::memset(e->colourIndex, 0, sizeof e->colourIndex);
  std::memset(e->layout, 0, sizeof e->layout);
  std::memcpy(e->colourIndex, ms.colourIndex, per);
  std::memcpy(e->layout, ms.layout, per * sizeof(u32));
  e->lines = u32(CountMessageLines(ms.text, ms.lineLens));
  if (n < std::strlen(ms.text)) {
    u32 lens[3] = {};
    e->lines = u32(CountMessageLines(e->text, lens));
  }
  // Ruby over bytes that were cut off has no base left.
  e->RubyTable = RubyTableBlock{};
  for (u32 i = 0; i < std::min<u32>(ms.RubyTable.count, kRubyEntries); ++i) {
    const RubyEntry& r = ms.RubyTable.entries[i];
    if (u64(r.position) + r.baseBytes > per) break;
    e->RubyTable.entries[e->RubyTable.count++] = r;
  }
  std::memcpy(e->align, ms.align, sizeof e->align);
  std::memcpy(e->linkId, ms.linkId, sizeof e->linkId);
}

void Commit() {
  const MessageStateBlock& ms = MessageState;
  BacklogEntry& e = Pending();
  e.pageEnd = ms.pageEnd;
  e.specialFont = ms.specialFont;
  e.isChoice = 0;
  std::memset(e.name, 0, sizeof e.name);
  if (ms.hasName) {
    e.hasName = 1;
    e.nameColour = ms.nameColour;
    SjisCopyBounded(e.name, sizeof e.name, ms.name);
  } else {
    e.hasName = 0;
  }
  e.sizePercent = ms.sizePercent;
  e.textColour = ms.textColour;
  CopyText(&e);
  e.extraVoiceCount = 0;
  e.pageLines = NovelPageState.pageLines;
  if (!VoiceRecordCameBefore()) {
    e.voice1.has = 0;
    e.voice2.has = 0;
  }
  Advance();
}

void RecordChoice(int chosen) {
  BacklogEntry& e = Pending();
  const u32 count = u32(std::clamp<i32>(ChoiceMenu.count, 0, kBacklogChoices));
  e.isChoice = 1;
  e.chosen = u32(chosen);
  e.choiceCount = e.lines = count;
  std::memset(e.text, 0, sizeof e.text);
  for (u32 i = 0; i < kBacklogChoices; ++i) {
    const ChoiceRecord& r = ChoiceMenu.items[i];
    e.choiceValue[i] = i < count ? r.enabled : 0;
    if (i < count)
      SjisCopyBounded(e.text + i * kBacklogChoiceTextBytes, kBacklogChoiceTextBytes, r.label);
  }
  Advance();
}

void Amend(int attachVoice) {
  if (Backlog.count == 0) return;
  u32 target = NewestIndex();
  if (Backlog.entries[target].isChoice) {
    // The message before the choice, when the ring holds one.
    if (Backlog.count < 2) return;
    target = (target + kBacklogEntries - 1) % kBacklogEntries;
  }
  BacklogEntry& e = Backlog.entries[target];
  if (e.extraVoiceCount >= u32(kBacklogExtraVoices)) return;
  CopyText(&e);
  BacklogExtraVoice& x = e.extraVoice[e.extraVoiceCount];
  x = BacklogExtraVoice{};
  BacklogEntry& p = Pending();
  if (attachVoice) {
    x.hasVoice = 1;
    x.pan = p.voice1.pan;
    x.param = p.voice1.param;
    std::memcpy(x.file, p.voice1.file, sizeof x.file);
    x.file[sizeof x.file - 1] = 0;
    p.voice1.has = 0;
    x.voice2Has = p.voice2.has;
    x.voice2Pan = p.voice2.pan;
    x.voice2Param = p.voice2.param;
    std::memcpy(x.voice2File, p.voice2.file, sizeof x.voice2File);
    x.voice2File[sizeof x.voice2File - 1] = 0;
    x.voice2Kind = p.voice2Kind;
  }
  x.startLine = MessageState.linesTyped;
  ++e.extraVoiceCount;
}

constexpr int kMuteGeneralVoice = 4;
constexpr int kMuteFirstCharacter = 5;

// A recorded voice's mute setting: a character voice by its speaker, a
// general voice by the general entry.
bool Muted(const char* file, u32 kind) {
  const int entry = kind ? kMuteGeneralVoice : kMuteFirstCharacter + FindVoiceCharacter(file);
  return entry < kVolumeEntries && GameSettings.Mute[entry] != 0;
}

// Plays a recorded voice once as the line's first (voice 0) or second voice
// on the channel of the current bank; 1 when it plays.
int PlayRecorded(const char* file, u32 pan, u32 param, int voice, u32 kind) {
  const int channel = int(4 * (VoiceBank & 1) + 2 * (kind & 1) + u32(voice & 1));
  const int volume = int(GetVoiceVolumeSetting(channel, FindVoiceCharacter(file)));
  const int p = GameSettings.DisablePan ? 0 : i32(pan);
  return PlaySeOrVoice(channel, file, 1, volume, 0, 0, 0, 0, p, i32(param));
}

int PlayVoice(const BacklogVoice& v, int voice, u32 kind) {
  char file[kBacklogVoiceFileBytes];
  std::memcpy(file, v.file, sizeof file);
  file[sizeof file - 1] = 0;
  return PlayRecorded(file, v.pan, v.param, voice, kind);
}

// An extra voice record: its voice on the first-voice channel of the entry's
// voice-1 kind, then its copy of the second voice. With muteTest each of the
// two is left out by its own mute setting; a record without a voice plays
// nothing.
int PlayExtra(const BacklogExtraVoice& x, u32 kind, bool muteTest) {
  if (!x.hasVoice) return 1;
  char file[kBacklogVoiceFileBytes];
  std::memcpy(file, x.file, sizeof file);
  file[sizeof file - 1] = 0;
  if (!(muteTest && Muted(file, kind)) && !PlayRecorded(file, x.pan, x.param, 0, kind)) return 0;
  if (!x.voice2Has) return 1;
  std::memcpy(file, x.voice2File, sizeof file);
  file[sizeof file - 1] = 0;
  if (muteTest && Muted(file, x.voice2Kind)) return 1;
  return PlayRecorded(file, x.voice2Pan, x.voice2Param, 1, x.voice2Kind);
}

bool HasNul(const char* s, size_t n) { return std::memchr(s, 0, n) != nullptr; }

bool VoiceSound(const BacklogVoice& v) { return HasNul(v.file, sizeof v.file); }

bool EntrySound(const BacklogEntry& e) {
  if (!HasNul(e.text, sizeof e.text) || !HasNul(e.name, sizeof e.name)) return false;
  if (!VoiceSound(e.voice1) || !VoiceSound(e.voice2)) return false;
  if (e.extraVoiceCount > u32(kBacklogExtraVoices)) return false;
  for (const BacklogExtraVoice& x : e.extraVoice)
    if (!HasNul(x.file, sizeof x.file) || !HasNul(x.voice2File, sizeof x.voice2File)) return false;
  if (e.isChoice) {
    if (e.choiceCount > u32(kBacklogChoices) || e.lines > u32(kBacklogChoices)) return false;
    if (e.choiceCount > 0 && e.chosen >= e.choiceCount) return false;
  } else if (e.lines > u32(kBacklogTextBytes)) {
    return false;
  }
  if (e.sizePercent > kMaxSizePercent) return false;
  if (e.nameColour >= kMaxColourIndex || e.textColour >= kMaxColourIndex) return false;
  for (u8 c : e.colourIndex)
    if (c >= kMaxColourIndex) return false;
  for (u32 a : e.align)
    if (a > 2) return false;
  if (e.RubyTable.count > u32(kRubyEntries)) return false;
  for (u32 i = 0; i < e.RubyTable.count; ++i) {
    const RubyEntry& r = e.RubyTable.entries[i];
    if (!HasNul(r.ruby, sizeof r.ruby)) return false;
    if (u64(r.position) + r.baseBytes > u64(kBacklogCharBytes)) return false;
  }
  return true;
}

}  // namespace

void RecordBacklog(int op, const char* string, int flag, i32 pan, i32 param) {
  switch (op) {
    case kBacklogVoice1: {
      BacklogEntry& p = Pending();
      p.voice2 = BacklogVoice{};
      p.voice2Kind = 0;
      SetVoice(&p.voice1, &p.voice1Kind, string, flag, pan, param);
      break;
    }
    case kBacklogVoice2: {
      BacklogEntry& p = Pending();
      SetVoice(&p.voice2, &p.voice2Kind, string, flag, pan, param);
      break;
    }
    case kBacklogCommit: Commit(); break;
    case kBacklogChoice: RecordChoice(flag); break;
    case kBacklogAmend: Amend(flag); break;
    default: break;
  }
}

void ClearBacklog() {
  // The screen's own flag stays as the screen left it.
  const u32 screenOpen = Backlog.screenOpen;
  std::memset(&Backlog, 0, sizeof Backlog);
  Backlog.screenOpen = screenOpen;
}

BacklogEntry* PendingBacklogEntry() { return &Pending(); }

u32 BacklogEntryCount() { return Backlog.count; }

BacklogEntry* NewestBacklogEntry() {
  if (Backlog.count == 0) return nullptr;
  return &Backlog.entries[NewestIndex()];
}

int IsNewestEntryPageEnd() {
  const BacklogEntry* e = NewestBacklogEntry();
  return e && e->pageEnd ? 1 : 0;
}

int CanReplayPageVoice() {
  const BacklogEntry* e = NewestBacklogEntry();
  if (ChoiceMenu.open || !e || !e->voice1.has) return 0;
  if (MessageState.timedOn || Muted(e->voice1.file, e->voice1Kind)) return 0;
  return int(e->voice1.has);
}

int ReplayVoice(int which, int fromBar) {
  FadeOutVoiceBank(-1);
  if (Backlog.screenOpen) {
    const BacklogEntry* e = MessageHooks.BacklogScreenEntry();
    if (!e) return 0;
    if (GameSettings.Mute[kMuteFirstCharacter + FindVoiceCharacter(e->voice1.file)]) return 0;
    const u32 line = MessageHooks.BacklogScreenLine();
    const BacklogExtraVoice* last = nullptr;
    for (u32 k = 0; k < std::min<u32>(e->extraVoiceCount, kBacklogExtraVoices); ++k)
      if (e->extraVoice[k].startLine <= line) last = &e->extraVoice[k];
    if (last) return PlayExtra(*last, e->voice1Kind, false);
    if (e->voice1.has && !PlayVoice(e->voice1, 0, e->voice1Kind)) return 0;
    if (e->voice2.has && !PlayVoice(e->voice2, 1, e->voice2Kind)) return 0;
    return 1;
  }
  const BacklogEntry* e = NewestBacklogEntry();
  if (!e) return 1;
  const u32 extras = std::min<u32>(e->extraVoiceCount, kBacklogExtraVoices);
  if (fromBar) which = extras > 0 ? 1 : 0;
  if (which == 0) {
    if (e->voice1.has && !Muted(e->voice1.file, e->voice1Kind) && !PlayVoice(e->voice1, 0, e->voice1Kind)) return 0;
    if (e->voice2.has && !Muted(e->voice2.file, e->voice2Kind) && !PlayVoice(e->voice2, 1, e->voice2Kind)) return 0;
    return 1;
  }
  if (extras == 0) return 1;
  return PlayExtra(e->extraVoice[extras - 1], e->voice1Kind, true);
}

int ValidateBacklogBytes(const u8* block) {
  u32 count, writeIndex;
  std::memcpy(&count, block + offsetof(BacklogBlock, count), 4);
  std::memcpy(&writeIndex, block + offsetof(BacklogBlock, writeIndex), 4);
  if (count > u32(kBacklogEntries) || writeIndex >= u32(kBacklogEntries)) return 0;
  // The ring fills from entry 0: until it is full the write index is the count.
  if (count < u32(kBacklogEntries) && writeIndex != count) return 0;
  // One entry at a time through a copy that stays in the cache: a copy of the
  // whole megabyte would cost a fresh allocation on every load.
  BacklogEntry e;
  for (int i = 0; i < kBacklogEntries; ++i) {
    std::memcpy(&e, block + offsetof(BacklogBlock, entries) + sizeof e * size_t(i), sizeof e);
    if (!EntrySound(e)) return 0;
  }
  return 1;
}
int ValidateBacklog(const BacklogBlock& b) { return ValidateBacklogBytes(reinterpret_cast<const u8*>(&b)); }
