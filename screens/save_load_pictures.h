// The save and load screen's pictures and masks as first decoded, kept for
// the rest of the run: the screen opens often, and reading and decoding its
// picture set again each time costs more than the rest of an opening.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/files/zel_format.h"

// Frame frameNumber of picture name into slot with its stored record, as
// LoadImageToSlotWithRect leaves them, from the kept copy where there is one
// of the slot's depth; otherwise read from the file and kept. 1/0.
int LoadKeptFrame(const char* name, const char* archive, int frameNumber, int slot, ZelFrameRecord* record);
// Frame frameNumber of an 8-bit mask as LoadMaskBuffer reads it, kept (the
// keeping owns it: valid until DropKeptPictures); null when it cannot be read.
const MaskBuffer* KeptMask(const char* archive, const char* name, int frameNumber);
// Everything kept is freed: at the shut-down, and where the files may have
// changed beneath the same names.
void DropKeptPictures();
