#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "screens/save_blocks.h"
#include "screens/save_format.h"
#include "script/vm/script_assembler.h"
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
  ScriptState.ip = 0;
  // The game folder, with the script the save names.
  std::vector<std::string> errors, warnings;
  const std::vector<u8> zsr = AssembleScriptFile("  msg 1, 0, 0, \"morning%K\"\n", &errors, &warnings);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_TRUE(HostWriteFileAtomic(home.root() + "/morning.zsr", zsr.data(), zsr.size()));
  std::strcpy(ChapterTitle, "Chapter-one");
  std::vector<u8> thumbnail(kThumbnailPixelBytes, 0x20), file;
  BuildSaveFile(thumbnail.data(), 1234, 0, &file);
  const std::string good = home.root() + "/save003.x", bad = home.root() + "/save004.x";
  const std::string noScript = home.root() + "/save005.x", outside = home.root() + "/save006.x";
  ASSERT_TRUE(HostWriteFileAtomic(good, file.data(), file.size()));
  const size_t body = file.size() - kSaveBodyBytes;
  std::vector<u8> edited = file;
  std::memcpy(&edited[body + 4], "evening", 8);
  ASSERT_TRUE(HostWriteFileAtomic(noScript, edited.data(), edited.size()));
  edited = file;
  edited[body + 22] = 0x7f;  // the position far past the script's end
  ASSERT_TRUE(HostWriteFileAtomic(outside, edited.data(), edited.size()));
  file[body + FindSaveBlock("Backlog")->offset + 6] = 0x01;  // count 65536
  ASSERT_TRUE(HostWriteFileAtomic(bad, file.data(), file.size()));

  auto run = [&](const std::string& path, int* status) {
    std::string out;
    FILE* p = popen(("'" KELT_SAVE_DUMP_EXE "' '" + path + "' '" + home.root() + "' 2>&1").c_str(), "r");
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    *status = pclose(p);
    return out;
  };
  int status = -1;
  std::string out = run(good, &status);
  EXPECT_EQ(status, 0) << out;
  for (const char* want : {"morning at 0", "Chapter-one", "stamp       1234", "156x87", "StagePlane6", "ChapterTitle"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  for (int i = 0; i < kSaveBlockCount; ++i) EXPECT_NE(out.find(kSaveBlocks[i].name), std::string::npos);
  out = run(bad, &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("backlog count above 256"), std::string::npos) << out;
  out = run(home.root() + "/missing", &status);
  EXPECT_NE(status, 0);
  // The rest of the load's check: the script the save names, and its place in it.
  for (const auto& [path, why] : {std::pair{noScript, "script it names cannot be read"},
                                  std::pair{outside, "position lies outside the script"}}) {
    out = run(path, &status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find(why), std::string::npos) << out;
  }
}

}  // namespace
