// The backlog recorder: the ring of 256 entries with names, texts, voices,
// amends and choices, the limits of its fields, and the check of a block
// read from a save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "message/backlog.h"
#include "state/message_state.h"
#include "platform/host/sjis.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_interpreter.h"
#include "message_fixture.h"

namespace {

// A message as the message commands leave it before they record it.
void ShowMessage(const std::string& utf8, const char* name = nullptr) {
  const u8 last = LastOpcode;
  PrepareLayout(utf8);
  LastOpcode = last;
  if (name) {
    MessageState.hasName = 1;
    MessageState.nameColour = 3;
    SjisCopyBounded(MessageState.name, sizeof MessageState.name, Utf8ToSjis(name).c_str());
  }
}

// A voice command: its record goes into the pending entry, and the message
// that follows knows a voice came just before it.
void Voice(const char* file, int op = kBacklogVoice1, int kind = 0) {
  RecordBacklog(op, file, kind, 250, 7);
  LastOpcode = op == kBacklogVoice1 ? 0x23 : 0x27;
}

const BacklogEntry& Newest() { return *NewestBacklogEntry(); }

class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBacklog();
    memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
    ResetMessage();
  }
};

// Over 300 messages the ring keeps the last 256: the 257th overwrites entry 0,
// the count stops at 256, each entry keeps its own text and the voice its
// voice command gave it (and no voice where none came before the message).
TEST_F(BacklogTest, RingKeepsTheLast256MessagesWithTheirVoices) {
  for (int i = 0; i < 300; ++i) {
    if (i % 3 == 0) Voice(("v" + std::to_string(i)).c_str());
    ShowMessage("message " + std::to_string(i));
    RecordBacklog(kBacklogCommit, nullptr, 0, 0, 0);
    LastOpcode = 0x41;
    ASSERT_EQ(BacklogEntryCount(), u32(std::min(i + 1, 256)));
  }
  EXPECT_EQ(Backlog.writeIndex, 300u % 256);
  for (int i = 44; i < 300; ++i) {
    const BacklogEntry& e = Backlog.entries[i % 256];
    EXPECT_EQ(std::string(e.text), "message " + std::to_string(i));
    EXPECT_EQ(e.voice1.has, i % 3 == 0 ? 1u : 0u) << i;
    if (i % 3 == 0) {
      EXPECT_EQ(std::string(e.voice1.file), "v" + std::to_string(i));
      EXPECT_EQ(e.voice1.pan, 250u);
    }
  }
  EXPECT_EQ(std::string(Newest().text), "message 299");
}

// A second voice left in the ring from its previous round never reaches a
// later message that had no second voice.
TEST_F(BacklogTest, StaleSecondVoiceOfThePreviousRoundIsGone) {
  for (int i = 0; i < 256; ++i) {
    Voice("first");
    Voice("second", kBacklogVoice2, 1);
    ShowMessage("x");
    RecordBacklog(kBacklogCommit, nullptr, 0, 0, 0);
  }
  LastOpcode = 0x41;
  ShowMessage("no voices");
  RecordBacklog(kBacklogCommit, nullptr, 0, 0, 0);
  EXPECT_EQ(Newest().voice1.has, 0u);
  EXPECT_EQ(Newest().voice2.has, 0u);
  EXPECT_EQ(Backlog.entries[1].voice2Kind, 1u);  // the next old entry is untouched
}

// Names, texts and voice file names are bounded by their fields: text and
// names cut on a character boundary, a voice name that does not fit refused.
TEST_F(BacklogTest, FieldsAreBoundedOnCharacterBoundaries) {
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "名";
  Voice("voice_name_of_20_chr");  // 20 bytes: one too many for the field
  ShowMessage("", longName.c_str());
  // 400 bytes of double-byte characters, as a novel message may hold.
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += "あ";
  SjisCopyBounded(MessageState.text, sizeof MessageState.text, Utf8ToSjis(longText).c_str());
  RecordBacklog(kBacklogCommit, nullptr, 0, 0, 0);
  const BacklogEntry& e = Newest();
  EXPECT_EQ(std::strlen(e.text), 274u);  // 137 characters: the 138th would pass 275 bytes
  EXPECT_EQ(std::strlen(e.name), 52u);
  EXPECT_EQ(SjisToUtf8(e.text).find('?'), std::string::npos);
  EXPECT_EQ(e.voice1.has, 0u);
}

