/*
 * Keeps rendered glyph bitmaps so that DrawGlyphString need not render the same character twice.
 * GetGlyphCache puts a cache for a face on the global list; the lookups and StoreGlyph only search
 * that list, so without that call first they miss and a bitmap stays with its caller. Clearing
 * drops the bitmaps but keeps the caches, destroying frees both.
 */
#include "platform/graphics/glyph_cache.h"

#include <cstdlib>
#include <cstring>

#include "platform/host/sjis.h"

GlyphCacheNode* GlyphCacheList = nullptr;

namespace {

GlyphCache* FindCache(int cellWidth, int cellHeight, const char* face) {
  if (!face) return nullptr;
  for (GlyphCacheNode* n = GlyphCacheList; n; n = n->next) {
    GlyphCache* c = n->cache;
    if (c && c->cellWidth == cellWidth && c->cellHeight == cellHeight && strcmp(c->face, face) == 0) return c;
  }
  return nullptr;
}

// The cache stays on its list with its face and size; valid at 0 makes GetCachedTextMetrics fail
// until the next StoreGlyph.
void FreeBitmaps(GlyphCache* c) {
  for (GlyphCacheEntry& e : c->entries) {
    free(e.bitmap);
    e.bitmap = nullptr;
  }
  c->valid = 0;
}

}  // namespace

// Overwrites the bitmap pointers without freeing them, so the cache must be fresh memory or
// already emptied.
void InitGlyphCache(GlyphCache* cache, const char* face) {
  memset(cache, 0, sizeof *cache);
  cache->cellWidth = kGlyphCacheCellWidth;
  cache->cellHeight = kGlyphCacheCellHeight;
  SjisCopyBounded(cache->face, sizeof cache->face, face ? face : "");
}

GlyphCache* GetGlyphCache(const char* face) {
  if (!face) face = "";
  if (GlyphCache* c = FindCache(kGlyphCacheCellWidth, kGlyphCacheCellHeight, face)) return c;
  auto* node = static_cast<GlyphCacheNode*>(calloc(1, sizeof(GlyphCacheNode)));
  if (!node) return nullptr;
  node->cache = static_cast<GlyphCache*>(malloc(sizeof(GlyphCache)));
  // If this allocation failed, the node still joins the list with a null cache, hence the null
  // tests in the loops over it.
  if (node->cache) InitGlyphCache(node->cache, face);
  node->next = GlyphCacheList;
  GlyphCacheList = node;
  return node->cache;
}

void DestroyGlyphCaches(GlyphCacheNode** list) {
  if (!list) return;
  GlyphCacheNode* n = *list;
  while (n) {
    GlyphCacheNode* next = n->next;
    if (n->cache) {
      FreeBitmaps(n->cache);
      free(n->cache);
    }
    free(n);
    n = next;
  }
  *list = nullptr;
}

void ClearGlyphCaches() {
  for (GlyphCacheNode* n = GlyphCacheList; n; n = n->next)
    if (n->cache) FreeBitmaps(n->cache);
}

bool HasCachedGlyph(int cellWidth, int cellHeight, u32 code, const char* face) {
  GlyphCache* c = FindCache(cellWidth, cellHeight, face);
  return c && code < u32(kGlyphCacheCodes) && c->entries[code].bitmap != nullptr;
}

const u8* LookupGlyph(int cellWidth, int cellHeight, const char* face, u32 code, HostGlyphMetrics* metrics,
                      HostTextMetrics* textMetrics) {
  GlyphCache* c = FindCache(cellWidth, cellHeight, face);
  if (!c || code >= u32(kGlyphCacheCodes) || !c->entries[code].bitmap) return nullptr;
  if (metrics) *metrics = c->entries[code].metrics;
  if (textMetrics) *textMetrics = c->textMetrics;
  // The pointer is good only until ClearGlyphCaches or DestroyGlyphCaches frees the bitmap.
  return c->entries[code].bitmap;
}

int StoreGlyph(int cellWidth, int cellHeight, u32 code, u8* bitmap, const HostGlyphMetrics* metrics,
               const HostTextMetrics* textMetrics, const char* face) {
  GlyphCache* c = FindCache(cellWidth, cellHeight, face);
  if (!c || code >= u32(kGlyphCacheCodes)) return 0;
  GlyphCacheEntry& e = c->entries[code];
  if (e.bitmap) {
    // The caller may hand back the very pointer the entry holds; freeing that would leave the
    // cache with a dangling one.
    if (e.bitmap != bitmap) free(bitmap);
    return 1;
  }
  e.bitmap = bitmap;
  if (metrics) e.metrics = *metrics;
  if (textMetrics) c->textMetrics = *textMetrics;
  c->valid = 1;
  return 1;
}

int GetCachedTextMetrics(int cellWidth, int cellHeight, const char* face, HostTextMetrics* out) {
  GlyphCache* c = FindCache(cellWidth, cellHeight, face);
  if (!c || !c->valid || !out) return 0;
  *out = c->textMetrics;
  return 1;
}
