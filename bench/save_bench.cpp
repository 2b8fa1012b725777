// A slot save with its thumbnail and fsync, and the read-and-check of the
// same file, beside the floor: the same bytes written with one write and one
// fsync. The saves go to a temporary folder under /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/lzss.h"
#include "platform/host/host_files.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "screens/system_ui_flags.h"
#include "script/vm/script_file.h"
#include "shell/user_settings.h"

namespace {

struct SaveScene {
  std::string folder;
  std::vector<u8> thumbnail;
  SaveScene() {
    char dir[] = "/tmp/kelt-save-bench-XXXXXX";
    folder = mkdtemp(dir) ? dir : "/tmp";
    std::snprintf(SaveFolder, sizeof SaveFolder, "%s", folder.c_str());
    std::snprintf(SaveExtension, sizeof SaveExtension, "bench");
    std::strcpy(ScriptState.name, "START");
    ScriptState.buffer = static_cast<u8*>(std::calloc(64, 1));
    ScriptState.bodySize = 64;
    // A picture-like thumbnail: smooth gradients compress as real scenes do.
    thumbnail.resize(kThumbnailPixelBytes);
    for (size_t i = 0; i < thumbnail.size(); ++i) thumbnail[i] = u8((i % 156) + (i / 156) % 87);
    ThumbnailPixels = thumbnail.data();
    SystemUiFlags.ThumbnailValid = 1;
  }
};

SaveScene& Scene() {
  static SaveScene scene;
  return scene;
}

void BM_SlotSaveWithThumbnail(benchmark::State& state) {
  Scene();
  for (auto _ : state)
    if (!SaveGame(1, 0)) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() * int64_t(kSaveBodyBytes));
}
BENCHMARK(BM_SlotSaveWithThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// The slot file alone, as SaveGame writes it after the system data file.
void BM_SlotFileBuildAndWrite(benchmark::State& state) {
  Scene();
  const std::string path = SaveFilePath(2, 0);
  std::vector<u8> bytes;
  for (auto _ : state) {
    BuildSaveFile(Scene().thumbnail.data(), 0, 0, &bytes);
    if (!HostWriteFileAtomic(path, bytes.data(), bytes.size())) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SlotFileBuildAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SlotFileBuild(benchmark::State& state) {
  Scene();
  std::vector<u8> bytes;
  for (auto _ : state) BuildSaveFile(Scene().thumbnail.data(), 0, 0, &bytes);
}
BENCHMARK(BM_SlotFileBuild)->Unit(benchmark::kMillisecond);

// The thumbnail's compression alone: the smooth picture above, and one with
// the grain of a dark, noisy scene (few distinct bytes, many short repeats).
void BM_ThumbnailCompress(benchmark::State& state) {
  std::vector<u8> pixels = Scene().thumbnail;
  if (state.range(0) == 1) {
    u32 seed = 7;
    for (u8& p : pixels) {
      seed = seed * 1664525u + 1013904223u;
      p = u8(8 + (seed >> 29));
    }
  }
  std::vector<u8> out;
  for (auto _ : state) {
    out.clear();
    LzssEncode(pixels.data(), pixels.size(), &out);
  }
  state.counters["ratio"] = double(out.size()) / double(pixels.size());
}
BENCHMARK(BM_ThumbnailCompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SlotFileReadAndCheck(benchmark::State& state) {
  Scene();
  SaveGame(1, 0);
  const std::string path = SaveFilePath(1, 0);
  for (auto _ : state) {
    std::vector<u8> file;
    size_t thumbnail = 0;
    if (!HostReadFile(path, &file, kSaveFileMaxBytes) || LocateSaveBody(file.data(), file.size(), &thumbnail) ||
        CheckSaveBody(file.data() + thumbnail))
      state.SkipWithError("load failed");
    ReadSaveBody(file.data() + thumbnail);
  }
}
BENCHMARK(BM_SlotFileReadAndCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same bytes, one write, one fsync.
void BM_OneWriteAndFsync(benchmark::State& state) {
  Scene();
  std::vector<u8> bytes;
  BuildSaveFile(Scene().thumbnail.data(), 0, 0, &bytes);
  const std::string path = Scene().folder + "/floor";
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || fsync(fd) != 0)
      state.SkipWithError("write failed");
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_OneWriteAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
