// Voice files (".vwf"): a 35-byte header, the scrambled compressed sign bitmap and
// the compressed 4-bit ADPCM magnitude codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace krw {

// The pieces of a voice file, for fixtures that need odd or damaged ones.
struct VoiceParts {
    bool stereo = false;
    uint32_t sampleRate = 22050;
    uint32_t pcmSize = 0;            // bytes of decoded PCM (2 per sample)
    int16_t predictor = 0;
    std::vector<uint8_t> signBlock;  // stored as given (already scrambled)
    std::vector<uint8_t> codeBlock;
};
std::vector<uint8_t> BuildVoiceFile(const VoiceParts& parts);

// Pieces from a sign bitmap and raw code bytes: compressed, the sign block scrambled.
VoiceParts MakeVoiceParts(uint32_t sampleCount, int16_t predictor, const std::vector<uint8_t>& signBitmap,
                          const std::vector<uint8_t>& codes, bool stereo = false, uint32_t sampleRate = 22050);

// Encodes interleaved 16-bit samples (at least 2; the code block holds count / 2
// bytes, so an odd count's last sample decodes from code 0). ADPCM loses detail: *decoded receives exactly
// the samples the engine's voice decoder will produce from the file.
std::vector<uint8_t> EncodeVoice(const int16_t* samples, size_t count, bool stereo, uint32_t sampleRate,
                                 std::vector<int16_t>* decoded = nullptr);

}  // namespace krw
