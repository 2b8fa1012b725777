// The ".fil" bit mask: width, height and the LZSS data size as little-endian
// words, then the packed rows of ((width + 7) / 8) bytes each.
#pragma once
#include <cstddef>

#include "platform/files/arc_archive.h"
#include "platform/host/kelt_types.h"

// The bits of an open ".fil" entry into buffer, which holds bufferBytes; the
// file's width and height must give exactly ((width + 7) / 8) x height bytes,
// and they must fit. width and height may be null.
int ReadFilterStream(ArcStream* stream, u8* buffer, size_t bufferBytes, u32* width, u32* height);
