// Conversion of compressed WAVE data to PCM (no state; made where needed).
#pragma once

#include <cstdint>

#include "platform/audio/sound.h"

class CAcmConverter {
public:
    // lpFormat points at the whole source format (18 bytes plus its extra bytes).
    // PCM bytes that dwSrcLength bytes of source give, or -1.
    int64_t GetConvertedSize(const platform::audio::WaveFormat* lpFormat, uint32_t dwSrcLength);
    // A new block of GetConvertedSize bytes (delete[] by the caller), zero where the
    // conversion wrote nothing; nullptr on failure. *lpdwSize receives its size.
    uint8_t* ConvertToPcm(const platform::audio::WaveFormat* lpFormat, uint32_t dwSrcLength,
                          const uint8_t* lpSrc, uint32_t* lpdwSize = nullptr);
};
