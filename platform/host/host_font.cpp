/*
 * Makes fonts of a fixed character cell through fontconfig and FreeType, and renders Shift-JIS
 * text with them as grey glyph bitmaps or straight onto a surface. A face name is resolved to a
 * file, the file is opened once, and each font then adds only its own FreeType size to that shared
 * face. Because fonts share faces, the font's size must be made active before each render, and a
 * rendered glyph lasts only until the face loads another. The library, the caches and the code
 * table are built on first use and kept without a lock, so calls must not overlap between threads.
 */
#include "platform/host/host_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/sjis.h"

namespace {

FT_Library Library = nullptr;
u64 RenderCount = 0;
bool GrayUnavailable = false;

// HostFont keeps a pointer to one of these. Both unit sums used as divisors, ascent plus descent
// and halfAdvance, must stay above zero; OpenFace puts in fallbacks to ensure it.
struct FaceFile {
  FT_Face face = nullptr;
  long ascentUnits = 0;   // cell ascent in font units (the OS/2 Windows metrics when present)
  long descentUnits = 0;
  long halfAdvance = 0;   // advance of a half-width character in font units
};

// Open faces by file and index, and face names already resolved, for the
// whole run: the game makes a font for every string it draws.
std::map<std::pair<std::string, int>, FaceFile> OpenFaces;
// Holds successes only, so a name that failed is looked up afresh the next time.
std::map<std::string, std::pair<std::string, int>> ResolvedNames;

bool EnsureLibrary() {
  if (Library) return true;
  if (FT_Init_FreeType(&Library) != 0) {
    Library = nullptr;
    return false;
  }
  return true;
}

// Unicode of every Shift-JIS code (single byte, or lead << 8 | trail); 0 where
// the code page has no character. Built once.
const u32* CodeTable() {
  static u32* table = nullptr;
  if (table) return table;
  table = static_cast<u32*>(calloc(65536, sizeof(u32)));
  if (!table) return nullptr;
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == (iconv_t)-1) return table;
  auto convert = [&](const char* in, size_t n) -> u32 {
    char buf[8];
    char* ip = const_cast<char*>(in);
    char* op = buf;
    size_t il = n, ol = sizeof buf;
    // Puts the converter back in its initial state, so that a code rejected before cannot affect
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Accepted only when the whole input was used and gave exactly one UTF-32 unit; a code that
    // gives two characters (8 bytes) counts as absent.
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0 || op - buf != 4) return 0;
    u32 v;
    memcpy(&v, buf, 4);
    return v;
  };
  for (int c = 0x20; c < 0x100; ++c) {
    if (SjisIsLead(u8(c))) continue;
    char in[1] = {char(c)};
    table[c] = convert(in, 1);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!SjisIsLead(u8(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!SjisIsTrail(u8(trail))) continue;
      char in[2] = {char(lead), char(trail)};
      // For example, lead 0x82 and trail 0xA0 fill entry 0x82A0 with U+3042.
      table[(lead << 8) | trail] = convert(in, 2);
    }
  }
  iconv_close(cd);
  return table;
}

// Finds the font file fontconfig offers for a face name. The pattern asks for
// Japanese coverage: without it a name that is not installed would match a
// Latin face that has no Japanese glyphs.
bool ResolveFace(const std::string& nameUtf8, std::string* file, int* index) {
  auto it = ResolvedNames.find(nameUtf8);
  if (it != ResolvedNames.end()) {
    *file = it->second.first;
    *index = it->second.second;
    return true;
  }
  if (!FcInit()) return false;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  // With an empty name no family is asked for, and fontconfig picks by language and outline alone.
  if (!nameUtf8.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(nameUtf8.c_str()));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pat, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* path = nullptr;
  int idx = 0;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (ok) {
    if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
    *file = reinterpret_cast<const char*>(path);
    *index = idx;
    ResolvedNames[nameUtf8] = {*file, idx};
  }
  // The path belongs to the match, so it had to be copied into *file before this.
  FcPatternDestroy(match);
  return ok;
}

