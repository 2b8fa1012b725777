/*
 * Checks that the hook tables are filled and that a missing entry is caught by name, both by the
 * check of its own table and by the startup check across the tables. Tables() describes each hook
 * struct as raw bytes plus an ordered list of names, and ClearedEntry zeroes one pointer by its
 * index for as long as it is in scope. The name lists therefore have to follow the order of the
 * entries in the structs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message/message_hooks.h"
#include "platform/platform_hooks.h"
#include "script/script_hooks.h"
#include "shell/hook_check.h"

namespace {

// One room's table seen as its run of pointers, with the names its check
// must give for each entry in order.
struct HookTableCase {
  const char* room;
  void* table;
  size_t bytes;
  const char* (*firstUnset)();
  std::vector<const char*> names;
};

std::vector<HookTableCase> Tables() {
  return {
      {"script", &ScriptHooks, sizeof ScriptHooks, FirstUnsetScriptHook,
       {"HideMessageWindow", "ClearFaceWindowShown", "RenderMessageText", "StopSkip", "LoadFace", "FreeFace",
        "LoadWindowSkin", "UpdateVoicePans", "FadeOutVoiceBank", "StopLipSyncWhenVoicesEnd", "IsGlyphFadePending",
        "StartChoiceFade", "AskQuit", "ListedOpcodeHandler"}},
      {"message", &MessageHooks, sizeof MessageHooks, FirstUnsetMessageHook,
       {"BacklogScreenEntry", "BacklogScreenLine"}},
      {"platform", &PlatformHooks, sizeof PlatformHooks, FirstUnsetPlatformHook,
       {"YesNoSelection", "TrackCursorOverLinks", "RestoreDisplayAssets", "RenderMessageText"}},
  };
}

// Clears one entry of a table and puts it back when it goes.
class ClearedEntry {
 public:
  // Entries are addressed by position: with 8-byte pointers, index 2 starts at byte 16. The old
  // bytes have to be saved before they are zeroed.
  ClearedEntry(void* table, size_t index) : at_(static_cast<unsigned char*>(table) + index * sizeof(void (*)())) {
    std::memcpy(saved_, at_, sizeof saved_);
    std::memset(at_, 0, sizeof saved_);
  }
  // Runs also when a failed ASSERT leaves the test early, so the real hooks are back for the tests
  // that follow.
  ~ClearedEntry() { std::memcpy(at_, saved_, sizeof saved_); }
  ClearedEntry(const ClearedEntry&) = delete;
  ClearedEntry& operator=(const ClearedEntry&) = delete;

 private:
  unsigned char* at_;
  unsigned char saved_[sizeof(void (*)())];
};

TEST(HookCheck, EveryTableIsFilledByTheRoomsThatOwnTheAnswers) {
  for (const HookTableCase& t : Tables()) {
    EXPECT_EQ(t.firstUnset(), nullptr) << t.room;
    // Adding a hook without its name, or the reverse, shows up here; the script table needs 14
    // pointers for its 14 names.
    EXPECT_EQ(t.bytes, t.names.size() * sizeof(void (*)())) << t.room << ": a name for every entry";
  }
  EXPECT_EQ(FirstUnsetHook(), nullptr);
  EXPECT_EQ(CheckHooksAtStart(), 1);
}

TEST(HookCheck, AnUnsetEntryIsReportedByItsName) {
  for (const HookTableCase& t : Tables()) {
    for (size_t i = 0; i < t.names.size(); ++i) {
      SCOPED_TRACE(std::string(t.room) + " " + t.names[i]);
      ClearedEntry cleared(t.table, i);
      const char* own = t.firstUnset();
      ASSERT_NE(own, nullptr);
      EXPECT_STREQ(own, t.names[i]);
      const char* any = FirstUnsetHook();
      ASSERT_NE(any, nullptr);
      EXPECT_STREQ(any, t.names[i]);
    }
    EXPECT_EQ(t.firstUnset(), nullptr) << t.room << ": every entry put back";
  }
}

TEST(HookCheck, TheStartStopsNamingTheUnsetHook) {
  const HookTableCase last = Tables().back();
  ClearedEntry cleared(last.table, last.names.size() - 1);
  testing::internal::CaptureStderr();
  const int goOn = CheckHooksAtStart();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(goOn, 0);
  EXPECT_NE(told.find(std::string("the hook ") + last.names.back() + " is not set"), std::string::npos) << told;
}

}  // namespace
