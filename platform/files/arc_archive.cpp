#include "platform/files/arc_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/files/byte_order.h"
#include "platform/host/host_files.h"
#include "state/user_settings_data.h"

namespace {

std::string CurrentFolderPath;

char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool ExtEqualNoCase(const char* a, size_t aLen, const char* b, size_t bLen) {
  if (aLen != bLen) return false;
  for (size_t i = 0; i < aLen; ++i)
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
  return true;
}

// A folder as given by the game or the settings, without trailing separators.
std::string FolderBase(const char* folder) {
  std::string base = (folder && folder[0]) ? folder : GetCurrentFolder();
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  return base;
}

FILE* OpenResolved(const std::string& base, const char* name, u64* fileSize) {
  if (!name || !name[0]) return nullptr;
  std::string path = HostResolvePath(base, name);
  if (path.empty()) return nullptr;
  FILE* f = HostOpenReadStream(path);
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0) {
    fclose(f);
    return nullptr;
  }
  *fileSize = u64(st.st_size);
  return f;
}

// Opens archive in base and positions it at entryName's data.
FILE* OpenArchiveEntryIn(const std::string& base, const char* archive, const char* entryName, u32* size,
                         u64* start) {
  u64 fileSize = 0;
  FILE* f = OpenResolved(base, archive, &fileSize);
  if (!f) return nullptr;
  u32 offset = 0;
  if (!ArcFindEntry(f, fileSize, entryName, size, &offset) || fseeko(f, off_t(offset), SEEK_SET) != 0) {
    fclose(f);
    return nullptr;
  }
  *start = offset;
  return f;
}

}  // namespace

void SetCurrentFolder(const char* folder) { CurrentFolderPath = folder ? folder : ""; }