// The returned pointer stays good while other faces are added, since a std::map does not move its
// elements. Null when the file cannot be opened or holds only bitmaps, which cannot be scaled to
// an arbitrary cell.
FaceFile* OpenFace(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  auto it = OpenFaces.find(key);
  if (it != OpenFaces.end()) return &it->second;
  FaceFile ff;
  if (FT_New_Face(Library, file.c_str(), index, &ff.face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(ff.face)) {
    FT_Done_Face(ff.face);
    return nullptr;
  }
  FT_Select_Charmap(ff.face, FT_ENCODING_UNICODE);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ff.face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ff.ascentUnits = os2->usWinAscent;
    ff.descentUnits = os2->usWinDescent;
  } else {
    ff.ascentUnits = ff.face->ascender;
    // FreeType gives the descender as negative below the baseline, while descentUnits is a
    // positive depth.
    ff.descentUnits = -ff.face->descender;
  }
  if (ff.ascentUnits + ff.descentUnits <= 0) {
    // With 1000 units per em this gives 875 and 125, a cell exactly one em high.
    ff.ascentUnits = ff.face->units_per_EM * 7 / 8;
    ff.descentUnits = ff.face->units_per_EM / 8;
  }
  FT_Fixed adv = 0;
  FT_UInt g = FT_Get_Char_Index(ff.face, 'a');
  // FT_LOAD_NO_SCALE gives the advance in font units, so no size need be set yet.
  if (g && FT_Get_Advance(ff.face, g, FT_LOAD_NO_SCALE, &adv) == 0 && adv > 0) {
    ff.halfAdvance = long(adv);
  } else {
    ff.halfAdvance = ff.face->units_per_EM / 2;
  }
  return &OpenFaces.emplace(key, ff).first->second;
}

}  // namespace

// Owns its FT_Size but only borrows the face. The last-glyph fields serve HostGetGlyphGray alone;
// HostDrawText neither reads nor changes them.
struct HostFont {
  FaceFile* file;
  FT_Size size;
  int cellWidth;
  int cellHeight;
  int antialias;
  HostTextMetrics metrics;
  // The last glyph rendered: a size request is followed by a bitmap request
  // for the same character, which must not render twice.
  u32 lastCode;
  bool lastValid;
  HostGlyphMetrics lastMetrics;
  std::vector<u8> lastBits;
};

HostFont* HostCreateFont(const char* faceSjis, int cellWidth, int cellHeight, int antialias) {
  if (cellWidth < 1 || cellHeight < 1 || cellWidth > 1024 || cellHeight > 1024) return nullptr;
  if (!EnsureLibrary()) return nullptr;
  std::string name = SjisToUtf8(faceSjis ? faceSjis : "");
  std::string file;
  int index = 0;
  if (!ResolveFace(name, &file, &index)) return nullptr;
  FaceFile* ff = OpenFace(file, index);
  if (!ff) return nullptr;
  FT_Size size = nullptr;
  if (FT_New_Size(ff->face, &size) != 0) return nullptr;
  // FT_Request_Size works on the face's active size; without this it would resize another font's.
  FT_Activate_Size(size);
  long em = ff->face->units_per_EM;
  long cellUnits = ff->ascentUnits + ff->descentUnits;
  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  // Scales the em so that ascent plus descent fills the cell, in 1/64 pixel. With 1000 units per
  // em and a cell of 1200 units, a height of 24 gives 24 * 1000 * 64 / 1200 = 1280, an em of 20
  // pixels.
  req.height = FT_Long(i64(cellHeight) * em * 64 / cellUnits);
  // Width is scaled on its own so that a half-width character fills cellWidth: 12 pixels with an
  // advance of 500 in an em of 1000 gives 1536, or 24 pixels per em.
  req.width = FT_Long(i64(cellWidth) * em * 64 / ff->halfAdvance);
  // 64 is one whole pixel, the least that is asked for.
  if (req.height < 64) req.height = 64;
  if (req.width < 64) req.width = 64;
  if (FT_Request_Size(ff->face, &req) != 0) {
    FT_Done_Size(size);
    return nullptr;
  }
  auto* font = new HostFont();
  font->file = ff;
  font->size = size;
  font->cellWidth = cellWidth;
  font->cellHeight = cellHeight;
  font->antialias = antialias;
  HostTextMetrics& m = font->metrics;
  m.height = cellHeight;
  // Rounded to the nearest pixel by adding half the divisor. An ascent of 960 in 1200 units at
  // height 24 is 19.2, so 19; the descent takes the remaining 5, and the two always add up to the
  // cell height.
  m.ascent = int((i64(ff->ascentUnits) * cellHeight * 2 + cellUnits) / (2 * cellUnits));
  m.descent = cellHeight - m.ascent;
  // The cell height less the rounded em height: 24 - 20 = 4 in the same example. An em taller than
  // the cell would make it negative, hence the clamp.
  m.internalLeading = cellHeight - int((i64(em) * cellHeight * 2 + cellUnits) / (2 * cellUnits));
  if (m.internalLeading < 0) m.internalLeading = 0;
  m.externalLeading = 0;
  m.aveCharWidth = cellWidth;
  m.maxCharWidth = cellWidth * 2;
  return font;
}

