#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <functional>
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
// ends with 1. Run in the game's folder, it checks the script positions the
// save holds against the scripts there.
TEST(SaveDump, ListsTheBlocksAndRefusesWhatALoadWould) {
  TempXdgHome home;
  // "morning": a 3-byte record, then 2-byte records from 3 to 77, then the end.
  std::string text = "timer_start 0\n";
  for (int i = 0; i < 37; ++i) text += "yield\n";
  text += "call \"noon\"\nyield\nend\n";
  std::vector<std::string> errors;
  const std::vector<u8> script = AssembleScriptFile(text, &errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_TRUE(HostWriteFileAtomic(home.root() + "/morning.zsr", script.data(), script.size()));
  const u32 afterCall = 77 + 6, end = afterCall + 2 + 1;
  std::strcpy(ScriptState.name, "morning");
  ScriptState.ip = 77;
  ScriptCallStack = ScriptCallStackBlock{};
  std::strcpy(ChapterTitle, "Chapter-one");
  std::vector<u8> thumbnail(kThumbnailPixelBytes, 0x20), file;
  BuildSaveFile(thumbnail.data(), 1234, 0, &file);
  const size_t body = file.size() - kSaveBodyBytes;
  const std::string good = home.root() + "/save003.x", bad = home.root() + "/save004.x";
  const std::string noScript = home.root() + "/save005.x", outside = home.root() + "/save006.x";
  ASSERT_TRUE(HostWriteFileAtomic(good, file.data(), file.size()));
  std::vector<u8> edited = file;
  std::memcpy(&edited[body + 4], "evening", 8);
  ASSERT_TRUE(HostWriteFileAtomic(noScript, edited.data(), edited.size()));
  edited = file;
  edited[body + 22] = 0x7f;  // the position far past the script's end
  ASSERT_TRUE(HostWriteFileAtomic(outside, edited.data(), edited.size()));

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
  for (const char* want : {"morning at 77", "Chapter-one", "stamp       1234", "156x87", "StagePlane6", "ChapterTitle"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  for (int i = 0; i < kSaveBlockCount; ++i) EXPECT_NE(out.find(kSaveBlocks[i].name), std::string::npos);

  auto put = [&](std::vector<u8>& f, const char* block, u32 field, u32 value) {
    for (int i = 0; i < 4; ++i) f[body + FindSaveBlock(block)->offset + field + u32(i)] = u8(value >> (8 * i));
  };
  // One frame deep: "morning" called from "morning", returning at pos.
  auto called = [&](std::vector<u8>& f, u32 pos) {
    put(f, "ScriptCallStack", 0, 1);
    put(f, "ScriptCallStack", 4 + 4, pos);
    std::memcpy(&f[body + FindSaveBlock("ScriptCallStack")->offset + 4 + 8], "morning", 8);
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<u8>&)> edit;
    const char* says;  // null: the dump accepts the file
  } cases[] = {
      {"backlog count 65536", [&](std::vector<u8>& f) { put(f, "Backlog", 4, 0x10000); }, "backlog count above 256"},
      {"position at the script's end", [&](std::vector<u8>& f) { put(f, "ScriptOffset", 0, end); }, "start of a record"},
      {"position inside a record", [&](std::vector<u8>& f) { put(f, "ScriptOffset", 0, 4); }, "start of a record"},
      {"a return after the call", [&](std::vector<u8>& f) { called(f, afterCall); }, nullptr},
      {"a return inside a record", [&](std::vector<u8>& f) { called(f, afterCall + 1); }, "return position"},
      {"a return at the script's end", [&](std::vector<u8>& f) { called(f, end); }, "return position"},
  };
  for (const Case& c : cases) {
    std::vector<u8> edited = file;
    c.edit(edited);
    ASSERT_TRUE(HostWriteFileAtomic(bad, edited.data(), edited.size()));
    out = run(bad, &status);
    if (!c.says) {
      EXPECT_EQ(status, 0) << c.what << "\n" << out;
      continue;
    }
    EXPECT_NE(status, 0) << c.what;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.what << "\n" << out;
  }
  out = run(home.root() + "/missing", &status);
  EXPECT_NE(status, 0);
  // The rest of the load's check: the script the save names, and a position
  // far past its end.
  for (const auto& [path, why] : {std::pair{noScript, "script it names cannot be read"},
                                  std::pair{outside, "not the start of a record"}}) {
    out = run(path, &status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find(why), std::string::npos) << out;
  }
}

}  // namespace
