// What the save and load page reads of a save file: the summary lines, the
// thumbnail held to exactly the picture a save writes, the ellipsis cut, and
// page 9's ring lists.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "state/message_state.h"
#include "platform/files/arc_archive.h"
#include "platform/files/lzss.h"
#include "platform/files/png_file.h"
#include "platform/host/host_files.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "screens/save_load_screen.h"
#include "screens/save_summary.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "support/temp_xdg.h"

namespace {

TEST(TruncateWithEllipsis, CutsLongLinesOnCharacterBoundaries) {
  const std::string a29(29, 'a');
  const struct {
    std::string in, out;
  } cases[] = {
      {std::string(31, 'x'), std::string(31, 'x')},
      {std::string(32, 'x'), std::string(32, 'x')},
      {std::string(33, 'x'), std::string(30, 'x') + "\x81\x63"},
      {std::string(40, 'x'), std::string(30, 'x') + "\x81\x63"},
      // A double-byte character over bytes 29-30 is left out whole.
      {a29 + "\x82\xa0" + std::string(5, 'b'), a29 + "\x81\x63"},
      // One that ends at byte 30 stays.
      {std::string(28, 'a') + "\x82\xa0" + std::string(5, 'b'), std::string(28, 'a') + "\x82\xa0\x81\x63"},
  };
  for (const auto& c : cases) {
    std::vector<char> buf(c.in.begin(), c.in.end());
    buf.push_back('\0');
    TruncateWithEllipsis(buf.data());
    EXPECT_EQ(std::string(buf.data()), c.out) << c.in.size() << " bytes";
  }
}

TEST(RingLists, NewestFirstWrappingWithinTheRing) {
  i32 autos[5], quicks[5];
  FillRingLists(2, 101, autos, quicks);
  EXPECT_EQ(std::vector<i32>(autos, autos + 5), (std::vector<i32>{2, 1, 5, 4, 3}));
  EXPECT_EQ(std::vector<i32>(quicks, quicks + 5), (std::vector<i32>{101, 105, 104, 103, 102}));
  FillRingLists(-1, -1, autos, quicks);
  EXPECT_EQ(std::vector<i32>(autos, autos + 5), (std::vector<i32>{0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<i32>(quicks, quicks + 5), (std::vector<i32>{999, 999, 999, 999, 999}));
}

std::vector<std::string> Lines(const SlotSummary& s) {
  char lines[2][kSummaryLineBytes];
  const int n = SummaryLines(s, lines);
  return std::vector<std::string>(lines, lines + n);
}

SlotSummary MessageSummary(const std::string& text) {
  SlotSummary s{};
  s.hasSummary = 1;
  std::memcpy(s.text, text.data(), std::min(text.size(), sizeof s.text - 1));
  return s;
}

TEST(SummaryLines, MessagesSplitAtBreaksAndLongLinesGoOn) {
  const std::string b52(52, 'b');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"first\\nsecond\\nthird", {"first", "second"}},
      // Over 52 bytes: cut at 52, the next line goes on from there.
      {b52 + "cd\\nnext", {std::string(30, 'b') + "\x81\x63", "cd"}},
      // "\x95\x5c" is one character whose trail byte is a backslash: no break.
      {"\x95\x5cnx\\ny", {"\x95\x5cnx", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(MessageSummary(c.text)), c.lines) << c.text;
}

// Save files made as the game makes them, from the game state.
class SaveEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&MessageState, 0, sizeof MessageState);
    std::memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
    std::strcpy(ScriptState.name, "morning");
    ScriptState.ip = 0;
    path_ = home_.data() + "/save003.x";
    ASSERT_TRUE(HostMakeDirs(home_.data()));
    // The script the saves name, where a load would look for it.
    std::vector<std::string> errors, warnings;
    const std::vector<u8> script = AssembleScriptFile("  msg 1, 0, 0, \"morning%K\"\n", &errors, &warnings);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_TRUE(HostWriteFileAtomic(home_.data() + "/morning.zsr", script.data(), script.size()));
    SetCurrentFolder(home_.data().c_str());
  }
  void TearDown() override { SetCurrentFolder(nullptr); }
  std::vector<u8> Build(bool thumbnail) {
    std::vector<u8> planes(kThumbnailPixelBytes);
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = u8(i * 7);
    std::vector<u8> file;
    BuildSaveFile(thumbnail ? planes.data() : nullptr, 1, 1, &file);
    return file;
  }
  SaveEntryState Read(const std::vector<u8>& file) {
    EXPECT_TRUE(HostWriteFileAtomic(path_, file.data(), file.size()));
    thumbnail_.assign(kThumbnailPixelBytes, 0);
    return ReadSaveEntry(path_, &summary_, thumbnail_.data(), &hasThumbnail_);
  }
  TempXdgHome home_;
  std::string path_;
  SlotSummary summary_{};
  std::vector<u8> thumbnail_;
  u32 hasThumbnail_ = 0;
};

