/*
 * Checks the read flags, a bit for each message id in each scene, along with the per-scene
 * counters and the rule that lets skipping pass over read messages. Marking and asking both use
 * the current MessageState.SceneNumber, so the tests set it before each call that depends on it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "state/message_state.h"
#include "state/user_settings.h"
#include "script/vm/read_marks.h"
#include "script/vm/script_variables.h"

namespace {

// Views the flags as one run of bytes, so a write that strays into another scene's row can be
// seen.
u8* Flat() { return &ReadFlags[0][0]; }
constexpr size_t kFlagBytes = sizeof ReadFlags;

class ReadMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(ReadFlags, 0, sizeof ReadFlags);
    ReadCounters = ReadCountersBlock{};
    memset(&MessageState, 0, sizeof MessageState);
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    GameSettings.AutoSkip = 0;
  }
};

TEST_F(ReadMarks, BitsOfEachSceneAndCountsOnce) {
  // The byte is scene * 1000 + id / 8 and the bit is 1 << (id % 8): scene 5, id 17 gives byte 5002
  // and bit 2.
  struct Case {
    u32 scene, id;
    size_t byte;
    u8 bit;
  } cases[] = {{0, 0, 0, 1}, {1, 9, 1001, 2}, {999, 7999, 999999, 0x80}, {5, 17, 5002, 2}};
  for (const Case& c : cases) {
    MessageState.SceneNumber = c.scene;
    EXPECT_EQ(IsRead(c.id, 1), 0);
    MarkRead(c.id, 0);
    // Marking again must not raise the counter, which counts newly set bits only.
    MarkRead(c.id, 0);
    EXPECT_EQ(Flat()[c.byte], c.bit) << c.scene << "/" << c.id;
    EXPECT_EQ(IsRead(c.id, 1), 1);
    EXPECT_EQ(ReadCounters.messages[c.scene], 1u);
  }
  MessageState.SceneNumber = 3;
  // A second argument of 1 counts the mark as a choice instead of a message.
  MarkRead(4, 1);
  EXPECT_EQ(ReadCounters.choices[3], 1u);
  EXPECT_EQ(ReadCounters.messages[3], 0u);
  // Marks are kept per scene.
  MessageState.SceneNumber = 4;
  EXPECT_EQ(IsRead(4, 1), 0);
}

TEST_F(ReadMarks, OutOfRangeScenesAndIdsTouchNothing) {
  MessageState.SceneNumber = 1000;
  MarkRead(0, 0);
  EXPECT_EQ(IsRead(0, 1), 0);
  // An id past the scene's 8,000 would land in the next scene's bytes.
  MessageState.SceneNumber = 2;
  // 8000 / 8 = 1000, which from scene 2 would be the first byte of scene 3.
  MarkRead(8000, 0);
  MarkRead(65535, 0);
  for (size_t i = 0; i < kFlagBytes; ++i) ASSERT_EQ(Flat()[i], 0);
  EXPECT_EQ(IsRead(8000, 1), 0);
  MessageState.SceneNumber = 3;
  EXPECT_EQ(IsRead(0, 1), 0);
  EXPECT_EQ(ReadCounters.messages[2], 0u);
}

// With 0 as its second argument IsRead reports unread in replay mode; with 1 it looks at the flag
// alone. Skipping needs AutoSkip on, the message read, no cancellation and no replay.
TEST_F(ReadMarks, ReplayModeAndTheReadSkipRule) {
  MessageState.SceneNumber = 7;
  MarkRead(12, 0);
  GameSettings.AutoSkip = 1;
  EXPECT_EQ(ReadSkipApplies(12), 1);
  EXPECT_EQ(ReadSkipApplies(13), 0);
  MessageState.readSkipCancelled = 1;
  EXPECT_EQ(ReadSkipApplies(12), 0);
  MessageState.readSkipCancelled = 0;
  ScriptVariables[kVarReplayMode] = 1;
  EXPECT_EQ(IsRead(12, 0), 0);
  EXPECT_EQ(IsRead(12, 1), 1);
  EXPECT_EQ(ReadSkipApplies(12), 0);
  MarkRead(14, 0);  // marking goes on in replay mode
  EXPECT_EQ(IsRead(14, 1), 1);
  GameSettings.AutoSkip = 0;
  ScriptVariables[kVarReplayMode] = 0;
  EXPECT_EQ(ReadSkipApplies(12), 0);
}

}  // namespace