// The face stays open in OpenFaces for later fonts.
void HostDestroyFont(HostFont* font) {
  if (!font) return;
  FT_Done_Size(font->size);
  delete font;
}

int HostGetTextMetrics(const HostFont* font, HostTextMetrics* out) {
  if (!font || !out) return 0;
  *out = font->metrics;
  return 1;
}

namespace {

// Loads and renders one character at the font's size; mono gives two levels.
FT_GlyphSlot RenderCode(HostFont* font, u32 code, bool mono) {
  const u32* table = CodeTable();
  if (!table || code > 0xFFFF) return nullptr;
  FT_Face face = font->file->face;
  if (FT_Activate_Size(font->size) != 0) return nullptr;
  // A character the face lacks gives glyph index 0, which is loaded like any other and shows the
  // face's own missing-glyph shape.
  FT_UInt g = FT_Get_Char_Index(face, table[code]);
  // Strikes embedded in the font are passed over, so the outline is what gets rendered at the
  // requested size.
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(face, g, flags) != 0) return nullptr;
  if (FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  ++RenderCount;
  return face->glyph;
}

}  // namespace

// Returns the byte count of the bitmap, or -1 on failure. A null buffer asks for the count and
// metrics only. A blank character such as a space returns 0 yet still has its advance in cellIncX.
i64 HostGetGlyphGray(HostFont* font, u32 code, HostGlyphMetrics* metrics, u8* buffer, u32 bufferSize) {
  if (!font || GrayUnavailable) return -1;
  if (!font->lastValid || font->lastCode != code) {
    // Cleared first, so that a failed render cannot leave the old glyph marked as current.
    font->lastValid = false;
    FT_GlyphSlot slot = RenderCode(font, code, false);
    if (!slot) return -1;
    const FT_Bitmap& bm = slot->bitmap;
    HostGlyphMetrics gm{};
    gm.blackBoxX = bm.width;
    gm.blackBoxY = bm.rows;
    gm.originX = slot->bitmap_left;
    gm.originY = slot->bitmap_top;
    // The advance is in 1/64 pixel; adding 32 rounds it to the nearest whole pixel.
    gm.cellIncX = i16((slot->advance.x + 32) >> 6);
    gm.cellIncY = 0;
    // Rows are padded to a multiple of four bytes: a width of 5 takes 8.
    u32 pitch = (bm.width + 3) & ~3u;
    font->lastBits.assign(size_t(pitch) * bm.rows, 0);
    for (u32 r = 0; r < bm.rows; ++r) {
      const u8* src = bm.buffer + i64(r) * bm.pitch;
      u8* dst = font->lastBits.data() + size_t(r) * pitch;
      // Maps coverage 0..255 to 65 levels, 0..64: 255 gives 64, 128 gives 32 and 1 gives 0.
      for (u32 c = 0; c < bm.width; ++c) dst[c] = u8((u32(src[c]) * 64 + 127) / 255);
    }
    if (bm.width == 0 || bm.rows == 0) {
      gm.blackBoxX = gm.blackBoxY = 0;
      font->lastBits.clear();
    }
    font->lastMetrics = gm;
    font->lastCode = code;
    font->lastValid = true;
  }
  if (metrics) *metrics = font->lastMetrics;
  u32 need = u32(font->lastBits.size());
  if (!buffer) return need;
  // Metrics have been filled in by now even when the buffer proves too small.
  if (bufferSize < need) return -1;
  if (need) memcpy(buffer, font->lastBits.data(), need);
  return need;
}

