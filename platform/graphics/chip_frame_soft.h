// The chip frame drawn by the processor straight into the present slot when
// the renderer is the software one. It gives the software renderer's pixels
// exactly (the same integer edge walk, texel mapping and blend), without its
// per-pixel divisions, its render target and the read-back of the frame.
#pragma once
#include "platform/graphics/chips.h"
#include "platform/host/host_renderer.h"
#include "platform/host/kelt_types.h"

struct HostSurface;

// A 32-bit picture drawn into: XRGB8888 rows, the fourth byte kept 0.
struct ChipCanvas {
  u32* pixels;
  i32 width, height;  // pixels
  size_t pitch;       // pixels per row
};

// The texels of one 256x256 tile of a chip whose ARGB picture is kept:
// texels beyond the picture are transparent black, as in the tile texture.
struct ChipTileTexels {
  const u32* picture;  // width x height ARGB
  u32 width, height;   // the picture's size
  u32 left, top;       // the tile's place in the picture
  u32 opaque;          // 1: every texel of the picture has alpha 255
};

// One textured triangle as the software renderer draws it with alpha
// blending: corners in target pixels (centres at whole numbers), texels of
// the tile, one alpha for the triangle (the shatter gives its three corners
// the same one). Only the canvas rows rowFrom to rowTo (not included) are
// drawn.
void DrawChipTriangleSoft(const ChipCanvas& canvas, const ChipTileTexels& tile, const HostVertex corners[3],
                          i32 rowFrom, i32 rowTo);

// The whole chip frame (black, the new picture, the shattering old one, the
// yes/no box) into out's top-left 1280x720. Returns 0, drawing nothing, where
// only the renderer can draw it: another renderer than the software one, a
// chip without its kept picture or with a tile missing. The box's veil is
// stretched and filtered as the renderer does it.
int DrawChipFrameSoft(ChipManager* manager, HostSurface* out);
// The same frame without the yes/no box, drawn whether the box is on screen
// or not (the renderer then draws the box over it); 0 as above otherwise.
int DrawChipPiecesSoft(ChipManager* manager, HostSurface* out);
// 1 when the yes/no box's chips are loaded (it is on screen or fading).
int ChipYesNoBoxLoaded(const ChipManager* manager);
