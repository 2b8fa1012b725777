/*
 * Builds an ARC archive as one byte vector and lists such an archive back from memory. ArcBuild
 * first collects the entries into groups, then works out where tables and data begin, and finally
 * writes each group's record, table rows and data in one pass. It orders names with
 * ArcCompareKeys, which the lookup's halving also uses, so writer and lookup must keep the same
 * key. ArcReadDirectory walks the records in stored order and checks bounds, not sorting.
 */
#include "platform/files/arc_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/files/arc_archive.h"
#include "platform/files/byte_order.h"

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// entry points into the caller's vector, which must stay unchanged during the build.
struct Member {
  std::string stem;
  const ArcInputEntry* entry;
};

}  // namespace

bool ArcBuild(const std::vector<ArcInputEntry>& entries, std::vector<u8>* out, std::string* error) {
  std::map<std::string, std::pair<std::string, std::vector<Member>>> groups;  // folded ext -> (ext, members)
  for (const ArcInputEntry& e : entries) {
    size_t dot = e.name.rfind('.');
    std::string stem = dot == std::string::npos ? e.name : e.name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : e.name.substr(dot + 1);
    // One byte less than each field, so that a stored name or extension keeps its closing NUL.
    if (stem.empty() || stem.size() > kArcNameField - 1 || ext.size() > kArcExtField - 1) {
      *error = "name does not fit an archive entry (12.3 characters at most): " + e.name;
      return false;
    }
    auto& g = groups[UpperAscii(ext)];
    // The first spelling met is the one stored: "a.zel" followed by "B.ZEL" puts both in group
    // "zel".
    if (g.second.empty()) g.first = ext;
    g.second.push_back(Member{stem, &e});
  }
  // The sort key of the format: the name, a dot and the extension, the dot
  // also in the group without an extension.
  auto keyOf = [](const std::string& stem, const std::string& ext) { return stem + "." + ext; };
  // With 2 groups and 3 entries the tables start at 4 + 2 * 12 = 28 and the data at 28 + 3 * 21 =
  // 91.
  size_t tableStart = 4 + kArcGroupRecordBytes * groups.size();
  size_t dataStart = tableStart + kArcEntryBytes * entries.size();
  u64 total = dataStart;
  for (const ArcInputEntry& e : entries) total += e.data.size();
  if (total > 0xFFFFFFFFull) {
    *error = "archive would pass 4 GB";
    return false;
  }
  out->assign(dataStart, 0);
  PutU32(out->data(), u32(groups.size()));
  size_t g = 0, table = tableStart;
  for (auto& [folded, grp] : groups) {
    const std::string& ext = grp.first;
    std::vector<Member>& members = grp.second;
    // The whole key must be compared, not the stem: '-' is below '.', so "AB-.X" goes before
    // "AB.X" although "AB" is the shorter stem.
    std::sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
      std::string ka = keyOf(a.stem, ext), kb = keyOf(b.stem, ext);
      return ArcCompareKeys(ka.data(), ka.size(), kb.data(), kb.size()) < 0;
    });
    // Equal keys are neighbours once sorted. Failing here leaves out partly filled.
    for (size_t i = 1; i < members.size(); ++i) {
      std::string ka = keyOf(members[i - 1].stem, ext), kb = keyOf(members[i].stem, ext);
      if (ArcCompareKeys(ka.data(), ka.size(), kb.data(), kb.size()) == 0) {
        *error = "two entries with the same name: " + kb;
        return false;
      }
    }
    size_t rec = 4 + kArcGroupRecordBytes * g++;
    memcpy(&(*out)[rec], ext.data(), ext.size());
    PutU32(out->data() + rec + 4, u32(members.size()));
    PutU32(out->data() + rec + 8, u32(table));
    for (const Member& m : members) {
      memcpy(&(*out)[table], m.stem.data(), m.stem.size());
      PutU32(out->data() + table + 13, u32(m.entry->data.size()));
      // The offset is the size before the data is appended. Each write asks for data() again
      // because insert may move the buffer.
      PutU32(out->data() + table + 17, u32(out->size()));
      out->insert(out->end(), m.entry->data.begin(), m.entry->data.end());
      table += kArcEntryBytes;
    }
  }
  return true;
}

bool ArcReadDirectory(const u8* data, size_t size, std::vector<ArcListedEntry>* out, std::string* error) {
  out->clear();
  if (size < 4) {
    *error = "shorter than its header";
    return false;
  }
  u32 groups = GetU32(data);
  // Computed in 64 bits, so a huge count cannot wrap round and pass the check.
  if (u64(groups) * kArcGroupRecordBytes + 4 > size) {
    *error = "group records pass the end of the file";
    return false;
  }
  for (u32 g = 0; g < groups; ++g) {
    const u8* rec = data + 4 + kArcGroupRecordBytes * g;
    std::string ext(reinterpret_cast<const char*>(rec), strnlen(reinterpret_cast<const char*>(rec), kArcExtField));
    u32 count = GetU32(rec + 4), table = GetU32(rec + 8);
    if (u64(table) + u64(count) * kArcEntryBytes > size) {
      *error = "entry table of group '" + ext + "' passes the end of the file";
      return false;
    }
    for (u32 i = 0; i < count; ++i) {
      const u8* e = data + table + size_t(i) * kArcEntryBytes;
      std::string stem(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), kArcNameField));
      ArcListedEntry le{ext.empty() ? stem : stem + "." + ext, GetU32(e + 13), GetU32(e + 17)};
      if (u64(le.offset) + le.size > size) {
        *error = "data of " + le.name + " passes the end of the file";
        return false;
      }
      out->push_back(le);
    }
  }
  return true;
}
