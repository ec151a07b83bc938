// 4-bit ADPCM codes (two per byte, the high nibble first) to signed 16-bit samples.
// The index table differs from the usual IMA one in codes 3 and 11 (0, not -1).
#pragma once

#include <cstdint>

class CAdpcmDecoder {
public:
    static const int16_t STEP_TABLE[89];
    static const int8_t INDEX_TABLE[16];

    // Decodes nSamples samples starting from nPredictor; pCodes holds
    // (nSamples + 1) / 2 bytes. Returns the count (0 for a count of 0 or less).
    long Decode(const uint8_t* pCodes, int16_t* pDest, long nSamples, int16_t nPredictor);
};
