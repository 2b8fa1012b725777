/*
 * Fills the global table of text colours from a text of value and name pairs. Loading asks for the
 * entry with a null archive first, then in QEV.ARC, and passes the bytes to the parser. The parser
 * clears the table again and stops at the first incomplete pair or at a full table, keeping the
 * pairs before it.
 */
#include <cstring>
#include <vector>

#include "message/message_commands.h"
#include "platform/files/arc_archive.h"
#include "platform/host/sjis.h"

TextColorDefTableBlock TextColorDefTable;

namespace {

constexpr u32 kMaxDefFileBytes = 1u << 20;

bool IsBlank(u8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool ReadEntry(const char* archive, std::vector<u8>* out) {
  ArcStream s{};
  if (!ArcOpenEntry(archive, &s, "txtcolor.def", nullptr)->file) return false;
  // Checked before the resize, so that a damaged size cannot ask for a huge buffer; the stream is
  // still closed below.
  bool ok = s.size <= kMaxDefFileBytes;
  if (ok) {
    out->resize(s.size);
    ok = s.size == 0 || ArcReadAt(&s, 0, out->data(), s.size);
  }
  ArcCloseEntry(&s);
  return ok;
}

}  // namespace

void ParseTextColorDefs(const u8* data, size_t size) {
  memset(&TextColorDefTable, 0, sizeof TextColorDefTable);
  size = data ? strnlen(reinterpret_cast<const char*>(data), size) : 0;  // the text ends at a NUL
  size_t pos = 0;
  u32 count = 0;
  while (count < u32(kTextColorDefs)) {
    while (pos < size && IsBlank(data[pos])) ++pos;
    // A decimal value with an optional sign; beyond 32 bits it saturates.
    bool negative = false;
    if (pos < size && (data[pos] == '+' || data[pos] == '-')) negative = data[pos++] == '-';
    const size_t digits = pos;
    i64 value = 0;
    while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
      // The guard keeps the i64 from overflowing while the remaining digits are still consumed:
      // 99999999999 stops growing at 9999999999 and is then clamped to 2147483647.
      if (value < (i64(1) << 32)) value = value * 10 + (data[pos] - '0');
      ++pos;
    }
    if (pos == digits) break;
    if (negative) value = -value;
    value = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value;
    while (pos < size && IsBlank(data[pos])) ++pos;
    const size_t nameStart = pos;
    while (pos < size && data[pos] && !IsBlank(data[pos])) ++pos;
    // A value without a name stores nothing, because the count grows after this test.
    if (pos == nameStart) break;
    // The name is cut to the field on a character boundary; reading goes on
    // after the whole word.
    std::string word(reinterpret_cast<const char*>(data + nameStart), pos - nameStart);
    TextColorDef& e = TextColorDefTable.entries[count++];
    e.value = i32(value);
    SjisCopyBounded(e.name, sizeof e.name, word.c_str());
  }
  TextColorDefTable.count = count;
}

int LoadTextColorDefs() {
  memset(&TextColorDefTable, 0, sizeof TextColorDefTable);
  std::vector<u8> data;
  if (!ReadEntry(nullptr, &data) && !ReadEntry("QEV.ARC", &data)) return 0;
  ParseTextColorDefs(data.data(), data.size());
  return 1;
}
