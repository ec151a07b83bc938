// WAVE files as the engine reads them: PCM or IMA ADPCM, with optional extra
// chunks around the format chunk, a "note" loop point and odd-sized chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace krw {

struct WaveChunk {
    std::string id;  // four characters
    std::vector<uint8_t> data;
};

struct WaveSpec {
    uint16_t formatTag = 1;  // 1 PCM, 0x11 IMA ADPCM, ...
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
    uint16_t blockAlign = 0;       // 0: channels * bits / 8
    uint32_t avgBytesPerSec = 0;   // 0: rate * block align
    std::vector<uint8_t> formatExtra;  // written behind a size word when not empty
    bool shortFormat = true;       // a 16-byte "fmt " chunk when there is no extra
    std::vector<WaveChunk> beforeFormat;  // between "WAVE" and "fmt "
    std::optional<uint32_t> note;         // a 4-byte "note" chunk behind "fmt "
    std::vector<WaveChunk> beforeData;
    std::vector<WaveChunk> afterData;
    bool padOddChunks = true;      // RIFF's pad byte behind odd-sized chunks
};

std::vector<uint8_t> BuildWave(const WaveSpec& spec, const std::vector<uint8_t>& data);

// A plain PCM file.
std::vector<uint8_t> BuildPcmWave(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                                  const std::vector<uint8_t>& data);
inline std::vector<uint8_t> BuildPcmWave(uint16_t channels, uint32_t sampleRate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(samples[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
    }
    return BuildPcmWave(channels, sampleRate, 16, bytes);
}

// IMA ADPCM (4 bits) of interleaved 16-bit samples in blocks of `blockAlign` bytes.
// Fills the spec's format fields (tag, bits, block align, extra) and returns the data.
std::vector<uint8_t> EncodeImaAdpcm(const std::vector<int16_t>& samples, uint16_t channels, uint32_t sampleRate,
                                    uint16_t blockAlign, WaveSpec& spec);
// Samples in one IMA ADPCM block per channel.
uint32_t ImaSamplesPerBlock(uint16_t channels, uint16_t blockAlign);

// The 16-bit PCM samples (interleaved) of a plain WAVE file, mono or stereo, as
// krdata voice takes them; false for anything else or anything damaged.
bool ReadPcm16Wave(const std::vector<uint8_t>& file, std::vector<int16_t>* samples, bool* stereo, uint32_t* rate);

}  // namespace krw
