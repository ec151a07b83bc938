// Voice files (".vwf"): magnitudes as 4-bit ADPCM codes, signs in a bitmap, both in
// compressed blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/data/AdpcmDecoder.h"
#include "engine/data/CompressCodec.h"

#pragma pack(push, 1)
struct VOICEHEADER {
    uint8_t byReserved0[4];
    uint8_t byFormat;        // bit 7: two channels
    uint32_t dwPcmSize;      // decoded PCM bytes; samples = dwPcmSize / 2
    uint8_t byReserved1[4];
    uint32_t dwSampleRate;
    int16_t nPredictor;      // initial ADPCM predictor
    uint32_t dwSignLength;   // A: scrambled compressed sign bitmap
    uint32_t dwCodeLength;   // B: compressed ADPCM codes
    uint8_t byReserved2[8];
};
#pragma pack(pop)
static_assert(sizeof(VOICEHEADER) == 35);
static_assert(offsetof(VOICEHEADER, byFormat) == 4 && offsetof(VOICEHEADER, dwPcmSize) == 5 &&
              offsetof(VOICEHEADER, dwSampleRate) == 13 && offsetof(VOICEHEADER, nPredictor) == 17 &&
              offsetof(VOICEHEADER, dwSignLength) == 19 && offsetof(VOICEHEADER, dwCodeLength) == 23);

// What the audio manager needs to create a buffer for a voice.
struct VOICEINFO {
    int nChannels;          // 1 or 2
    uint32_t dwSampleRate;
    uint32_t dwPcmSize;     // bytes Decode writes: (header size / 2) * 2
};

class CVoiceDecoder {
public:
    // Reads and checks the header against the file length (both blocks inside the
    // file, and able to unpack to the PCM size claimed). 1 and the info, or 0.
    static int GetInfo(const void* pFile, long nFileLength, VOICEINFO* pInfo);

    // Decodes a whole voice file read into memory into 16-bit PCM. Returns the bytes
    // written (samples * 2), or 0 for a refused header, a destination smaller than
    // that, a block that fails to unpack to its exact size, or no memory. pFile is
    // not changed.
    long Decode(const void* pFile, long nFileLength, void* pDest, long nDestSize);

private:
    long DecodeChecked(const void* pFile, long nFileLength, void* pDest, long nDestSize);

    CAdpcmDecoder m_adpcm;
    CCompressCodec m_codec;
};
