#include "screens/save_summary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "state/message_state.h"
#include "platform/files/byte_order.h"
#include "platform/files/lzss.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "script/vm/choice_menu.h"

namespace {

// The saved choice block is the menu's own record.
constexpr size_t kChoiceRecordsAt = offsetof(ChoiceMenuBlock, items);
constexpr size_t kChoiceRecordBytes = sizeof(ChoiceRecord);
constexpr size_t kChoiceLabelAt = offsetof(ChoiceRecord, label);
constexpr size_t kChoiceLabelField = kChoiceLabelBytes;
constexpr size_t kChoiceCountAt = offsetof(ChoiceMenuBlock, count);
constexpr size_t kChoiceOpenAt = offsetof(ChoiceMenuBlock, open);
static_assert(offsetof(ChoiceRecord, enabled) == 0);
static_assert(kChoiceItems == kSummaryChoices);

// At most limit bytes of a field of fieldBytes, ending on a character
// boundary, NUL-terminated in dst (which holds limit + 1).
void CopyCut(char* dst, size_t limit, const u8* field, size_t fieldBytes) {
  const size_t n = strnlen(reinterpret_cast<const char*>(field), fieldBytes);
  size_t at = 0;
  while (at < n) {
    const size_t len = (SjisIsLead(field[at]) && at + 1 < n) ? 2 : 1;
    if (at + len > limit) break;
    at += len;
  }
  std::memcpy(dst, field, at);
  dst[at] = '\0';
}

}  // namespace

void SummariseSaveBlocks(const u8* message, const u8* choices, SlotSummary* out) {
  std::memset(out, 0, sizeof *out);
  if (GetU32(choices + kChoiceOpenAt)) {
    const i32 count = i32(GetU32(choices + kChoiceCountAt));
    const int taken = count < 0 ? 0 : (count > kSummaryChoices ? kSummaryChoices : count);
    out->isChoice = 1;
    out->choiceCount = u32(taken);
    for (int k = 0; k < taken; ++k) {
      const u8* record = choices + kChoiceRecordsAt + kChoiceRecordBytes * size_t(k);
      out->choiceEnabled[k] = GetU32(record);
      CopyCut(out->text + kSummaryLabelBytes * k, kSummaryLabelBytes - 1, record + kChoiceLabelAt,
              kChoiceLabelField);
    }
    out->hasSummary = 1;
    return;
  }
  if (!GetU32(message + offsetof(MessageStateBlock, waiting))) return;
  out->hasName = GetU32(message + offsetof(MessageStateBlock, hasName)) ? 1 : 0;
  if (out->hasName)
    CopyCut(out->name, kSummaryNameBytes - 1, message + offsetof(MessageStateBlock, name), kMessageBytes);
  CopyCut(out->text, kSummaryTextBytes - 1, message + offsetof(MessageStateBlock, text), kMessageBytes);
  out->hasSummary = 1;
}

