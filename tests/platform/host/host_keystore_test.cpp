/*
 * Runs the key store against a temporary settings folder. A test opens a key by its backslash
 * path, sets or queries values on the handle, and closes it; the result of HostCloseKey tells
 * whether the changes reached the key's text file. The tests then look from both sides, through a
 * fresh handle and through the file's own text, inode or link. TempXdgHome comes first in each
 * test, because the paths built afterwards start from its folders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/host_keystore.h"
#include "platform/host/sjis.h"
#include "support/temp_xdg.h"

namespace {

std::vector<u8> Bytes(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

// A failed query is reported under the value's name but does not stop the test; the caller then
// compares whatever is in data, which starts empty.
std::vector<u8> Query(HostKey* key, const char* name, u32* type) {
  std::vector<u8> data;
  EXPECT_TRUE(HostQueryValue(key, name, type, &data)) << name;
  return data;
}

TEST(HostKeyStore, MissingKeyAndCreation) {
  TempXdgHome home;
  // Without the create flag a missing key gives null, and null is an ordinary answer here, not an
  // error.
  EXPECT_EQ(HostOpenKey("software\\Vantrel\\Keltivane", false), nullptr);
  HostKey* key = HostOpenKey("software\\Vantrel\\Keltivane", true);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(HostCloseKey(key));
  // Each part of the key path becomes a folder below the settings folder, and the last part is the
  // file itself.
  std::string file = home.config() + "/software/Vantrel/Keltivane";
  EXPECT_EQ(HostKeyFilePath("software\\Vantrel\\Keltivane"), file);
  // A key that was created and closed without any value still has a file.
  EXPECT_EQ(access(file.c_str(), R_OK), 0);
  // Key names ignore case, as the folders found on the way do.
  key = HostOpenKey("SOFTWARE\\vantrel\\KELTIVANE", false);
  ASSERT_NE(key, nullptr);
  HostCloseKey(key);
  EXPECT_EQ(HostKeyFilePath("SOFTWARE\\vantrel\\KELTIVANE"), file);
  // Creation is asked for, so only the name can be the cause of refusal: an empty path, an empty
  // part, or a part that is a dot or two dots. Such parts would otherwise let a key name walk out
  // of its folder.
  for (const char* bad : {"", "software\\..\\x", "software\\\\x", "software\\.", "\\"}) {
    EXPECT_EQ(HostOpenKey(bad, true), nullptr) << bad;
  }
}

TEST(HostKeyStore, ValuesOfEveryTypeSurviveReopening) {
  TempXdgHome home;
  std::string sjis = Utf8ToSjis("ＭＳ ゴシック");
  // The terminating NUL counts as part of a string value, so it is included in the size passed and
  // expected back.
  sjis.push_back(0);
  // Bytes with no UTF-8 form, a lone lead byte, controls, the escape
  // character itself and an embedded NUL.
  std::string odd = std::string("a\\b\x81\x20\xff\r\n\t=") + '\0' + "z";
  odd.push_back(0);
  const u8 binary[] = {0, 1, 0xfe, 0xff, '\n'};
  // Low byte first: these four bytes are 0x12345678, which the file shows in decimal as 305419896.
  const u8 dword[] = {0x78, 0x56, 0x34, 0x12};
  // A string stored without its NUL must come back as the same two bytes, with no terminator
  // added.
  const u8 strNoNul[] = {'a', 'b'};

  HostKey* key = HostOpenKey("software\\Test", true);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(HostSetValue(key, "FontName", kKeyTypeString, sjis.data(), sjis.size()));
  EXPECT_TRUE(HostSetValue(key, "Odd", kKeyTypeString, odd.data(), odd.size()));
  EXPECT_TRUE(HostSetValue(key, "Bin", kKeyTypeBinary, binary, sizeof binary));
  // A null pointer is accepted when the size is zero, and the value exists afterwards with no
  // bytes.
  EXPECT_TRUE(HostSetValue(key, "Empty", kKeyTypeBinary, nullptr, 0));
  EXPECT_TRUE(HostSetValue(key, "Num", kKeyTypeDword, dword, 4));
  EXPECT_TRUE(HostSetValue(key, "NoNul", kKeyTypeString, strNoNul, 2));
  // A type number other than the three named ones used above must also return unchanged with its
  // bytes.
  EXPECT_TRUE(HostSetValue(key, "Other", 7, binary, 3));
  // The name holds the file's own separator and escape characters, so a line written without
  // escaping would be split at the wrong place.
  EXPECT_TRUE(HostSetValue(key, "we=ird\\name", kKeyTypeDword, dword, 4));
  // A dword takes exactly four bytes; the query for this name after reopening shows that the
  // refused call stored nothing.
  EXPECT_FALSE(HostSetValue(key, "Short", kKeyTypeDword, dword, 3));
  EXPECT_TRUE(HostCloseKey(key));

  key = HostOpenKey("software\\Test", false);
  ASSERT_NE(key, nullptr);
  u32 type = 0;
  EXPECT_EQ(Query(key, "fontname", &type), Bytes(sjis));
  EXPECT_EQ(type, kKeyTypeString);
  EXPECT_EQ(Query(key, "Odd", &type), Bytes(odd));
  EXPECT_EQ(Query(key, "Bin", &type), std::vector<u8>(binary, binary + 5));
  EXPECT_EQ(type, kKeyTypeBinary);
  EXPECT_TRUE(Query(key, "Empty", &type).empty());
  EXPECT_EQ(Query(key, "Num", &type), std::vector<u8>(dword, dword + 4));
  EXPECT_EQ(type, kKeyTypeDword);
  EXPECT_EQ(Query(key, "NoNul", &type), std::vector<u8>(strNoNul, strNoNul + 2));
  EXPECT_EQ(type, kKeyTypeString);
  EXPECT_EQ(Query(key, "Other", &type), std::vector<u8>(binary, binary + 3));
  EXPECT_EQ(type, 7u);
  EXPECT_EQ(Query(key, "WE=IRD\\NAME", &type), std::vector<u8>(dword, dword + 4));
  EXPECT_FALSE(HostQueryValue(key, "Short", &type, nullptr));
  HostCloseKey(key);

  // The file stays readable for a person editing it.
  std::string text = ReadTextFile(home.config() + "/software/Test");
  EXPECT_NE(text.find("FontName=str:ＭＳ ゴシック\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Num=dword:305419896\n"), std::string::npos) << text;
  // Binary values are written as two lowercase digits a byte with nothing between them: 0, 1,
  // 0xfe, 0xff, 10 becomes 0001feff0a.
  EXPECT_NE(text.find("Bin=hex:0001feff0a\n"), std::string::npos) << text;
}

TEST(HostKeyStore, ReadsHandEditedFiles) {
  TempXdgHome home;
  // Line endings are mixed on purpose and the last line has none. Malformed lines stand among good
  // ones, so a reader that stopped at the first bad line would lose the later values.
  WriteTextFile(home.config() + "/software/Vantrel/Keltivane",
                "; comment\r\n"
                "# another\n"
                "\n"
                "InstallDir=str:/opt/game dir\r\n"
                "MsgSpeed=dword:0x3\n"
                "broken line\n"
                "Bad=dword:12x\n"
                "Bad2=hex:0g\n"
                "Bad3=str:trailing\\\n"
                "WndPos=hex:0a 00 00 00, 14 00 00 00\n"
                "msgspeed=dword:4\n"
                "Kana=str:ﾃｽﾄ\\x81\n"
                "Last=dword:7");
  HostKey* key = HostOpenKey("software\\Vantrel\\Keltivane", false);
  ASSERT_NE(key, nullptr);
  u32 type;
  // The file's text has no terminator, yet the value read from it ends in one; the carriage return
  // of that line is not part of it.
  std::vector<u8> dir = Bytes("/opt/game dir");
  dir.push_back(0);
  EXPECT_EQ(Query(key, "InstallDir", &type), dir);
  EXPECT_EQ(Query(key, "MsgSpeed", &type), (std::vector<u8>{4, 0, 0, 0}));  // the later line wins
  // Spaces and commas between hex digits are skipped, so the line gives eight bytes: 10 and 20 as
  // two little-endian dwords.
  EXPECT_EQ(Query(key, "WndPos", &type), (std::vector<u8>{10, 0, 0, 0, 20, 0, 0, 0}));
  // Each half-width kana is one byte in Shift-JIS, here c3 bd c4; the escape then gives the raw
  // byte 81, and the terminator follows.
  EXPECT_EQ(Query(key, "Kana", &type), (std::vector<u8>{0xc3, 0xbd, 0xc4, 0x81, 0}));
  EXPECT_EQ(Query(key, "Last", &type), (std::vector<u8>{7, 0, 0, 0}));
  // These fail for a stray letter after the number, a digit that is not hex, a backslash with
  // nothing after it, and a missing equals sign. Each counts as absent, not as a partial value.
  for (const char* name : {"Bad", "Bad2", "Bad3", "broken line"}) {
    EXPECT_FALSE(HostQueryValue(key, name, &type, nullptr)) << name;
  }
  HostCloseKey(key);
}

TEST(HostKeyStore, TwoOpenKeysKeepEachOthersWrites) {
  TempXdgHome home;
  const u8 one[] = {1, 0, 0, 0}, two[] = {2, 0, 0, 0};
  HostKey* a = HostOpenKey("software\\K", true);
  HostKey* b = HostOpenKey("software\\K", true);
  HostSetValue(a, "A", kKeyTypeDword, one, 4);
  HostSetValue(b, "B", kKeyTypeDword, two, 4);
  EXPECT_TRUE(HostCloseKey(b));
  // This handle was opened before B reached the file. Its close has to add A to what the file
  // holds now; writing back only what it knew at opening would drop B.
  EXPECT_TRUE(HostCloseKey(a));
  HostKey* k = HostOpenKey("software\\K", false);
  u32 type;
  EXPECT_EQ(Query(k, "A", &type), std::vector<u8>(one, one + 4));
  EXPECT_EQ(Query(k, "B", &type), std::vector<u8>(two, two + 4));
  HostCloseKey(k);
}

// Settings saved as they already are (the start-up dialog's, every start)
// leave the file as it is: not even its inode changes.
TEST(HostKeyStore, UnchangedValuesAreNotWrittenAgain) {
  TempXdgHome home;
  const std::string file = home.config() + "/software/K";
  // Sets one value and closes; the inode of the key's file afterwards.
  auto setAndClose = [&](const char* name, u32 value) {
    const u8 bytes[4] = {u8(value), 0, 0, 0};
    HostKey* key = HostOpenKey("software\\K", true);
    HostSetValue(key, name, kKeyTypeDword, bytes, 4);
    EXPECT_TRUE(HostCloseKey(key));
    struct stat st {};
    EXPECT_EQ(stat(file.c_str(), &st), 0);
    return st.st_ino;
  };
  const ino_t first = setAndClose("A", 1);
  EXPECT_EQ(setAndClose("a", 1), first) << "the same value, by any case of its name";
  // The new file is made while the old one still exists, so the two cannot share an inode number.
  EXPECT_NE(setAndClose("A", 2), first) << "a changed value is written";
}

TEST(HostKeyStore, FailedWriteLeavesTheOldFileWhole) {
  TempXdgHome home;
  const u8 one[] = {1, 0, 0, 0}, two[] = {2, 0, 0, 0};
  HostKey* key = HostOpenKey("software\\K", true);
  HostSetValue(key, "A", kKeyTypeDword, one, 4);
  ASSERT_TRUE(HostCloseKey(key));
  std::string file = home.config() + "/software/K";
  std::string before = ReadTextFile(file);

  // The temporary file the write goes through cannot be made when a folder
  // already has its name (this holds even for root, unlike permissions).
  ASSERT_EQ(mkdir((file + ".tmp" + std::to_string(getpid())).c_str(), 0755), 0);
  key = HostOpenKey("software\\K", false);
  HostSetValue(key, "A", kKeyTypeDword, two, 4);
  HostSetValue(key, "B", kKeyTypeDword, two, 4);
  // The failure comes out at the close, so a caller that ignores this result would not learn that
  // its settings were lost.
  EXPECT_FALSE(HostCloseKey(key));
  EXPECT_EQ(ReadTextFile(file), before);
  // A fresh handle reads from disk, so it shows the old A and no B, not the values set in memory.
  key = HostOpenKey("software\\K", false);
  u32 type;
  EXPECT_EQ(Query(key, "A", &type), std::vector<u8>(one, one + 4));
  EXPECT_FALSE(HostQueryValue(key, "B", &type, nullptr));
  HostCloseKey(key);
}

// Closing the game rewrites only what it changed: a hand-written value with
// an escape the store cannot read, comments, values the game never writes
// and a byte-order mark all stay byte for byte.
TEST(HostKeyStore, RewriteKeepsEveryLineItDidNotChange) {
  TempXdgHome home;
  std::string file = home.config() + "/software/Vantrel/Keltivane";
  const std::string head =
      "\xEF\xBB\xBF"
      "First=dword:3\r\n"
      "; the installer's notes\n"
      "InstallSrc=str:D:\\setup\\disc\n"
      "InstallSrc2=str:D:\\setup\\disc\n";
  // The last line has no newline, so adding a value must first end that line, or New would become
  // part of the comment.
  const std::string tail = "Unknown=hex(7):00 01\n#last";
  WriteTextFile(file, head + "MsgSpeed=dword:1\n" + tail);
  // Reopen as the game does: read, change one value, add one, close.
  HostKey* key = HostOpenKey("software\\Vantrel\\Keltivane", false);
  ASSERT_NE(key, nullptr);
  u32 type = 0;
  EXPECT_EQ(Query(key, "First", &type), (std::vector<u8>{3, 0, 0, 0})) << "the mark is not part of the name";
  const u8 four[] = {4, 0, 0, 0};
  // The lookup ignores case, but the line in the file keeps its own spelling, MsgSpeed, and its
  // place between the others.
  HostSetValue(key, "msgspeed", kKeyTypeDword, four, 4);
  HostSetValue(key, "New", kKeyTypeDword, four, 4);
  ASSERT_TRUE(HostCloseKey(key));
  EXPECT_EQ(ReadTextFile(file), head + "MsgSpeed=dword:4\n" + tail + "\nNew=dword:4\n");
}

// A dotfile manager links the key from elsewhere: it is read and written
// through the link, which stays a link.
TEST(HostKeyStore, LinkedKeyIsFollowed) {
  TempXdgHome home;
  std::string elsewhere = home.root() + "/dotfiles/Keltivane";
  WriteTextFile(elsewhere, "MsgSpeed=dword:1\n");
  // Written only so that the folder exists before the link is made in it.
  WriteTextFile(home.config() + "/software/Vantrel/placeholder", "");
  ASSERT_EQ(symlink(elsewhere.c_str(), (home.config() + "/software/Vantrel/Keltivane").c_str()), 0);
  HostKey* key = HostOpenKey("software\\Vantrel\\Keltivane", false);
  ASSERT_NE(key, nullptr);
  const u8 four[] = {4, 0, 0, 0};
  HostSetValue(key, "MsgSpeed", kKeyTypeDword, four, 4);
  ASSERT_TRUE(HostCloseKey(key));
  EXPECT_EQ(ReadTextFile(elsewhere), "MsgSpeed=dword:4\n");
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell whether a plain file
  // had replaced it.
  ASSERT_EQ(lstat((home.config() + "/software/Vantrel/Keltivane").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
