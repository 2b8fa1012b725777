// Pictures in tests: PNG writing and reading, and comparison with committed
// reference PNGs under a small per-channel tolerance.
//
// A missing reference fails the test, unless KELTIVANE_UPDATE_REFS=1 is set:
// then the picture is written as the new reference (look at it before you
// commit it). On a mismatch the picture is written beside the build as
// <build>/test-output/<reference file name> for inspection.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

// Rows of red, green, blue bytes, top-down, tightly packed.
bool WritePngRgb(const std::string& path, const std::vector<u8>& rgb, int width, int height);
bool ReadPngRgb(const std::string& path, std::vector<u8>* rgb, int* width, int* height);

// A 1280x720 frame the capture wrote as binary PPM (KELTIVANE_CAPTURE_FORMAT=ppm).
bool ReadCapturedPpm(const std::string& path, std::vector<u8>* rgb);

// XRGB8888 pixels (as the renderer reads them back) to packed RGB.
std::vector<u8> XrgbToRgb(const u32* pixels, int width, int height, int pitchBytes);

// Compares with the reference at refPath (relative paths are taken from the
// source tree). Sizes must match and every channel must lie within tolerance.
// On failure *message says where the first difference is.
bool ComparePngWithTolerance(const std::vector<u8>& rgb, int width, int height, const std::string& refPath,
                             int tolerance, std::string* message);
