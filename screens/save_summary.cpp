#include "screens/save_summary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "message/message_state.h"
#include "platform/files/lzss.h"
#include "platform/host/sjis.h"
#include "screens/save_blocks.h"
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

u32 GetU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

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

bool ReadAt(int fd, u8* out, size_t bytes, off_t at) {
  while (bytes > 0) {
    const ssize_t n = pread(fd, out, bytes, at);
    if (n <= 0) return false;
    out += n;
    bytes -= size_t(n);
    at += n;
  }
  return true;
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

SaveEntryState ReadSaveEntry(const std::string& path, SlotSummary* summary, u8* thumbnail, u32* hasThumbnail) {
  std::memset(summary, 0, sizeof *summary);
  *hasThumbnail = 0;
  const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kSaveEntryMissing;
  SaveEntryState state = kSaveEntryDamaged;
  const SaveBlock* message = FindSaveBlock("MessageState");
  const SaveBlock* choices = FindSaveBlock("ChoiceMenu");
  struct stat st;
  u8 head[kThumbnailHeadBytes] = {};
  size_t thumbnailBytes = 0;
  // The length alone says whether a thumbnail is there; the locator then
  // holds its head to exactly the picture a save writes.
  if (message && choices && choices->offset == message->offset + message->size && fstat(fd, &st) == 0 &&
      S_ISREG(st.st_mode) && u64(st.st_size) >= kSaveBodyBytes && u64(st.st_size) <= kSaveFileMaxBytes &&
      (u64(st.st_size) == kSaveBodyBytes || ReadAt(fd, head, sizeof head, 0)) &&
      !LocateSaveBody(head, size_t(st.st_size), &thumbnailBytes)) {
    std::vector<u8> blocks(message->size + choices->size);
    bool ok = ReadAt(fd, blocks.data(), blocks.size(), off_t(thumbnailBytes + message->offset));
    ok = ok && !message->check(blocks.data()) && !choices->check(blocks.data() + message->size);
    if (ok && thumbnailBytes > 0) {
      std::vector<u8> packed(thumbnailBytes - kThumbnailHeadBytes);
      ok = ReadAt(fd, packed.data(), packed.size(), kThumbnailHeadBytes) &&
           LzssDecode(packed.data(), packed.size(), thumbnail, kThumbnailPixelBytes) == i64(kThumbnailPixelBytes);
      *hasThumbnail = ok ? 1 : 0;
    }
    if (ok) {
      SummariseSaveBlocks(blocks.data(), blocks.data() + message->size, summary);
      state = kSaveEntryShown;
    }
  }
  close(fd);
  return state;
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
