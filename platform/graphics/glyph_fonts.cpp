/*
 * Collects the installed fixed-pitch Japanese faces in a doubly linked list. EnumGameFonts empties
 * it, passes the current face through the host's enumeration to EnumFontCallback, which filters
 * and appends, and then settles the selection.
 */
#include "platform/graphics/glyph_fonts.h"

#include <cstdlib>
#include <cstring>

#include "platform/host/host_font.h"
#include "platform/host/sjis.h"
#include "shell/string_table.h"
#include "state/user_settings.h"

FontListState FontList;

namespace {
const char kExtraBoldStyle[] = "\xB4\xB8\xBD\xC4\xD7\xCE\xDE\xB0\xD9\xC4\xDE";  // half-width "extra bold"
}

const char* MessageFontFace() { return GameSettings.UseDefaultFont ? GameSettings.FontName : GetResString(1); }

void AddFontListEntry(const char* face) {
  auto* e = static_cast<FontListEntry*>(calloc(1, sizeof(FontListEntry)));
  if (!e) return;
  SjisCopyBounded(e->face, sizeof e->face, face ? face : "");
  e->prev = FontList.tail;
  if (FontList.tail) FontList.tail->next = e;
  else FontList.head = e;
  FontList.tail = e;
}

void FreeFontList() {
  for (FontListEntry* e = FontList.head; e;) {
    FontListEntry* next = e->next;
    free(e);
    e = next;
  }
  FontList = FontListState{};
}

void EnumFontCallback(const char* face, const char* style, void* user) {
  if (!face || face[0] == '@') return;
  if (style && strstr(style, kExtraBoldStyle)) return;
  // One entry per family: a family with several styles is one face to choose.
  for (FontListEntry* e = FontList.head; e; e = e->next)
    if (strcmp(e->face, face) == 0) return;
  AddFontListEntry(face);
  const char* current = static_cast<const char*>(user);
  // When AddFontListEntry ran out of memory the tail is still the entry before, or null, so it is
  // compared with face before it is selected.
  if (current && FontList.tail && strcmp(FontList.tail->face, face) == 0 && strcmp(current, face) == 0)
    FontList.selected = FontList.tail;
}

void EnumGameFonts() {
  FreeFontList();
  char current[1024];
  SjisCopyBounded(current, sizeof current, MessageFontFace());
  HostEnumJapaneseFixedFonts(EnumFontCallback, current);
  // Without a match the first face is taken; with no faces at all selected stays null.
  if (!FontList.selected) FontList.selected = FontList.head;
}
