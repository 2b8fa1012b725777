/*
 * Assembles short script texts, runs them frame by frame over the real interpreter and checks what
 * the message commands leave in the global state blocks. Load puts an assembled body into
 * ScriptState; Step then runs one frame and by default clears the waiting flag, because the script
 * does not get past a waiting message. The state outlives a test, so SetUp resets it, and some
 * tests call it again to begin a second scenario. Error boxes land in gBoxes. The last tests fill
 * the text colour table, first from bytes in memory, then from files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message/glyph_fade.h"
#include "message/message_commands.h"
#include "state/message_state.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"
#include "script/vm/read_marks.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

// What the input handlers call (their header clashes with the script file
// header over one name, so the three are declared here).
int MessageActive();
int MessageWaitsForClick();
void AdvanceMessage();

namespace {

std::vector<std::string> gBoxes;
// Takes the place of the message box as ScriptMessageSink. The text arrives in Shift-JIS and is
// kept as UTF-8, so tests can compare it with plain literals.
int CaptureBox(u32, const char*, const char* text) {
  gBoxes.push_back(SjisToUtf8(text));
  return 1;
}

// Runs script text frame by frame over the real interpreter.
class MessageCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&MessageState, 0, sizeof MessageState);
    NovelPageState = NovelPageStateBlock{};
    MessageWindowState = MessageWindowStateBlock{};
    memset(ReadFlags, 0, sizeof ReadFlags);
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    AutoModeState = AutoModeStateBlock{};
    ClearGlyphFades();
    GameSettings.TextColor = GameSettings.AutoSkip = GameSettings.SkipType = GameSettings.EffectSkip = 0;
    GameSettings.MsgSpeed = 2;
    LastOpcode = 0;
    LastMessageMode = 0;
    ScriptMessageSink = CaptureBox;
    gBoxes.clear();
    QuitRequested = 0;
  }
  void TearDown() override {
    // The buffer points into body_, which dies with the fixture, so the global must let go of it
    // here.
    ScriptState.buffer = nullptr;
    ScriptState.bodySize = 0;
  }
  // Replaces the script and rewinds ip but leaves the message state alone, so a message still
  // waiting from the previous script holds the new one until waiting is cleared. A failed assembly
  // ends only this function, not the test that called it.
  void Load(const std::string& text) {
    ScriptAsmResult r = AssembleScript(text);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    body_ = r.body;
    ScriptState.buffer = body_.data();
    ScriptState.bodySize = u32(body_.size());
    ScriptState.ip = 0;
  }
  // Runs one frame; a shown message is then taken as dismissed.
  void Step(bool dismiss = true) {
    // The clock stands at 1000 in every frame, and nothing is drawn or typed here. Tests therefore
    // write charsShown and typed themselves where they need progress.
    RunScript(1000, 0);
    if (dismiss) MessageState.waiting = 0;
  }
  std::vector<u8> body_;
};

TEST_F(MessageCommands, AMessageIsCopiedPreparedMarkedShownAndYields) {
  // The numbers of `say` are id, mode, name colour and text colour; `msg` has no name and so no
  // name colour. The text carries one ruby, a colour code and a key wait, all of which must leave
  // the displayed text.
  Load("  scene 4\n  say 12, 0, 3, 5, \"ミナ\", \"{空:そら}が%C55FF青い%K\"\n  msg 13, 0, 2, \"次\"\n");
  Step(false);
  const MessageStateBlock& m = MessageState;
  EXPECT_EQ(SjisToUtf8(m.name), "ミナ");
  EXPECT_EQ(SjisToUtf8(m.text), "空が青い");
  EXPECT_EQ(m.RubyTable.count, 1u);
  EXPECT_EQ(m.hasName, 1u);
  EXPECT_EQ(m.nameColour, 3u);
  EXPECT_EQ(m.textColour, 5u);
  // Attributes are indexed by byte, not by character: 空 and が fill bytes 0 to 3, so 4 is the first
  // byte of 青.
  EXPECT_EQ(m.colourIndex[4], 3u);  // "%C55FF"
  EXPECT_EQ(m.keyWait, 1u);
  EXPECT_EQ(m.waiting & m.active, 1u);
  EXPECT_EQ(m.messageId, 12u);
  EXPECT_EQ(IsRead(12, 1), 1);
  EXPECT_EQ(MessageWindowState.visible, 1u);
  // The interpreter waits for the message.
  const u32 ip = ScriptState.ip;
  Step(false);
  EXPECT_EQ(ScriptState.ip, ip);
  MessageState.waiting = 0;
  Step();
  EXPECT_EQ(SjisToUtf8(m.text), "次");
  EXPECT_EQ(m.hasName, 0u);
  EXPECT_EQ(m.textColour, 2u);
}

TEST_F(MessageCommands, OutsideValuesAreBoundedAndClamped) {
  // A 1,500-byte text, out-of-table colours and an id past the read-flag range.
  std::string longText(1499, 'a');
  longText += "あ";
  // Name and text are both longer than their fields, which keep 1,023 bytes and the terminator.
  // Colour -5 becomes 0 and 40 becomes 15, while id 9000 must leave every read flag untouched.
  Load("  say 9000, 0, -5, 40, \"" + std::string(1200, 'n') + "\", \"" + longText + "\"\n  msg_append 9000, \"" +
       std::string(600, 'b') + "\"\n");
  Step(false);
  EXPECT_EQ(QuitRequested, 0u) << (gBoxes.empty() ? "" : gBoxes[0]);
  MessageStateBlock& m = MessageState;
  EXPECT_EQ(strnlen(m.name, 1024), 1023u);
  EXPECT_EQ(strnlen(m.text, 1024), 1023u);
  EXPECT_EQ(m.nameColour, 0u);
  EXPECT_EQ(m.textColour, 15u);
  for (size_t i = 0; i < sizeof ReadFlags; ++i) ASSERT_EQ((&ReadFlags[0][0])[i], 0);
  // The append adds only what fits, on a character boundary.
  m.waiting = 0;
  Load("  msg 1, 0, 0, \"" + std::string(1021, 'c') + "\"\n  msg_append 1, \"あい\"\n");
  Step(false);
  // An append is refused while no character has been shown, so some progress is faked before the
  // second command runs.
  m.charsShown = 5;
  m.waiting = 0;
  Step(false);
  EXPECT_EQ(gBoxes.size(), 0u) << (gBoxes.empty() ? "" : gBoxes[0]);
  EXPECT_EQ(ScriptState.ip, body_.size());
  EXPECT_EQ(strnlen(m.text, 1024), 1023u);
  // Of the four appended bytes only the first character fits: 1021 + 2 = 1023, and the second
  // would need 1025.
  EXPECT_EQ(std::string(m.text + 1021), "\x82\xa0");
}

// No frame is drawn between the two commands, so charsShown is still 0 when the append runs. The
// refusal reports the text in a box, keeps the old message and lets the script run on to its end.
TEST_F(MessageCommands, AppendingToNothingShownIsRefused) {
  Load("  msg 1, 0, 0, \"abc\"\n  msg_append 1, \"def\"\n");
  Step();
  Step(false);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "文章を追加できませんでした。[def]");
  EXPECT_EQ(std::string(MessageState.text), "abc");
  EXPECT_EQ(ScriptState.ip, body_.size());
}

TEST_F(MessageCommands, PageEndInTheWindowDoesNotHoldTheScript) {
  Load("  msg 1, 0, 0, \"%O\"\n  msg 2, 0, 0, \"next%E\"\n  msg 3, 0, 0, \"last\"\n");
  Step(false);
  EXPECT_EQ(MessageState.pageEnd | MessageState.pageEndQueued, 0u);
  EXPECT_FALSE(ScriptYieldGate());
  // The step before did not clear waiting, so reaching message 2 here shows that a message of
  // nothing but a page end never waited.
  Step();
  EXPECT_EQ(std::string(MessageState.text), "next");
  EXPECT_EQ(MessageState.pageEnd, 0u);
  Step();
  EXPECT_EQ(std::string(MessageState.text), "last");
  // In novel mode the empty page end queues its fade-out and holds the script.
  SetUp();
  Load("  novel 1\n  msg 1, 0, 0, \"%O\"\n  msg 2, 0, 0, \"x\"\n");
  LastOpcode = 0x4a;
  // One frame runs both `novel 1` and the message after it, so the page end already sees novel
  // mode.
  Step(false);
  EXPECT_EQ(NovelPageState.novelMode, 1u);
  EXPECT_EQ(MessageState.pageEndQueued, 1u);
  EXPECT_EQ(GlyphFadeQueue.count, 1);
  EXPECT_TRUE(ScriptYieldGate());
}

TEST_F(MessageCommands, ContinuationRestoresThePreviousMessageAndSkipStopsAtUnread) {
  Load("  msg 1, 0, 0, \"first\"\n  msg 2, 3, 0, \"%K\"\n");
  Step();
  // Starts at 2 so that the continuation's effect shows: it takes one line off the page, leaving
  // 1.
  NovelPageState.pageLines = 2;
  Step(false);
  EXPECT_EQ(std::string(MessageState.text), "first");
  EXPECT_EQ(MessageState.mode, 3u);
  EXPECT_EQ(MessageState.keyWait & MessageState.waiting & MessageState.active, 1u);
  EXPECT_EQ(NovelPageState.pageLines, 1u);

  SetUp();
  GameSettings.SkipType = 1;
  Load("  msg 1, 0, 0, \"a\"\n  msg 2, 0, 0, \"b\"\n");
  MessageState.skip = 1;
  // Has to follow SetUp, which clears the flags. The script sets no scene, so the mark belongs to
  // scene 0.
  MarkRead(1, 0);
  Step();
  EXPECT_EQ(MessageState.skip, 1u);  // read: skip goes on
  Step();
  // Showing a message also marks it read, so this holds only if the skip check looks at the flag
  // before the marking.
  EXPECT_EQ(MessageState.skip, 0u);  // unread: skip stops
}

// A click does the first thing that applies: reveal the rest of the text, finish running fades, or
// end the wait. Each stage is set up by hand, and the fade must be cleared before a click can end
// the wait.
TEST_F(MessageCommands, TheClickWaitAndTypingCompletionThroughTheHandlers) {
  Load("  msg 1, 0, 0, \"abcdef%K\"\n");
  Step(false);
  ASSERT_EQ(MessageActive(), 1);
  MessageState.charsShown = 2;
  AdvanceMessage();  // typing: a click reveals the rest
  EXPECT_EQ(MessageState.revealAll, 1u);
  MessageState.charsShown = 6;
  MessageState.typed = 1;
  Rect r{0, 0, 10, 10};
  ASSERT_EQ(AddGlyphFade(&r, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  AdvanceMessage();  // fades: a click finishes them
  EXPECT_EQ(GlyphFadeSkip, 1u);
  ClearGlyphFades();
  EXPECT_EQ(MessageWaitsForClick(), 1);
  AdvanceMessage();  // typed: the click ends the wait
  EXPECT_EQ(MessageWaitsForClick(), 0);
  EXPECT_EQ(MessageActive(), 0);
  // Mode 2 lets no click complete the typing.
  Load("  msg 2, 2, 0, \"abcdef\"\n");
  Step(false);
  MessageState.charsShown = 1;
  AdvanceMessage();
  EXPECT_EQ(MessageState.revealAll, 0u);
}

TEST(TextColorDefs, RecordsUpToTheTableAndNamesCutToTheirField) {
  auto parse = [](const std::string& s) { ParseTextColorDefs(reinterpret_cast<const u8*>(s.data()), s.size()); };
  parse("");
  EXPECT_EQ(TextColorDefTable.count, 0u);
  ParseTextColorDefs(nullptr, 0);  // an empty file's vector has no data at all
  EXPECT_EQ(TextColorDefTable.count, 0u);
  // The trailing 7 has no name after it and makes no record, so two remain.
  parse("12 red\n-3 blue 7");
  ASSERT_EQ(TextColorDefTable.count, 1u + 1u);
  EXPECT_EQ(TextColorDefTable.entries[1].value, -3);
  EXPECT_STREQ(TextColorDefTable.entries[1].name, "blue");
  std::string many;
  for (int i = 0; i < 300; ++i) many += std::to_string(i) + " c" + std::to_string(i) + "\n";
  parse(many);
  EXPECT_EQ(TextColorDefTable.count, 256u);
  EXPECT_STREQ(TextColorDefTable.entries[255].name, "c255");
  // A cut name loses its tail without disturbing the next record, and a number too large for the
  // field is held at its maximum.
  parse("1 " + std::string(54, 'x') + "\x82\xa0 2 y 99999999999 z");
  ASSERT_EQ(TextColorDefTable.count, 3u);
  EXPECT_EQ(strlen(TextColorDefTable.entries[0].name), 54u);  // the double-byte character would cross the field
  EXPECT_STREQ(TextColorDefTable.entries[1].name, "y");
  EXPECT_EQ(TextColorDefTable.entries[2].value, INT32_MAX);
}

}  // namespace

#include <unistd.h>

#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/host/host_files.h"

namespace {

// Loads with no file, with the archive alone and with both present. Each load replaces the table
// rather than adding to it, so the count goes 0, 2, 1.
TEST(TextColorDefs, ALooseFileComesBeforeTheArchivedOne) {
  char tmpl[] = "/tmp/kelt_txtcolor_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  SetCurrentFolder(dir.c_str());
  snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir.c_str());
  GameSettings.InstallType = 2;
  EXPECT_EQ(LoadTextColorDefs(), 0);
  EXPECT_EQ(TextColorDefTable.count, 0u);
  const std::string archived = "1 archived 2 two";
  std::vector<u8> arc;
  std::string error;
  ASSERT_TRUE(ArcBuild({{"txtcolor.def", std::vector<u8>(archived.begin(), archived.end())}}, &arc, &error)) << error;
  ASSERT_TRUE(HostWriteFileAtomic(dir + "/QEV.ARC", arc.data(), arc.size()));
  EXPECT_EQ(LoadTextColorDefs(), 1);
  EXPECT_EQ(TextColorDefTable.count, 2u);
  EXPECT_STREQ(TextColorDefTable.entries[0].name, "archived");
  const std::string loose = "5 loose";
  ASSERT_TRUE(HostWriteFileAtomic(dir + "/txtcolor.def", reinterpret_cast<const u8*>(loose.data()), loose.size()));
  EXPECT_EQ(LoadTextColorDefs(), 1);
  EXPECT_EQ(TextColorDefTable.count, 1u);
  EXPECT_STREQ(TextColorDefTable.entries[0].name, "loose");
  // The folder must be empty before rmdir can remove it.
  unlink((dir + "/txtcolor.def").c_str());
  unlink((dir + "/QEV.ARC").c_str());
  rmdir(dir.c_str());
}

}  // namespace
