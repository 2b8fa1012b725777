// The quick and auto rings, and what a save leaves on disk when the program
// dies in the middle of it or the disk is full. No display: the saves are
// written from the game state alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "state/message_state.h"
#include "platform/host/host_files.h"
#include "screens/auto_save.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "screens/system_data.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"
#include "support/temp_xdg.h"

namespace {

class SaveRings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSaveFolder(), 1);
    // A running script for the saves to name; its body is never run here.
    std::strcpy(ScriptState.name, "morning");
    ScriptState.buffer = static_cast<u8*>(std::calloc(64, 1));
    ScriptState.bodySize = 64;
    ScriptState.ip = 8;
    std::memset(&MessageState, 0, sizeof MessageState);
    std::memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
    std::memset(&ChoiceFadeState, 0, sizeof ChoiceFadeState);
    AutoSaveRequested = AutoSaveDeferred = 0;
    // No transition runs (an auto save waits for one to end): a game an
    // earlier test of the program shut down may have left one on.
    TransitionState.on = 0;
  }
  void TearDown() override { UnloadScript(); }

  // File times are set by hand, so the order never depends on how fast the
  // saves were written.
  static void SetFileTime(int slot, int isAuto, time_t seconds, long nanos = 0) {
    timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ASSERT_EQ(utimensat(AT_FDCWD, SaveFilePath(slot, isAuto).c_str(), times, 0), 0) << slot;
  }
  static u32 Local0Of(int slot, int isAuto) {
    std::vector<u8> file;
    if (!HostReadFile(SaveFilePath(slot, isAuto), &file)) return 0xFFFFFFFF;
    size_t t = 0;
    if (LocateSaveBody(file.data(), file.size(), &t)) return 0xFFFFFFFE;
    const u8* v = file.data() + t + FindSaveBlock("LocalVariables")->offset;
    return u32(v[0] | v[1] << 8);
  }

  TempXdgHome home_;
};

TEST_F(SaveRings, TheQuickRingFollowsTheNewestFileAndNeverLeavesItsFiveSlots) {
  EXPECT_EQ(FindNewestQuickSaveSlot(), -1);
  EXPECT_EQ(GetNextQuickSaveSlot(), 101);
  EXPECT_EQ(AnySaveFileExists(), 0);
  for (int slot = 101; slot <= 105; ++slot) {
    ASSERT_EQ(SaveGame(slot, 0), 1);
    SetFileTime(slot, 0, 1000 + slot);
  }
  EXPECT_EQ(QuickSaveExists, 1u);
  EXPECT_EQ(AnySaveFileExists(), 1);
  EXPECT_EQ(FindNewestQuickSaveSlot(), 105);
  EXPECT_EQ(GetNextQuickSaveSlot(), 101);
  SetFileTime(103, 0, 5000);
  EXPECT_EQ(GetNextQuickSaveSlot(), 104);
  // A stray file past the ring, newer than all of it, does not steer it.
  std::vector<u8> stray(kSaveBodyBytes, 0);
  ASSERT_TRUE(HostWriteFileAtomic(std::string(SaveFolder) + "/save106." + SaveExtension, stray.data(), stray.size()));
  timespec late[2] = {{9000, 0}, {9000, 0}};
  utimensat(AT_FDCWD, (std::string(SaveFolder) + "/save106." + SaveExtension).c_str(), late, 0);
  EXPECT_EQ(GetNextQuickSaveSlot(), 104);
  // A user save that is newest still leaves the quick ring where it was.
  ASSERT_EQ(SaveGame(12, 0), 1);
  SetFileTime(12, 0, 8000);
  EXPECT_EQ(FindNewestSave(0, 0), 12);
  EXPECT_EQ(GetNextQuickSaveSlot(), 104);
}

TEST_F(SaveRings, EqualFileTimesAreOrderedByTheSaveStamp) {
  ASSERT_EQ(SaveGame(102, 0), 1);
  ASSERT_EQ(SaveGame(104, 0), 1);
  // Stamps as the clock gave them, then made equal in file time.
  auto stampOf = [](int slot) {
    u32 s = 0;
    EXPECT_EQ(ReadSaveStamp(slot, 0, &s), 1);
    return s;
  };
  std::vector<u8> f;
  for (auto [slot, stamp] : {std::pair{102, 0x80000000u}, {104, 0x7fffffffu}}) {
    ASSERT_TRUE(HostReadFile(SaveFilePath(slot, 0), &f));
    for (int i = 0; i < 4; ++i) f[i] = u8(stamp >> (8 * i));
    ASSERT_TRUE(HostWriteFileAtomic(SaveFilePath(slot, 0), f.data(), f.size()));
    SetFileTime(slot, 0, 7000, 500);
  }
  EXPECT_EQ(stampOf(102), 0x80000000u);
  EXPECT_EQ(FindNewestSave(1, 0), 102);  // unsigned: 0x80000000 is the later stamp
  SetFileTime(104, 0, 7000, 501);
  EXPECT_EQ(FindNewestSave(1, 0), 104);
  // An unreadable candidate keeps stamp 0 and does not stop the search.
  ASSERT_TRUE(HostWriteFileAtomic(SaveFilePath(101, 0), "junk", 4));
  SetFileTime(101, 0, 7000, 501);
  EXPECT_EQ(FindNewestSave(1, 0), 104);
  u32 stamp = 9;
  EXPECT_EQ(ReadSaveStamp(101, 0, &stamp), 0);
  EXPECT_EQ(stamp, 0u);
}

