/*
 * Turns the bytes of a script body into ScriptRecord values. The table kLayouts describes each
 * record by its operand types, Index finds a layout by opcode, and DecodeScriptRecord walks the
 * operand string with a BoundedReader, which refuses reads past the end of the body. The choice
 * record has a variable list of items and goes through DecodeChoice instead. A record stores no
 * length that the decoder reads: its end is simply where the reader stops, so one wrong operand
 * type would misplace every record after it.
 */
#include "script/vm/script_records.h"

#include <cstring>

namespace {

// P: padded fixed record; N: no padding byte (string records, and the records
// that never fall through or whose stored length leaves no room for it).
constexpr u8 P = 1;
constexpr u8 N = 0;

// The operand string lists the types in body order. A record's length is the opcode byte, its
// operands, and one padding byte in P rows: for "Bwwd" with P that is 1 + 1 + 2 + 2 + 4 + 1 = 11
// bytes. Handlers pick operands by their index in this string, as RunScript does with value[0] to
// value[3] of the conditional, so changing a string moves both the record's end and the indexes
// behind the change.
const ScriptRecordLayout kLayouts[] = {
    // flow, variables, timers and system
    // The operand is compared as a signed 16-bit number: read as one.
    {0x01, "if", "Bwwd", P, 0, 3, kJumpTargetRelative},
    {0x02, "choice", "", N, 0, 0, kJumpTargetNone},  // items follow; see DecodeChoice
    {0x03, "var", "BwBw", P, 0, 0, kJumpTargetNone},
    {0x04, "end_game", "", N, 0, 0, kJumpTargetNone},  // one byte: "no" to the quit question resumes after it
    {0x05, "wait_timer", "B", P, 0, 0, kJumpTargetNone},
    {0x06, "jump", "D", N, 0, 0, kJumpTargetAbsolute},
    {0x07, "goto_script", "s", N, 0, 0, kJumpTargetNone},
    {0x08, "yield", "", P, 0, 0, kJumpTargetNone},
    {0x09, "call", "s", N, 0, 0, kJumpTargetNone},
    {0x0a, "return", "", N, 0, 0, kJumpTargetNone},
    {0x0b, "timer_start", "B", P, 0, 0, kJumpTargetNone},
    {0x0c, "timer_check", "w", P, 0, 0, kJumpTargetNone},
    {0x0d, "fill", "wwW", P, 0, 0, kJumpTargetNone},
    {0x0e, "input_lock", "B", P, 0, 0, kJumpTargetNone},
    // sound
    {0x21, "bgm", "BWbwDs", N, 0, 0, kJumpTargetNone},
    {0x22, "bgm_stop", "BW", P, 0, 0, kJumpTargetNone},
    {0x23, "voice", "Bwwwbbs", N, 0, 0, kJumpTargetNone},
    {0x24, "voice_fade", "", P, 0, 0, kJumpTargetNone},
    {0x25, "se", "bbBBWbWbbs", N, 0, 0, kJumpTargetNone},
    {0x26, "se_stop", "b", P, 0, 0, kJumpTargetNone},
    {0x27, "voice2", "Bwwwbbs", N, 0, 0, kJumpTargetNone},
    {0x28, "se_volume", "bbW", P, 0, 0, kJumpTargetNone},
    {0x29, "se_fade", "bW", P, 0, 0, kJumpTargetNone},
    {0x30, "bgm_volume", "bW", P, 0, 0, kJumpTargetNone},
    {0x31, "se_wait", "b", P, 0, 0, kJumpTargetNone},
    {0x32, "se_volume_wait", "b", P, 0, 0, kJumpTargetNone},
    {0x33, "bgm_position", "www", P, 0, 0, kJumpTargetNone},
    // messages
    {0x41, "msg", "Wbbs", N, 0, 0, kJumpTargetNone},
    {0x42, "say", "Wbbbss", N, 0, 0, kJumpTargetNone},
    // planes, pictures and transitions
    {0x43, "anim_load", "bWWBs", N, 0, 0, kJumpTargetNone},
    {0x44, "anim_stop", "bbB", P, 0, 0, kJumpTargetNone},
    {0x45, "anim_start", "bbB", P, 0, 0, kJumpTargetNone},
    {0x46, "bg", "WWDBs", N, 0, 0, kJumpTargetNone},
    {0x47, "bg_mode", "B", P, 0, 0, kJumpTargetNone},
    {0x48, "sprite", "bWWDBBs", N, 0, 0, kJumpTargetNone},
    {0x49, "sprite_show", "bB", P, 0, 0, kJumpTargetNone},
    {0x4a, "transition", "bWW", P, 0, 0, kJumpTargetNone},
    {0x4b, "motion_define", "BwwDwDD", P, 0, 0, kJumpTargetNone},  // the code reaches 255: unsigned
    {0x4c, "motion_start", "BbbD", P, 0, 0, kJumpTargetNone},
    // effects
    {0x4d, "screen_effect", "bbwwwww", P, 0, 0, kJumpTargetNone},
    {0x4e, "weather", "bbB", P, 0, 0, kJumpTargetNone},
    {0x4f, "anim_reset", "bbB", P, 0, 0, kJumpTargetNone},
    {0x50, "clickmap_load", "s", N, 0, 0, kJumpTargetNone},
    {0x51, "clickmap_read", "ww", P, 0, 0, kJumpTargetNone},
    {0x52, "clickmap_free", "B", P, 0, 0, kJumpTargetNone},
    {0x53, "overlay_load", "BWWs", N, 0, 0, kJumpTargetNone},
    {0x54, "rule_mask", "s", N, 0, 0, kJumpTargetNone},
    {0x55, "rule_mask_free", "", P, 0, 0, kJumpTargetNone},
    {0x56, "overlay_free", "", P, 0, 0, kJumpTargetNone},
    {0x57, "overlay_slide", "wwD", P, 0, 0, kJumpTargetNone},
    {0x58, "anim_frame_pos", "bbBww", P, 0, 0, kJumpTargetNone},
    {0x59, "weather_filter", "s", N, 0, 0, kJumpTargetNone},
    {0x60, "weather_filter_free", "", P, 0, 0, kJumpTargetNone},
    {0x61, "movie", "bs", N, 0, 0, kJumpTargetNone},
    {0x62, "screen_effect_off", "", P, 0, 0, kJumpTargetNone},
    {0x63, "sprite_additive", "bB", P, 0, 0, kJumpTargetNone},
    {0x64, "sprite_transform", "bwww", P, 0, 0, kJumpTargetNone},
    {0x65, "scale_centre", "ww", P, 0, 0, kJumpTargetNone},
    // The tween definition's stored length (23) is its opcode and operands:
    // it carries no padding byte.
    {0x66, "tween_define", "bwwbwDwDD", N, 0, 0, kJumpTargetNone},
    {0x67, "tween_start", "BbbD", P, 0, 0, kJumpTargetNone},
    {0x68, "bg_zoom", "wwww", P, 0, 0, kJumpTargetNone},
    {0x69, "scale_anchor", "b", P, 0, 0, kJumpTargetNone},
    {0x70, "motion_tween_start", "BbbD", P, 0, 0, kJumpTargetNone},
    {0x71, "face_load", "s", N, 0, 0, kJumpTargetNone},
    {0x72, "face_free", "", P, 0, 0, kJumpTargetNone},
    {0x73, "view_load", "WWDBs", N, 0, 0, kJumpTargetNone},
    {0x74, "view_show", "B", P, 0, 0, kJumpTargetNone},
    {0x75, "view_rect", "wwww", P, 0, 0, kJumpTargetNone},
    {0x76, "view_move", "wwDbBwD", P, 0, 0, kJumpTargetNone},
    {0x77, "view_pan", "wwD", P, 0, 0, kJumpTargetNone},
    {0x78, "tint_on", "BBBD", P, 0, 0, kJumpTargetNone},
    {0x79, "tint_off", "", P, 0, 0, kJumpTargetNone},
    // system
    {0x81, "nop", "B", P, 0, 0, kJumpTargetNone},
    {0x82, "pause", "w", P, 0, 0, kJumpTargetNone},
    {0x83, "load_screen", "", P, 0, 0, kJumpTargetNone},
    {0x84, "save_screen", "", P, 0, 0, kJumpTargetNone},
    {0x85, "menu_lock", "b", P, 0, 0, kJumpTargetNone},
    {0x86, "engine_state", "B", P, 0, 0, kJumpTargetNone},
    {0x87, "skip_state", "w", P, 0, 0, kJumpTargetNone},
    {0x88, "effect_state", "w", P, 0, 0, kJumpTargetNone},
    {0x89, "backlog_clear", "", P, 0, 0, kJumpTargetNone},
    {0x8a, "backlog_screen", "", P, 0, 0, kJumpTargetNone},
    {0x8b, "config_screen", "", P, 0, 0, kJumpTargetNone},
    {0x8c, "scene", "W", P, 0, 0, kJumpTargetNone},
    {0x8d, "ask_quit", "", P, 0, 0, kJumpTargetNone},
    {0x8e, "auto_save", "", P, 0, 0, kJumpTargetNone},
    // planes, effects, captions
    {0xa0, "bg_pos", "WWB", P, 0, 0, kJumpTargetNone},
    {0xa1, "sprite_pos", "bWWB", P, 0, 0, kJumpTargetNone},
    {0xa2, "crosshair_on", "bww", P, 0, 0, kJumpTargetNone},
    {0xa3, "crosshair_target", "bww", P, 0, 0, kJumpTargetNone},
    {0xa4, "crosshair_show", "bww", P, 0, 0, kJumpTargetNone},
    {0xa5, "crosshair_off", "b", P, 0, 0, kJumpTargetNone},
    {0xa6, "movie_stop", "", P, 0, 0, kJumpTargetNone},
    {0xa7, "chapter_show", "", P, 0, 0, kJumpTargetNone},
    {0xa8, "fog_start", "BBBBBWWWWW", P, 0, 0, kJumpTargetNone},
    {0xa9, "fog_stop", "", P, 0, 0, kJumpTargetNone},
    {0xaa, "clock_caption", "bb", P, 0, 0, kJumpTargetNone},
    {0xab, "save_flags", "", P, 0, 0, kJumpTargetNone},
    {0xac, "caption_timers", "", P, 0, 0, kJumpTargetNone},
    {0xad, "fairy_start", "bDD", P, 0, 0, kJumpTargetNone},
    {0xae, "fairy_clear", "", P, 0, 0, kJumpTargetNone},
    {0xb1, "zoom_target", "ww", P, 0, 0, kJumpTargetNone},
    {0xb2, "effect_load", "bBs", N, 0, 0, kJumpTargetNone},
    {0xb3, "effect_free", "b", P, 0, 0, kJumpTargetNone},
    {0xb4, "effect_start", "bbwwDB", P, 0, 0, kJumpTargetNone},
    {0xb5, "effect_stop", "bbD", P, 0, 0, kJumpTargetNone},
    {0xb6, "msg_append", "Ws", N, 0, 0, kJumpTargetNone},
    {0xb7, "plane_extra", "bwws", N, 0, 0, kJumpTargetNone},
    {0xb8, "plane_extra_show", "bB", P, 0, 0, kJumpTargetNone},
    {0xb9, "tone_mode", "bb", P, 0, 0, kJumpTargetNone},
    {0xba, "ticker", "wwBBBBBws", N, 0, 0, kJumpTargetNone},
    {0xbb, "ticker_stop", "", P, 0, 0, kJumpTargetNone},
    {0xbc, "plane_filter", "bbb", P, 0, 0, kJumpTargetNone},
    {0xbd, "bg_scroll_input", "B", P, 0, 0, kJumpTargetNone},
    {0xbe, "plane_swap", "bb", P, 0, 0, kJumpTargetNone},
    {0xbf, "tint_update", "BBBD", P, 0, 0, kJumpTargetNone},
    {0xe0, "chapter", "s", N, 0, 0, kJumpTargetNone},
    {0xe2, "quick_load", "", P, 0, 0, kJumpTargetNone},
    {0xe3, "quick_save", "", P, 0, 0, kJumpTargetNone},
    {0xe4, "novel", "b", P, 0, 0, kJumpTargetNone},
    {0xe5, "novel_page", "", P, 0, 0, kJumpTargetNone},
    {0xe6, "yield_e6", "B", P, 0, 0, kJumpTargetNone},
    {0xe7, "keyword_known", "w", P, 0, 0, kJumpTargetNone},
    {0xe8, "rerender_s", "s", N, 0, 0, kJumpTargetNone},
    {0xe9, "rerender", "", P, 0, 0, kJumpTargetNone},
    {0xea, "depth_load", "bs", N, 0, 0, kJumpTargetNone},
    {0xeb, "depth_free", "", P, 0, 0, kJumpTargetNone},
    {0xff, "end", "", N, 0, 0, kJumpTargetNone},
};
constexpr int kLayoutCount = sizeof(kLayouts) / sizeof(kLayouts[0]);
// Adding or removing a row has to be matched here, so that the table cannot change size unnoticed.
static_assert(kLayoutCount == 128);

// Maps each of the 256 possible opcode bytes to its row; a byte without a row keeps a null
// pointer. If two rows had the same opcode, the later one would win.
struct LayoutIndex {
  const ScriptRecordLayout* byOpcode[256] = {};
  LayoutIndex() {
    for (const ScriptRecordLayout& l : kLayouts) byOpcode[l.opcode] = &l;
  }
};
// Built on the first call and kept from then on, so a lookup costs one array read.
const LayoutIndex& Index() {
  static const LayoutIndex index;
  return index;
}

// Reads little-endian values and strings from a body; any read past the end
// marks the reader bad instead of touching memory outside the body.
struct BoundedReader {
  const u8* body;
  u32 size;
  u32 pos;
  // Once set it stays set, so a decoder may read several values in a row and check only at the
  // end.
  bool bad;