std::string GetCurrentFolder() {
  if (!CurrentFolderPath.empty()) return CurrentFolderPath;
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

int ArcCompareKeys(const char* a, size_t aLen, const char* b, size_t bLen) {
  size_t n = aLen < bLen ? aLen : bLen;
  for (size_t i = 0; i < n; ++i) {
    i8 ca = i8(FoldUpper(a[i])), cb = i8(FoldUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (aLen == bLen) return 0;
  return aLen < bLen ? -1 : 1;
}

int ArcFindEntry(FILE* f, u64 fileSize, const char* entryName, u32* size, u32* offset) {
  if (!f || !entryName) return 0;
  size_t nameLen = strlen(entryName);
  const char* dot = strrchr(entryName, '.');
  const char* ext = dot ? dot + 1 : entryName + nameLen;
  size_t extLen = strlen(ext);
  // Keys always hold the dot, also in the group without an extension; a
  // request without one gets it here.
  std::string request(entryName, nameLen);
  if (!dot) request += '.';
  u8 word[4];
  if (fseeko(f, 0, SEEK_SET) != 0 || fread(word, 1, 4, f) != 4) return 0;
  u32 groups = GetU32(word);
  // Group records are read in order; a count beyond the file's end stops at
  // the first short read.
  for (u32 g = 0; g < groups; ++g) {
    u8 rec[kArcGroupRecordBytes];
    if (fread(rec, 1, sizeof rec, f) != sizeof rec) return 0;
    // An extension field without its NUL is taken whole (4 bytes at most).
    size_t groupExtLen = strnlen(reinterpret_cast<const char*>(rec), kArcExtField);
    const char* groupExt = reinterpret_cast<const char*>(rec);
    if (!ExtEqualNoCase(groupExt, groupExtLen, ext, extLen)) continue;
    u32 count = GetU32(rec + 4);
    u32 table = GetU32(rec + 8);
    if (count == 0) return 0;
    if (u64(table) + u64(count) * kArcEntryBytes > fileSize) return 0;
    i64 lo = 0, hi = i64(count) - 1;
    while (lo <= hi) {
      i64 mid = (lo + hi) / 2;
      u8 e[kArcEntryBytes];
      if (fseeko(f, off_t(u64(table) + u64(mid) * kArcEntryBytes), SEEK_SET) != 0 ||
          fread(e, 1, sizeof e, f) != sizeof e)
        return 0;
      // The key the entries are sorted by: the stored name, a dot and the
      // group's extension as stored (just the dot in the group without one).
      char key[kArcNameField + 1 + kArcExtField];
      size_t keyLen = strnlen(reinterpret_cast<const char*>(e), kArcNameField);
      memcpy(key, e, keyLen);
      key[keyLen++] = '.';
      memcpy(key + keyLen, groupExt, groupExtLen);
      keyLen += groupExtLen;
      int c = ArcCompareKeys(key, keyLen, request.data(), request.size());
      if (c == 0) {
        u32 s = GetU32(e + 13), o = GetU32(e + 17);
        if (u64(o) + u64(s) > fileSize) return 0;
        *size = s;
        *offset = o;
        return 1;
      }
      if (c < 0) lo = mid + 1;
      else hi = mid - 1;
    }
    return 0;
  }
  return 0;
}

ArcStream* ArcOpenEntry(const char* archive, ArcStream* out, const char* entryName, const char* folder) {
  *out = ArcStream{0, nullptr, 0};
  if (!entryName || !entryName[0]) return out;
  if (!archive || !archive[0]) {
    // A loose file is relative to the current folder; the folder argument
    // does not apply. Its length stands as the entry size so that readers
    // stay inside it.
    u64 fileSize = 0;
    FILE* f = OpenResolved(FolderBase(nullptr), entryName, &fileSize);
    if (!f) return out;
    if (fileSize > 0xFFFFFFFFu) {
      fclose(f);
      return out;
    }
    *out = ArcStream{u32(fileSize), f, 0};
    return out;
  }
  u32 size = 0;
  u64 start = 0;
  FILE* f = OpenArchiveEntryIn(FolderBase(folder), archive, entryName, &size, &start);
  if (f) *out = ArcStream{size, f, start};
  return out;
}

void ArcCloseEntry(ArcStream* stream) {
  if (!stream) return;
  if (stream->file) fclose(stream->file);
  *stream = ArcStream{0, nullptr, 0};
}

FILE* OpenInstalledArchiveEntry(const char* archive, const char* entryName, u32* size, int useInstallDir) {
  const char* dir = useInstallDir ? GameSettings.InstallDir : GameSettings.InstallSrc;
  char folder[kPathBytes + 1];
  memcpy(folder, dir, kPathBytes);
  folder[kPathBytes] = 0;  // the settings field may be full without its NUL
  if (!folder[0]) return nullptr;
  u32 s = 0;
  u64 start = 0;
  FILE* f = OpenArchiveEntryIn(FolderBase(folder), archive, entryName, &s, &start);
  if (f && size) *size = s;
  return f;
}

int OpenLoaderEntry(const char* archive, const char* entryName, ArcStream* out) {
  *out = ArcStream{0, nullptr, 0};
  if (!archive || !archive[0]) return ArcOpenEntry(nullptr, out, entryName, nullptr)->file != nullptr;
  u32 size = 0;
  FILE* f = OpenInstalledArchiveEntry(archive, entryName, &size, GameSettings.InstallType != 0);
  if (!f) return 0;
  off_t pos = ftello(f);
  if (pos < 0) {
    fclose(f);
    return 0;
  }
  *out = ArcStream{size, f, u64(pos)};
  return 1;
}

int ArcReadAt(ArcStream* stream, u64 offset, void* buffer, size_t n) {
  if (!stream || !stream->file) return 0;
  if (offset > stream->size || n > stream->size - offset) return 0;
  if (fseeko(stream->file, off_t(stream->start + offset), SEEK_SET) != 0) return 0;
  return fread(buffer, 1, n, stream->file) == n;
}
