// Conversion of compressed WAVE data to PCM (no state; made where needed).
#pragma once

#include <cstdint>

#include "platform/audio/sound.h"

class CAcmConverter {
public:
    // lpFormat points at the source format: nFormatBytes bytes held (18 or more);
    // of its extra bytes only those held are used, whatever its size field claims.
    // PCM bytes that dwSrcLength bytes of source give, or -1.
    int64_t GetConvertedSize(const platform::audio::WaveFormat* lpFormat, uint32_t dwSrcLength,
                             size_t nFormatBytes = sizeof(platform::audio::WaveFormat));
    // A new block of GetConvertedSize bytes (delete[] by the caller), zero where the
    // conversion wrote nothing; nullptr on failure. *lpdwSize receives its size.
    uint8_t* ConvertToPcm(const platform::audio::WaveFormat* lpFormat, uint32_t dwSrcLength,
                          const uint8_t* lpSrc, uint32_t* lpdwSize = nullptr,
                          size_t nFormatBytes = sizeof(platform::audio::WaveFormat));
};
