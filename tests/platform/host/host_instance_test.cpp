#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_instance.h"
#include "support/temp_xdg.h"

namespace {

TEST(HostInstance, SecondHolderIsRefusedAndAsksTheFirst) {
  char tmpl[] = "/tmp/kelt-inst-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  ASSERT_EQ(HostAcquireInstance("TestTitle"), kInstanceFirst);
  struct stat st;
  EXPECT_EQ(stat((dir + "/TestTitle.lock").c_str(), &st), 0);
  // flock locks belong to the open file, so a second open in this process
  // stands for a second copy of the program.
  EXPECT_EQ(HostAcquireInstance("TestTitle"), kInstanceOther);
  EXPECT_TRUE(HostAskOtherInstanceToRaise("TestTitle"));
  EXPECT_EQ(HostPollInstanceRequests(), 1);
  EXPECT_EQ(HostPollInstanceRequests(), 0);
  HostReleaseInstance();
  EXPECT_NE(stat((dir + "/TestTitle.sock").c_str(), &st), 0) << "the socket goes with the lock";
  EXPECT_FALSE(HostAskOtherInstanceToRaise("TestTitle"));
  ASSERT_EQ(HostAcquireInstance("TestTitle"), kInstanceFirst) << "a released lock can be taken again";
  HostReleaseInstance();
  unsetenv("XDG_RUNTIME_DIR");
}

// No runtime folder to hold the lock: the config folder holds it, and a
// second copy is still refused.
TEST(HostInstance, FallsBackToTheConfigFolder) {
  TempXdgHome home;
  setenv("XDG_RUNTIME_DIR", "/proc/no-such-runtime-folder", 1);
  ASSERT_EQ(HostAcquireInstance("TestTitle"), kInstanceFirst);
  struct stat st;
  EXPECT_EQ(stat((home.config() + "/TestTitle.lock").c_str(), &st), 0);
  EXPECT_EQ(HostAcquireInstance("TestTitle"), kInstanceOther);
  EXPECT_TRUE(HostAskOtherInstanceToRaise("TestTitle"));
  EXPECT_EQ(HostPollInstanceRequests(), 1);
  HostReleaseInstance();
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
