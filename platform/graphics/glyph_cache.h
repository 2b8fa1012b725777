// Rendered glyphs of the message size (12x24 cells), kept per font face for
// the whole run: grey glyph rendering is slow and message text repeats.
#pragma once
#include "platform/host/host_font.h"
#include "platform/host/kelt_types.h"

constexpr int kGlyphCacheCellWidth = 12;
constexpr int kGlyphCacheCellHeight = 24;
constexpr int kGlyphCacheCodes = 65536;  // a single byte, or lead << 8 | trail

struct GlyphCacheEntry {
  u8* bitmap;               // levels 0-64, rows padded to 4 bytes; owned; null = not cached
  HostGlyphMetrics metrics;
};

struct GlyphCache {
  u32 valid;                // set once a glyph has been stored
  i32 cellWidth;
  i32 cellHeight;
  char face[1024];          // Shift-JIS
  HostTextMetrics textMetrics;  // of the font, written with each stored glyph
  GlyphCacheEntry entries[kGlyphCacheCodes];
};

struct GlyphCacheNode {
  GlyphCacheNode* next;
  GlyphCache* cache;        // null when its allocation failed
};

// Made by the game start-up, destroyed at shut-down.
extern GlyphCacheNode* GlyphCacheList;

// Makes sure a 12x24 cache for the face exists; returns it (null when memory ran out).
GlyphCache* GetGlyphCache(const char* face);
void InitGlyphCache(GlyphCache* cache, const char* face);
// Frees every bitmap, cache and node of the list and empties it.
void DestroyGlyphCaches(GlyphCacheNode** list);
// Frees every cached bitmap of every cache (after a font setting changed).
void ClearGlyphCaches();
bool HasCachedGlyph(int cellWidth, int cellHeight, u32 code, const char* face);
// The cached bitmap (owned by the cache) or null.
const u8* LookupGlyph(int cellWidth, int cellHeight, const char* face, u32 code, HostGlyphMetrics* metrics,
                      HostTextMetrics* textMetrics);
// 1 when a cache of that size and face exists: the cache takes the bitmap (it
// keeps the glyph already in the entry, if any, and frees the new one). 0 when
// there is no such cache: the bitmap stays the caller's to free.
int StoreGlyph(int cellWidth, int cellHeight, u32 code, u8* bitmap, const HostGlyphMetrics* metrics,
               const HostTextMetrics* textMetrics, const char* face);
int GetCachedTextMetrics(int cellWidth, int cellHeight, const char* face, HostTextMetrics* out);  // 1/0