TEST_F(SaveEntries, MessageWithNameAndText) {
  MessageState.waiting = 1;
  MessageState.hasName = 1;
  std::strcpy(MessageState.name, "Mina");
  std::strcpy(MessageState.text, "Good morning.\\nThe bell rang.");
  ASSERT_EQ(Read(Build(true)), kSaveEntryShown);
  EXPECT_EQ(hasThumbnail_, 1u);
  EXPECT_EQ(thumbnail_[100], u8(700));
  EXPECT_EQ(summary_.hasSummary, 1u);
  EXPECT_EQ(summary_.isChoice, 0u);
  EXPECT_STREQ(summary_.name, "Mina");
  EXPECT_EQ(Lines(summary_), (std::vector<std::string>{"Good morning.", "The bell rang."}));
}

TEST_F(SaveEntries, ChoicesWithTheFirstDisabledNumberTheOthersFromOne) {
  ChoiceMenu.open = 1;
  ChoiceMenu.count = 3;
  ChoiceMenu.enabledCount = 2;
  const char* labels[3] = {"Stay home", "Walk to the hill", "Ring the bell"};
  for (int k = 0; k < 3; ++k) {
    ChoiceRecord& r = ChoiceMenu.items[k];
    r.enabled = k > 0 ? 1 : 0;
    r.kind = kChoiceJump;
    std::strcpy(r.label, labels[k]);
  }
  // Without a thumbnail the file starts with the body.
  ASSERT_EQ(Read(Build(false)), kSaveEntryShown);
  EXPECT_EQ(hasThumbnail_, 0u);
  EXPECT_EQ(summary_.isChoice, 1u);
  EXPECT_EQ(summary_.choiceCount, 3u);
  EXPECT_EQ(Lines(summary_), (std::vector<std::string>{"1.Walk to the hill", "2.Ring the bell"}));
}

TEST_F(SaveEntries, CopiesStopAtTheirFields) {
  MessageState.waiting = 1;
  MessageState.hasName = 1;
  std::memset(MessageState.name, 'n', 200);
  std::memset(MessageState.text, 't', 1000);
  ASSERT_EQ(Read(Build(true)), kSaveEntryShown);
  EXPECT_EQ(std::strlen(summary_.name), 52u);
  EXPECT_EQ(std::strlen(summary_.text), 274u);
  // A text without its end is a damaged file, never read past its field.
  std::vector<u8> file = Build(true);
  const size_t textAt = file.size() - kSaveBodyBytes + 257 + offsetof(MessageStateBlock, text);
  std::memset(&file[textAt], 'x', kMessageBytes);
  EXPECT_EQ(Read(file), kSaveEntryDamaged);
  EXPECT_EQ(summary_.hasSummary, 0u);
}

