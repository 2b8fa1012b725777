/*
 * Chooses the archive a picture is read from. The patch archive is asked first, by opening the
 * entry there, so an entry found in it wins over the regular archives. Otherwise
 * ResolveImageArchive picks by name, using the routes read from a text file, and
 * ResolveSpriteArchive by the first character. Routes have to be loaded before they can take
 * effect; with an empty table such names fall back to CHIP.ARC.
 */
#include "platform/files/image_routing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/zel_reader.h"
#include "platform/host/host_files.h"

// Unused rows are all zero; an empty prefix marks them.
EventPictureRoute EventPictureRoutes[kEventPictureRoutes];

namespace {

const char* const kPatchArchive = "CHIP+.ARC";
const char* const kLargeArchives[] = {"LCHIP.ARC", "LCHIP2.ARC", "LCHIP3.ARC"};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool StartsWithNoCase(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (!*s || Upper(*s) != Upper(*prefix)) return false;
  return true;
}

// Each call opens and closes the archive in the current folder, so a lookup costs file access.
bool PatchHas(const char* entry) {
  ArcStream s;
  ArcOpenEntry(kPatchArchive, &s, entry, nullptr);
  bool found = s.file != nullptr;
  ArcCloseEntry(&s);
  return found;
}

bool PatchHasPngVariant(const char* name) {
  char png[kPathBytes];
  return PngNameFor(name, png, sizeof png) && PatchHas(png);
}

// A ".zel" name: the text after its first "." is "zel" in any case.
bool IsZelName(const char* name) {
  const char* dot = strchr(name, '.');
  return dot && HostCompareNoCase(dot + 1, "zel") == 0;
}

}  // namespace

// "EV01 lchip2.arc # note" becomes prefix "EV01" with "LCHIP2.ARC". Lines with a prefix not 4
// characters long or an archive outside kLargeArchives are skipped and use no row.
int ParseEventPictureRoutes(const char* text, size_t length) {
  memset(EventPictureRoutes, 0, sizeof EventPictureRoutes);
  int rows = 0;
  std::string all(text, length);
  size_t at = 0;
  while (at < all.size() && rows < kEventPictureRoutes) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    at = end + 1;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    char prefix[16], archive[16];
    if (sscanf(line.c_str(), "%15s %15s", prefix, archive) != 2 || strlen(prefix) != 4) continue;
    for (const char* known : kLargeArchives) {
      if (HostCompareNoCase(archive, known) != 0) continue;
      EventPictureRoute& r = EventPictureRoutes[rows++];
      memcpy(r.prefix, prefix, 5);
      snprintf(r.archive, sizeof r.archive, "%s", known);
      break;
    }
  }
  return rows;
}

int LoadEventPictureRoutes() {
  // Cleared before reading, so a missing file leaves no earlier routes behind.
  memset(EventPictureRoutes, 0, sizeof EventPictureRoutes);
  std::string path = HostResolvePath(GetCurrentFolder(), "pictroute.txt");
  std::vector<u8> bytes;
  if (path.empty() || !HostReadFile(path, &bytes, 64 * 1024)) return 0;
  return ParseEventPictureRoutes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

const char* ResolveImageArchive(const char* name) {
  if (!name) return "CHIP.ARC";
  if (IsZelName(name)) {
    if (PatchHasPngVariant(name) || PatchHas(name)) return kPatchArchive;
    const char* dot = strchr(name, '.');
    // "BG01L.ZEL" goes to LCHIP.ARC, "BG01.ZEL" to CHIP.ARC. The first test keeps dot[-1] inside
    // the name when it starts with the dot.
    if (dot > name && Upper(dot[-1]) == 'L') {
      if (StartsWithNoCase(name, "BG")) return "LCHIP.ARC";
      // The first matching row wins. The returned pointer lies in the table, so parsing again
      // changes its text.
      for (const EventPictureRoute& r : EventPictureRoutes)
        if (r.prefix[0] && StartsWithNoCase(name, r.prefix)) return r.archive;
    }
    return "CHIP.ARC";
  }
  return PatchHas(name) ? kPatchArchive : "CHIP.ARC";
}

void ResolveSpriteArchive(const char* name, char* archive, size_t archiveBytes) {
  if (!archive || archiveBytes == 0) return;
  if (name && ((IsZelName(name) && PatchHasPngVariant(name)) || PatchHas(name))) {
    snprintf(archive, archiveBytes, "%s", kPatchArchive);
    return;
  }
  // The character keeps its case: "a01.zel" gives "Chip_a.arc". A null or empty name gives
  // "Chip__.arc".
  snprintf(archive, archiveBytes, "Chip_%c.arc", name && name[0] ? name[0] : '_');
}
