/*
 * Turns the glossary file into tables and answers lookups from them. LoadTips passes the file's
 * bytes to ParseTips, which checks them before any lookup relies on them; a failure empties the
 * database, so lookups then meet zero counts. A lookup goes from group and item to a keyword id,
 * from there through the offset table into the text, and steps over NULs to the wanted string.
 * BuildTips writes the layout that ParseTips reads, so the two must change together.
 */
#include "screens/tips_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/byte_order.h"
#include "platform/host/host_files.h"
#include "state/user_settings_data.h"

TipsFile* TipsObject;

namespace {

constexpr size_t kTableBytes = 4 * size_t(kKeywordCount);

// Zero counts are what make an emptied database answer nothing, since the lookups go through them
// before touching ids, offsets or text.
void Clear(TipsFile* tips) {
  tips->text.clear();
  for (int g = 0; g < kTipGroups; ++g) {
    tips->count[g] = 0;
    tips->ids[g].clear();
  }
  memset(tips->offset, 0, sizeof tips->offset);
  memset(tips->pages, 0, sizeof tips->pages);
}

bool Fail(TipsFile* tips, std::string* error, const std::string& why) {
  Clear(tips);
  if (error) *error = why;
  return false;
}

// ParseTips checks offsets and page counts only for ids found here. The tables of an unlisted id
// may hold anything, so don't use them without this test or a lookup by group.
bool Listed(const TipsFile* tips, u32 id) {
  for (int g = 0; g < kTipGroups; ++g)
    if (std::find(tips->ids[g].begin(), tips->ids[g].end(), id) != tips->ids[g].end()) return true;
  return false;
}

// Start of string k (0 the name) of keyword id; the database was checked, so
// every string it asks for ends inside the text.
const char* KeywordString(const TipsFile* tips, u32 id, u32 k) {
  const char* p = tips->text.data() + tips->offset[id];
  const char* end = tips->text.data() + tips->text.size();
  // Each pass steps over one NUL. With the text "A", "B", "C", each NUL-ended, at offset 0, k = 2
  // moves p from 0 to 2 to 4, the start of "C".
  for (u32 i = 0; i < k; ++i) {
    const void* nul = memchr(p, 0, size_t(end - p));
    if (!nul) return nullptr;
    p = static_cast<const char*>(nul) + 1;
    if (p >= end) return nullptr;
  }
  return p;
}

}  // namespace

int ParseTips(const u8* data, size_t size, TipsFile* tips, std::string* error) {
  Clear(tips);
  if (!data || size < 4) return Fail(tips, error, "shorter than its size field");
  const size_t textBytes = GetU32(data + size - 4);
  const size_t tablesEnd = size - 4;
  // Also keeps the subtractions from tablesEnd below from wrapping, as at starts at textBytes.
  if (textBytes > tablesEnd) return Fail(tips, error, "text area larger than the file");
  size_t at = textBytes;
  for (int g = 0; g < kTipGroups; ++g) {
    if (tablesEnd - at < 4) return Fail(tips, error, "group " + std::to_string(g) + " count past the end");
    const u32 n = GetU32(data + at);
    at += 4;
    // Dividing the bytes left avoids an overflow of 4 * n, and the test comes before resize so
    // that a damaged count cannot ask for a huge allocation.
    if (n > (tablesEnd - at) / 4) return Fail(tips, error, "group " + std::to_string(g) + " longer than the file");
    tips->ids[g].resize(n);
    for (u32 i = 0; i < n; ++i) {
      const u32 id = GetU32(data + at + 4 * size_t(i));
      if (id >= u32(kKeywordCount))
        return Fail(tips, error, "group " + std::to_string(g) + " lists keyword id " + std::to_string(id));
      tips->ids[g][i] = id;
    }
    tips->count[g] = n;
    at += 4 * size_t(n);
  }
  // Exactly two tables of 257 entries must remain, 2 * 1028 = 2056 bytes; the reads below rely on
  // it.
  if (tablesEnd - at != 2 * kTableBytes) return Fail(tips, error, "offset and page tables do not fill the file");
  for (int k = 0; k < kKeywordCount; ++k) {
    tips->offset[k] = GetU32(data + at + 4 * size_t(k));
    tips->pages[k] = GetU32(data + at + kTableBytes + 4 * size_t(k));
  }
  tips->text.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + textBytes);
  // Every listed keyword's name and pages must end inside the text area: the
  // NULs at or after its offset must number at least pages + 1.
  std::vector<u32> nuls;
  for (size_t i = 0; i < textBytes; ++i)
    if (data[i] == 0) nuls.push_back(u32(i));
  for (u32 id = 0; id < u32(kKeywordCount); ++id) {
    if (!Listed(tips, id)) continue;
    const u32 off = tips->offset[id];
    if (off >= textBytes) return Fail(tips, error, "keyword " + std::to_string(id) + " starts past the text");
    // The positions in nuls ascend, so a binary search counts those from off on. With NULs at 1
    // and 3 and off 0, after is 2: a name and one page fit, two pages fail.
    const size_t after = size_t(nuls.end() - std::lower_bound(nuls.begin(), nuls.end(), off));
    if (size_t(tips->pages[id]) >= after)
      return Fail(tips, error, "keyword " + std::to_string(id) + " has pages past the text");
  }
  return 1;
}