TEST_F(SaveEntries, AThumbnailHeadThatNoSaveWritesIsRefused) {
  const std::vector<u8> good = Build(true);
  struct Case {
    const char* what;
    size_t offset;
    u8 value;
  } cases[] = {
      {"width", 8, 200},
      {"height", 12, 88},
      {"stated data size", 28, 1},
  };
  for (const Case& c : cases) {
    std::vector<u8> file = good;
    file[c.offset] = c.value;
    EXPECT_EQ(Read(file), kSaveEntryDamaged) << c.what;
    EXPECT_EQ(hasThumbnail_, 0u) << c.what;
  }
  // A head that states its data size truly over pixels too few for 156x87.
  std::vector<u8> file(good.begin(), good.begin() + kThumbnailHeadBytes);
  std::vector<u8> few(1000, 9);
  LzssEncode(few.data(), few.size(), &file);
  const u32 packed = u32(file.size() - kThumbnailHeadBytes);
  for (int i = 0; i < 4; ++i) file[28 + i] = u8(packed >> (8 * i));
  file.insert(file.end(), good.end() - kSaveBodyBytes, good.end());
  // The load never decodes the picture, so the save is as good as the load
  // finds it: shown, with an empty place for its picture.
  EXPECT_EQ(Read(file), kSaveEntryShown);
  EXPECT_EQ(hasThumbnail_, 0u);
}

// The page judges a file as the load does: what the load refuses is damaged,
// whatever the page itself would need of it.
TEST_F(SaveEntries, TheLoadsOwnCheckDecides) {
  const std::vector<u8> good = Build(false);
  const size_t body = good.size() - kSaveBodyBytes;
  struct Case {
    const char* what;
    size_t offset;
    std::vector<u8> bytes;
    SaveEntryState state;
  } cases[] = {
      {"good", 0, {}, kSaveEntryShown},
      {"a block the load refuses", body + FindSaveBlock("Backlog")->offset + 6, {1}, kSaveEntryDamaged},
      {"a script that is not there", body + 4, {'n', 'o', 'o', 'n', 0}, kSaveEntryDamaged},
      {"a position outside the script", body + 21, {0xff, 0xff, 0, 0}, kSaveEntryDamaged},
  };
  for (const Case& c : cases) {
    std::vector<u8> file = good;
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + long(c.offset));
    EXPECT_EQ(Read(file), c.state) << c.what;
    size_t thumbnail = 0;
    std::vector<u8> script;
    u32 fromPatch = 0;
    EXPECT_EQ(CheckSaveFile(file, &thumbnail, &script, &fromPatch) == nullptr, c.state == kSaveEntryShown) << c.what;
  }
}

// A FIFO or a folder in a slot's place is read without waiting and shown as
// damaged; nothing at all is an empty entry.
TEST_F(SaveEntries, ASlotThatIsNoFileIsDamagedAndNeverWaitedFor) {
  const std::string fifo = home_.data() + "/save004.x", dir = home_.data() + "/save005.x";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(HostMakeDir(dir));
  for (const std::string& path : {fifo, dir}) {
    auto read = std::async(std::launch::async, [&] {
      SlotSummary summary{};
      std::vector<u8> thumbnail(kThumbnailPixelBytes);
      u32 has = 0;
      return ReadSaveEntry(path, &summary, thumbnail.data(), &has);
    });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Lets a reader stuck on the FIFO go, so that the test ends and fails.
      const int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (w >= 0) close(w);
      ADD_FAILURE() << path << " held the reader";
    }
    EXPECT_EQ(read.get(), kSaveEntryDamaged) << path;
  }
  EXPECT_EQ(ReadSaveEntry(home_.data() + "/save006.x", &summary_, thumbnail_.data(), &hasThumbnail_),
            kSaveEntryMissing);
}

TEST_F(SaveEntries, APictureBesideTheSaveNeverStandsInForItsThumbnail) {
  std::vector<u8> rgb(kThumbnailWidth * kThumbnailHeight * 3, 200);
  ASSERT_TRUE(WritePngFile(home_.data() + "/save003.png", 3, kThumbnailWidth, kThumbnailHeight, rgb.data()));
  ASSERT_EQ(Read(Build(false)), kSaveEntryShown);
  EXPECT_EQ(hasThumbnail_, 0u);
  EXPECT_EQ(ReadSaveEntry(home_.data() + "/missing.x", &summary_, thumbnail_.data(), &hasThumbnail_),
            kSaveEntryMissing);
}

}  // namespace