namespace {

// What the last reading of each entry's file decided, so that turning pages
// and reopening the screen check a file once, not at every showing. A file
// replaced or touched since has another identity and is checked anew.
struct SaveVerdict {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  bool loadable = false;
};
constexpr size_t kVerdictsKept = 128;
std::vector<SaveVerdict> Verdicts;

bool SameFile(const SaveVerdict& v, const std::string& path, const struct stat& st) {
  return v.path == path && v.dev == st.st_dev && v.ino == st.st_ino && v.size == st.st_size &&
         v.mtime.tv_sec == st.st_mtim.tv_sec && v.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         v.ctime.tv_sec == st.st_ctim.tv_sec && v.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

const SaveVerdict* FindVerdict(const std::string& path, const struct stat& st) {
  for (const SaveVerdict& v : Verdicts)
    if (SameFile(v, path, st)) return &v;
  return nullptr;
}

void KeepVerdict(const std::string& path, const struct stat& st, bool loadable) {
  for (size_t i = 0; i < Verdicts.size(); ++i)
    if (Verdicts[i].path == path) Verdicts.erase(Verdicts.begin() + long(i));
  if (Verdicts.size() >= kVerdictsKept) Verdicts.erase(Verdicts.begin());
  Verdicts.push_back(SaveVerdict{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, loadable});
}

}  // namespace

SaveEntryState ReadSaveEntry(const std::string& path, SlotSummary* summary, u8* thumbnail, u32* hasThumbnail) {
  std::memset(summary, 0, sizeof *summary);
  *hasThumbnail = 0;
  // Only a regular file is opened, without waiting: a FIFO or a device in a
  // slot's place would hold the page (and the game) until someone wrote to it.
  int err = 0;
  const int fd = HostOpenRead(path, &err);
  if (fd < 0) return err == ENOENT || err == ENOTDIR ? kSaveEntryMissing : kSaveEntryDamaged;
  const SaveBlock* message = FindSaveBlock("MessageState");
  const SaveBlock* choices = FindSaveBlock("ChoiceMenu");
  struct stat st;
  if (!message || !choices || choices->offset != message->offset + message->size || fstat(fd, &st) != 0 ||
      u64(st.st_size) < kSaveBodyBytes || u64(st.st_size) > kSaveFileMaxBytes) {
    close(fd);
    return kSaveEntryDamaged;
  }
  // The entry is judged by the load's own check, so the page offers exactly
  // the saves a load takes.
  std::vector<u8> file;
  size_t thumbnailBytes = 0;
  bool loadable = false;
  if (const SaveVerdict* v = FindVerdict(path, st)) {
    loadable = v->loadable;
    u8 head[kThumbnailHeadBytes] = {};
    loadable = loadable && (u64(st.st_size) == kSaveBodyBytes || HostReadAt(fd, head, sizeof head, 0)) &&
               !LocateSaveBody(head, size_t(st.st_size), &thumbnailBytes);
  } else {
    file.resize(size_t(st.st_size));
    std::vector<u8> script;
    u32 fromPatch = 0;
    loadable = HostReadAt(fd, file.data(), file.size(), 0) && !CheckSaveFile(file, &thumbnailBytes, &script, &fromPatch);
    KeepVerdict(path, st, loadable);
  }
  // A file just read whole for the check is not read again.
  auto take = [&](u8* out, size_t bytes, size_t at) {
    if (file.empty()) return HostReadAt(fd, out, bytes, at);
    if (at > file.size() || bytes > file.size() - at) return false;
    std::memcpy(out, file.data() + at, bytes);
    return true;
  };
  std::vector<u8> blocks(message->size + choices->size);
  loadable = loadable && take(blocks.data(), blocks.size(), thumbnailBytes + message->offset);
  if (!loadable) {
    close(fd);
    return kSaveEntryDamaged;
  }
  SummariseSaveBlocks(blocks.data(), blocks.data() + message->size, summary);
  // The load skips the thumbnail; a picture that does not decode leaves the
  // entry's picture empty and the save as good as the load finds it.
  if (thumbnailBytes > 0) {
    std::vector<u8> packed(thumbnailBytes - kThumbnailHeadBytes);
    *hasThumbnail = take(packed.data(), packed.size(), kThumbnailHeadBytes) &&
                            LzssDecode(packed.data(), packed.size(), thumbnail, kThumbnailPixelBytes) ==
                                i64(kThumbnailPixelBytes)
                        ? 1
                        : 0;
  }
  close(fd);
  return kSaveEntryShown;
}

void TruncateWithEllipsis(char* text) {
  constexpr size_t kLongest = 32, kCut = 30;
  if (strnlen(text, kLongest + 1) <= kLongest) return;
  size_t at = 0;
  while (at < kCut) {
    const size_t len = SjisCharLen(text + at);
    if (at + len > kCut) break;
    at += len;
  }
  std::memcpy(text + at, "\x81\x63", 3);  // "…" and the NUL
}

int SummaryLines(const SlotSummary& s, char lines[2][kSummaryLineBytes]) {
  int count = 0;
  if (!s.hasSummary) return 0;
  if (s.isChoice) {
    int number = 0;
    for (u32 k = 0; k < s.choiceCount && k < u32(kSummaryChoices) && count < 2; ++k) {
      if (!s.choiceEnabled[k]) continue;
      const char* label = s.text + kSummaryLabelBytes * k;
      // At most five choices: one digit, so the label always fits the line.
      std::snprintf(lines[count], kSummaryLineBytes, "%c.%.*s", char('0' + ++number), kSummaryLabelBytes - 1, label);
      TruncateWithEllipsis(lines[count++]);
    }
    return count;
  }
  constexpr size_t kLineCut = 52;
  const char* text = s.text;
  const size_t n = strnlen(text, sizeof s.text);
  size_t at = 0;
  while (count < 2 && at < n) {
    // The line runs to its "\n" (backslash and n, never a trail byte) or the end.
    size_t end = at;
    bool brk = false;
    while (end < n) {
      if (text[end] == '\\' && end + 1 < n && text[end + 1] == 'n') {
        brk = true;
        break;
      }
      end += (SjisIsLead(u8(text[end])) && end + 1 < n) ? 2 : 1;
    }
    if (end > n) end = n;
    size_t take = end - at, next = brk ? end + 2 : end;
    if (take > kLineCut) {
      size_t cut = 0;
      while (cut < kLineCut) {
        const size_t len = (SjisIsLead(u8(text[at + cut])) && at + cut + 1 < n) ? 2 : 1;
        if (cut + len > kLineCut) break;
        cut += len;
      }
      take = cut;
      next = at + cut;
    }
    std::memcpy(lines[count], text + at, take);
    lines[count][take] = '\0';
    TruncateWithEllipsis(lines[count++]);
    at = next;
  }
  return count;
}
