/*
 * Checks scripted input from text to delivery, and the key names the scripts use. The parser turns
 * lines into timed events, which are then set as the one script of the process and started at a
 * clock time. From there two readers take what is due, one for input and one for window events,
 * each with its own place in the script. Tests that set a script put an empty one back at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/host/host_input_script.h"
#include "platform/host/host_keys.h"

namespace {

TEST(HostInputScript, ParsesEveryCommandInTimeOrder) {
  const char* text =
      "# a scripted run\n"
      "200 click 640 360\n"
      "100 key Return   # comes first\n"
      "300 move 10 20\n"
      "300 down 5 6 right\n"
      "350 up 5 6 right\n"
      "400 wheel -2\n"
      "500 keydown LCtrl\n"
      "600 keyup lctrl\n"
      "\n"
      "700 close\n"
      "800 focusout\n"
      "900 focusin\n";
  std::vector<HostScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(HostParseInputScript(text, &ev, &err)) << err;
  // One line can give several events. "200 click" becomes a move and a press at 200 and a release
  // at 250; "100 key" a press at 100 and a release at 150. The list is sorted by time although the
  // click is written first, and events with equal times keep their order in the text, as the move
  // and press at 300 show.
  struct Want {
    u32 at;
    u32 kind;
  } want[] = {{100, kScriptKeyDown}, {150, kScriptKeyUp},     {200, kScriptMouseMove}, {200, kScriptButtonDown},
              {250, kScriptButtonUp}, {300, kScriptMouseMove}, {300, kScriptButtonDown}, {350, kScriptButtonUp},
              {400, kScriptWheel},   {500, kScriptKeyDown},   {600, kScriptKeyUp},     {700, kScriptClose},
              {800, kScriptFocusOut}, {900, kScriptFocusIn}};
  ASSERT_EQ(ev.size(), std::size(want));
  for (size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(ev[i].atMs, want[i].at) << i;
    EXPECT_EQ(ev[i].kind, want[i].kind) << i;
  }
  EXPECT_EQ(ev[0].key, kKeyReturn);
  // Index 3 is the press of the click, after the two key events and the move: the press carries
  // the position too.
  EXPECT_EQ(ev[3].x, 640);
  EXPECT_EQ(ev[3].y, 360);
  EXPECT_EQ(ev[6].button, 1);
  EXPECT_EQ(ev[8].wheel, -2);
  EXPECT_EQ(ev[9].key, kKeyLeftCtrl);
  EXPECT_EQ(ev[10].key, kKeyLeftCtrl);
}

TEST(HostInputScript, RejectsBadLinesNamingTheLine) {
  const char* bad[] = {
      "x key Return",        "100",           "100 key Nope",     "100 click 1",      "100 click 1 2 side",
      "100 move 1 2 left",   "100 wheel lots", "100 close now",   "-5 key A",         "100 jump",
      "100 click 1 999999999", "100 focusout 1",  "100 focusin now",
  };
  for (const char* line : bad) {
    std::vector<HostScriptEvent> ev;
    std::string err;
    // A good first line puts the bad one second, so the error must count lines and not just name
    // the first.
    std::string text = std::string("0 key A\n") + line + "\n";
    EXPECT_FALSE(HostParseInputScript(text, &ev, &err)) << line;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  }
}

TEST(HostInputScript, HandsOutDueEventsByClassFromTheStart) {
  std::vector<HostScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(HostParseInputScript("10 click 100 200\n20 close\n25 focusout\n30 key Space\n40 focusin\n", &ev, &err));
  HostInputScriptSet(ev);
  HostScriptEvent e;
  EXPECT_FALSE(HostInputScriptNextInput(5000, &e)) << "nothing before the start";
  // Event times are offsets from this start: the click at 10 ms is due at 1010, and 1009 is still
  // too early.
  HostInputScriptStart(1000);
  EXPECT_FALSE(HostInputScriptNextInput(1009, &e));
  ASSERT_TRUE(HostInputScriptNextInput(1010, &e));
  EXPECT_EQ(e.kind, kScriptMouseMove);
  ASSERT_TRUE(HostInputScriptNextInput(1010, &e));
  EXPECT_EQ(e.kind, kScriptButtonDown);
  i32 x, y;
  // The pointer follows the events handed out, so it stands at the click's position once the move
  // has been taken.
  HostInputScriptPointer(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  // The input layer never sees the window event, the pump never the input.
  ASSERT_TRUE(HostInputScriptNextInput(1100, &e));
  EXPECT_EQ(e.kind, kScriptKeyDown) << "at 30 ms, before the release of the click at 60";
  ASSERT_TRUE(HostInputScriptNextInput(1100, &e));
  EXPECT_EQ(e.kind, kScriptButtonUp);
  ASSERT_TRUE(HostInputScriptNextWindowEvent(1100, &e));
  EXPECT_EQ(e.kind, kScriptClose);
  ASSERT_TRUE(HostInputScriptNextWindowEvent(1100, &e));
  EXPECT_EQ(e.kind, kScriptFocusOut);
  ASSERT_TRUE(HostInputScriptNextWindowEvent(1100, &e));
  EXPECT_EQ(e.kind, kScriptFocusIn);
  EXPECT_FALSE(HostInputScriptNextWindowEvent(1100, &e));
  // The release of Space, at 80 ms, has not been taken; the empty script keeps it from later
  // tests.
  HostInputScriptSet({});
}

// The poller thread takes input while the main thread starts the script,
// takes window events and reads the pointer: every event arrives once, in
// order (a race here shows under ThreadSanitizer).
TEST(HostInputScript, PollerAndMainThreadShareTheScript) {
  std::vector<HostScriptEvent> ev;
  // x and y both hold the index, so x shows the order of arrival and a pointer read halfway
  // through an update would show as x differing from y.
  for (u32 i = 0; i < 2000; ++i) ev.push_back(HostScriptEvent{i, kScriptMouseMove, 0, 0, i32(i), i32(i), 0});
  ev.push_back(HostScriptEvent{2000, kScriptClose, 0, 0, 0, 0, 0});
  HostInputScriptSet(ev);
  std::atomic<bool> done{false};
  std::vector<i32> seen;
  std::thread poller([&] {
    for (;;) {
      // The flag is read before the drain, not after it. Once it is seen set, one more full drain
      // follows, so no event due by then is left behind.
      const bool last = done.load();
      HostScriptEvent e;
      while (HostInputScriptNextInput(5000, &e)) seen.push_back(e.x);
      if (last) break;
    }
  });
  // The poller may already be running and gets nothing until this call. With the start at 3000, a
  // read at 5000 reaches offset 2000, which makes the whole script due, the close included.
  HostInputScriptStart(3000);
  HostScriptEvent w;
  while (!HostInputScriptNextWindowEvent(5000, &w)) {
    i32 x, y;
    HostInputScriptPointer(&x, &y);
    EXPECT_EQ(x, y);
  }
  done = true;
  // Only the poller touches seen until this join, so the vector needs no lock.
  poller.join();
  ASSERT_EQ(seen.size(), 2000u);
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i32(i));
  HostInputScriptSet({});
}

// Names match in either case and give keyboard scan codes; an empty or unknown name gives 0, which
// callers can take as "no key".
TEST(HostKeys, NamesAndScanCodes) {
  struct Case {
    const char* name;
    u8 key;
  } cases[] = {{"a", 0x1E}, {"Z", 0x2C}, {"c", kKeyC}, {"1", 0x02}, {"0", kKey0}, {"f5", kKeyF5},
               {"Up", kKeyUp}, {"RETURN", kKeyReturn}, {"Esc", kKeyEscape}, {"rctrl", kKeyRightCtrl},
               {"PageDown", kKeyPageDown}, {"", 0}, {"F13", 0}, {"Ü", 0}};
  for (const Case& c : cases) EXPECT_EQ(HostKeyFromName(c.name), c.key) << c.name;
}

}  // namespace
