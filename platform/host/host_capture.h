// Frame capture, a test aid: the presented picture is written to PNG at chosen
// frame numbers so that end-to-end tests compare what the player would see.
//
// KELTIVANE_CAPTURE="1,30,100-102:/out/dir" captures frames 1, 30, 100, 101
// and 102 (counted by presents, the first present is frame 1) into
// /out/dir/frame_000001.png and so on. The folder is created when missing.
// KELTIVANE_CAPTURE_FORMAT=ppm writes uncompressed binary PPM files
// (frame_000001.ppm) instead: for measurements, where encoding a PNG would
// cost more than the frame it records.
#pragma once
#include "platform/host/kelt_types.h"

// Reads KELTIVANE_CAPTURE (and KELTIVANE_CAPTURE_FORMAT) once; later calls
// change nothing.
void HostCaptureConfigureFromEnvironment();
// Sets the frames and folder from a text of the form above (replacing any
// earlier setting); null or an unreadable text turns capture off. 1/0.
int HostCaptureConfigure(const char* spec);
// Files in PNG (the default) or PPM form.
void HostCaptureSetPpm(bool ppm);
int HostCaptureWanted(u32 frame);
// Writes a frame to its file, read a band of rows at a time (1/0): read fills rows
// [top, top + rows) as XRGB8888 pixels pitchBytes apart and says whether it
// could. A PPM is written band by band, so no copy of the whole frame is
// ever made.
using HostCaptureReadRows = bool (*)(void* context, i32 top, i32 rows, u32* pixels, i32 pitchBytes);
int HostCaptureWriteRows(u32 frame, i32 width, i32 height, HostCaptureReadRows read, void* context);
// Path of a frame's file in the configured folder (empty when capture is off).
void HostCapturePath(u32 frame, char* out, int outBytes);
