// Script files and the call stack.
#include <gtest/gtest.h>

#include <cstring>

#include "state/message_state.h"
#include "platform/files/arc_writer.h"
#include "platform/host/host_files.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_variables.h"
#include "script_fixture.h"

namespace {

// Writes small scripts and archives into the test's own folder, loads them through LoadScript and
// checks what ends up in ScriptState, ScriptCallStack and the captured boxes. The early tests look
// at the load itself: where the bytes come from, which names are refused and what a failed load
// leaves behind. The later ones load a first script and let Run carry out its call, return and
// goto_script records, which replace the loaded script within that single frame. Files must be on
// disk before the load or frame that names them.
class ScriptLoader : public ScriptTest {};

TEST_F(ScriptLoader, LooseFileLoadsDescrambledWithItsTrailer) {
  WriteScript("START", ".trailer 11, 22\n  yield\n  end\n");
  ASSERT_EQ(LoadScript("start"), 1);  // names fold case like the game's files
  EXPECT_EQ(ScriptState.fromPatchArchive, 0u);
  // The body is 3 bytes, 2 for yield (opcode and padding) and 1 for end; the 8 trailer bytes are
  // not counted.
  EXPECT_EQ(ScriptState.bodySize, 3u);
  EXPECT_EQ(ScriptState.buffer[0], 0x08);
  EXPECT_EQ(ScriptState.trailer[0], 11u);
  EXPECT_EQ(ScriptState.trailer[1], 22u);
  // The name is kept as the caller spelled it, not as the file on disk is spelled.
  EXPECT_STREQ(ScriptState.name, "start");
  EXPECT_EQ(ScriptState.ip, 0u);
}

TEST_F(ScriptLoader, LooseFileThenPatchArchiveThenBaseArchive) {
  // Packs the same script under two entry names, so that "other" can later be looked up without
  // "s" having been involved.
  auto archive = [&](const char* file, const std::string& text) {
    std::vector<std::string> errors;
    std::vector<u8> data = AssembleScriptFile(text, &errors);
    ASSERT_TRUE(errors.empty());
    std::vector<u8> arc;
    std::string error;
    ASSERT_TRUE(ArcBuild({{"S.ZSR", data}, {"OTHER.ZSR", data}}, &arc, &error)) << error;
    ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/" + file, arc.data(), arc.size()));
  };
  archive("QEV.ARC", "  var 1, 1, 0, 1\n");
  ASSERT_EQ(LoadScript("s"), 1);
  EXPECT_EQ(ScriptState.fromPatchArchive, 0u);
  // A var record is opcode, byte, word, byte, word, padding, so offset 5 is the low byte of the
  // fourth operand. The values 1, 2 and 3 tell which source supplied the script.
  EXPECT_EQ(ScriptState.buffer[5], 1);
  archive("QEV+.ARC", "  var 1, 1, 0, 2\n");
  ASSERT_EQ(LoadScript("s"), 1);
  EXPECT_EQ(ScriptState.fromPatchArchive, 1u);
  EXPECT_EQ(ScriptState.buffer[5], 2);
  WriteScript("s", "  var 1, 1, 0, 3\n");
  ASSERT_EQ(LoadScript("S"), 1);
  EXPECT_EQ(ScriptState.fromPatchArchive, 0u);
  EXPECT_EQ(ScriptState.buffer[5], 3);
  // The patch archive without the entry falls through to the base archive.
  std::vector<u8> arc;
  std::string error;
  // This replaces the patch archive that also held OTHER.ZSR, leaving the base archive as the one
  // place with that entry.
  ASSERT_TRUE(ArcBuild({{"X.ZSR", {0, 0, 0, 0, 0, 0, 0, 0}}}, &arc, &error));
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/QEV+.ARC", arc.data(), arc.size()));
  ASSERT_EQ(LoadScript("other"), 1);
  EXPECT_EQ(ScriptState.fromPatchArchive, 0u);
  // The script command reports where it came from.
  WriteScript("t", "  engine_state 0\n  yield\n");
  ASSERT_EQ(LoadScript("t"), 1);
  // A loose file loads with this flag at 0, so it is set by hand to show that engine_state copies
  // the flag into the script variable.
  ScriptState.fromPatchArchive = 1;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(GetScriptVar(kVarFromPatchArchive), 1);
}

TEST_F(ScriptLoader, BadNamesAndShortFilesFailAndLeaveNoScript) {
  WriteScript("good", "  yield\n");
  // Seven bytes is one short of the 8-byte trailer that a script file must at least hold.
  const u8 shortFile[] = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/short.zsr", shortFile, sizeof shortFile));
  const u8 trailerOnly[8] = {};
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/empty.zsr", trailerOnly, sizeof trailerOnly));
  HostMakeDirs(dir_ + "/sub");
  // This file exists, so "sub/inner" below fails because of the separator in its name and not
  // because nothing is there.
  WriteScript("sub/inner", "  yield\n");
  const char* bad[] = {"", "short", "missing", "sub/inner", "sub\\inner", "..", "../good", "c:good",
                       "twenty_bytes_name_xx"};
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    // A good script is loaded before each bad name, which makes the null buffer below prove that a
    // failed load also drops the script loaded earlier.
    ASSERT_EQ(LoadScript("good"), 1);
    EXPECT_EQ(LoadScript(name), 0);
    EXPECT_EQ(ScriptState.buffer, nullptr);
  }
  // An empty body loads (the interpreter then meets the end of the body).
  EXPECT_EQ(LoadScript("empty"), 1);
  EXPECT_EQ(ScriptState.bodySize, 0u);
  // 17 to 19 bytes load; only a save cannot keep them.
  WriteScript("nineteen_bytes_name", "  yield\n");
  EXPECT_EQ(LoadScript("nineteen_bytes_name"), 1);
}

