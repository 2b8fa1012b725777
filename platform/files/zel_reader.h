// Readers of ".zel" pictures and masks by name: the archive name null or empty
// means a loose file of the current folder, otherwise the archive is opened in
// the installation folder (InstallType non-zero) or the second data folder.
// Frame numbers are 1-based; frame 1 is the base picture.
#pragma once
#include "platform/files/zel_format.h"

// Frame count of a "ZELF" file; 0 when it cannot be opened, has another magic
// or a short header.
u16 CountZelFrames(const char* name, const char* archive);

// The record and depth of a frame. For frame 1, unless noPng, an RGB PNG of
// the same name (extension ".png") in the same archive stands in: the record
// is then {PNG width, PNG height, 0, 0, 0, 0} and the depth 24.
int ReadZelFrameInfo(const char* name, const char* archive, ZelFrameRecord* record, u32* bitsPerPixel,
                     int frameNumber, int noPng);

// Decodes an 8-bit frame into plane (planeBytes must hold width x height) and
// applies the mask tone. Never uses a PNG.
int ReadZelMaskPlane(const char* name, const char* archive, ZelFrameRecord* record, u8* plane,
                     size_t planeBytes, int frameNumber, int toneMode);

// Decodes a frame into the planes B, G, R (planesBytes must hold width x
// height x 3) and applies the picture tone; frame 1 comes from the PNG that
// stands in for it when there is one.
int DecodeZelImage(const char* name, const char* archive, ZelFrameRecord* record, u8* planes,
                   size_t planesBytes, int frameNumber, int toneMode);

// The same record and two decoders over an entry that is already open (no
// PNG): a picture's frame is then read through one opening of its archive.
int ReadZelFrameInfoStream(ArcStream* stream, ZelFrameRecord* record, u32* bitsPerPixel, int frameNumber);
int ReadZelMaskPlaneStream(ArcStream* stream, ZelFrameRecord* record, u8* plane, size_t planeBytes,
                           int frameNumber, int toneMode);
int DecodeZelImageStream(ArcStream* stream, ZelFrameRecord* record, u8* planes, size_t planesBytes,
                         int frameNumber, int toneMode);

// The name of the PNG that stands in for a picture: everything from the last
// "." replaced by ".png" (appended when there is no "."). 0 when out is too small.
int PngNameFor(const char* name, char* out, size_t outBytes);
