// Pictures and masks of the stage planes as the script loads them, and the
// exchange of two sprite planes.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

// Copies name into a fixed field; false (field untouched) when it does not
// fit: a cut name would name another picture when it is loaded again.
bool CopyPlaneName(char* field, size_t fieldBytes, const char* name);

// The archive of a plane's picture file: the name rule for plane 0, the
// sprite rule for planes 1-6.
void PlaneArchive(int plane, const char* file, char* archive, size_t archiveBytes);

// Sprite plane 1-6: the ".msk" of pictureName into the plane's mask, which
// must be the size of the plane's picture slot; the plane's work slot is
// made that size. 0 (no mask left) on any failure.
int LoadSpriteMask(int plane, const char* pictureName);

// Drops a sprite's transformed picture: its mask and its slot.
void ReleaseSpriteTransform(int plane);

// A plane's picture loaded again from its record into its own slots: the
// still picture with its overlays, tone, mask and filter, or an animated
// plane's frames and mask. 0 when a file fails.
int ReloadPlanePicture(int plane);

// Sprite planes a + 1 and b + 1 (a, b 0-5) trade places: records, animation
// blocks and their pictures, reloaded into their new slots. 0 when an index
// is out of range or a reload failed (that plane is then left absent).
int ExchangePlanes(int a, int b);
