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

// Sound capture, the same kind of test aid for the ear: the game's sound mix
// is written to a WAV file (16-bit stereo PCM) as the mixer renders it.
//
// KELTIVANE_SOUND_CAPTURE=/out/mix.wav. Sample k of the file is the mix at
// k / rate seconds of the game's clock, counted from 0 on the fixed-step
// clock and from the opening of the sound device on the real one; time
// without a device (a rebuilt sound system) is silence. The header's sizes
// are completed whenever the sound device closes.
//
// Reads KELTIVANE_SOUND_CAPTURE once; true while capture is on. A file that
// cannot be made turns it off with a message on standard error.
bool HostSoundCaptureConfigureFromEnvironment(u32 rate);
// Opens path (created or emptied) for a mix of rate frames a second; a path
// already open is finished first. Null path turns capture off. 1/0.
int HostSoundCaptureOpen(const char* path, u32 rate);
bool HostSoundCaptureOn();
u32 HostSoundCaptureRate();
// Frames written so far.
u64 HostSoundCaptureFrames();
// Appends silence until the file holds frames frames.
void HostSoundCapturePadTo(u64 frames);
// Appends frames of interleaved stereo float (full scale 1.0; beyond it is
// clipped). A write that fails ends the capture with a message; what was
// written stays a readable file.
void HostSoundCaptureAppend(const float* stereo, u32 frames);
// Writes the header's sizes and flushes: the file is whole from here until
// more is appended.
void HostSoundCaptureFinish();
// Finishes and closes the file; capture is off afterwards.
void HostSoundCaptureClose();
