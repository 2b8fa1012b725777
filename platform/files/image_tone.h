// Tone modes: the looks (evening, night, sepia-like tints, black, white)
// that a picture takes when the script loads it with a tone mode, and the
// dimming that some of them give masks.
#pragma once
#include "platform/host/kelt_types.h"

// Gamma a on a plane maps v to 255 * (v / 255) ^ (0.5 ^ (a / 100)), truncated;
// a of 0 leaves the plane. The offset is then added to all three planes and
// clamped to 0..255. planes: B, G, R of width x height bytes each.
void AdjustPlaneTone(u32 width, u32 height, int aRed, int aGreen, int aBlue, int offset, u8* planes);
// The picture tone of a mode (0 and above 20: none).
void ApplyPictureTone(int toneMode, u32 width, u32 height, u8* planes);
// The mask tone of a mode: 9-13 and 17 scale every byte down.
void ApplyMaskTone(int toneMode, u32 width, u32 height, u8* plane);
