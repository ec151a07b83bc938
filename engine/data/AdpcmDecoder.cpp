/*
 * Turns 4-bit ADPCM codes into 16-bit samples by adding a signed difference, scaled by the current
 * step, to a running sample, while the same code moves the index that picks the next step. No
 * state outlives a call: decoding starts at index 0 and the caller's predictor, so a sound cut
 * into two calls loses its step at the cut.
 */
#include "engine/data/AdpcmDecoder.h"

const int16_t CAdpcmDecoder::STEP_TABLE[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Codes 3 and 11 keep the index; the stored voices were encoded that way.
const int8_t CAdpcmDecoder::INDEX_TABLE[16] = {-1, -1, -1, 0, 2, 4, 6, 8, -1, -1, -1, 0, 2, 4, 6, 8};

long CAdpcmDecoder::Decode(const uint8_t* pCodes, int16_t* pDest, long nSamples, int16_t nPredictor) {
    if (nSamples <= 0 || !pCodes || !pDest) return 0;
    int sample = nPredictor;
    int index = 0;
    int step = STEP_TABLE[0];
    for (long i = 0; i < nSamples; ++i) {
        const uint8_t byte = pCodes[i >> 1];
        const int code = (i & 1) ? (byte & 0x0F) : (byte >> 4);
        index += INDEX_TABLE[code];
        if (index < 0) index = 0;
        if (index > 88) index = 88;
        // The difference uses the step from before this code, although the index has already
        // moved. From the start, code 7 moves the index to 8 but adds 0 + 7 + 3 + 1 = 11 from step
        // 7; the next code uses step 16.
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        sample += (code & 8) ? -diff : diff;
        if (sample < -32768) sample = -32768;
        if (sample > 32767) sample = 32767;
        pDest[i] = static_cast<int16_t>(sample);
        step = STEP_TABLE[index];
    }
    return nSamples;
}
