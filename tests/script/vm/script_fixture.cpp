/*
 * Gives each test on the ScriptTest fixture a temporary folder and a reset engine, because the
 * engine keeps its state in globals that would otherwise carry over. SetUp points file access at
 * the folder; a test then has its source assembled into a .zsr file there, loads it and steps it
 * with Run. Message boxes go into a list that Boxes hands out, so no window opens.
 */
#include "script_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "state/message_state.h"
#include "platform/files/arc_archive.h"
#include "state/user_settings.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "platform/movie/movie_player.h"
#include "screens/auto_save.h"
#include "state/keyword_flags.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_waits.h"
#include "message/backlog.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

namespace {
std::vector<ShownBox> gBoxes;
// Drops the middle string and converts the text from Shift-JIS, so tests can compare it with UTF-8
// literals.
int CaptureBox(u32 type, const char*, const char* text) {
  gBoxes.push_back({type, SjisToUtf8(text)});
  return 1;
}
}  // namespace

// Also called between the rows of a test, so it leaves the folder, the script files and
// GameSettings as they are.
void ResetScriptEngine() {
  UnloadScript();
  std::memset(ScriptState.name, 0, sizeof ScriptState.name);
  ScriptState.fromPatchArchive = 0;
  ScriptCallStack = ScriptCallStackBlock{};
  std::memset(ScriptVariables, 0, sizeof ScriptVariables);
  std::memset(&MessageState, 0, sizeof MessageState);
  NovelPageState = NovelPageStateBlock{};
  MessageWindowState = MessageWindowStateBlock{};
  SystemUiFlags = SystemUiFlagsBlock{};
  YesNoOpen = ConfigOpen = SystemMenuOpen = KeywordWindowOpen = DictionaryOpen = 0;
  BacklogScriptMode = ReturningToGame = AutoSaveRequested = 0;
  std::memset(KeywordReadFlags, 0, sizeof KeywordReadFlags);
  TransitionState.on = 0;
  PlaneMotionState = PlaneEffectStateBlock{};
  PlaneTweenState = PlaneEffectStateBlock{};
  std::memset(&ScreenEffectState, 0, sizeof ScreenEffectState);
  std::memset(&ViewState, 0, sizeof ViewState);
  MoviePlayMode = 0;
  std::memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
  ChoiceFadeState = ChoiceFadeStateBlock{};
  FreeClickMap();
  ClearBacklog();
  ScriptTimer = ScriptTimerBlock{};
  TimedPause = TimedPauseBlock{};
  AutoModeState = AutoModeStateBlock{};
  PlayTime = PlayTimeBlock{};
  std::memset(ChapterTitle, 0, sizeof ChapterTitle);
  BackgroundScroll = 0;
  QuitRequested = 0;
  LastOpcode = 0;
  ScriptRecordLimit = 200000;
  // Fixed answers keep tests independent of real sound and animation. A test that replaces a probe
  // must do so after the reset.
  ScriptGateSeProbe = [] { return 0; };
  ScriptGateAnimProbe = [] { return false; };
  ScriptMessageSink = CaptureBox;
  // Cleared last, so that boxes raised by the steps above are not counted.
  gBoxes.clear();
}

void ScriptTest::SetUp() {
  // An array, not a literal, because mkdtemp overwrites the X characters in place.
  char tmpl[] = "/tmp/kelt_script_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  // The installation folder: loose scripts and the script archives live there.
  SetCurrentFolder(dir_.c_str());
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
  ResetScriptEngine();
}

// The script is unloaded and the paths are dropped before the folder is deleted.
void ScriptTest::TearDown() {
  ResetScriptEngine();
  HostClockRelease();
  SetCurrentFolder(nullptr);
  GameSettings.InstallDir[0] = 0;
  std::filesystem::remove_all(dir_);
}

void ScriptTest::WriteScript(const std::string& name, const std::string& text) {
  std::vector<std::string> errors;
  std::vector<u8> file = AssembleScriptFile(text, &errors);
  // The message is evaluated only on failure, when errors[0] exists.
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/" + name + ".zsr", file.data(), file.size()));
}

int ScriptTest::Run(u32 now) { return RunScript(now, 0); }

// Refers to the live list, so the next reset empties what the caller sees.
const std::vector<ShownBox>& ScriptTest::Boxes() { return gBoxes; }
