/*
 * Looks up fixed names, and up to 16 names listed from the input itself, in an archive made of the
 * fuzz bytes; an entry found must lie within the input.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_stream.h"
#include "platform/files/arc_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArcStream s;
  if (!OpenFuzzStream(data, size, &s)) return 0;
  std::vector<std::string> names = {"A.ZEL", "b.ogg", "noext", "", "x.y.zel", "LONGNAME1234.abc"};
  std::vector<ArcListedEntry> listed;
  std::string error;
  if (ArcReadDirectory(data, size, &listed, &error)) {
    for (size_t i = 0; i < listed.size() && i < 16; ++i) names.push_back(listed[i].name);
  }
  for (const std::string& n : names) {
    u32 entrySize = 0, offset = 0;
    // The sum is taken in 64 bits, as a large offset plus size could wrap in 32 and pass.
    if (ArcFindEntry(s.file, size, n.c_str(), &entrySize, &offset) && u64(offset) + entrySize > size) abort();
  }
  ArcCloseEntry(&s);
  return 0;
}
