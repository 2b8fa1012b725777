// Which archive holds a picture: the patch archive "CHIP+.ARC" first, then
// large pictures by prefix, sprites by their first letter.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

// The large event pictures are spread over three archives by the first four
// letters of their names. Which prefixes a story uses is the story's data:
// the installation folder's "pictroute.txt" holds up to six lines
// "PREFIX ARCHIVE" (archive one of LCHIP.ARC, LCHIP2.ARC, LCHIP3.ARC), tested
// in file order after "BG". Without the file no event prefix is routed.
constexpr int kEventPictureRoutes = 6;
struct EventPictureRoute {
  char prefix[5];     // four characters; empty: unused row
  char archive[12];
};
extern EventPictureRoute EventPictureRoutes[kEventPictureRoutes];

// Reads the routing rows from the given text (lines "PREFIX ARCHIVE", '#'
// starts a comment). Rows that are malformed are skipped. Returns the number
// of rows kept.
int ParseEventPictureRoutes(const char* text, size_t length);
// Reads "pictroute.txt" of the current folder; without it the table is empty.
int LoadEventPictureRoutes();

// The archive of a screen or event picture.
const char* ResolveImageArchive(const char* name);
// Writes the archive of a sprite picture into archive (archiveBytes long).
void ResolveSpriteArchive(const char* name, char* archive, size_t archiveBytes);
