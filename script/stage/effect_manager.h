// Timed effect animations from ".mat" definitions: three definition slots
// (a step table and up to 30 frames from "effect.arc") and sixteen playing
// instances, drawn over the screen image after the stage.
// Rectangle bits returned by the drawing: 1 message window, 2 choice window,
// 4 face window (the window must be drawn again).
#pragma once
#include <cstddef>

#include "platform/files/zel_format.h"
#include "platform/host/kelt_types.h"
#include "script/stage/mat_file.h"

constexpr int kEffectDefinitionSlots = 3;
constexpr int kEffectInstances = 16;
constexpr u32 kEffectNameBytes = 13;     // a definition name in a save: 12 bytes and the NUL
constexpr u32 kEffectSaveBytes = 1011;
// Summed step durations are capped so that a pass fits the u32 clock with room.
constexpr u32 kEffectMaxTotalMs = 0x3fffffff;

struct EffectDefinition {
  u32 firstSlot;  // surface slot of frame 0
  i32 status;     // 0 loaded, -1 loading failed
  MatFile mat;
  u8* maskRaw[kEffectMaxFrames];
  u8* mask[kEffectMaxFrames];  // frame f's plane, pitch = its width
  ZelFrameRecord frame[kEffectMaxFrames];
  char name[16];
  u32 frameCount;
};

struct EffectInstance {
  u32 definitionSlot;
  i32 step;
  i32 passesLeft;
  u32 erasePending;  // stopped since the last draw: its last rectangle is reported once more
  u32 active;
  u32 hold;          // frozen on the current step
  u32 delayPending;
  u32 totalMs;
  u32 delayMs;
  i32 x, y;
  u32 startTime;     // ms clock at the start of the pass, delay or fade-out
  u32 elapsedMs;     // into the current pass at the last update
  double alpha;      // 0-1
  u32 fadingOut;
  u32 fadeOutMs;
};

struct EffectManagerObject {
  u32 paused;
  Rect lastRect[kEffectInstances];
  EffectDefinition* definition[kEffectDefinitionSlots];
  EffectInstance instance[kEffectInstances];
};
extern EffectManagerObject* EffectManager;  // made at game start

void CreateEffectManager();
void DeleteEffectManager();  // definitions released (game shut-down)
u32 EffectManagerExists();

// Loads "<name>.mat" and its frames (and masks when the mask flag is set)
// from "effect.arc" into definition slot 0-2. 1, or 0 with the slot empty.
int LoadEffectSlot(i32 definitionSlot, const char* name);
void FreeEffectSlot(i32 definitionSlot);
// 1 when the instance started; 0 for a bad instance or slot, or an empty or
// failed definition.
int StartEffect(i32 instance, i32 definitionSlot, i32 x, i32 y, u32 delayMs, int startAtLastStep);
void StopEffect(i32 instance, u32 fadeOutMs, int fade);
// Stops an active instance at once (skipping); its rectangle is reported once more.
void StopEffectNow(i32 instance);

u32 DrawEffects(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect);
// Moves the start of every active instance by ms (resume after a pause).
void ShiftEffectClocks(u32 ms);
// While paused the effect animations keep their times (a system screen is open).
void SetEffectManagerPaused(int paused);
void FreeEffectDefinitions();  // the three definitions freed

// The save block of 1,011 bytes; referenceMs is the clock the elapsed times
// are measured at. The check runs before any block is read.
void SaveEffects(u8* out, u32 referenceMs);
const char* CheckEffectsBlock(const u8* in);
void LoadEffects(const u8* in, u32 nowMs);
