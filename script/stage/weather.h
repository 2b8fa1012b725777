// Weather over the stage: snow, rain, petals, a sun glare and light spots,
// up to 210 particles in three depth layers drawn over the screen image
// every frame. A ".fil" filter (1 bit a background pixel) keeps particles
// off parts of the background; particles also pass behind the sprites, the
// plane extras and the view.
// WeatherState is cleared by the game start-up and the return to the title,
// and replaced whole by a slot-save load (the filter is then reloaded by name).
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

constexpr int kWeatherLayers = 3;
constexpr int kWeatherParticlesPerLayer = 70;
constexpr int kWeatherFilterNameBytes = 16;

// One particle (44 bytes, saved raw).
struct WeatherParticle {
  i32 shape;        // petal shape 0-5 (kinds 14-16)
  i32 frame;        // petal animation frame (kinds 14-16)
  u32 active;
  i32 swayPhase;    // 0-239, offset into the sway row
  i32 speedIndex;   // added to the layer speed; kind 9: age; kind 10: turning direction 0/1
  i32 fallCounter;  // petal fall since its last frame change
  i32 x;            // screen x; kind 10: target x
  i32 y;            // screen y (twice the screen value for kinds 6-8); kind 10: target y
  i32 startX;       // kind 10: start point
  i32 startY;
  u32 reserved;
};
static_assert(sizeof(WeatherParticle) == 44);

// The weather record (9,312 bytes, saved raw). The four pointer words are
// placeholders written as 0; the live filter buffers sit beside the record.
struct WeatherStateBlock {
  u32 on;
  u32 kind;           // 1-16
  u32 variant;        // 0 or 1: the row of spawn intervals
  u32 spawnsPerTick;  // particles per interval of the rain kinds 2, 12, 13
  u32 spawnTime[kWeatherLayers];  // ms clock of each layer's last spawn; kinds 9, 10: [0] the phase counter
  i32 filterWidth;    // filter pixels (background coordinates)
  i32 filterHeight;
  i32 filterStride;   // bytes a filter row, (width + 7) >> 3
  u32 filterRaw;      // placeholder
  u32 filterRows;     // placeholder
  u32 zoomedRaw;      // placeholder
  u32 zoomedRows;     // placeholder
  char filterName[kWeatherFilterNameBytes];  // without extension; empty: no filter
  WeatherParticle particles[kWeatherLayers][kWeatherParticlesPerLayer];  // layer 0 nearest
};
static_assert(sizeof(WeatherStateBlock) == 9312);
static_assert(offsetof(WeatherStateBlock, spawnTime) == 16);
static_assert(offsetof(WeatherStateBlock, filterWidth) == 28);
static_assert(offsetof(WeatherStateBlock, filterRaw) == 40);
static_assert(offsetof(WeatherStateBlock, filterName) == 56);
static_assert(offsetof(WeatherStateBlock, particles) == 72);
extern WeatherStateBlock WeatherState;

// Sway rows: entry i of row k is trunc(A_k sin(2 pi i / 480)), A = 8, 6, 4.
extern i32 SwayTable[kWeatherLayers][480];

// The largest filter side accepted from a ".fil" file.
constexpr i32 kMaxWeatherFilterSide = 8192;

u32 DrawWeather(int steps);  // 1 when the weather ran this frame
// Scales the loaded filter into the 1280x720 screen mask for a zoomed
// background; nothing when no filter is loaded.
void ScaleWeatherFilterForZoom(const Rect* zoomSource);
u32 IsWeatherOn();
void TurnWeatherOff();
// Moves the spawn times of running weather by shiftMs (a pause), not a phase counter.
void ShiftWeatherClocks(u32 shiftMs);
// The kinds whose first spawn word is a frame-step phase counter, not a clock value.
inline bool IsWeatherPhaseKind(u32 kind) { return kind == 9 || kind == 10; }
// The first of the spawn words that hold clock values for the kind.
inline int FirstWeatherClockLayer(u32 kind) { return IsWeatherPhaseKind(kind) ? 1 : 0; }
void ReleaseWeather();  // the ".fil" buffers and the masks' row tables freed, the record cleared
// The masks' row tables dropped, to be taken again from the masks when next
// drawn: for a mask changed in place (a new mask loaded is seen by itself).
void ForgetMaskRows();

// "name.fil" of archive as the filter; 0 when it cannot be loaded (then no
// filter is loaded, a filter loaded before is gone).
int LoadWeatherFilter(const char* name, const char* archive);
// The filter's buffers freed and its size, stride and name cleared.
void FreeWeatherFilter();
// 1 while a filter is loaded.
u32 WeatherFilterLoaded();

// Builds one particle's alpha in workPlane from maskPlane (both pitch bytes
// a row), clipped to the bounds; filter bits that are set clear it, then
// sprites, plane extras and the view in front take their share. size, cell
// and position are moved by the clipping. Returns 0 when nothing is left.
// screenCoordinates: position is already in screen coordinates.
u32 BlitThroughBitMask(Point* size, Point* cell, Point* position, const u8* filterRows, i32 boundsWidth,
                       i32 boundsHeight, i32 filterStride, u8* workPlane, const u8* maskPlane, u32 pitch, int layer,
                       int screenCoordinates);

// The script's weather record: kind 0 stops it.
void StartWeather(i32 kind, i32 variant, u32 prefill);

// What is wrong with a saved WeatherState, or null when it may be read.
const char* CheckWeatherStateBytes(const u8* in);
// A saved record into WeatherState: the placeholders cleared, the filter
// fields left for ReloadWeatherFilter.
void ReadWeatherStateBytes(const u8* in);
// After a slot-save load: the named filter loaded again; 0 when it is missing.
int ReloadWeatherFilter();
