// The host's input side on real SDL events: presses are latched between reads.
#include "platform/host/host_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Opens the input side afresh for each test and feeds it through SDL's own event queue. The reads
// in SetUp throw their results away: presses are latched until read, so one left by an earlier
// test would otherwise show up in this one.
class HostInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostInputUseSynthetic(0);
    ASSERT_EQ(HostInputOpen(), 1);
    u8 keys[256];
    HostReadKeyboard(keys);  // drop whatever an earlier test left
    HostMouseState m;
    HostReadMouse(&m);
  }
  void TearDown() override { HostInputClose(); }

  static void Push(Uint32 type, SDL_Scancode sc) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    // SDL copies the event into its queue, so a local one is enough.
    SDL_PushEvent(&e);
  }
  static void PushButton(Uint32 type, Uint8 button) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
};

TEST_F(HostInputTest, KeyDownAndUpBetweenReadsIsSeenOnce) {
  Push(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  Push(SDL_KEYUP, SDL_SCANCODE_RETURN);
  Push(SDL_KEYDOWN, SDL_SCANCODE_UP);  // stays down
  u8 keys[256];
  ASSERT_EQ(HostReadKeyboard(keys), 1);
  // Return is already up again, but its press is reported for this one read; Up is still held and
  // stays at 0x80 in the next read as well.
  EXPECT_EQ(keys[0x1C], 0x80);
  EXPECT_EQ(keys[0xC8], 0x80);
  ASSERT_EQ(HostReadKeyboard(keys), 1);
  EXPECT_EQ(keys[0x1C], 0);
  EXPECT_EQ(keys[0xC8], 0x80);
  Push(SDL_KEYUP, SDL_SCANCODE_UP);
  ASSERT_EQ(HostReadKeyboard(keys), 1);
  EXPECT_EQ(keys[0xC8], 0);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(HostInputTest, MouseButtonsMapToTheGameOrderAndLatch) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
  HostMouseState m;
  ASSERT_EQ(HostReadMouse(&m), 1);
  EXPECT_EQ(m.buttons[0], 0);
  // SDL numbers the middle button 2 and the right one 3, while here the right button is index 1
  // and the middle one index 2.
  EXPECT_EQ(m.buttons[1], 0x80);
  EXPECT_EQ(m.buttons[2], 0x80);
  ASSERT_EQ(HostReadMouse(&m), 1);
  EXPECT_EQ(m.buttons[1], 0);
  EXPECT_EQ(m.buttons[2], 0x80);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(HostAxis, SixtyPercentDeadZoneThenTheWholeRange) {
  struct Case {
    int raw;
    i32 range;
  };
  // 19660 is 60% of 32767 and still gives 0. The rest is stretched over the whole range: 26214
  // lies 6554 into the remaining 13107, about half, hence 500. The negative side reaches one
  // further, to -32768, yet must end at -1000.
  const Case cases[] = {{0, 0},         {19660, 0},    {-19660, 0},  {26214, 500},
                        {-26214, -500}, {32767, 1000}, {-32768, -1000}};
  for (const Case& c : cases) EXPECT_EQ(HostAxisToRange(c.raw), c.range) << c.raw;
}

}  // namespace
