// What the weather's motion (weather.cpp) and its masks and filter
// (weather_mask.cpp) share; not for other callers.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/petal_cells.h"

// How one particle is drawn: its picture slot, the picture's mask and the
// work plane its alpha is built in, the cell and its size, the blend flags.
struct ParticleLook {
  int slot;
  MaskBuffer* mask;
  AlignedBuffer* work;
  Point cell;
  Point size;
  u32 flags;
};

// A particle at screen point at: its alpha through the filter and the
// planes in front, then blended onto the screen image (faded with a
// running transition while variable 987 asks for it).
struct WeatherDraw {
  Point at;
  ParticleLook look;
  int layer;
};
// The frame's particles, each drawn as DrawWeatherParticle would, in order.
void DrawWeatherParticles(const WeatherDraw* draws, int count);
// The running transition's progress 0-1 for the weather's fades.
double WeatherTransitionFraction();

// One particle's alpha as BlitThroughBitMask builds it, clipped, ready to be
// made row by row: the mask through the filter, then every sprite, plane
// extra and view mask in front of it, in that order.
struct ParticleAlpha {
  Point size;  // clipped
  Point cell;  // the clipped cell's top-left in the picture and its mask
  Point pos;   // its top-left in the filter's coordinates
  const u8* mask;
  u32 pitch;   // the picture's width
  const u8* filterRows;
  i32 filterStride;
  Rect screen;  // the clipped cell on the screen
  // A mask in front: over the screen rectangle in, the alpha a under each
  // non-zero byte m (scaled by fade / 256 below 256) becomes ((255 - m) a) >> 8;
  // with no mask a becomes 0. Its rows of pitch bytes start at rect's corner.
  struct Cover {
    Rect in;
    Rect rect;
    const u8* mask;
    u32 pitch;
    u32 fade;
  };
  Cover covers[16];
  int coverCount;
};
// The clipping and the covers of BlitThroughBitMask (the same arguments,
// with now for the sprites' fades); false when nothing is left to draw.
bool ClipParticleAlpha(Point size, Point cell, Point position, const u8* filterRows, i32 boundsWidth,
                       i32 boundsHeight, i32 filterStride, const u8* maskPlane, u32 pitch, int layer,
                       int screenCoordinates, u32 now, ParticleAlpha* out);
// n alpha bytes w under the n bytes m of a mask in front: under each
// non-zero m (scaled by fade / 256 below 256) w becomes ((255 - m) w) >> 8.
void ClearSpanBehind(const u8* m, i32 n, u32 fade, u8* w);
// Alpha bytes of columns [from, to) of the clipped cell's row j into out[0..to - from).
void ParticleAlphaRow(const ParticleAlpha& pa, i32 j, i32 from, i32 to, u8* out);
// The same in two steps, for many spans of one row: the covers reaching row
// j (indices into pa.covers, as many as pa.covers holds), then a span's
// alpha through them.
int RowCovers(const ParticleAlpha& pa, i32 j, u8* covers);
void ParticleAlphaSpan(const ParticleAlpha& pa, i32 j, i32 from, i32 to, const u8* covers, int coverCount, u8* out);
// The filter that applies to a particle at screen point at (a zoomed
// background's copy, the loaded filter or none) and its position in it.
void ParticleFilter(Point at, const u8** rows, i32* boundsWidth, i32* boundsHeight, i32* stride, Point* position,
                    int* screenCoordinates);
// Non-zero: particles are drawn one after another through their work planes,
// as BlitThroughBitMask and AlphaBlit do it; tests compare the two ways.
extern u32 WeatherWorkPlaneCode;

// How many bytes of each row of a mask are not 0, taken from the mask as it
// is when first asked for and kept until ForgetMaskRows; taken again when the
// mask is loaded anew (another plane or size). Null when it cannot be made.
// Main thread only.
struct MaskRowTable;
const MaskRowTable* MaskRowsFor(const MaskBuffer& mask);
u32 MaskRowSetBytes(const MaskRowTable& t, u32 row);
