// Chips: pictures held as grids of 256x256 renderer textures, drawn with
// alpha, scaling and 3-D motion. The chip transition (the old picture
// shattering over the new one) and the chip-drawn yes/no box are made of them.
#pragma once
#include "platform/graphics/slot_table.h"
#include "platform/host/host_renderer.h"
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"

struct HostSurface;

enum ChipStatus : i32 {
  kChipOk = 0,
  kChipTextureFailed = 1,
  kChipOpenFailed = 2,      // the text names the entry
  kChipNoPixelFormat = 3,
  kChipNoTextureSize = 4,
  kChipUnknownFailure = 5,  // a picture that cannot be read or decoded
};

constexpr i32 kChipTileSide = 256;
constexpr const char* kChipArchive = "Chip_3D.arc";
constexpr int kShatterVerticesPerTile = 96;  // 4x4 squares, two triangles each

// A picture as a grid of textures. Made by LoadChip or CreateChipFromSurface,
// freed by FreeChip.
struct Chip {
  i32 status;          // ChipStatus
  u32 width, height;   // pixels of the picture
  u32 tileCount;       // columns x rows
  u32 columns;         // ceil(width / 256)
  u32 rows;            // ceil(height / 256)
  HostTexture** tiles; // tileCount textures, row by row; null entries allowed
  u32 fromSurface;     // 1: captured from a surface (its pixels are kept below)
  i32 x, y;            // the frame record's placement of a loaded frame
  u32 frameIndex;      // 0-based frame of the ".zom" file
  char archive[kPathBytes];
  char entry[kPathBytes];
  u32* pixels;         // the ARGB picture (null for a loaded chip without the memory for it); a
                       // captured chip's is uploaded again after a renderer reset
  u32 opaque;          // 1: every texel of the kept picture has alpha 255 (a captured chip)
  // The first tile stretched over the 1280x720 screen and filtered, made when
  // the processor first draws the chip so (null until then), and how far its
  // texels reach: the columns and rows beyond are transparent.
  u32* stretched;
  i32 stretchedRight, stretchedBottom;
};

// All chips and the state of the chip transition and the chip yes/no box.
// Made by the game start-up, destroyed at shut-down.
struct ChipManager {
  Chip* slots[kChipSlotCount];
  u32 done;             // the transition's time has run out
  u32 effectId;         // 47 shatters; any other kind shows the new picture for its duration
  u32 running;          // 0 idle, 2 a chip transition runs
  TimeCounter transition;
  i32 yesNoDirection;   // 1 fading in or shown, -1 fading out
  TimeCounter yesNoFade;
};
extern ChipManager* ChipManagerObject;

constexpr u32 kChipEffectShatter = 47;
constexpr u32 kChipRunning = 2;
constexpr u32 kChipFrameCapMs = 90;

void InitChipManager(ChipManager* manager);
void DestroyChipManager(ChipManager* manager);

// Loads frame frameIndex of entry from the chip archive. chip null: a new
// chip is made. Returns the chip (null only when memory runs out); a failure
// sets its status and reports it (ReportChipError).
Chip* LoadChip(Chip* chip, const char* entry, u32 frameIndex);
// Captures a surface (16, 24 or 32 bits) as an opaque chip; as LoadChip.
Chip* CreateChipFromSurface(Chip* chip, const HostSurface* surface, int bitsPerPixel);
void FreeChipTiles(Chip* chip);  // the textures and the tile array
void FreeChip(Chip* chip);       // and the chip itself; null is fine
void FreeAllChips(ChipManager* manager);
// Around a renderer reset: the tiles of every sound chip are released before
// and made again after (loaded chips from their files, captured chips from
// their kept pixels). RestoreAllChips returns 0 without a renderer.
void ReleaseChipTextures();
void ReleaseChipTarget();  // the picture the chip frame is drawn into
int RestoreAllChips();
int RestoreChip(Chip* chip);
void DrawChip(ChipManager* manager, const Chip* chip, i32 x, i32 y, float alpha);
void DrawChipFullScreen3D(ChipManager* manager, const Chip* chip, float alpha);
// The text shown for a chip's status (Shift-JIS), status 2 formatted with entry.
void ChipStatusText(i32 status, const char* entry, char* out, size_t outBytes);
// The failure box, then the device report, then the quit.
void ReportChipError(const Chip* chip, const char* entry);
// The chip grid of a picture: 0 when a side is 0 or beyond the picture bounds.
int ChipGrid(u32 width, u32 height, u32* columns, u32* rows);
// Keeps the high four bits of each channel of ARGB pixels (16-bit textures).
void QuantiseArgb4444(u32* pixels, size_t count);

// The chip transition.
u32 IsChipTransitionRunning();
void StartChipTransition(u32 effectId, u32 durationMs, const HostSurface* fromSurface, const HostSurface* toSurface,
                         int bitsPerPixel);
// One frame: advances the counters (frame time capped at 90 ms), draws the
// new picture, the shattering old one and the yes/no box into the present
// slot, and ends the transition once its time has passed.
void UpdateChipEffects(u32 elapsedMs);
// The chip frame through the renderer (a render target read back into the
// present slot): what UpdateChipEffects draws where the processor cannot
// draw it all. On the software renderer the processor still draws the
// pictures and the renderer only the yes/no box over them.
void DrawChipFrameOnRenderer(ChipManager* manager);
// Every piece of the frame through the renderer's own drawing.
void DrawChipFrameWholeOnRenderer(ChipManager* manager);
void DrawShatterEffect(const Chip* chip, float progress);
// The 96 vertices of the shatter of tile (column, row) of a chip at progress
// 0.0-1.0 (pure; drawn as a triangle list).
void BuildShatterTile(const Chip* chip, u32 column, u32 row, float progress, HostVertex out[kShatterVerticesPerTile]);

// The chip yes/no box.
int LoadYesNoChips(i32 boxVariant, int skipFade);
void DrawYesNoChips(ChipManager* manager);
// One picture of the yes/no box as a frame draws it: the veil stretched over
// the screen from its first tile, or a chip laid one-to-one at (x, y).
struct ChipBoxPart {
  Chip* chip;
  i32 x, y;
  u32 fullScreen;
};
constexpr int kChipBoxParts = 4;
// The pictures of the yes/no box this frame, bottom first (a null chip is
// not drawn), and their alpha. 0 when nothing is drawn: the box is not
// loaded, or its fade-out has ended, which frees its chips.
int YesNoChipParts(ChipManager* manager, ChipBoxPart parts[kChipBoxParts], float* alpha);
void StartYesNoChipFadeOut();
void FreeYesNoChips(ChipManager* manager);
