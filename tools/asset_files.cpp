// Archive sub-commands of kelt-asset: pack files into an ARC archive, list it,
// extract it.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/arc_writer.h"
#include "platform/host/host_files.h"
#include "tools/asset_command.h"

namespace {

// An entry name as text for a terminal: control bytes escaped, so that a
// damaged or hostile archive cannot move the cursor or clear the screen.
std::string Printable(const std::string& name) {
  // The loop variable is unsigned on purpose: with a signed char, bytes from 0x80 up would count
  // as less than 0x20 and be escaped, while here they pass unchanged and multi-byte names stay
  // readable.
  std::string out;
  // Room for one escape and its terminator: byte 0x1B becomes the four characters \x1b.
  char hex[5];
  for (unsigned char c : name) {
    // The backslash is escaped as well, so a name that really contains the text \x1b prints as
    // \x5cx1b and cannot be confused with an escaped control byte.
    if (c < 0x20 || c == 0x7F || c == '\\') {
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

// A name that can be written inside the output folder as it stands.
bool SafeEntryName(const std::string& name) {
  // The last test refuses any leading dot, so ".profile" is turned down along with "." and "..".
  if (name.empty() || name == "." || name == ".." || name.find('.') == 0) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return true;
}

// Only '/' separates folders: "art/bg.zel" gives "bg.zel", a path without a slash comes back
// whole, and "art/" gives an empty name.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteWhole(const std::string& path, const std::vector<u8>& bytes) {
  if (!HostWriteFileAtomic(path, bytes.data(), bytes.size())) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// The offsets in *entries count from the start of *bytes, so a caller that wants an entry's data
// must keep both. Failures are reported here; callers only turn false into exit status 1.
bool ReadArchive(const std::string& path, std::vector<u8>* bytes, std::vector<ArcListedEntry>* entries) {
  std::string error;
  int err = 0;
  if (!HostReadFile(path, bytes, size_t(0xFFFFFFFFu), &err)) {
    fprintf(stderr, "cannot read %s: %s\n", path.c_str(), FileErrorText(err).c_str());
    return false;
  }
  if (!ArcReadDirectory(bytes->data(), bytes->size(), entries, &error)) {
    fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Status 2 means wrong arguments, while the commands return 1 when the work itself fails.
int Usage(const char* text) {
  fprintf(stderr, "usage: kelt-asset %s\n", text);
  return 2;
}

const char kPackUsage[] = "arc-pack OUT.arc FILE...";
const char kListUsage[] = "arc-list ARC";
const char kExtractUsage[] = "arc-extract ARC OUTDIR [ENTRY...]";

// Every input is read and the archive built in memory before anything is written, so an unreadable
// input leaves an existing OUT.arc as it was. Folders are dropped from the names: "a/x.zel" and
// "b/x.zel" both go to ArcBuild as "x.zel".
int ArcPack(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage(kPackUsage);
  std::vector<ArcInputEntry> entries;
  for (size_t i = 1; i < args.size(); ++i) {
    ArcInputEntry e{BaseName(args[i]), {}};
    int err = 0;
    if (!HostReadFile(args[i], &e.data, size_t(0xFFFFFFFFu), &err)) {
      fprintf(stderr, "cannot read %s: %s\n", args[i].c_str(), FileErrorText(err).c_str());
      return 1;
    }
    entries.push_back(std::move(e));
  }
  std::vector<u8> out;
  std::string error;
  if (!ArcBuild(entries, &out, &error)) {
    fprintf(stderr, "arc-pack: %s\n", error.c_str());
    return 1;
  }
  return WriteWhole(args[0], out) ? 0 : 1;
}

int ArcList(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage(kListUsage);
  std::vector<u8> bytes;
  std::vector<ArcListedEntry> entries;
  if (!ReadArchive(args[0], &bytes, &entries)) return 1;
  for (const ArcListedEntry& e : entries) printf("%-17s %10u %10u\n", Printable(e.name).c_str(), e.size, e.offset);
  return 0;
}

int ArcExtract(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage(kExtractUsage);
  std::vector<u8> bytes;
  std::vector<ArcListedEntry> entries;
  if (!ReadArchive(args[0], &bytes, &entries)) return 1;
  if (!HostMakeDirs(args[1])) {
    fprintf(stderr, "cannot make %s: %s\n", args[1].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  // With no ENTRY arguments wanted is 0, which selects every entry in the loop below.
  int wanted = int(args.size()) - 2, found = 0, skipped = 0;
  for (const ArcListedEntry& e : entries) {
    bool take = wanted == 0;
    for (size_t i = 2; i < args.size() && !take; ++i) take = HostCompareNoCase(args[i].c_str(), e.name.c_str()) == 0;
    if (!take) continue;
    // Entry names come from the archive: keep them inside the output folder,
    // and let one bad name not stop the others.
    if (!SafeEntryName(e.name)) {
      fprintf(stderr, "arc-extract: skipping the entry \"%s\": its name is empty or not a plain file name\n",
              Printable(e.name).c_str());
      ++skipped;
      continue;
    }
    std::vector<u8> data(bytes.begin() + long(e.offset), bytes.begin() + long(e.offset + e.size));
    // A failed write ends the command at once, unlike a refused name; entries written before it
    // stay on disk.
    if (!WriteWhole(args[1] + "/" + e.name, data)) return 1;
    ++found;
  }
  // found counts entries written, so a requested entry that was skipped for its name leaves the
  // total short and gives status 1.
  if (wanted > 0 && found != wanted) {
    fprintf(stderr, "arc-extract: %d of %d entries found\n", found, wanted);
    return 1;
  }
  // When all entries were asked for, a skipped one still makes the status 1, although the others
  // have been written.
  return skipped ? 1 : 0;
}

}  // namespace

KELT_ASSET_COMMAND("arc-pack", "OUT.arc FILE...  pack files into an archive (entry names: the files' names)", ArcPack);
KELT_ASSET_COMMAND("arc-list", "ARC  list entries: name, size, offset", ArcList);
KELT_ASSET_COMMAND("arc-extract", "ARC OUTDIR [ENTRY...]  write entries (all by default) into OUTDIR", ArcExtract);
