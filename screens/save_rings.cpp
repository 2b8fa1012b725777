// The quick-save and auto-save rings and the questions the screens ask of
// the save files: which exist, which is newest, where the rings go next.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "screens/auto_save.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "script/vm/script_file.h"
#include "state/user_settings.h"

namespace {
// The candidates' last-write times, finest first: files written within one
// second still order by the clock when the file system keeps nanoseconds.
bool LastWriteTime(const std::string& path, timespec* out) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *out = st.st_mtim;
  return true;
}
// The names in the save folder, read at once: asking the file system about
// each of a hundred slots in turn costs more than the listing. False when the
// folder cannot be listed; every slot is then looked up on its own.
bool ListSaveFolder(std::vector<std::string>* names) {
  DIR* d = SaveFolder[0] ? opendir(SaveFolder) : nullptr;
  if (!d) return false;
  while (dirent* e = readdir(d)) names->push_back(e->d_name);
  closedir(d);
  std::sort(names->begin(), names->end());
  return true;
}
int CompareTimes(const timespec& a, const timespec& b) {
  if (a.tv_sec != b.tv_sec) return a.tv_sec < b.tv_sec ? -1 : 1;
  if (a.tv_nsec != b.tv_nsec) return a.tv_nsec < b.tv_nsec ? -1 : 1;
  return 0;
}
}  // namespace

int ReadSaveHead(int slot, int isAuto, SaveHead* out) {
  *out = SaveHead{};
  std::string path = SaveFilePath(slot, isAuto);
  if (path.empty()) return 0;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  u8 head[kThumbnailHeadBytes];
  int ok = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && u64(st.st_size) >= kSaveBodyBytes &&
      u64(st.st_size) <= kSaveFileMaxBytes && HostReadAt(fd, head, sizeof head, 0)) {
    size_t thumbnail = 0;
    if (!LocateSaveBody(head, size_t(st.st_size), &thumbnail)) {
      // Only the thumbnail's head is needed to find the body; the body's head
      // is read where it lies.
      std::vector<u8> bytes(thumbnail + kSaveHeadBytes);
      std::memcpy(bytes.data(), head, thumbnail < sizeof head ? thumbnail : sizeof head);
      if (HostReadAt(fd, bytes.data() + thumbnail, kSaveHeadBytes, thumbnail))
        ok = ParseSaveHead(bytes.data(), bytes.size(), u64(st.st_size), out);
    }
  }
  close(fd);
  return ok;
}

int SaveFileExists(int slot, int isAuto) {
  std::string path = SaveFilePath(slot, isAuto);
  return !path.empty() && HostFileExists(path) ? 1 : 0;
}

int AnySaveFileExists() {
  for (int slot = 101; slot <= 105; ++slot)
    if (SaveFileExists(slot, 0)) return 1;
  for (int slot = 1; slot <= 5; ++slot)
    if (SaveFileExists(slot, 1)) return 1;
  for (int slot = 1; slot <= 90; ++slot)
    if (SaveFileExists(slot, 0)) return 1;
  return 0;
}

int ReadSaveStamp(int slot, int isAuto, u32* stamp) {
  SaveHead head;
  int ok = ReadSaveHead(slot, isAuto, &head);
  *stamp = head.stamp;
  return ok;
}

int ReadAutoSaveHeader(int slot, u32* offset, char* name17) {
  SaveHead head;
  int ok = ReadSaveHead(slot, 1, &head);
  *offset = head.scriptOffset;
  std::memcpy(name17, head.scriptName, kSavedScriptNameBytes);
  return ok;
}

i32 FindNewestSave(int quick, int isAuto) {
  // The quick ring is 101-105 only: a stray file beyond it never steers it.
  int first = 1, last = 105;
  if (isAuto) {
    last = 5;
  } else if (quick) {
    first = 101;
  }
  i32 best = -1;
  timespec bestTime{};
  u32 bestStamp = 0;
  std::vector<std::string> names;
  const bool listed = ListSaveFolder(&names);
  for (int slot = first; slot <= last; ++slot) {
    if (!IsSaveSlot(slot, isAuto)) continue;
    const std::string path = SaveFilePath(slot, isAuto);
    if (listed && !std::binary_search(names.begin(), names.end(), path.substr(path.rfind('/') + 1))) continue;
    timespec t;
    if (!LastWriteTime(path, &t)) continue;
    int order = best < 0 ? 1 : CompareTimes(t, bestTime);
    if (order < 0) continue;
    // An unreadable file keeps stamp 0 in the tie-break.
    u32 stamp = 0;
    ReadSaveStamp(slot, isAuto, &stamp);
    if (order == 0 && stamp <= bestStamp) continue;
    best = slot;
    bestTime = t;
    bestStamp = stamp;
  }
  return best;
}

int GetNextQuickSaveSlot() {
  i32 n = FindNewestSave(1, 0);
  if (n < 0 || n >= 105) return 101;
  return n + 1;
}

i32 FindNewestQuickSaveSlot() { return FindNewestSave(1, 0); }