  // pos > size is tested before the subtraction, because size - pos is unsigned and would wrap to
  // a huge number that lets the read through.
  bool Need(u32 n) {
    if (bad || pos > size || size - pos < n) {
      bad = true;
      return false;
    }
    return true;
  }
  // Gives 0 and leaves pos alone when too few bytes remain. The lowest byte comes first: 34 12 in
  // the body reads as 0x1234.
  u32 Unsigned(int bytes) {
    if (!Need(u32(bytes))) return 0;
    u32 v = 0;
    for (int i = 0; i < bytes; ++i) v |= u32(body[pos + i]) << (8 * i);
    pos += u32(bytes);
    return v;
  }
  // Returns a pointer into the body, not a copy, so it is good only as long as the body's buffer
  // is. The NUL must lie inside the body; pos then moves past it, so "abc" takes 4 bytes.
  const char* String() {
    if (bad || pos >= size) {
      bad = true;
      return nullptr;
    }
    const void* nul = std::memchr(body + pos, 0, size - pos);
    if (!nul) {
      bad = true;
      return nullptr;
    }
    const char* s = reinterpret_cast<const char*>(body + pos);
    pos = u32(static_cast<const u8*>(nul) - body) + 1;
    return s;
  }
  // Upper-case letters are unsigned and lower-case ones signed: the byte 0xff gives 255 for 'B'
  // and -1 for 'b'. 'D' and 'd' give the same bits, so a 'D' value of 0x80000000 or more comes out
  // negative in the i32. An unknown letter marks the reader bad.
  i32 Operand(char type) {
    switch (type) {
      case 'B': return i32(Unsigned(1));
      case 'b': return i32(i8(Unsigned(1)));
      case 'W': return i32(Unsigned(2));
      case 'w': return i32(i16(Unsigned(2)));
      case 'D':
      case 'd': return i32(Unsigned(4));
      default: bad = true; return 0;
    }
  }
};

// Reads the item count, a padding byte and then the items. An item is a message id, a label, an
// enable flag with its value, a kind, and operands that depend on the kind. A single item of kind
// 6 labelled "Yes" takes 2 + 4 + 1 + 2 + 1 + 4 + 1 = 15 bytes, which makes the whole record 18
// bytes with its opcode.
bool DecodeChoice(BoundedReader& r, ScriptRecord* out) {
  i8 count = i8(r.Unsigned(1));
  out->choicePad = u8(r.Unsigned(1));
  // The count is a signed byte, so 0x80 to 0xff are negative and give no items, as 0 does; the
  // record then ends after its padding byte.
  out->itemCount = count > 0 ? count : 0;
  for (int k = 0; k < out->itemCount && !r.bad; ++k) {
    ScriptChoiceItem& it = out->items[k];
    // The record is reused between calls, so fields that this item's kind does not read are
    // cleared of what an earlier choice left there.
    it = ScriptChoiceItem{};
    it.messageId = u16(r.Unsigned(2));
    it.label = r.String();
    it.enableIsVariable = u8(r.Unsigned(1));
    it.enableValue = i16(r.Unsigned(2));
    it.kind = u8(r.Unsigned(1));
    // Kinds 3 and 6 end in a padding byte. Kind 7 ends with the NUL of its string and has none, so
    // the next item starts right behind it.
    if (it.kind == 3) {
      it.op = u8(r.Unsigned(1));
      it.variable = i16(r.Unsigned(2));
      it.isVariable = u8(r.Unsigned(1));
      it.operand = i16(r.Unsigned(2));
      it.pad = u8(r.Unsigned(1));
    } else if (it.kind == 6) {
      it.target = r.Unsigned(4);
      it.pad = u8(r.Unsigned(1));
    } else if (it.kind == 7) {
      it.script = r.String();
    } else {
      // Another kind has no known operands: where the record ends cannot be told.
      r.bad = true;
    }
  }
  return !r.bad;
}

}  // namespace

