// Choices: the choice record opening the menu, every item kind taken by a
// click, a key and the controller, read marks and counters, the skip across
// a choice, and the refusals of records and saved menus that would go wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message/backlog.h"
#include "message/choice_window.h"
#include "state/message_state.h"
#include "platform/host/host_files.h"
#include "platform/input/input_dispatch.h"
#include "screens/input_routing.h"
#include "screens/input_routing_actions.h"
#include "screens/system_data.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "script/vm/choice_menu.h"
#include "script/vm/read_marks.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_variables.h"
#include "script_fixture.h"

namespace {

// Three items: a variable operation that reads variable 50 when the menu
// opens, a jump, another script; the second is enabled by variable 51.
const char kMenu[] =
    "  scene 7\n"
    "  choice\n"
    "    item 10, \"set\", 0, 1, 3, 1, 60, 1, 50\n"
    "    item 11, \"jump\", 1, 51, 6, @there\n"
    "    item 12, \"other\", 0, 1, 7, \"other\"\n"
    "  var 1, 61, 0, 1\n"
    "  yield\n"
    "there:\n"
    "  var 1, 62, 0, 1\n"
    "  yield\n";

InputRecord Keys(u32 pressed, u32 held = 0) { return InputRecord{0, 0, held | pressed, pressed, 0}; }

class ChoiceTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ClearBacklog();
    memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
    ChoiceFadeState = ChoiceFadeStateBlock{};
    GameSettings.EffectSkip = 0;
    GameSettings.SelSkip = 0;
    WriteScript("menu", kMenu);
    WriteScript("other", "  var 1, 63, 0, 1\n  yield\n");
    SetScriptVar(50, 5);
    SetScriptVar(51, 1);
  }
  void Open() {
    ASSERT_EQ(LoadScript("menu"), 1);
    ASSERT_EQ(RunScript(1000, 0), 1);
    ASSERT_EQ(ChoiceMenu.open, 1u);
    ChoiceFadeState.active = 0;  // the fade-in has run
  }
  // The rows on screen hold the enabled items in order.
  static i32 RowCentreY(u32 row) { return kChoiceBoxY + ChoiceRowTop(ChoiceMenu.enabledCount, row) + 37; }
};

// Each kind carried out, by a click, by the keys and by the controller: the
// backlog records the menu and the pick, the choice is marked read once.
TEST_F(ChoiceTest, EveryKindIsTakenByClickKeyAndPad) {
  Open();
  SetScriptVar(50, 9);  // too late: the value was read when the menu opened
  MouseActive = 1;
  OnMouseMove(640, RowCentreY(0), 0);
  EXPECT_EQ(ChoiceHighlight(), 0);
  OnLeftClick(640, RowCentreY(0));
  EXPECT_EQ(ChoiceMenu.open, 0u);
  EXPECT_EQ(GetScriptVar(60), 5);
  EXPECT_EQ(Backlog.entries[0].isChoice, 1u);
  EXPECT_EQ(Backlog.entries[0].chosen, 0u);
  EXPECT_EQ(std::string(Backlog.entries[0].text + kBacklogChoiceTextBytes), "jump");
  EXPECT_EQ(IsRead(10, 1), 1);
  EXPECT_EQ(ReadCounters.choices[7], 1u);
  EXPECT_EQ(ChoiceFadeState.active, 1u);  // the other rows fade out
  RunScript(1000, 0);
  EXPECT_EQ(GetScriptVar(61), 1);

  // Keys: Down highlights the first row, Down again the second, Return takes it.
  Open();
  MouseActive = 0;
  InputRecord none = Keys(0);
  for (u32 key : {u32(kKeyBitDown), 0u, u32(kKeyBitDown)}) {
    InputRecord kb = Keys(key);
    OnKeyInput(2000, &kb, &none);
    memset(KeyHoldTable, 0, sizeof KeyHoldTable);  // a fresh press each time
  }
  EXPECT_EQ(ChoiceHighlight(), 1);
  InputRecord enter = Keys(kKeyBitReturn);
  OnKeyInput(2000, &enter, &none);
  EXPECT_EQ(ChoiceMenu.open, 0u);
  RunScript(1000, 0);
  EXPECT_EQ(GetScriptVar(62), 1);
  EXPECT_EQ(GetScriptVar(61), 1);  // from the first round only

  // The controller: down three times stays on the last row; button 4 takes it.
  Open();
  InputRecord noKeys = Keys(0);
  for (int i = 0; i < 3; ++i) {
    InputRecord pad = Keys(PadBit(1));
    OnKeyInput(3000, &noKeys, &pad);
    memset(KeyHoldTable, 0, sizeof KeyHoldTable);
  }
  EXPECT_EQ(ChoiceHighlight(), 2);
  InputRecord decide = Keys(PadBit(4));
  OnKeyInput(3000, &noKeys, &decide);
  EXPECT_EQ(std::string(ScriptState.name), "other");
  RunScript(1000, 0);
  EXPECT_EQ(GetScriptVar(63), 1);
  EXPECT_EQ(BacklogEntryCount(), 3u);
  EXPECT_EQ(ReadCounters.choices[7], 3u);
}

