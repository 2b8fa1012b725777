#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/sjis.h"

namespace {

std::string MakeTree() {
  char tmpl[] = "/tmp/kelt-files-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  HostMakeDirs(dir + "/Data/Sub");
  const char x = 'x';
  EXPECT_TRUE(HostWriteFileAtomic(dir + "/Data/Sub/File.ARC", &x, 1));
  return dir;
}

TEST(HostResolvePath, CaseInsensitiveAndConfined) {
  std::string base = MakeTree();
  struct Case {
    const char* name;
    const char* expected;  // relative to base; nullptr: refused
  } cases[] = {
      {"data\\sub\\file.arc", "/Data/Sub/File.ARC"},
      {"DATA/SUB/FILE.ARC", "/Data/Sub/File.ARC"},
      {"Data\\Sub\\new.txt", "/Data/Sub/new.txt"},
      {"data\\..\\data\\sub\\file.arc", "/Data/Sub/File.ARC"},
      {"..\\etc\\passwd", nullptr},
      {"data\\..\\..\\x", nullptr},
      {"\\etc\\passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"c:\\x", nullptr},
      {"missing\\file", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string got = HostResolvePath(base, c.name);
    if (c.expected)
      EXPECT_EQ(got, base + c.expected) << c.name;
    else
      EXPECT_EQ(got, "") << c.name;
  }
}

TEST(HostResolvePath, LinksThatLeadOutAreRefused) {
  std::string base = MakeTree();
  char outside[] = "/tmp/kelt-outside-XXXXXX";
  ASSERT_NE(mkdtemp(outside), nullptr);
  ASSERT_EQ(symlink(outside, (base + "/Data/Away").c_str()), 0);
  // Neither an existing name behind the link nor a new file to be made there.
  const char x = 'x';
  ASSERT_TRUE(HostWriteFileAtomic(std::string(outside) + "/there.txt", &x, 1));
  EXPECT_EQ(HostResolvePath(base, "data\\away\\there.txt"), "");
  EXPECT_EQ(HostResolvePath(base, "data\\away\\new.txt"), "");
  EXPECT_EQ(HostResolvePath(base, "data\\away"), "");
  EXPECT_EQ(HostResolvePath(base, "data\\sub\\new.txt"), base + "/Data/Sub/new.txt");
}

TEST(HostWriteFileAtomic, FailedWriteKeepsOldFile) {
  std::string base = MakeTree();
  std::string path = base + "/keep.bin";
  ASSERT_TRUE(HostWriteFileAtomic(path, "old", 3));
  // A target whose folder is gone cannot be written; nothing else changes.
  EXPECT_FALSE(HostWriteFileAtomic(base + "/nofolder/x.bin", "new", 3));
  std::vector<u8> data;
  ASSERT_TRUE(HostReadFile(path, &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "old");
}

TEST(Sjis, CopyCutsOnCharacterBoundary) {
  // "あい" is 82 A0 82 A2 in CP932; a 4-byte buffer holds one character and the NUL.
  const char text[] = "\x82\xa0\x82\xa2";
  char buf[4];
  EXPECT_EQ(SjisCopyBounded(buf, sizeof buf, text), 2u);
  EXPECT_STREQ(buf, "\x82\xa0");
  EXPECT_EQ(SjisToUtf8(text), "\xe3\x81\x82\xe3\x81\x84");
  EXPECT_EQ(Utf8ToSjis("\xe3\x81\x82\xe3\x81\x84"), text);
  // A trail byte of 0x5C is not a backslash: "ソ" is 83 5C.
  EXPECT_EQ(SjisToUtf8("\x83\x5c"), "\xe3\x82\xbd");
}

}  // namespace
