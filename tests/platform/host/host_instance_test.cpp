#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_instance.h"
#include "support/temp_xdg.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// flock locks belong to the open file, so a second open in this process
// stands for a second copy of the program.
TEST(HostInstance, SecondHolderIsRefusedAndAsksTheFirst) {
  TempXdgHome home;
  char tmpl[] = "/tmp/kelt-inst-XXXXXX";
  const std::string runtime = mkdtemp(tmpl);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ASSERT_EQ(HostAcquireInstance("TestTitle"), kInstanceFirst);
  EXPECT_TRUE(Exists(home.data() + "/TestTitle.lock")) << "the lock lies beside the saves";
  EXPECT_FALSE(Exists(runtime + "/TestTitle.lock"));
  EXPECT_EQ(HostAcquireInstance("TestTitle"), kInstanceOther);
  EXPECT_TRUE(HostAskOtherInstanceToRaise("TestTitle"));
  EXPECT_EQ(HostPollInstanceRequests(), 1);
  EXPECT_EQ(HostPollInstanceRequests(), 0);
  HostReleaseInstance();
  DIR* d = opendir(runtime.c_str());
  int left = 0;
  while (dirent* e = d ? readdir(d) : nullptr) left += e->d_name[0] != '.';
  if (d) closedir(d);
  EXPECT_EQ(left, 0) << "the socket goes with the lock";
  EXPECT_FALSE(HostAskOtherInstanceToRaise("TestTitle"));
  ASSERT_EQ(HostAcquireInstance("TestTitle"), kInstanceFirst) << "a released lock can be taken again";
  HostReleaseInstance();
  unsetenv("XDG_RUNTIME_DIR");
}

// Copies over the same saves meet one lock whatever runtime folders they
// have (one given, one left to the private folder under /tmp), and the later
// one still reaches the first's socket; with no data folder to make, the
// settings' folder holds the lock.
TEST(HostInstance, CopiesWithDifferentRuntimeFoldersMeetOneLock) {
  TempXdgHome home;
  char tmpl[] = "/tmp/kelt-inst-XXXXXX";
  const std::string runtime = mkdtemp(tmpl);
  const struct {
    const char* what;
    bool dataUsable;
  } cases[] = {{"the data folder", true}, {"the settings' folder", false}};
  for (const auto& c : cases) {
    if (!c.dataUsable) setenv("XDG_DATA_HOME", "/proc/no-such-data-folder", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_EQ(HostAcquireInstance("TestTitle"), kInstanceFirst) << c.what;
    EXPECT_TRUE(Exists((c.dataUsable ? home.data() : home.config()) + "/TestTitle.lock")) << c.what;
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(HostAcquireInstance("TestTitle"), kInstanceOther) << c.what;
    EXPECT_TRUE(HostAskOtherInstanceToRaise("TestTitle")) << c.what;
    EXPECT_EQ(HostPollInstanceRequests(), 1) << c.what;
    HostReleaseInstance();
  }
  setenv("XDG_DATA_HOME", home.data().c_str(), 1);
}

}  // namespace
