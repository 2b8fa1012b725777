#include "screens/system_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/byte_order.h"
#include "platform/host/host_files.h"
#include "state/user_settings.h"
#include "state/keyword_flags.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

int SystemDataUnreadable;

namespace {
constexpr int kGlobalVariableCount = kScriptVariableCount - kLocalVariableCount;
static_assert(kSystemDataVariablesAt + 2 * kGlobalVariableCount == kSystemDataReadFlagsAt);
static_assert(kSystemDataReadFlagsAt + sizeof ReadFlags == kSystemDataMessageCountsAt);
static_assert(kSystemDataMessageCountsAt + 4 * kReadFlagScenes == kSystemDataChoiceCountsAt);
static_assert(kSystemDataChoiceCountsAt + 4 * kReadFlagScenes == kSystemDataKeywordsAt);
static_assert(kSystemDataKeywordsAt + kKeywordCount == kSystemDataBytes);

// The file read at start-up was shorter than the layout: the first write
// keeps it aside (as an unreadable one) before the whole file replaces it.
bool SystemDataWasShort = false;

std::string SystemDataPath() { return SaveFolder[0] ? std::string(SaveFolder) + "/save000" : std::string(); }

// What the file holds as far as this run knows: the bytes read from it or
// last written to it, and the file they are in. A save that changed nothing
// in them (several saves from one visit to the save screen, the clock held)
// then leaves the megabyte as it is instead of writing it again.
struct SystemDataFile {
  bool known = false;
  std::vector<u8> bytes;
  struct stat st {};
};
SystemDataFile OnDisk;
std::vector<u8> Staged;  // the bytes staged and not yet committed

// The same file, not touched since: a file replaced, removed or written by
// someone else shows another inode, size, or change time.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Every byte of the layout is written below: a buffer of the right size is
// not cleared first.
void EncodeInto(std::vector<u8>* out) {
  if (out->size() != kSystemDataBytes) out->assign(kSystemDataBytes, 0);
  u8* p = out->data();
  PutU32(p + kSystemDataPlayTimeAt, PlayTime.totalMs);
  for (int i = 0; i < kGlobalVariableCount; ++i) {
    u16 v = ScriptVariables[kLocalVariableCount + i];
    p[kSystemDataVariablesAt + 2 * i] = u8(v);
    p[kSystemDataVariablesAt + 2 * i + 1] = u8(v >> 8);
  }
  memcpy(p + kSystemDataReadFlagsAt, ReadFlags, sizeof ReadFlags);
  for (int s = 0; s < kReadFlagScenes; ++s) {
    PutU32(p + kSystemDataMessageCountsAt + 4 * s, ReadCounters.messages[s]);
    PutU32(p + kSystemDataChoiceCountsAt + 4 * s, ReadCounters.choices[s]);
  }
  memcpy(p + kSystemDataKeywordsAt, KeywordReadFlags, kKeywordCount);
}
}  // namespace

std::vector<u8> EncodeSystemData() {
  std::vector<u8> out;
  EncodeInto(&out);
  return out;
}

void DecodeSystemData(const u8* p, size_t size) {
  // Each field is taken only when the file holds all of it.
  auto holds = [size](size_t at, size_t bytes) { return size >= at + bytes; };
  if (holds(kSystemDataPlayTimeAt, 4)) PlayTime.totalMs = GetU32(p + kSystemDataPlayTimeAt);
  if (holds(kSystemDataVariablesAt, 2 * kGlobalVariableCount)) {
    for (int i = 0; i < kGlobalVariableCount; ++i)
      ScriptVariables[kLocalVariableCount + i] =
          u16(p[kSystemDataVariablesAt + 2 * i] | p[kSystemDataVariablesAt + 2 * i + 1] << 8);
  }
  if (holds(kSystemDataReadFlagsAt, sizeof ReadFlags)) memcpy(ReadFlags, p + kSystemDataReadFlagsAt, sizeof ReadFlags);
  if (holds(kSystemDataMessageCountsAt, 4 * kReadFlagScenes)) {
    for (int s = 0; s < kReadFlagScenes; ++s) ReadCounters.messages[s] = GetU32(p + kSystemDataMessageCountsAt + 4 * s);
  }
  if (holds(kSystemDataChoiceCountsAt, 4 * kReadFlagScenes)) {
    for (int s = 0; s < kReadFlagScenes; ++s) ReadCounters.choices[s] = GetU32(p + kSystemDataChoiceCountsAt + 4 * s);
  }
  if (holds(kSystemDataKeywordsAt, kKeywordCount)) {
    // A keyword is never met (0), met (1) or read (2).
    for (int k = 0; k < kKeywordCount; ++k) {
      u8 v = p[kSystemDataKeywordsAt + k];
      KeywordReadFlags[k] = v > 2 ? 2 : v;
    }
  }
}

