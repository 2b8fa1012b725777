/*
 * Drives the host's message queue and cursor counter through their public calls. Messages are
 * posted, peeked and dispatched to a window procedure that logs their numbers, so the queue test
 * can compare what left the queue with what reached the procedure. Queue and procedure outlive a
 * test: both message tests reset the queue first, and the one that installs a procedure takes it
 * out again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/host_cursor.h"
#include "platform/host/host_events.h"

namespace {

std::vector<u32> g_seen;
i64 RecordingProc(HostWindow*, u32 message, u64, i64) {
  g_seen.push_back(message);
  // An arbitrary nonzero result, so the later send can prove that it hands back the procedure's
  // own value.
  return 7;
}

TEST(HostEvents, QueueKeepsOrderAndQuitComesLast) {
  HostResetMessages();
  HostSetWindowProc(RecordingProc);
  HostPostMessage(nullptr, kWmMove, 0, 0);
  HostPostQuitMessage(3);
  HostPostMessage(nullptr, kWmPaint, 0, 0);
  WindowMessage m;
  ASSERT_TRUE(HostPeekMessage(&m, false));
  EXPECT_EQ(m.message, kWmMove) << "peeking does not remove";
  std::vector<u32> got;
  while (HostPeekMessage(&m, true)) {
    got.push_back(m.message);
    // Leaving before the dispatch keeps the quit message out of g_seen, though it is in got.
    if (m.message == kWmQuit) {
      EXPECT_EQ(m.wParam, 3u);
      break;
    }
    HostDispatchMessage(&m);
  }
  EXPECT_EQ(got, (std::vector<u32>{kWmMove, kWmPaint, kWmQuit}));
  EXPECT_EQ(g_seen, (std::vector<u32>{kWmMove, kWmPaint}));
  EXPECT_FALSE(HostPeekMessage(&m, false)) << "the quit message is handed out once";
  EXPECT_EQ(HostSendMessage(nullptr, kWmPaint, 0, 0), 7);
  HostSetWindowProc(nullptr);
  g_seen.clear();
}

TEST(HostEvents, SystemCloseCommandBecomesAClose) {
  HostResetMessages();
  EXPECT_EQ(HostDefWindowProc(nullptr, kWmSysCommand, kScClose, 0), 0);
  WindowMessage m;
  ASSERT_TRUE(HostPeekMessage(&m, true));
  EXPECT_EQ(m.message, kWmClose);
  EXPECT_FALSE(HostPeekMessage(&m, true));
}

TEST(HostCursor, DisplayCounterShowsWhileNotNegative) {
  // The counter starts at 0; two hides need two shows to reach 0 again, where the test also leaves
  // it.
  EXPECT_EQ(HostShowCursor(false), -1);
  EXPECT_EQ(HostShowCursor(false), -2);
  EXPECT_EQ(HostShowCursor(true), -1);
  EXPECT_EQ(HostShowCursor(true), 0);
  EXPECT_EQ(HostShowCursor(true), 1);
  EXPECT_EQ(HostShowCursor(false), 0);
}

}  // namespace
