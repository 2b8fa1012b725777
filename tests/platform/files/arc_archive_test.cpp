#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"

namespace {

std::vector<u8> Bytes(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

std::string ReadEntry(const char* archive, const char* entry, const char* folder = nullptr) {
  ArcStream s;
  ArcOpenEntry(archive, &s, entry, folder);
  if (!s.file) return "<missing>";
  std::string data(s.size, '\0');
  size_t got = s.size ? fread(data.data(), 1, s.size, s.file) : 0;
  ArcCloseEntry(&s);
  EXPECT_EQ(s.file, nullptr);
  return got == data.size() ? data : "<short>";
}

class ArcLookup : public InstallFolder {};

TEST_F(ArcLookup, FindsEntriesWhateverTheLetterCase) {
  std::vector<ArcInputEntry> entries;
  // Enough names for the halving search to take several steps.
  for (int i = 0; i < 40; ++i) entries.push_back({"PIC" + std::to_string(i) + ".ZEL", Bytes("zel" + std::to_string(i))});
  entries.push_back({"Mixed_b.Ogg", Bytes("ogg-b")});
  entries.push_back({"MIXED_A.ogg", Bytes("ogg-a")});
  entries.push_back({"noext", Bytes("bare")});
  entries.push_back({"other", Bytes("bare2")});
  entries.push_back({"z[9].dat", Bytes("bracket")});  // '[' sorts between upper and lower letters
  entries.push_back({"z_a.dat", Bytes("under")});
  WriteArchive("DATA.ARC", entries);

  struct Case {
    const char* archive;
    const char* entry;
    const char* expected;
  } cases[] = {
      {"DATA.ARC", "pic7.zel", "zel7"},
      {"data.arc", "PIC39.ZEL", "zel39"},
      {"Data.Arc", "Pic0.Zel", "zel0"},
      {"DATA.ARC", "mixed_a.OGG", "ogg-a"},
      {"DATA.ARC", "MIXED_B.ogg", "ogg-b"},
      {"DATA.ARC", "noext", "bare"},
      {"DATA.ARC", "OTHER", "bare2"},
      {"DATA.ARC", "Z[9].DAT", "bracket"},
      {"DATA.ARC", "z_A.dat", "under"},
      {"DATA.ARC", "pic40.zel", "<missing>"},
      {"DATA.ARC", "pic7.png", "<missing>"},   // no such group
      {"DATA.ARC", "pic7", "<missing>"},       // the group without extension
      {"DATA.ARC", "", "<missing>"},
      {"NONE.ARC", "pic7.zel", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadEntry(c.archive, c.entry), c.expected) << c.archive << " " << c.entry;
}

// Entries without an extension sort by "name." as the format says, so an
// archive another tool wrote in that order is searched right, and ours is
// written in it: "A-B." < "A." < "A0." ('-' 0x2D, '.' 0x2E, '0' 0x30).
TEST_F(ArcLookup, EntriesWithoutExtensionSortWithTheDot) {
  const char* order[] = {"A-B", "A", "A0"};
  std::vector<u8> arc = {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 16, 0, 0, 0};
  const u32 data = 16 + 3 * 21;
  for (u32 i = 0; i < 3; ++i) {
    std::vector<u8> e(21, 0);
    memcpy(e.data(), order[i], strlen(order[i]));
    e[13] = 1;
    e[17] = u8(data + i);
    arc.insert(arc.end(), e.begin(), e.end());
  }
  arc.push_back('x');
  arc.push_back('y');
  arc.push_back('z');
  WriteFile("ORDER.ARC", arc);
  EXPECT_EQ(ReadEntry("ORDER.ARC", "a-b"), "x");
  EXPECT_EQ(ReadEntry("ORDER.ARC", "A"), "y");
  EXPECT_EQ(ReadEntry("ORDER.ARC", "a0"), "z");
  EXPECT_EQ(ReadEntry("ORDER.ARC", "A."), "y") << "the dot may be given";

  std::vector<u8> built;
  std::string error;
  ASSERT_TRUE(ArcBuild({{"A0", Bytes("z")}, {"A", Bytes("y")}, {"A-B", Bytes("x")}}, &built, &error)) << error;
  std::vector<ArcListedEntry> listed;
  ASSERT_TRUE(ArcReadDirectory(built.data(), built.size(), &listed, &error)) << error;
  ASSERT_EQ(listed.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(listed[size_t(i)].name, order[i]) << "the writer sorts the same way";
}

// Something other than a file where an archive should be is missing, at once
// (a FIFO would otherwise block the start for ever).
TEST_F(ArcLookup, NonFilesInPlaceOfAnArchiveAreMissing) {
  ASSERT_EQ(mkfifo((dir_ + "/FIFO.ARC").c_str(), 0600), 0);
  ASSERT_TRUE(HostMakeDir(dir_ + "/DIR.ARC"));
  ASSERT_EQ(mkfifo((dir_ + "/loose.zel").c_str(), 0600), 0);
  EXPECT_EQ(ReadEntry("FIFO.ARC", "a.zel"), "<missing>");
  EXPECT_EQ(ReadEntry("DIR.ARC", "a.zel"), "<missing>");
  EXPECT_EQ(ReadEntry(nullptr, "loose.zel"), "<missing>");
}

TEST_F(ArcLookup, GroupWithoutEntriesIsMissing) {
  // One group "ZEL" that claims no entries and points its table far away.
  std::vector<u8> arc = {1, 0, 0, 0, 'Z', 'E', 'L', 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  WriteFile("EMPTY.ARC", arc);
  EXPECT_EQ(ReadEntry("EMPTY.ARC", "a.zel"), "<missing>");
}

TEST_F(ArcLookup, FolderWithOrWithoutTrailingSeparator) {
  HostMakeDirs(dir_ + "/Second");
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(ArcBuild({{"A.TXT", Bytes("second")}}, &bytes, &error));
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/Second/S.ARC", bytes.data(), bytes.size()));
  for (std::string folder : {dir_ + "/Second", dir_ + "/Second/", dir_ + "/Second\\"})
    EXPECT_EQ(ReadEntry("s.arc", "a.txt", folder.c_str()), "second") << folder;
  // A loose file is relative to the current folder; the folder does not apply.
  WriteFile("loose.txt", Bytes("loose!"));
  EXPECT_EQ(ReadEntry(nullptr, "LOOSE.TXT", (dir_ + "/Second").c_str()), "loose!");
  EXPECT_EQ(ReadEntry(nullptr, "..\\outside.txt"), "<missing>");
}

TEST_F(ArcLookup, InstalledArchivesByFolderSetting) {
  HostMakeDirs(dir_ + "/src");
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(ArcBuild({{"V.OGG", Bytes("from-src")}}, &bytes, &error));
  ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/src/VOICE.ARC", bytes.data(), bytes.size()));
  WriteArchive("VOICE.ARC", {{"V.OGG", Bytes("from-dir")}});
  snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s/src", dir_.c_str());
  for (int useInstallDir : {0, 1}) {
    u32 size = 0;
    FILE* f = OpenInstalledArchiveEntry("voice.arc", "v.ogg", &size, useInstallDir);
    ASSERT_NE(f, nullptr);
    std::string got(size, '\0');
    EXPECT_EQ(fread(got.data(), 1, size, f), size);
    fclose(f);
    EXPECT_EQ(got, useInstallDir ? "from-dir" : "from-src");
  }
  GameSettings.InstallSrc[0] = 0;
  u32 size = 0;
  EXPECT_EQ(OpenInstalledArchiveEntry("voice.arc", "v.ogg", &size, 0), nullptr);
}

TEST_F(ArcLookup, LyingArchivesAreRefused) {
  std::vector<u8> good;
  std::string error;
  ASSERT_TRUE(ArcBuild({{"A.ZEL", Bytes("aaaa")}, {"B.ZEL", Bytes("bbbb")}}, &good, &error));
  // Layout: count, one group record (12), two entries (21 each), data.
  struct Case {
    const char* what;
    size_t at;
    std::vector<u8> patch;  // empty: cut the file at `at`
    const char* entry = "a.zel";
  } cases[] = {
      // The reader walks the group records until a short read.
      {"huge group count", 0, {0xFF, 0xFF, 0xFF, 0xFF}, "a.xyz"},
      {"table past the end", 12, {0xF0, 0xFF, 0, 0}},
      {"entry count past the end", 8, {0xFF, 0xFF, 0xFF, 0x0F}},
      {"data size past the end", 16 + 13, {0xFF, 0xFF, 0, 0}},
      {"data offset past the end", 16 + 17, {0xF0, 0xFF, 0xFF, 0xFF}},
      {"cut in the group records", 10, {}},
      {"cut in the table", 30, {}},
      {"cut in the data", good.size() - 6, {}},
  };
  for (const Case& c : cases) {
    std::vector<u8> bad = good;
    if (c.patch.empty()) bad.resize(c.at);
    else std::copy(c.patch.begin(), c.patch.end(), bad.begin() + long(c.at));
    WriteFile("BAD.ARC", bad);
    EXPECT_EQ(ReadEntry("BAD.ARC", c.entry), "<missing>") << c.what;
  }
  // Names that fill their fields without a NUL are bounded by the field.
  std::vector<u8> full = good;
  for (int i = 0; i < 13; ++i) full[16 + i] = 'A';
  for (int i = 0; i < 4; ++i) full[4 + i] = 'Z';
  WriteFile("FULL.ARC", full);
  EXPECT_EQ(ReadEntry("FULL.ARC", "AAAAAAAAAAAAA.ZZZZ"), "aaaa");
}

}  // namespace
