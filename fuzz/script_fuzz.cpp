// Loads random bytes as a script body and runs it for a bounded number of
// records and frames, with a driven clock. Also disassembles and reassembles
// the body, which must give the same bytes back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "script/vm/script_interpreter.h"
#include "screens/game_tick.h"

namespace {
std::string Dir() {
  static std::string dir = [] {
    // Every input is written as two script files: a memory file system,
    // where there is one, keeps the disk out of the run.
    char shm[] = "/dev/shm/script_fuzz_XXXXXX";
    char tmpl[] = "/tmp/script_fuzz_XXXXXX";
    const char* d = mkdtemp(shm);
    if (!d) d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  std::string dir = Dir();
  std::vector<u8> body(data, data + size);
  std::string text = DisassembleScript(body.data(), u32(body.size()));
  ScriptAsmResult again = AssembleScript(text);
  if (!again.ok || again.body != body) std::abort();

  std::vector<u8> file = MakeScriptFile(body);
  // A plain write: the atomic writer's flush to disk would dominate the run.
  for (const char* name : {"/fz.zsr", "/fy.zsr"}) {
    FILE* f = std::fopen((dir + name).c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  ScriptCallStack = ScriptCallStackBlock{};
  QuitRequested = 0;
  ScriptRecordLimit = 2000;
  HostClockDrive(0xFFFFF000u);
  // Scripts load from the current folder; libFuzzer's own paths are relative
  // to the folder it started in, so go back before returning.
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  if (!LoadScript("fz")) {
    std::filesystem::current_path(home);
    return 0;
  }
  u32 now = HostTimeMs();
  for (int frame = 0; frame < 30 && ScriptState.buffer; ++frame) {
    TickGameState(15, now);
    RunScript(now, 0);
    now += 40;
  }
  UnloadScript();
  std::filesystem::current_path(home);
  return 0;
}
