#include "screens/system_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "state/user_settings.h"
#include "state/keyword_flags.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "support/temp_xdg.h"

namespace {

class SystemData : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    snprintf(SaveFolder, sizeof SaveFolder, "%s", home_.root().c_str());
  }
  void TearDown() override {
    Clear();
    SaveFolder[0] = 0;
  }
  static void Clear() {
    PlayTime.totalMs = 0;
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    memset(ReadFlags, 0, sizeof ReadFlags);
    memset(&ReadCounters, 0, sizeof ReadCounters);
    memset(KeywordReadFlags, 0, sizeof KeywordReadFlags);
  }
  std::string Path() const { return home_.root() + "/save000"; }
  TempXdgHome home_;
};

TEST_F(SystemData, WritesTheFixedLayoutAndReadsItBack) {
  PlayTime.totalMs = 0x01020304;
  ScriptVariables[999] = 7;  // a play-through variable: not kept here
  ScriptVariables[1000] = 0xBEEF;
  ScriptVariables[2999] = 0x1234;
  const int n = 77;  // message 77 of scene 3 read
  ReadFlags[3][n / 8] |= u8(1u << (n & 7));
  ReadCounters.messages[3] = 1;
  ReadCounters.choices[999] = 0xA0B0C0D0;
  KeywordReadFlags[256] = 2;
  ASSERT_EQ(WriteSystemData(), 1);

  std::vector<u8> bytes;
  ASSERT_TRUE(HostReadFile(Path(), &bytes));
  ASSERT_EQ(bytes.size(), 1012261u);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[4], 0xEF);
  EXPECT_EQ(bytes[5], 0xBE);
  EXPECT_EQ(bytes[4 + 2 * 1999], 0x34);
  EXPECT_EQ(bytes[4004 + 3000 + n / 8], u8(1u << (n & 7)));
  EXPECT_EQ(bytes[1004004 + 4 * 3], 1);
  EXPECT_EQ(bytes[1008004 + 4 * 999 + 3], 0xA0);
  EXPECT_EQ(bytes[1012260], 2);

  Clear();
  ASSERT_EQ(ReadSystemData(), 1);
  EXPECT_EQ(PlayTime.totalMs, 0x01020304u);
  EXPECT_EQ(ScriptVariables[999], 0);
  EXPECT_EQ(ScriptVariables[1000], 0xBEEF);
  EXPECT_EQ(ScriptVariables[2999], 0x1234);
  EXPECT_EQ(ReadFlags[3][n / 8], u8(1u << (n & 7)));
  EXPECT_EQ(ReadCounters.choices[999], 0xA0B0C0D0u);
  EXPECT_EQ(KeywordReadFlags[256], 2);
}

TEST_F(SystemData, MissingShortAndOddFilesLoseNothing) {
  EXPECT_EQ(ReadSystemData(), 0) << "the first run";
  EXPECT_EQ(ScriptVariables[1000], 0);

  // A file cut inside the read flags: the play time and variables are taken,
  // the cut field and everything after it keep their cleared values.
  std::vector<u8> bytes(kSystemDataReadFlagsAt + 10, 0xFF);
  ASSERT_TRUE(HostWriteFileAtomic(Path(), bytes.data(), bytes.size()));
  ASSERT_EQ(ReadSystemData(), 1);
  EXPECT_EQ(PlayTime.totalMs, 0xFFFFFFFFu);
  EXPECT_EQ(ScriptVariables[2000], 0xFFFF);
  EXPECT_EQ(ReadFlags[0][0], 0);
  EXPECT_EQ(KeywordReadFlags[0], 0);
  // Written back whole, with the short file kept aside once.
  ASSERT_EQ(WriteSystemData(), 1);
  std::vector<u8> now, aside;
  ASSERT_TRUE(HostReadFile(Path(), &now));
  EXPECT_EQ(now.size(), kSystemDataBytes);
  ASSERT_TRUE(HostReadFile(Path() + ".bak", &aside));
  EXPECT_TRUE(aside == bytes);
  ASSERT_EQ(WriteSystemData(), 1);
  ASSERT_TRUE(HostReadFile(Path() + ".bak", &aside));
  EXPECT_TRUE(aside == bytes) << "the whole file never replaces the one kept aside";

  // Keyword values past "read" are taken as read; bytes past the layout are ignored.
  Clear();
  bytes.assign(kSystemDataBytes + 100, 0);
  bytes[kSystemDataKeywordsAt + 5] = 200;
  bytes[kSystemDataKeywordsAt + 6] = 1;
  ASSERT_TRUE(HostWriteFileAtomic(Path(), bytes.data(), bytes.size()));
  ASSERT_EQ(ReadSystemData(), 1);
  EXPECT_EQ(KeywordReadFlags[5], 2);
  EXPECT_EQ(KeywordReadFlags[6], 1);

  // Without a save folder nothing is read or written.
  SaveFolder[0] = 0;
  EXPECT_EQ(WriteSystemData(), 0);
  EXPECT_EQ(ReadSystemData(), 0);
}

