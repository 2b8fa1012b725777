// A slot save with its thumbnail and fsync, and the read-and-check of the
// same file, beside the floor: the same bytes written with one write and one
// fsync. The saves go to a temporary folder under /tmp, the floor's file too,
// so both wait for the same disk.
//
// The disk's waits are noisy on a shared machine: the benches that touch the
// disk run five repetitions and report the mean, median and min of them, and
// BM_SaveBesideFloor times a save and its floor one after the other in every
// iteration, so that both see the same moment's load; its ratio is the median
// of the pairs' ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/lzss.h"
#include "platform/host/host_files.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "screens/system_data.h"
#include "state/system_ui_flags.h"
#include "script/vm/script_file.h"
#include "script/vm/script_tick.h"
#include "state/user_settings.h"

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

double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Five repetitions of at least half a second each; mean, median and min.
benchmark::internal::Benchmark* OnDisk(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(0.5)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", MinOf);
}

// Argument 0: nothing in the system data changed since the last save (saves
// made one after another from the save screen, the clock held). 1: the play
// time moved, so the system data file is written again as well.
void BM_SlotSaveWithThumbnail(benchmark::State& state) {
  Scene();
  for (auto _ : state) {
    PlayTime.totalMs += u32(state.range(0));
    if (!SaveGame(1, 0)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSaveBodyBytes));
}
BENCHMARK(BM_SlotSaveWithThumbnail)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark* b) { OnDisk(b); });

// The same with a picture not seen before every time (a quick save, or an
// auto save, compresses its capture inside the save): the kept stream of the
// last thumbnail never serves.
void BM_SlotSaveWithNewThumbnail(benchmark::State& state) {
  SaveScene& scene = Scene();
  for (auto _ : state) {
    scene.thumbnail[0] ^= 1;
    PlayTime.totalMs += u32(state.range(0));
    if (!SaveGame(1, 0)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSaveBodyBytes));
}
BENCHMARK(BM_SlotSaveWithNewThumbnail)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark* b) { OnDisk(b); });

int WriteAndFsync(const std::string& path, const std::vector<u8>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

// The bytes a save writes: the slot file, and (argument 1) the system data
// file after it.
std::vector<u8> SavedBytes(bool withSystemData) {
  std::vector<u8> bytes;
  BuildSaveFile(Scene().thumbnail.data(), 0, 0, &bytes);
  if (withSystemData) {
    std::vector<u8> system = EncodeSystemData();
    bytes.insert(bytes.end(), system.begin(), system.end());
  }
  return bytes;
}

// The least a save that replaces its files safely can cost: the same bytes
// by the same plain steps (a temporary file, written and flushed, renamed
// over the old one, then one flush of the folder), one file after the other.
// Argument 0: the slot file alone; 1: the system data file before it.
void BM_PlainSafeReplace(benchmark::State& state) {
  Scene();
  std::vector<std::vector<u8>> files;
  if (state.range(0)) files.push_back(EncodeSystemData());
  files.push_back(SavedBytes(false));
  const std::string& folder = Scene().folder;
  for (auto _ : state) {
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string target = folder + "/plain" + std::to_string(i), tmp = target + ".new";
      if (!WriteAndFsync(tmp, files[i]) || rename(tmp.c_str(), target.c_str()) != 0) state.SkipWithError("write failed");
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) state.SkipWithError("folder flush failed");
    if (dir >= 0) close(dir);
  }
}
BENCHMARK(BM_PlainSafeReplace)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark* b) { OnDisk(b); });

// A save and its floor in turn, each timed on its own; the reported time is
// the save's. Counters: the medians of both (ms) and of their ratio.
void BM_SaveBesideFloor(benchmark::State& state) {
  Scene();
  const std::vector<u8> bytes = SavedBytes(state.range(0) != 0);
  const std::string floor = Scene().folder + "/floor";
  std::vector<double> saves, floors, ratios;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    PlayTime.totalMs += u32(state.range(0));
    Clock::time_point t0 = Clock::now();
    if (!SaveGame(1, 0)) state.SkipWithError("save failed");
    Clock::time_point t1 = Clock::now();
    // Neither pays for freeing an older file: the save lets go of the one it
    // replaced behind it, and the floor writes a new file, the last removed
    // beforehand.
    HostWaitForReplacedFiles();
    unlink(floor.c_str());
    Clock::time_point t2 = Clock::now();
    if (!WriteAndFsync(floor, bytes)) state.SkipWithError("write failed");
    Clock::time_point t3 = Clock::now();
    const double save = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double fl = std::chrono::duration<double, std::milli>(t3 - t2).count();
    state.SetIterationTime(save / 1000);
    saves.push_back(save);
    floors.push_back(fl);
    ratios.push_back(save / fl);
  }
  state.counters["save_ms"] = MedianOf(saves);
  state.counters["floor_ms"] = MedianOf(floors);
  state.counters["ratio"] = MedianOf(ratios);
}
BENCHMARK(BM_SaveBesideFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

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
BENCHMARK(BM_SlotFileBuildAndWrite)->Apply([](benchmark::internal::Benchmark* b) { OnDisk(b); });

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

// The floor: the same bytes, one write, one fsync. Argument 0: the slot
// file's bytes; 1: the slot file's and the system data file's, as one file.
void BM_OneWriteAndFsync(benchmark::State& state) {
  Scene();
  const std::vector<u8> bytes = SavedBytes(state.range(0) != 0);
  const std::string path = Scene().folder + "/floor";
  for (auto _ : state)
    if (!WriteAndFsync(path, bytes)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_OneWriteAndFsync)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark* b) { OnDisk(b); });

}  // namespace
