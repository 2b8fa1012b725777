// Fog drifting over the background: an 800x600 mask ("fog.msk") tiled over
// the stage in a flat tint, its offsets swinging back and forth and its
// opacity pulsing between two values. The fog object is made by the game
// start-up and lives for the whole run; the script starts and stops it.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"

constexpr i32 kFogWidth = 800;
constexpr i32 kFogHeight = 600;
constexpr u32 kFogBlockBytes = 36;

struct FogEffect {
  int slot;             // the tint surface, 800x600
  u32 active;
  u32 refill;           // the tint surface is filled again before the next draw
  u8 tintBlue, tintGreen, tintRed;
  u32 opacityFrom;      // 0-255
  u32 opacityTo;        // 0-255
  u32 opacityCycleMs;   // 0: no pulse
  TimeCounter opacityClock;
  i32 swayX;            // amplitude, pixels (negative swings the other way)
  u32 swayXCycleMs;     // 0: no horizontal sway
  TimeCounter swayXClock;
  i32 swayY;
  u32 swayYCycleMs;
  TimeCounter swayYClock;
};
extern FogEffect* FogEffectObject;  // null until the start-up makes it

// Makes the fog object and its tint surface; the mask is the start-up's "fog.msk".
void CreateFogEffect();
void DestroyFogEffect();

// The script's fog: the cycles are unsigned milliseconds, the amplitudes
// signed pixels.
void StartFogEffect(u8 red, u8 green, u8 blue, u8 opacityFrom, u8 opacityTo, u16 opacityCycleMs, i16 swayX,
                    u16 swayXCycleMs, i16 swayY, u16 swayYCycleMs);
void StopFogEffect();

u32 IsFogActive();
void AdvanceFogEffect(u32 dtMs);
void DrawFogEffect(int targetSlot);
// The fog over the window of baseSlot's picture at basePos, written into
// targetSlot: what a copy of that window into the target and DrawFogEffect
// on it make, in one pass. Returns 0, having written nothing, when the fog
// is not drawn.
u32 DrawFogEffectOver(int targetSlot, int baseSlot, Point basePos);
void InvalidateFogPicture();  // the tint surface is filled again before the next draw
void StopFog();               // the active word and the three timing groups cleared

// The offsets and the opacity of the next draw (exposed for tests).
void GetFogPlacement(i32* xOffset, i32* yOffset, u32* opacity);

// The 36-byte block of slot saves.
void WriteFogBlock(u8* out);
const char* CheckFogBlock(const u8* in);
void ReadFogBlock(const u8* in);