// A file that is there but cannot be read is the player's data, not a first
// run: the start says so, and nothing cleared ever takes its place.
TEST_F(SystemData, UnreadableFileIsKeptAsideNeverOverwritten) {
  struct Case {
    const char* what;
    bool (*make)(const std::string& path);
  } cases[] = {
      {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
      {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
      {"unreadable", [](const std::string& p) {
         // Only meaningful where permissions bind the tester.
         return geteuid() != 0 && HostWriteFileAtomic(p, "x", 1) && chmod(p.c_str(), 0) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rmdir((Path() + ".bak").c_str());
    unlink((Path() + ".bak").c_str());
    rmdir(Path().c_str());
    unlink(Path().c_str());
    if (!c.make(Path())) continue;
    struct stat before;
    ASSERT_EQ(lstat(Path().c_str(), &before), 0);
    PlayTime.totalMs = 7;
    EXPECT_EQ(ReadSystemData(), 0);  // returns at once, even for a FIFO
    EXPECT_EQ(SystemDataUnreadable, 1);
    EXPECT_EQ(WriteSystemData(), 1);
    struct stat aside;
    ASSERT_EQ(lstat((Path() + ".bak").c_str(), &aside), 0);
    EXPECT_EQ(aside.st_ino, before.st_ino) << "the unreadable file is the one kept";
    std::vector<u8> now;
    ASSERT_TRUE(HostReadFile(Path(), &now));
    EXPECT_EQ(now.size(), kSystemDataBytes);
    EXPECT_EQ(SystemDataUnreadable, 0);
  }
  // An absent file is the first run: nothing is marked or kept aside.
  unlink(Path().c_str());
  EXPECT_EQ(ReadSystemData(), 0);
  EXPECT_EQ(SystemDataUnreadable, 0);
}

// A write that would put the same bytes into the same file leaves it alone;
// any change, in the game or to the file behind its back, writes it again.
TEST_F(SystemData, UnchangedBytesAreNotWrittenAgainAnyChangeIs) {
  auto inode = [this] {
    struct stat st{};
    return stat(Path().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  auto playTimeOnDisk = [this] {
    std::vector<u8> bytes;
    return HostReadFile(Path(), &bytes) && bytes.size() == kSystemDataBytes ? bytes[0] : -1;
  };
  PlayTime.totalMs = 5;
  ASSERT_EQ(WriteSystemData(), 1);
  // A rewrite would make a new file while the old one still stands.
  ino_t first = inode();
  ASSERT_EQ(WriteSystemData(), 1);
  EXPECT_EQ(inode(), first) << "nothing changed: not written";

  PlayTime.totalMs = 6;
  ASSERT_EQ(WriteSystemData(), 1);
  EXPECT_EQ(playTimeOnDisk(), 6);

  ASSERT_EQ(unlink(Path().c_str()), 0);
  ASSERT_EQ(WriteSystemData(), 1);
  EXPECT_EQ(playTimeOnDisk(), 6) << "a removed file is written again";

  std::vector<u8> other(kSystemDataBytes, 0);
  ASSERT_TRUE(HostWriteFileAtomic(Path(), other.data(), other.size()));
  ASSERT_EQ(WriteSystemData(), 1);
  EXPECT_EQ(playTimeOnDisk(), 6) << "a file replaced by other bytes is written again";

  // A file read at the start that holds what the game would write stays.
  Clear();
  ASSERT_EQ(ReadSystemData(), 1);
  first = inode();
  ASSERT_EQ(WriteSystemData(), 1);
  EXPECT_EQ(inode(), first);
}

}  // namespace
