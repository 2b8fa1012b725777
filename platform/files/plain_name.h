// The check of a name field that the game will open as a file: from a save,
// a script or a record of the game's own files.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

// A name field a load will open as a file: NUL within size, and plain (no
// folder separators, no "..", no drive letter), walked as Shift-JIS so that a
// trail byte is never mistaken for a separator.
bool IsPlainSaveName(const u8* field, size_t size);