TipsFile* LoadTips(TipsFile* tips) {
  Clear(tips);
  const std::string path = HostResolvePath(GameSettings.InstallDir, "tips.dat");
  std::vector<u8> bytes;
  int err = 0;
  if (path.empty() || !HostReadFile(path, &bytes, kTipsMaxFileBytes, &err)) {
    // A story without a glossary has no file; only a file that is there but
    // cannot be read is worth a word.
    if (!path.empty() && err != ENOENT) fprintf(stderr, "keltivane: tips.dat cannot be read; the glossary is empty\n");
    return tips;
  }
  std::string why;
  if (!ParseTips(bytes.data(), bytes.size(), tips, &why))
    fprintf(stderr, "keltivane: tips.dat is damaged (%s); the glossary is empty\n", why.c_str());
  return tips;
}

void DeleteTips(TipsFile* tips) { delete tips; }

u32 TipGroupCount(const TipsFile* tips, int group) {
  if (!tips || group < 0 || group >= kTipGroups) return 0;
  return tips->count[group];
}

i32 TipId(const TipsFile* tips, int group, int item) {
  // The sign test must precede the cast, or -1 would become a huge index. A null database has a
  // count of 0 and ends here too.
  if (item < 0 || u32(item) >= TipGroupCount(tips, group)) return -1;
  return i32(tips->ids[group][size_t(item)]);
}

const char* GetTipString(const TipsFile* tips, int group, int item, int n) {
  const i32 id = TipId(tips, group, item);
  // The comparison is made in i64 because against the unsigned page count n = -1 would turn into
  // 4294967295 and the name would never be found.
  if (id < 0 || n < -1 || i64(n) >= i64(tips->pages[id])) return nullptr;
  return KeywordString(tips, u32(id), u32(n + 1));
}

void FindTip(const TipsFile* tips, i32 id, i32* group, i32* item) {
  *group = -1;
  *item = -1;
  // An id listed in several groups gives the lowest group. Without a database every count is 0, so
  // tips is not dereferenced.
  for (int g = 0; g < kTipGroups; ++g)
    for (u32 i = 0; i < TipGroupCount(tips, g); ++i)
      if (i64(tips->ids[g][i]) == i64(id)) {
        *group = g;
        *item = i32(i);
        return;
      }
}

u32 TipPageCount(const TipsFile* tips, i32 id) {
  i32 g = 0, i = 0;
  FindTip(tips, id, &g, &i);
  return g < 0 ? 0 : tips->pages[id];
}

// Unlike in ParseTips, error must not be null here.
bool BuildTips(const std::vector<TipsKeyword>& keywords, const std::vector<u32> groups[kTipGroups],
               std::vector<u8>* out, std::string* error) {
  out->clear();
  u32 offset[kKeywordCount] = {}, pages[kKeywordCount] = {};
  bool known[kKeywordCount] = {};
  std::string text;
  for (const TipsKeyword& k : keywords) {
    if (k.id >= u32(kKeywordCount)) {
      *error = "keyword id " + std::to_string(k.id) + " is not 0-256";
      return false;
    }
    if (known[k.id]) {
      *error = "keyword " + std::to_string(k.id) + " given twice";
      return false;
    }
    known[k.id] = true;
    offset[k.id] = u32(text.size());
    pages[k.id] = u32(k.pages.size());
    // Runs once more than there are pages, as string 0 is the name.
    for (size_t s = 0; s <= k.pages.size(); ++s) {
      const std::string& str = s == 0 ? k.name : k.pages[s - 1];
      // An embedded NUL would split the string in two for the reader and shift every later page of
      // the keyword.
      if (str.find('\0') != std::string::npos) {
        *error = "keyword " + std::to_string(k.id) + " holds a NUL byte";
        return false;
      }
      text += str;
      text += '\0';
    }
  }
  out->assign(text.begin(), text.end());
  for (int g = 0; g < kTipGroups; ++g) {
    AppendU32(out, u32(groups[g].size()));
    for (u32 id : groups[g]) {
      if (id >= u32(kKeywordCount) || !known[id]) {
        *error = "group " + std::to_string(g) + " lists keyword " + std::to_string(id) + ", which has no entry";
        // The text is already in out at this point, so a failure has to drop the partial file.
        out->clear();
        return false;
      }
      AppendU32(out, id);
    }
  }
  // Ids without a keyword keep offset 0 and 0 pages; no group can list them, so the reader doesn't
  // check them.
  for (u32 v : offset) AppendU32(out, v);
  for (u32 v : pages) AppendU32(out, v);
  // The size goes last because ParseTips finds the end of the text from the final four bytes.
  AppendU32(out, u32(text.size()));
  return true;
}