// Appends amend the newest message: twice with voices gives two extra voice
// records; a third append records nothing more. After a choice the message
// before the choice is amended.
TEST_F(BacklogTest, AmendsAttachExtraVoicesUpToTwo) {
  ShowMessage("one");
  RecordBacklog(kBacklogCommit, nullptr, 0, 0, 0);
  for (int k = 0; k < 3; ++k) {
    Voice(("x" + std::to_string(k)).c_str());
    Voice("y", kBacklogVoice2);
    ShowMessage("one and " + std::to_string(k));
    MessageState.linesTyped = u32(k);
    RecordBacklog(kBacklogAmend, nullptr, 1, 0, 0);
  }
  const BacklogEntry& e = Newest();
  EXPECT_EQ(e.extraVoiceCount, 2u);
  EXPECT_EQ(std::string(e.text), "one and 1");
  EXPECT_EQ(std::string(e.extraVoice[1].file), "x1");
  EXPECT_EQ(e.extraVoice[1].startLine, 1u);
  EXPECT_EQ(e.extraVoice[1].voice2Has, 1u);
  EXPECT_EQ(BacklogEntryCount(), 1u);

  ChoiceMenu.count = 2;
  ChoiceMenu.items[0].enabled = ChoiceMenu.items[1].enabled = 1;
  std::strcpy(ChoiceMenu.items[0].label, "left");
  std::strcpy(ChoiceMenu.items[1].label, "right");
  ShowMessage("two");
  RecordBacklog(kBacklogCommit, nullptr, 0, 0, 0);
  RecordBacklog(kBacklogChoice, nullptr, 1, 0, 0);
  ShowMessage("two, appended");
  RecordBacklog(kBacklogAmend, nullptr, 0, 0, 0);
  const BacklogEntry& before = Backlog.entries[1];
  EXPECT_EQ(std::string(before.text), "two, appended");
  EXPECT_EQ(before.extraVoiceCount, 1u);
  EXPECT_EQ(before.extraVoice[0].hasVoice, 0u);
  const BacklogEntry& choice = Newest();
  EXPECT_EQ(choice.isChoice, 1u);
  EXPECT_EQ(choice.chosen, 1u);
  EXPECT_EQ(choice.choiceCount, 2u);
  EXPECT_EQ(std::string(choice.text + kBacklogChoiceTextBytes), "right");
}

// An append with no message before it, or with only a choice before it, has
// nothing to amend: nothing is written anywhere.
TEST_F(BacklogTest, AmendWithNothingBeforeChangesNothing) {
  ShowMessage("text");
  RecordBacklog(kBacklogAmend, nullptr, 0, 0, 0);
  EXPECT_EQ(BacklogEntryCount(), 0u);
  ChoiceMenu.count = 1;
  ChoiceMenu.items[0].enabled = 1;
  RecordBacklog(kBacklogChoice, nullptr, 0, 0, 0);
  const BacklogBlock before = Backlog;
  RecordBacklog(kBacklogAmend, nullptr, 1, 0, 0);
  EXPECT_EQ(memcmp(&before, &Backlog, sizeof Backlog), 0);
  EXPECT_EQ(IsNewestEntryPageEnd(), 0);
}

// A block from a save is refused when any field would lead a reader astray.
TEST_F(BacklogTest, ValidationRefusesDamagedBlocks) {
  ShowMessage("kept");
  RecordBacklog(kBacklogCommit, nullptr, 0, 0, 0);
  ASSERT_EQ(ValidateBacklog(Backlog), 1);
  struct Damage {
    const char* what;
    void (*apply)(BacklogBlock*);
  };
  const Damage cases[] = {
      {"count above 256", [](BacklogBlock* b) { b->count = 257; }},
      {"write index out of the ring", [](BacklogBlock* b) { b->writeIndex = 256; }},
      {"write index not at the count", [](BacklogBlock* b) { b->writeIndex = 5; }},
      {"text without NUL", [](BacklogBlock* b) { memset(b->entries[9].text, 'a', kBacklogTextBytes); }},
      {"name without NUL", [](BacklogBlock* b) { memset(b->entries[0].name, 'a', kBacklogNameBytes); }},
      {"voice file without NUL", [](BacklogBlock* b) { memset(b->entries[0].voice2.file, 'a', 20); }},
      {"extra voice file without NUL", [](BacklogBlock* b) { memset(b->entries[0].extraVoice[1].file, 'a', 20); }},
      {"three extra voices", [](BacklogBlock* b) { b->entries[0].extraVoiceCount = 3; }},
      {"six choices", [](BacklogBlock* b) { b->entries[0].isChoice = 1, b->entries[0].choiceCount = 6; }},
      {"chosen past the choices",
       [](BacklogBlock* b) { b->entries[0].isChoice = 1, b->entries[0].choiceCount = 2, b->entries[0].chosen = 2; }},
      {"lines beyond the text", [](BacklogBlock* b) { b->entries[0].lines = 1000; }},
      {"size beyond the layout", [](BacklogBlock* b) { b->entries[0].sizePercent = 600; }},
      {"alignment", [](BacklogBlock* b) { b->entries[0].align[2] = 3; }},
      {"ruby count", [](BacklogBlock* b) { b->entries[0].RubyTable.count = 21; }},
      {"ruby past the colours", [](BacklogBlock* b) {
         b->entries[0].RubyTable.count = 1;
         b->entries[0].RubyTable.entries[0].position = 164;
         b->entries[0].RubyTable.entries[0].baseBytes = 2;
       }},
      {"text colour", [](BacklogBlock* b) { b->entries[0].textColour = 16; }},
      {"byte colour", [](BacklogBlock* b) { b->entries[3].colourIndex[10] = 200; }},
  };
  static BacklogBlock damaged;
  for (const Damage& d : cases) {
    damaged = Backlog;
    d.apply(&damaged);
    EXPECT_EQ(ValidateBacklog(damaged), 0) << d.what;
  }
}

}  // namespace