TEST_F(ScriptLoader, SkippableScriptIgnoresCase) {
  WriteScript("BRAND", "  yield\n");
  WriteScript("other", "  yield\n");
  ASSERT_EQ(LoadScript("BRAND"), 1);
  EXPECT_EQ(SkippableScriptRunning, 1u);
  // The flag is worked out again at each load, so an ordinary script clears what BRAND set.
  ASSERT_EQ(LoadScript("other"), 1);
  EXPECT_EQ(SkippableScriptRunning, 0u);
}

TEST_F(ScriptLoader, CallDepthEightSucceedsAndTheNinthIsReported) {
  // Each level calls the next; "c9" would be the ninth nested call.
  for (int i = 0; i < 9; ++i)
    WriteScript("c" + std::to_string(i), "  call \"c" + std::to_string(i + 1) + "\"\n  return\n");
  WriteScript("c9", "  yield\n");
  ASSERT_EQ(LoadScript("c0"), 1);
  // Calls do not end the frame, so one Run goes from c0 down to c8. The call in c7 fills frame[7]
  // and brings the depth to 8; the call in c8 is refused and leaves c8 loaded. Since c9 exists,
  // the depth alone causes the failure, although the box has the same text as for a missing file.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ScriptCallStack.depth, 8u);
  EXPECT_STREQ(ScriptCallStack.frame[7].name, "c7");
  EXPECT_STREQ(ScriptState.name, "c8");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "ファイル[c9]がオープンできません");
  EXPECT_EQ(QuitRequested, 1u);
}

TEST_F(ScriptLoader, ReturnRestoresCallerPositionAndSceneNumber) {
  WriteScript("caller", "  scene 7\n  call \"callee\"\n  var 1, 1, 0, 42\n  yield\n");
  WriteScript("callee", "  scene 99\n  var 1, 2, 0, 5\n  return\n");
  ASSERT_EQ(LoadScript("caller"), 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_STREQ(ScriptState.name, "caller");
  EXPECT_EQ(ScriptCallStack.depth, 0u);
  // The scene number is saved with the call, so the callee's 99 is undone by return. Script
  // variables are shared instead: the callee's 5 is still there afterwards.
  EXPECT_EQ(MessageState.SceneNumber, 7u);
  EXPECT_EQ(i16(GetScriptVar(1)), 42);
  EXPECT_EQ(i16(GetScriptVar(2)), 5);
}

TEST_F(ScriptLoader, GotoScriptRunsTheNewScriptFromItsStart) {
  WriteScript("a", "  goto_script \"b\"\n  var 1, 1, 0, 1\n");
  WriteScript("b", "  var 1, 2, 0, 2\n  yield\n");
  ASSERT_EQ(LoadScript("a"), 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_STREQ(ScriptState.name, "b");
  // goto_script pushes no frame, so nothing leads back to the var record after it.
  EXPECT_EQ(GetScriptVar(1), 0);
  EXPECT_EQ(GetScriptVar(2), 2);
  EXPECT_EQ(ScriptCallStack.depth, 0u);
}

TEST_F(ScriptLoader, ReturnWithoutCallerAndFailedJumpAreFatal) {
  struct Case {
    const char* text;
    const char* box;
  } cases[] = {
      {"  return\n", "不明なエラーが発生しました"},
      {"  goto_script \"nothere\"\n", "ファイル[nothere]がオープンできません"},
      // One character too long for a name: refused, not cut to the script
      // that does exist.
      {"  goto_script \"abcdefghijklmnopqrst\"\n", "ファイル[abcdefghijklmnopqrst]がオープンできません"},
  };
  for (const Case& c : cases) {
    ResetScriptEngine();
    // This name has 19 characters, the longest that loads. The third case asks for the same
    // letters plus a "t", 20 in all.
    WriteScript("abcdefghijklmnopqrs", "  yield\n");
    WriteScript("s", c.text);
    ASSERT_EQ(LoadScript("s"), 1);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.box);
    EXPECT_EQ(Boxes()[0].type, kMessageBoxError);
    EXPECT_EQ(QuitRequested, 1u);
  }
}

TEST_F(ScriptLoader, SkipAtDepthZeroKeepsPositionAndReturnsWhenCalled) {
  WriteScript("main", "  call \"brand\"\n  yield\n");
  // brand has no return record, so it is still the current script when the frame ends and
  // SkipScript has to bring main back.
  WriteScript("brand", "  timer_start 50\n  wait_timer 0\n  yield\n");
  ASSERT_EQ(LoadScript("main"), 1);
  EXPECT_EQ(Run(), 1);
  ASSERT_STREQ(ScriptState.name, "brand");
  EXPECT_EQ(SkippableScriptRunning, 1u);
  SkipScript();
  EXPECT_STREQ(ScriptState.name, "main");
  EXPECT_EQ(ScriptState.ip, 7u);  // just after the call record
  EXPECT_EQ(ScriptCallStack.depth, 0u);
  u32 ip = ScriptState.ip;
  // With no caller left to return to, a skip must leave the position alone.
  SkipScript();
  EXPECT_EQ(ScriptState.ip, ip);
}

}  // namespace
