// Encoding 16-bit PCM to Ogg Vorbis, for the asset tool and test fixtures
// (the game itself only decodes).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/host/kelt_types.h"

// Interleaved samples of channels (1 or 2) at rate; comments such as
// {"LOOPSTART", "44100"} go into the stream's header. Quality -0.1 to 1.
bool OggEncode(const std::vector<i16>& samples, u32 channels, u32 rate,
               const std::vector<std::pair<std::string, std::string>>& comments, float quality,
               std::vector<u8>* out, std::string* error);
