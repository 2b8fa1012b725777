// Reference pictures for tests: 8-bit RGB PNG files written and read back,
// and a comparison with a small per-channel tolerance.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top-down, 3 bytes a pixel
};

bool WritePngRgb(const std::string& path, const RgbImage& image);
bool ReadPngRgb(const std::string& path, RgbImage* image);

// Compares image with the reference PNG at refPath (largest channel
// difference at most tolerance). With KELT_UPDATE_REFS=1 in the environment
// the reference is written from image instead and the check passes.
::testing::AssertionResult MatchesReferencePng(const std::string& refPath, const RgbImage& image, int tolerance);
