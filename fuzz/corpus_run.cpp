// Runs a fuzz target over the files it is given (folders: every file in
// them, in name order) the way the fuzzer runs its seed corpus: the empty
// input first, then each file once, each in a buffer of exactly its size so
// that the address checker sees a read past its end. The sanitizer build of
// the tests runs every target over its seeds with it; finding new inputs is
// the fuzzer's own work (scripts/fuzz).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
#if KELT_FUZZ_HAS_INIT
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
#endif

namespace {

bool RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size() ? bytes.size() : 1]);
  std::memcpy(data.get(), bytes.data(), bytes.size());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#if KELT_FUZZ_HAS_INIT
  LLVMFuzzerInitialize(&argc, &argv);
#endif
  const uint8_t none = 0;
  LLVMFuzzerTestOneInput(&none, 0);
  int runs = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argv[i], ec)) {
      for (const auto& e : std::filesystem::directory_iterator(argv[i], ec))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(argv[i]);
    }
    if (ec) {
      fprintf(stderr, "cannot list %s\n", argv[i]);
      ok = false;
    }
    for (const auto& f : files) {
      ok &= RunFile(f);
      ++runs;
    }
  }
  printf("%d inputs run\n", runs);
  return ok ? 0 : 1;
}