// Draws up to len bytes or the first zero byte, with x, y as the top left of the first cell. Only
// the glyphs' set pixels are written, so the background shows through, and whatever falls outside
// the surface is clipped.
int HostDrawText(HostSurface* surface, HostFont* font, int x, int y, const char* text, int len, u32 pixel) {
  if (!surface || !font || !text) return 0;
  i32 pitch = 0;
  u8* px = HostLockSurface(surface, &pitch);
  if (!px) return 0;
  int bpp = surface->bitsPerPixel / 8;
  int baseline = y + font->metrics.ascent;
  int pen = x;
  for (int i = 0; i < len && text[i];) {
    u32 code = u8(text[i]);
    int step = 1;
    // A lead byte with no valid trail byte within len is drawn as a single-byte code, so text cut
    // in mid-character never reads past its end.
    if (i + 1 < len && SjisIsLead(u8(text[i])) && SjisIsTrail(u8(text[i + 1]))) {
      code = (code << 8) | u8(text[i + 1]);
      step = 2;
    }
    FT_GlyphSlot slot = RenderCode(font, code, true);
    if (slot) {
      const FT_Bitmap& bm = slot->bitmap;
      int left = pen + slot->bitmap_left;
      int top = baseline - slot->bitmap_top;
      for (u32 r = 0; r < bm.rows; ++r) {
        int sy = top + int(r);
        if (sy < 0 || sy >= surface->height) continue;
        const u8* row = bm.buffer + i64(r) * bm.pitch;
        u8* dst = px + i64(sy) * pitch;
        for (u32 c = 0; c < bm.width; ++c) {
          // Mono rows hold eight pixels to a byte, leftmost in the highest bit: column 10 is bit 5
          // of byte 1.
          bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c >> 3] >> (7 - (c & 7))) & 1) : row[c] >= 128;
          int sx = left + int(c);
          if (!on || sx < 0 || sx >= surface->width) continue;
          u8* p = dst + i64(sx) * bpp;
          if (bpp == 4) {
            memcpy(p, &pixel, 4);
          } else if (bpp == 3) {
            p[0] = u8(pixel);
            p[1] = u8(pixel >> 8);
            p[2] = u8(pixel >> 16);
          } else {
            u16 v = u16(pixel);
            memcpy(p, &v, 2);
          }
        }
      }
    }
    // The pen moves by whole cells, not by the glyph's own advance, and does so even when
    // rendering failed, so columns stay aligned. With cellWidth 12, a two-byte character moves it
    // 24.
    pen += font->cellWidth * step;
    i += step;
  }
  HostUnlockSurface(surface);
  return 1;
}

// Reports each family and style pair once, in sorted order, with names in Shift-JIS as
// HostCreateFont takes them. The strings last only for the call, so a callback that keeps them
// must copy them.
void HostEnumJapaneseFixedFonts(void (*callback)(const char* faceSjis, const char* styleSjis, void* user),
                                void* user) {
  if (!callback || !FcInit()) return;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return;
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pat, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_SPACING, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  if (!set) return;
  std::vector<std::pair<std::string, std::string>> faces;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) != FcResultMatch) continue;
    // Dual-width faces count as fixed: their full-width characters are twice as wide as the
    // half-width ones.
    if (spacing != FC_MONO && spacing != FC_DUAL && spacing != FC_CHARCELL) continue;
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    if (FcPatternGetString(p, FC_STYLE, 0, &style) != FcResultMatch) style = nullptr;
    faces.emplace_back(reinterpret_cast<const char*>(family), style ? reinterpret_cast<const char*>(style) : "");
  }
  FcFontSetDestroy(set);
  std::sort(faces.begin(), faces.end());
  // unique drops only neighbouring duplicates, so the sort must come first.
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  for (auto& f : faces) callback(Utf8ToSjis(f.first).c_str(), Utf8ToSjis(f.second).c_str(), user);
}

// Counts grey and mono renders alike; a glyph answered from a font's last-glyph fields adds
// nothing.
u64 HostGlyphRenderCount() { return RenderCount; }

// While set, HostGetGlyphGray returns -1 for every font; HostDrawText renders in mono and is
// unaffected.
void HostSetGrayGlyphsUnavailable(bool unavailable) { GrayUnavailable = unavailable; }

// Leak checkers (sanitizer builds of tests and fuzz targets) read this: the
// fontconfig library loses a few blocks once per process while it parses its
// configuration files, which is none of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
