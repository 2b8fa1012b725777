// The fixed-pitch Japanese faces the settings screen offers, and the faces
// the game's text is drawn with.
#pragma once
#include "platform/host/kelt_types.h"

struct FontListEntry {
  FontListEntry* prev;
  FontListEntry* next;
  char face[1024];  // Shift-JIS
};

// Built once at start-up, freed at shut-down.
struct FontListState {
  FontListEntry* head;
  FontListEntry* selected;
  FontListEntry* tail;
};
extern FontListState FontList;

// Rebuilds the list from the installed faces; the entry equal to the current
// message face is selected, else the first.
void EnumGameFonts();
void AddFontListEntry(const char* face);
void FreeFontList();
// Keeps a face unless its name starts with "@" or its style is extra bold.
void EnumFontCallback(const char* face, const char* style, void* user);

// The face of message text: FontName when UseDefaultFont is set, else the
// default face of the string table.
const char* MessageFontFace();