int ScriptRecordLayoutCount() { return kLayoutCount; }
const ScriptRecordLayout& ScriptRecordLayoutAt(int index) { return kLayouts[index]; }
// Null for a byte that starts no known record.
const ScriptRecordLayout* FindRecordLayout(u8 opcode) { return Index().byOpcode[opcode]; }

const ScriptRecordLayout* FindRecordLayoutByName(const char* name) {
  for (const ScriptRecordLayout& l : kLayouts)
    if (std::strcmp(l.name, name) == 0) return &l;
  return nullptr;
}

// True only when the whole record lies inside the body. On false, out may be partly filled and its
// end is not set, so it must not be used. Strings in out point into body.
bool DecodeScriptRecord(const u8* body, u32 size, u32 pos, ScriptRecord* out) {
  if (pos >= size) return false;
  const ScriptRecordLayout* layout = FindRecordLayout(body[pos]);
  if (!layout) return false;
  out->opcode = body[pos];
  out->layout = layout;
  out->start = pos;
  out->operandCount = 0;
  out->pad = 0;
  out->itemCount = 0;
  BoundedReader r{body, size, pos + 1, false};
  if (layout->opcode == kOpChoice) {
    if (!DecodeChoice(r, out)) return false;
  } else {
    // value and str share one index, so operand k is found at position k whichever type it has.
    // For "bs" the number is value[0] and the string is str[1]; the unused half is set to 0 or
    // null.
    for (const char* t = layout->operands; *t; ++t) {
      int k = out->operandCount++;
      if (*t == 's') {
        out->str[k] = r.String();
        out->value[k] = 0;
      } else {
        out->str[k] = nullptr;
        out->value[k] = r.Operand(*t);
      }
    }
    if (layout->padded) out->pad = u8(r.Unsigned(1));
  }
  // One check covers the operands and the padding byte, so a record cut off just before its
  // padding is refused too.
  if (r.bad) return false;
  out->end = r.pos;
  return true;
}

// Bytes alone cannot tell whether pos is a record start, as an operand byte may look like an
// opcode, so the body is walked from 0. In the body 08 00 0a the padded yield takes 2 bytes: the
// walk goes from 0 to 2, so 2 is a start and 1 is not.
bool IsScriptRecordStart(const u8* body, u32 size, u32 pos) {
  if (pos >= size) return false;
  // Large (a choice's items): one per program, as the walk runs on the main thread.
  static ScriptRecord rec;
  // Where no record decodes, the walk moves on by one byte. Every step therefore goes forward, and
  // the loop ends on pos or beyond it.
  u32 at = 0;
  while (at < pos) at = DecodeScriptRecord(body, size, at, &rec) ? rec.end : at + 1;
  // Reaching pos is not enough: a whole record must also decode there.
  return at == pos && DecodeScriptRecord(body, size, pos, &rec);
}