TEST_F(SaveRings, AutoSavesSkipRepeatsWaitForTheTextAndWrap) {
  QuickSaveExists = 0;
  auto serve = [](int expectSlot, u16 marker) {
    ScriptVariables[0] = marker;
    AutoSaveRequested = 1;
    RunPendingAutoSave();
    EXPECT_EQ(AutoSaveRequested, 0u);
    if (expectSlot > 0) SetFileTime(expectSlot, 1, 100 + marker);
  };
  serve(1, 1);
  EXPECT_EQ(Local0Of(1, 1), 1u);
  // The same script position again writes nothing.
  serve(0, 2);
  EXPECT_EQ(SaveFileExists(2, 1), 0);
  // Text still typing: the request waits, then is served once typed.
  ScriptState.ip = 12;
  MessageState.active = 1;
  AutoSaveRequested = 1;
  ScriptVariables[0] = 3;
  RunPendingAutoSave();
  EXPECT_EQ(AutoSaveRequested, 1u);
  EXPECT_EQ(SaveFileExists(2, 1), 0);
  // Choices fading in hold it one more pass after the fade.
  MessageState.typed = 1;
  ChoiceMenu.open = 1;
  ChoiceFadeState.active = ChoiceFadeState.fadingIn = 1;
  RunPendingAutoSave();
  ChoiceFadeState.active = 0;
  RunPendingAutoSave();
  EXPECT_EQ(SaveFileExists(2, 1), 0);
  RunPendingAutoSave();
  ASSERT_EQ(SaveFileExists(2, 1), 1);
  SetFileTime(2, 1, 103);
  EXPECT_EQ(Local0Of(2, 1), 3u);
  // Round the ring: 3, 4, 5, then 1 again.
  for (u16 m = 4; m <= 7; ++m) {
    ScriptState.ip += 4;
    serve(m <= 6 ? m - 1 : 1, m);
  }
  EXPECT_EQ(Local0Of(5, 1), 6u);
  EXPECT_EQ(Local0Of(1, 1), 7u);
  // The name is compared without regard to case.
  std::strcpy(ScriptState.name, "MORNING");
  serve(0, 8);
  EXPECT_EQ(Local0Of(2, 1), 3u);
  EXPECT_EQ(QuickSaveExists, 0u) << "auto saves change no screen record";
}

// A save killed at any moment leaves the slot holding the old file or the
// new one, whole.
TEST_F(SaveRings, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  for (int i = 0; i < kLocalVariableCount; ++i) ScriptVariables[i] = 0;
  ASSERT_EQ(SaveGame(1, 0), 1);
  std::mt19937 random(19);
  u16 generation = 0;
  int interrupted = 0;
  for (int round = 0; round < 200; ++round) {
    const u16 from = generation;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Save after save, each with every local variable at its generation.
      for (u16 g = u16(from + 1);; ++g) {
        for (int i = 0; i < kLocalVariableCount; ++i) ScriptVariables[i] = g;
        SaveGame(1, 0);
      }
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::vector<u8> file;
    ASSERT_TRUE(HostReadFile(SaveFilePath(1, 0), &file)) << "round " << round;
    ASSERT_EQ(file.size(), kSaveBodyBytes) << "round " << round;
    ASSERT_EQ(CheckSaveBody(file.data()), nullptr) << "round " << round;
    const u8* locals = file.data() + FindSaveBlock("LocalVariables")->offset;
    const u16 g = u16(locals[0] | locals[1] << 8);
    for (int i = 1; i < kLocalVariableCount; ++i)
      ASSERT_EQ(u16(locals[2 * i] | locals[2 * i + 1] << 8), g) << "round " << round << ": a mixed file";
    ASSERT_TRUE(g == from || u16(g - from) < 30000) << "round " << round;
    if (g == from) ++interrupted;
    generation = g;
    // The system data file is whole too, or not there yet.
    std::vector<u8> system;
    if (HostReadFile(std::string(SaveFolder) + "/save000", &system)) {
      ASSERT_EQ(system.size(), kSystemDataBytes);
    }
  }
  RecordProperty("rounds without a finished save", interrupted);
}

TEST_F(SaveRings, AFullDiskKeepsTheOldSaveAndTellsThePlayer) {
  ScriptVariables[0] = 1;
  ASSERT_EQ(SaveGame(2, 0), 1);
  std::vector<u8> old;
  ASSERT_TRUE(HostReadFile(SaveFilePath(2, 0), &old));
  const std::string log = home_.root() + "/child-stderr";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past 1 MB every write fails as on a full disk.
    FILE* err = freopen(log.c_str(), "w", stderr);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    ScriptVariables[0] = 2;
    int saved = SaveGame(2, 0);
    if (err) fflush(err);
    _exit(saved == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reports the failure";
  std::vector<u8> now;
  ASSERT_TRUE(HostReadFile(SaveFilePath(2, 0), &now));
  EXPECT_TRUE(now == old) << "the old save is whole";
  EXPECT_NE(ReadTextFile(log).find("save002"), std::string::npos) << "the player is told";
  for (const std::string& name : HostListDir(SaveFolder))
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left behind";
}

}  // namespace