int ReadSystemData() {
  SystemDataUnreadable = 0;
  SystemDataWasShort = false;
  OnDisk.known = false;
  std::string path = SystemDataPath();
  if (path.empty()) return 0;
  int err = 0;
  FILE* f = HostOpenReadStream(path, &err);
  if (f) {
    std::vector<u8> bytes(kSystemDataBytes);
    size_t got = fread(bytes.data(), 1, bytes.size(), f);
    if (ferror(f)) err = errno ? errno : EIO;
    struct stat st;
    const bool whole = err == 0 && fstat(fileno(f), &st) == 0 && u64(st.st_size) == kSystemDataBytes &&
                       got == kSystemDataBytes;
    fclose(f);
    if (err == 0) {
      DecodeSystemData(bytes.data(), got);
      SystemDataWasShort = got < kSystemDataBytes;
      if (whole) {
        OnDisk.bytes = std::move(bytes);
        OnDisk.st = st;
        OnDisk.known = true;
      }
      return 1;
    }
  }
  // Absent is the first run; anything else is the player's data that this
  // run cannot see, and must not be replaced by a cleared copy.
  if (err != ENOENT) {
    SystemDataUnreadable = 1;
    fprintf(stderr, "keltivane: cannot read the system data file %s (%s); play time and read marks start empty, the file is kept\n",
            path.c_str(), strerror(err));
  }
  return 0;
}

int StageSystemData(HostStagedFile* out) {
  std::string path = SystemDataPath();
  if (path.empty()) return 0;
  // A file this run could not read, or read only in part, is kept aside
  // before the whole file replaces it.
  if (SystemDataUnreadable || SystemDataWasShort) {
    // A name not taken yet, so that an earlier copy kept aside stays too.
    std::string aside = path + ".bak";
    struct stat st;
    for (int n = 1; n < 100 && lstat(aside.c_str(), &st) == 0; ++n) aside = path + ".bak" + std::to_string(n);
    if (rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
      fprintf(stderr, "keltivane: cannot keep %s aside as %s (%s); it is not overwritten\n", path.c_str(),
              aside.c_str(), strerror(errno));
      return 0;
    }
    fprintf(stderr, "keltivane: the earlier system data file was kept as %s\n", aside.c_str());
    SystemDataUnreadable = 0;
    SystemDataWasShort = false;
    OnDisk.known = false;
  }
  EncodeInto(&Staged);
  struct stat st;
  if (OnDisk.known && Staged == OnDisk.bytes && stat(path.c_str(), &st) == 0 && SameFile(st, OnDisk.st)) return 2;
  return HostStageFile(path, Staged.data(), Staged.size(), out) ? 1 : 0;
}

void SystemDataCommitted(const HostStagedFile& file) {
  // Nothing staged, or not committed: the file stands as it was.
  if (!file.committed) return;
  struct stat st;
  OnDisk.known = false;
  if (stat(file.target.c_str(), &st) != 0) return;  // the next save writes again
  OnDisk.bytes.swap(Staged);
  OnDisk.st = st;
  OnDisk.known = true;
}

int WriteSystemData() {
  HostStagedFile file;
  const int staged = StageSystemData(&file);
  if (staged != 1) return staged ? 1 : 0;
  const int ok = HostCommitStagedFiles(&file, 1) ? 1 : 0;
  SystemDataCommitted(file);
  return ok;
}
