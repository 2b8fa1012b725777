// The backlog screen over the sample story's pictures: the list built from
// the ring, wrapped lines, scrolling at the edges, the voice replay, and the
// openings it refuses.
#include "screens/backlog_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "message/backlog.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"
#include "platform/input/cursor.h"
#include "platform/sound/sound_system.h"
#include "screens/input_routing.h"
#include "screens/screen_framework.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "state/user_settings.h"
#include "support/demo_game_test.h"

namespace {

std::string S(const char* utf8) { return Utf8ToSjis(utf8); }

BacklogEntry& Add() {
  BacklogEntry& e = Backlog.entries[Backlog.writeIndex];
  e = BacklogEntry{};
  for (u16& id : e.linkId) id = kNoLink;
  Backlog.writeIndex = (Backlog.writeIndex + 1) % kBacklogEntries;
  if (Backlog.count < u32(kBacklogEntries)) ++Backlog.count;
  return e;
}

BacklogEntry& AddMessage(const std::string& name, const std::string& text, u32 lines, const char* voice) {
  BacklogEntry& e = Add();
  e.hasName = name.empty() ? 0 : 1;
  SjisCopyBounded(e.name, sizeof e.name, name.c_str());
  SjisCopyBounded(e.text, sizeof e.text, text.c_str());
  e.lines = lines;
  if (voice) {
    e.voice1.has = 1;
    snprintf(e.voice1.file, sizeof e.voice1.file, "%s", voice);
  }
  return e;
}

BacklogEntry& AddChoice(const std::string labels[5], u32 chosen) {
  BacklogEntry& e = Add();
  e.isChoice = 1;
  e.chosen = chosen;
  for (int j = 0; j < 5; ++j) {
    e.choiceValue[j] = 1;
    memcpy(e.text + j * kBacklogChoiceTextBytes, labels[j].data(),
           std::min<size_t>(labels[j].size(), kBacklogChoiceTextBytes - 1));
  }
  e.lines = 5;
  return e;
}

const std::vector<BacklogLine>& Lines() { return BacklogScreenState.lines; }

class BacklogScreen : public DemoGameTest {
 protected:
  void SetUp() override {
    DemoGameTest::SetUp();
    if (HasFatalFailure()) return;
    ClearBacklog();
    MouseActive = 1;
    ResetLastSystemSound();
  }
  void TearDown() override {
    if (BacklogScreenOpen) FreeBacklogScreen();
    BacklogScreenOpen = 0;
    Backlog.screenOpen = 0;
    BacklogScriptList.clear();
    ClearBacklog();
    DemoGameTest::TearDown();
  }
  // Opens over the ring and lets the opening transition end.
  void Open() {
    ASSERT_EQ(OpenBacklogScreen(0), 1);
    TransitionState.on = 0;
  }
  // The mouse over visible line k.
  void HoverLine(int k) { BacklogMouseMove(400, 83 + 33 * k + 10, 0); }
};

TEST(BacklogLines, WrappedLinesEndAtBreaksAndAreCutOnCharacterBoundaries) {
  const std::string kanji26 = S("あいうえおかきくけこさしすせそたちつてとなにぬねのは");  // 52 bytes
  struct Case {
    std::string source;
    int n;
    int ok;
    std::string text;
    i32 first, end;
  } cases[] = {
      {"abc\\ndef", 0, 1, "abc", 0, 3},
      {"abc\\ndef", 1, 1, "def", 5, 8},
      {"abc\\ndef", 2, 0, "", 8, 8},
      {"abc\\n", 1, 0, "", 5, 5},
      {"", 0, 1, "", 0, 0},
      {kanji26 + "x", 0, 1, kanji26, 0, 52},
      {kanji26 + "x", 1, 1, "x", 52, 53},
      // One byte in, a character would cross byte 52: it starts the next line.
      {"x" + kanji26, 0, 1, "x" + kanji26.substr(0, 50), 0, 51},
      {"x" + kanji26, 1, 1, kanji26.substr(50), 51, 53},
      // A trail byte that looks like "\" does not break the line.
      {S("ソ") + "n" + "\\n" + "z", 1, 1, "z", 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " line " << c.n);
    char text[kBacklogLineBytes];
    i32 first = -1, end = -1;
    EXPECT_EQ(ExtractWrappedLine(c.n, text, c.source.c_str(), c.source.size() + 1, &first, &end), c.ok);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(BacklogScreen, LinesForMessagesVoicedLinesAndChoices) {
  AddMessage(S("ミナ"), S("一行目") + "\\n" + S("二行目"), 2, "MINA_0001.ogg");
  AddMessage("", S("独り言"), 1, nullptr);
  const std::string longLabel = S("ながいながいながいながいながいながいながいながいながい");  // 54 bytes
  const std::string labels[5] = {S("北へ"), S("南へ"), longLabel, S("東へ"), S("西へ")};
  AddChoice(labels, 1);
  ASSERT_EQ(BuildBacklogLines(), 1);
  // 4 + 1 + 4 + 1 + 6 lines, one blank line in front to fill 17.
  ASSERT_EQ(Lines().size(), 17u);
  struct Expect {
    int line;
    std::string text;
    i32 entry, colour;
  } expects[] = {
      {0, "", -1, 15},
      {1, S("】ミナ【"), -1, 15},
      {2, S("一行目"), 0, 13},
      {3, S("二行目"), 0, 13},
      {4, "", -1, 15},
      {5, "", -1, 15},
      {6, S("】【"), -1, 15},
      {7, S("独り言"), 1, 15},
      {10, "", -1, 15},
      {11, S("】選択【"), -1, 15},
      {12, "1." + S("北へ"), 2, 15},
      {13, "2." + S("南へ"), 2, 1},
      {14, "3." + longLabel.substr(0, 50), 2, 15},
      {16, "5." + S("西へ"), 2, 15},
  };
  for (const Expect& x : expects) {
    SCOPED_TRACE(x.line);
    const BacklogLine& l = Lines()[size_t(x.line)];
    EXPECT_EQ(std::string(l.text), x.text);
    EXPECT_EQ(l.entry, x.entry);
    EXPECT_EQ(l.colour, x.colour);
  }
  EXPECT_EQ(Lines()[3].lineNo, 1);
  EXPECT_EQ(Lines()[3].first, 8);
  EXPECT_EQ(Lines()[3].end, 14);
}

TEST_F(BacklogScreen, AFullRingListsTheNewest255AndSavedIndexesAreKeptInside) {
  for (int i = 0; i < 300; ++i) AddMessage("", "m" + std::to_string(i), 1, nullptr);
  ASSERT_EQ(Backlog.count, 256u);
  ASSERT_EQ(BuildBacklogLines(), 1);
  EXPECT_EQ(Lines().size(), size_t(255 * 5 - 1));
  EXPECT_STREQ(Lines()[1].text, "m45") << "the oldest listed is the one after the oldest held";
  EXPECT_STREQ(Lines()[Lines().size() - 3].text, "m299");
  // A long name gives way so that both brackets stay.
  Backlog.entries[(Backlog.writeIndex + 255) % 256].hasName = 1;
  memset(Backlog.entries[(Backlog.writeIndex + 255) % 256].name, 'N', kBacklogNameBytes - 1);
  ASSERT_EQ(BuildBacklogLines(), 1);
  const std::string header = Lines()[Lines().size() - 4].text;
  EXPECT_EQ(header.size(), size_t(kBacklogLineBytes - 1));
  EXPECT_EQ(header.substr(header.size() - 2), S("【"));
  // Counts and indexes from a damaged save stay inside the ring.
  Backlog.count = 9999;
  Backlog.writeIndex = 300;
  ASSERT_EQ(BuildBacklogLines(), 1);
  EXPECT_EQ(Lines().size(), size_t(255 * 5 - 1));
}

TEST_F(BacklogScreen, ExactlyOneScreenfulDoesNotScroll) {
  for (int i = 0; i < 3; ++i) AddMessage("", "line", 1, nullptr);
  AddMessage("", "a\\nb\\nc", 3, nullptr);  // 4 entries of 5 lines, less the first separator: 19
  Backlog.count = 3;                       // three: 14 lines, filled up to 17
  Backlog.writeIndex = 3;
  Open();
  EXPECT_EQ(Lines().size(), 17u);
  EXPECT_EQ(BacklogScreenState.scroll, 0);
  EXPECT_EQ(CanScrollBacklog(), 0);
  for (i32 y : {154, 200, 300, 560}) EXPECT_EQ(GetBacklogScrollFromY(1200, y), -1);
  EXPECT_EQ(BacklogScreenState.dragging, 0u);
  SystemUiFlags.MenuRedraw = SystemUiFlags.MenuFullRedraw = 1;
  DrawBacklogScreen();  // no track, no thumb, no division by the scroll range
  // The wheel down at the end of the history closes it.
  BacklogMouseMove(600, 300, -1);
  EXPECT_EQ(BacklogScreenOpen, 0u);
  EXPECT_EQ(ReturningToGame, 1u);
}

TEST_F(BacklogScreen, ScrollingStopsAtTheEdges) {
  for (int i = 0; i < 20; ++i) AddMessage("", "m" + std::to_string(i), 1, nullptr);
  Open();
  const i32 max = i32(Lines().size()) - 17;
  ASSERT_EQ(max, 20 * 5 - 1 - 17);
  EXPECT_EQ(BacklogScreenState.scroll, max) << "the newest messages show";
  struct Step {
    const char* what;
    i32 key;  // 0: the wheel
    i32 wheel;
    i32 scroll;
  } steps[] = {
      {"line down at the end", kBacklogLineDown, 0, max},
      {"page down at the end", kBacklogPageDown, 0, max},
      {"line up", kBacklogLineUp, 0, max - 1},
      {"page up", kBacklogPageUp, 0, max - 18},
      {"Home", -1, 0, 0},
      {"line up at the top", kBacklogLineUp, 0, 0},
      {"page down", kBacklogPageDown, 0, 17},
      {"wheel down, first frame", 0, -1, 18},
      {"wheel down, next frame", 0, -1, 20},
      {"wheel up", 0, 1, 18},
      {"wheel stops", 0, 0, 18},
      {"wheel up again, first frame", 0, 1, 17},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.key < 0) {
      InputRecord home{0, 0, kKeyBitHome, kKeyBitHome, 0}, none{};
      BacklogKeyInput(&home, &none);
    } else if (s.key) {
      BacklogScreenState.focusItem = s.key;
      BacklogClickAt(0, 0, 1, 0);
    } else {
      BacklogMouseMove(5, 5, s.wheel);
    }
    EXPECT_EQ(BacklogScreenState.scroll, s.scroll);
  }
  // The thumb: a click on it grabs it, and the bottom of its travel is the end.
  const ZelFrameRecord& thumb = MenuFrames.records[16];
  const i32 tx = thumb.x + 2, ty = 154 + 377 * BacklogScreenState.scroll / max + 2;
  BacklogScreenState.focusItem = 0;
  BacklogClickAt(tx, ty, 1, 0);
  EXPECT_EQ(BacklogScreenState.dragging, 1u);
  BacklogMouseMove(tx, 154 + i32(thumb.height) / 2 + 377, 0);
  EXPECT_EQ(BacklogScreenState.scroll, max);
  BacklogMouseMove(tx, 154, 0);
  EXPECT_EQ(BacklogScreenState.scroll, 0);
  EndBacklogScrollDrag();
  EXPECT_EQ(BacklogScreenState.dragging, 0u);
  InputRecord end{0, 0, kKeyBitEnd, kKeyBitEnd, 0}, none{};
  BacklogKeyInput(&end, &none);
  EXPECT_EQ(BacklogScreenState.scroll, max);
}

// A click on a voiced line plays that line's voice: the message's own, or
// the extra record whose text the line has reached; Tab moves between them.
TEST_F(BacklogScreen, ReplayPlaysTheVoiceOfTheChosenLine) {
  AddMessage("", "plain", 1, nullptr);
  BacklogEntry& e = AddMessage(S("ミナ"), "one\\ntwo", 2, "MINA_0001.ogg");
  e.extraVoiceCount = 1;
  e.extraVoice[0].startLine = 1;
  e.extraVoice[0].hasVoice = 1;
  snprintf(e.extraVoice[0].file, sizeof e.extraVoice[0].file, "%s", "TOUY_0001.ogg");
  SoundSystemObject = InitSoundSystem(new SoundSystem(), nullptr, 0);
  ASSERT_EQ(SoundSystemObject->status, 0) << "no sound output (the tests run with ALSOFT_DRIVERS=null)";
  Open();
  // Lines: 8 blank, plain's header, its text, 2 blank, separator, the name, one, two, 1 blank.
  ASSERT_EQ(Lines().size(), 17u);
  ASSERT_STREQ(Lines()[14].text, "one");
  HoverLine(14);
  EXPECT_EQ(BacklogScreenEntry(), &e);
  EXPECT_EQ(BacklogScreenLine(), 0u);
  HoverLine(15);
  EXPECT_EQ(BacklogScreenLine(), 1u);
  // Tab goes from the first voice to the extra one and round again.
  MouseActive = 0;
  BacklogScreenState.focusItem = 0;
  InputRecord tab{0, 0, kKeyBitTab, kKeyBitTab, 0}, none{};
  const i32 tabs[] = {6 + 14, 6 + 15, 6 + 14};
  for (i32 focus : tabs) {
    BacklogKeyInput(&tab, &none);
    EXPECT_EQ(BacklogScreenState.focusItem, focus);
  }
  // The plain message and the headers replay nothing.
  BacklogScreenState.focusItem = 6 + 9;
  BacklogClickAt(0, 0, 0, 1);
  EXPECT_EQ(BacklogScreenState.voiceReplayed, 0u);
  BacklogScreenState.focusItem = 6 + 13;
  BacklogClickAt(0, 0, 0, 1);
  EXPECT_EQ(BacklogScreenState.voiceReplayed, 0u);
  bool playing = false;
  for (int s = 10; s <= 17; ++s) playing = playing || IsSoundSlotPlaying(s);
  EXPECT_FALSE(playing);
  MouseActive = 1;
  HoverLine(15);
  OnBacklogClick(400, 83 + 33 * 15 + 10);
  EXPECT_EQ(BacklogScreenState.voiceReplayed, 1u);
  for (int s = 10; s <= 17; ++s) playing = playing || IsSoundSlotPlaying(s);
  EXPECT_TRUE(playing);
  // The close button fades the replayed voice out and returns to the game.
  BacklogMouseMove(1200, 690, 0);
  EXPECT_EQ(BacklogScreenState.focusItem, kBacklogClose);
  OnBacklogClick(1200, 690);
  EXPECT_EQ(BacklogScreenOpen, 0u);
  EXPECT_EQ(Backlog.screenOpen, 0u);
  EXPECT_EQ(LastSystemSound, kSoundCancel);
  DeleteSoundSystem(SoundSystemObject);
  SoundSystemObject = nullptr;
}

// A display reset composes the base again at the player's opacity, not at
// full strength.
TEST_F(BacklogScreen, TheBaseKeepsItsOpacityThroughADisplayReset) {
  const u8 savedAlpha = GameSettings.LogAlpha;
  auto base = [] {
    const HostSurface* s = GetSlotSurface(kSlotScreenBase);
    return s ? std::vector<u8>(s->pixels, s->pixels + size_t(s->pitch) * s->height) : std::vector<u8>{};
  };
  for (u8 alpha : {u8(3), u8(11)}) {
    GameSettings.LogAlpha = alpha;
    Open();
    const std::vector<u8> opened = base();
    ASSERT_FALSE(opened.empty());
    ASSERT_EQ(ReloadDisplayResources(), 1);
    EXPECT_TRUE(opened == base()) << "LogAlpha " << int(alpha);
    FreeBacklogScreen();
    BacklogScreenOpen = 0;
    Backlog.screenOpen = 0;
  }
  GameSettings.LogAlpha = savedAlpha;
}

TEST_F(BacklogScreen, OpeningsItRefuses) {
  // The scripts' list is empty: nothing opens and the script is not held.
  EXPECT_EQ(OpenBacklogScreen(1), 0);
  EXPECT_EQ(BacklogScreenOpen, 0u);
  EXPECT_EQ(BacklogScriptMode, 0u);
  EXPECT_EQ(GamePaused, 0u);
  // With a list it opens in its script mode at the top.
  const BacklogListLine list[] = {{0, "first"}, {1, "second"}, {9, "third\x81\x44"}};
  BacklogScriptList.assign(std::begin(list), std::end(list));
  ASSERT_EQ(OpenBacklogScreen(1), 1);
  EXPECT_EQ(BacklogScriptMode, 1u);
  EXPECT_EQ(BacklogScreenState.scroll, 0);
  EXPECT_EQ(Lines()[1].colour, 8);
  EXPECT_EQ(Lines()[1].font, 1);
  EXPECT_EQ(Lines()[2].colour, 15) << "an unknown kind reads as kind 0";
  EXPECT_STREQ(Lines()[2].text, "third.") << "the list takes the pages' half-width forms";
  CloseBacklogScreen();
  EXPECT_EQ(BacklogScriptMode, 0u);
  ReturningToGame = 0;
  TransitionState.on = 0;
  ResumeGameClock(0);
  // Without its pictures it stays closed, the clock running.
  AddMessage("", "m", 1, nullptr);
  HidePictures();
  EXPECT_EQ(OpenBacklogScreen(0), 0);
  EXPECT_EQ(BacklogScreenOpen, 0u);
  EXPECT_EQ(GamePaused, 0u);
  int w = 0, h = 0;
  EXPECT_EQ(GetSlotSize(kSlotBacklogText, &w, &h), 0);
  ShowDemoPictures();
}

}  // namespace
