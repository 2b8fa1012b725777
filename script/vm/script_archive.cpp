// The script loader's one contact with the archive reader.
#include <cstdio>

#include "platform/files/arc_archive.h"
#include "script/vm/script_file.h"

bool ReadScriptArchiveEntry(const char* archive, const char* entryName, std::vector<u8>* out) {
  u32 size = 0;
  FILE* f = OpenInstalledArchiveEntry(archive, entryName, &size, 1);
  if (!f) return false;
  // The size is checked before the resize, so an oversized entry is refused without allocating for
  // it. An empty entry succeeds, and a short read clears the partly filled vector.
  bool ok = size <= kMaxScriptBodyBytes + kScriptTrailerBytes;
  if (ok) {
    out->resize(size);
    ok = size == 0 || std::fread(out->data(), 1, size, f) == size;
  }
  std::fclose(f);
  if (!ok) out->clear();
  return ok;
}