// A disabled item takes no row; the rows of the others close up and a click
// on the second row takes the third item.
TEST_F(ChoiceTest, DisabledItemTakesNoRow) {
  SetScriptVar(51, 0);
  Open();
  EXPECT_EQ(ChoiceMenu.enabledCount, 2u);
  EXPECT_EQ(ChoiceEnabledMask(), 0b101u);
  EXPECT_EQ(ChoiceRowAt(640, RowCentreY(1)), 2);
  EXPECT_EQ(ChoiceRowAt(351, RowCentreY(1)), -1);
  EXPECT_EQ(ChoiceRowAt(928, RowCentreY(1)), -1);
  EXPECT_EQ(SelectChoice(1, nullptr), 0);  // disabled: refused
  EXPECT_EQ(SelectChoice(5, nullptr), 0);  // past the records
  EXPECT_EQ(SelectChoice(-1, nullptr), 0);
  EXPECT_EQ(PickChoice(1), 0);
  EXPECT_EQ(BacklogEntryCount(), 0u);      // a refused pick records nothing
  EXPECT_EQ(ChoiceMenu.open, 1u);
  // A click that comes with no move before it (nothing highlighted) takes the
  // row under it.
  ASSERT_EQ(ChoiceHighlight(), -1);
  OnLeftClick(640, RowCentreY(1));
  EXPECT_EQ(ChoiceMenu.open, 0u);
  EXPECT_EQ(Backlog.entries[0].chosen, 2u);
}

// A skip running into the menu stops there and runs on after the choice
// when the SelSkip setting is off; with it on the skip stays off.
TEST_F(ChoiceTest, SkipStopsAtTheMenuAndResumesAfterIt) {
  for (u32 selSkip : {0u, 1u}) {
    GameSettings.SelSkip = selSkip;
    ChoiceFadeState = ChoiceFadeStateBlock{};
    ASSERT_EQ(LoadScript("menu"), 1);
    MessageState.skip = 1;
    RunScript(1000, 0);
    EXPECT_EQ(MessageState.skip, 0u);
    EXPECT_EQ(ChoiceFadeState.active, 0u) << "a skipped-to menu shows without a fade";
    EXPECT_EQ(MessageState.skipToggle, selSkip ? 0u : 1u);
    ASSERT_EQ(PickChoice(0), 1);
    EXPECT_EQ(MessageState.skip, selSkip ? 0u : 1u);
    MessageState.skip = 0;
  }
}

// Records the compiler never writes are refused as a damaged script; a menu
// with nothing enabled is passed over.
TEST_F(ChoiceTest, RecordsThatCannotBeShownAreRefused) {
  std::string six = "  choice\n";
  for (int i = 0; i < 6; ++i) six += "    item 1, \"x\", 0, 1, 6, @end\n";
  six += "end:\n  yield\n";
  const std::string cases[] = {
      six,
      "  choice\n    item 1, \"x\", 0, 1, 7, \"a_name_of_twenty_byt\"\n  yield\n",
      "",  // an item of kind 9, which no assembler writes
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    QuitRequested = 0;
    memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
    if (!text.empty()) {
      WriteScript("bad", text);
    } else {
      const std::vector<u8> body = {0x02, 1, 0, 1, 0, 'x', 0, 0, 1, 0, 9, 0x08, 0};
      const std::vector<u8> file = MakeScriptFile(body);
      ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/bad.zsr", file.data(), file.size()));
    }
    ASSERT_EQ(LoadScript("bad"), 1);
    EXPECT_EQ(RunScript(1000, 0), 0);
    EXPECT_EQ(ChoiceMenu.open, 0u);
    EXPECT_EQ(QuitRequested, 1u);
  }
  QuitRequested = 0;
  memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
  WriteScript("none", "  choice\n    item 1, \"x\", 0, 0, 6, @end\n  var 1, 70, 0, 1\nend:\n  yield\n");
  ASSERT_EQ(LoadScript("none"), 1);
  EXPECT_EQ(RunScript(1000, 0), 1);
  EXPECT_EQ(ChoiceMenu.open, 0u);
  EXPECT_EQ(GetScriptVar(70), 1);
}

// A menu from a save is refused when a field would lead the game astray.
TEST_F(ChoiceTest, SavedMenuIsChecked) {
  Open();
  const ChoiceMenuBlock saved = ChoiceMenu;
  EXPECT_EQ(ValidateChoiceMenu(saved), 1);
  struct Damage {
    const char* what;
    void (*apply)(ChoiceMenuBlock*);
  };
  const Damage cases[] = {
      {"count above five", [](ChoiceMenuBlock* m) { m->count = 6; }},
      {"enabled count", [](ChoiceMenuBlock* m) { m->enabledCount = 1; }},
      {"unknown kind", [](ChoiceMenuBlock* m) { m->items[1].kind = 4; }},
      {"operation", [](ChoiceMenuBlock* m) { m->items[0].op = 7; }},
      {"label without NUL", [](ChoiceMenuBlock* m) { memset(m->items[4].label, 'a', kChoiceLabelBytes); }},
      {"script name too long", [](ChoiceMenuBlock* m) { memset(m->items[2].script, 'a', 30); }},
  };
  static ChoiceMenuBlock damaged;
  for (const Damage& d : cases) {
    damaged = saved;
    d.apply(&damaged);
    EXPECT_EQ(ValidateChoiceMenu(damaged), 0) << d.what;
  }
}

}  // namespace
