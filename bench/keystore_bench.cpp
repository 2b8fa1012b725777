// Opening a settings key that holds many values: the lookups behind reading
// them must stay linear in the number of values (a hand-grown key of 60,000
// values once added seconds to the start).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_keystore.h"

namespace {

void BM_OpenKeyOfManyValues(benchmark::State& state) {
  char tmpl[] = "/tmp/kelt-keybench-XXXXXX";
  const std::string root = mkdtemp(tmpl);
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += "Value" + std::to_string(i) + "=dword:" + std::to_string(i) + "\n";
  HostMakeDirs(root + "/software");
  HostWriteFileAtomic(root + "/software/Bench", text.data(), text.size());
  for (auto _ : state) {
    HostKey* key = HostOpenKey("software\\Bench", false);
    benchmark::DoNotOptimize(key);
    HostCloseKey(key);
  }
  state.SetComplexityN(state.range(0));
  std::string cmd = "rm -rf '" + root + "'";
  if (system(cmd.c_str()) != 0) state.SkipWithError("cleanup failed");
}
BENCHMARK(BM_OpenKeyOfManyValues)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();

}  // namespace
