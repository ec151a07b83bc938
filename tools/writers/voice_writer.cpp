/*
 * Encodes 16-bit samples as a sign bitmap plus 4-bit ADPCM codes for the magnitudes, and packs
 * both behind the voice header. EncodeVoice runs the decoder's arithmetic in AdpcmState while it
 * picks codes, then passes the raw streams through MakeVoiceParts, which compresses them, and
 * BuildVoiceFile, which lays out the bytes.
 */
#include "tools/writers/voice_writer.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/data/AdpcmDecoder.h"
#include "tools/writers/compress_writer.h"

namespace krw {

namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One ADPCM step as the decoder takes it.
struct AdpcmState {
    int sample;
    int index = 0;
    int step = CAdpcmDecoder::STEP_TABLE[0];

    // Gives the value a code would lead to without changing the state, so the encoder can try
    // several. With step 16, code 5 adds 2 + 16 + 4 = 22 and code 13 subtracts the same.
    int Peek(int code) const {
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        int v = sample + ((code & 8) ? -diff : diff);
        return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    }
    void Take(int code) {
        // The new value must come from the old step, so it is computed before index and step move.
        const int v = Peek(code);
        index += CAdpcmDecoder::INDEX_TABLE[code];
        index = index < 0 ? 0 : index > 88 ? 88 : index;
        sample = v;
        step = CAdpcmDecoder::STEP_TABLE[index];
    }
};

}  // namespace

std::vector<uint8_t> BuildVoiceFile(const VoiceParts& parts) {
    // Bytes with no field below (0-3, 9-12 and 27-34) stay zero.
    std::vector<uint8_t> out(35, 0);
    out[4] = parts.stereo ? 0x80 : 0x00;
    Put(out, 5, parts.pcmSize, 4);
    Put(out, 13, parts.sampleRate, 4);
    Put(out, 17, static_cast<uint16_t>(parts.predictor), 2);
    Put(out, 19, static_cast<uint32_t>(parts.signBlock.size()), 4);
    Put(out, 23, static_cast<uint32_t>(parts.codeBlock.size()), 4);
    out.insert(out.end(), parts.signBlock.begin(), parts.signBlock.end());
    out.insert(out.end(), parts.codeBlock.begin(), parts.codeBlock.end());
    return out;
}

VoiceParts MakeVoiceParts(uint32_t sampleCount, int16_t predictor, const std::vector<uint8_t>& signBitmap,
                          const std::vector<uint8_t>& codes, bool stereo, uint32_t sampleRate) {
    VoiceParts parts;
    parts.stereo = stereo;
    parts.sampleRate = sampleRate;
    // EncodeVoice's count limit keeps this within 32 bits: 0x7FFFFFFF samples give 0xFFFFFFFE
    // bytes.
    parts.pcmSize = sampleCount * 2;
    parts.predictor = predictor;
    parts.signBlock = CompressBlock(signBitmap.data(), signBitmap.size(), /*scramble=*/true);
    parts.codeBlock = CompressBlock(codes.data(), codes.size());
    return parts;
}

std::vector<uint8_t> EncodeVoice(const int16_t* samples, size_t count, bool stereo, uint32_t sampleRate,
                                 std::vector<int16_t>* decoded) {
    // One sample would leave an empty code block, which the decoder refuses.
    if (count < 2 || count > 0x7FFFFFFFu) throw std::length_error("voice sample count");
    std::vector<uint8_t> signs((count + 7) / 8, 0);
    // n / 2 code bytes: for an odd count the last sample has no byte of its own and
    // decodes from code 0, so that is the code it gets here too.
    std::vector<uint8_t> codes(count / 2, 0);
    if (decoded) decoded->assign(count, 0);

    // Magnitudes are coded; the signs go to the bitmap.
    auto magnitude = [](int s) { return s < 0 ? (s == -32768 ? 32767 : -s) : s; };
    // One state runs over the samples in their interleaved order, so stereo channels share it. The
    // first magnitude is the starting value, yet sample 0 still gets a code of its own.
    AdpcmState state{magnitude(samples[0])};
    const int16_t predictor = static_cast<int16_t>(state.sample);
    for (size_t i = 0; i < count; ++i) {
        const int target = magnitude(samples[i]);
        const bool stored = i / 2 < codes.size();
        int best = 0;
        int bestError = 1 << 30;
        // Greedy choice: the code landing nearest the target wins, the lowest one on a tie. Later
        // samples are not considered.
        for (int code = 0; code < (stored ? 16 : 1); ++code) {
            const int error = std::abs(state.Peek(code) - target);
            if (error < bestError) {
                bestError = error;
                best = code;
            }
        }
        state.Take(best);
        // The even sample takes the high nibble: codes 3 and 10 for samples 0 and 1 make 0x3A.
        if (stored) codes[i / 2] |= static_cast<uint8_t>((i & 1) ? best : best << 4);
        const bool negative = samples[i] < 0;
        if (negative) signs[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        if (decoded) {
            // A step down can take the running value below zero. The output counts that as 0, but
            // the state keeps the negative value for the next step.
            const int v = state.sample < 0 ? 0 : state.sample;
            (*decoded)[i] = static_cast<int16_t>(negative ? -v : v);
        }
    }
    return BuildVoiceFile(MakeVoiceParts(static_cast<uint32_t>(count), predictor, signs, codes, stereo, sampleRate));
}

}  // namespace krw
