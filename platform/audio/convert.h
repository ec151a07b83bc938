// Conversion of compressed WAVE data (MS ADPCM, IMA ADPCM and whatever else
// libsndfile reads) to PCM of the source's channels and rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/sound.h"

namespace platform::audio {

// The PCM format a source converts to: the source's channels and rate, its bits
// per sample or 16 when it has fewer than 8.
WaveFormat PcmFormatFor(const WaveFormat& source);

// `format` is the whole "fmt " chunk (the 18-byte block and its extra bytes).
// Bytes of PCM that `length` bytes of source data give, or -1 when they cannot
// be converted.
int64_t ConvertedSize(const uint8_t* format, size_t formatBytes, uint32_t length);

// Converts into `out` (resized to ConvertedSize and zero-filled first, so what the
// decoder leaves unwritten is silence). False when it cannot be converted.
bool ConvertToPcm(const uint8_t* format, size_t formatBytes, const uint8_t* data, uint32_t length,
                  std::vector<uint8_t>& out);

}  // namespace platform::audio
