#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "screens/save_blocks.h"
#include "screens/save_format.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "support/temp_xdg.h"

namespace {

// The dump of a save made by the game's own writer names its script and
// chapter and lists every block; a file the game would refuse says why and
// ends with 1.
TEST(SaveDump, ListsTheBlocksAndRefusesWhatALoadWould) {
  TempXdgHome home;
  std::strcpy(ScriptState.name, "morning");
  ScriptState.ip = 77;
  std::strcpy(ChapterTitle, "Chapter-one");
  std::vector<u8> thumbnail(kThumbnailPixelBytes, 0x20), file;
  BuildSaveFile(thumbnail.data(), 1234, 0, &file);
  const std::string good = home.root() + "/save003.x", bad = home.root() + "/save004.x";
  ASSERT_TRUE(HostWriteFileAtomic(good, file.data(), file.size()));
  file[file.size() - kSaveBodyBytes + FindSaveBlock("Backlog")->offset + 6] = 0x01;  // count 65536
  ASSERT_TRUE(HostWriteFileAtomic(bad, file.data(), file.size()));

  auto run = [&](const std::string& path, int* status) {
    std::string out;
    FILE* p = popen(("'" KELT_SAVE_DUMP_EXE "' '" + path + "' 2>&1").c_str(), "r");
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    *status = pclose(p);
    return out;
  };
  int status = -1;
  std::string out = run(good, &status);
  EXPECT_EQ(status, 0) << out;
  for (const char* want : {"morning at 77", "Chapter-one", "stamp       1234", "156x87", "StagePlane6", "ChapterTitle"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  for (int i = 0; i < kSaveBlockCount; ++i) EXPECT_NE(out.find(kSaveBlocks[i].name), std::string::npos);
  out = run(bad, &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("backlog count above 256"), std::string::npos) << out;
  out = run(home.root() + "/missing", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
