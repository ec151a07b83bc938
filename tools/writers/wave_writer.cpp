/*
 * Builds RIFF WAVE files, encodes 16-bit samples as IMA ADPCM and reads 16-bit PCM files back.
 * BuildWave does the layout for every format, and BuildPcmWave is a short way into it.
 * EncodeImaAdpcm returns just the data bytes and sets the format fields of the caller's WaveSpec,
 * so both must then be handed to BuildWave. ReadPcm16Wave accepts mono or stereo PCM and refuses
 * ADPCM.
 */
#include "tools/writers/wave_writer.h"

#include <algorithm>
#include <cstring>

#include "tools/writers/le_bytes.h"

namespace krw {

namespace {

// Writes exactly four bytes: a shorter id is filled with spaces, a longer one cut.
void PutId(std::vector<uint8_t>& v, const std::string& id) {
    for (size_t i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(i < id.size() ? id[i] : ' '));
}
// The size field leaves out the filler byte: 5 bytes of data are recorded as 5 but take 8 + 5 + 1
// = 14 bytes in the file. Without pad, the chunk after odd-sized data starts at an odd distance.
void PutChunk(std::vector<uint8_t>& v, const std::string& id, const std::vector<uint8_t>& data, bool pad) {
    PutId(v, id);
    Put32(v, static_cast<uint32_t>(data.size()));
    v.insert(v.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) v.push_back(0);
}

constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The standard IMA index changes (the WAVE format's, not the voice files').
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaState {
    int predictor = 0;
    int index = 0;
    // Picks the code bit by bit and moves predictor to the value a decoder would reach, not to the
    // input, so coding errors do not pile up. From predictor 0 and index 0 (step 7), sample 10
    // sets bit 4 (3 left) and bit 2 (0 left): code 6, predictor 0 + 7 + 3 = 10, index 6.
    uint8_t Encode(int sample) {
        int step = kStepTable[index];
        int diff = sample - predictor;
        uint8_t code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        // delta is summed from separately shifted parts, as a decoder does it; a rounded-off
        // multiple of step could differ by the lost low bits.
        int delta = step >> 3;
        if (diff >= step) { code |= 4; diff -= step; delta += step; }
        if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
        if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
        predictor += (code & 8) ? -delta : delta;
        predictor = std::clamp(predictor, -32768, 32767);
        index = std::clamp(index + kIndexTable[code], 0, 88);
        return code;
    }
};

}  // namespace

std::vector<uint8_t> BuildWave(const WaveSpec& spec, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> fmt;
    // Zero in the spec means derive it: 2 channels of 16 bits give 4 bytes, and at 22050 Hz that
    // makes 88200 bytes per second. Mono 4-bit data would come out as 0 here, so ADPCM needs its
    // blockAlign set.
    uint16_t align = spec.blockAlign ? spec.blockAlign : static_cast<uint16_t>(spec.channels * spec.bitsPerSample / 8);
    uint32_t avg = spec.avgBytesPerSec ? spec.avgBytesPerSec : spec.sampleRate * align;
    Put16(fmt, spec.formatTag);
    Put16(fmt, spec.channels);
    Put32(fmt, spec.sampleRate);
    Put32(fmt, avg);
    Put16(fmt, align);
    Put16(fmt, spec.bitsPerSample);
    // The chunk is 16 bytes in the short form, 18 with an empty extension and 20 with the two
    // bytes EncodeImaAdpcm supplies. A non-empty extension is written even when shortFormat is
    // set.
    if (!spec.formatExtra.empty() || !spec.shortFormat) {
        Put16(fmt, static_cast<uint16_t>(spec.formatExtra.size()));
        fmt.insert(fmt.end(), spec.formatExtra.begin(), spec.formatExtra.end());
    }

    std::vector<uint8_t> body;
    PutId(body, "WAVE");
    for (const auto& c : spec.beforeFormat) PutChunk(body, c.id, c.data, spec.padOddChunks);
    PutChunk(body, "fmt ", fmt, spec.padOddChunks);
    if (spec.note) {
        std::vector<uint8_t> note;
        Put32(note, *spec.note);
        PutChunk(body, "note", note, spec.padOddChunks);
    }
    for (const auto& c : spec.beforeData) PutChunk(body, c.id, c.data, spec.padOddChunks);
    PutChunk(body, "data", data, spec.padOddChunks);
    for (const auto& c : spec.afterData) PutChunk(body, c.id, c.data, spec.padOddChunks);

    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // Counts everything after this field, "WAVE" and filler bytes included, so the file is 8 bytes
    // longer than the number says.
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> BuildPcmWave(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                                  const std::vector<uint8_t>& data) {
    WaveSpec spec;
    spec.channels = channels;
    spec.sampleRate = sampleRate;
    spec.bitsPerSample = bitsPerSample;
    return BuildWave(spec, data);
}

// Each channel spends 4 bytes on its block header, which itself carries one sample; the rest holds
// two samples per byte. Mono with blockAlign 256 gives 252 * 8 / 4 + 1 = 505. channels must not be
// zero and blockAlign must be at least 4 * channels, or the unsigned subtraction wraps.
uint32_t ImaSamplesPerBlock(uint16_t channels, uint16_t blockAlign) {
    return (blockAlign - 4u * channels) * 8u / (4u * channels) + 1u;
}

std::vector<uint8_t> EncodeImaAdpcm(const std::vector<int16_t>& samples, uint16_t channels, uint32_t sampleRate,
                                    uint16_t blockAlign, WaveSpec& spec) {
    const uint32_t perBlock = ImaSamplesPerBlock(channels, blockAlign);
    const size_t frames = samples.size() / channels;
    std::vector<uint8_t> out;
    // Lives across blocks: predictor restarts from a real sample in each block, while the step
    // index carries on from the block before.
    std::vector<ImaState> state(channels);
    for (size_t start = 0; start < frames; start += perBlock) {
        size_t blockStart = out.size();
        // Frames past the end read as silence, which fills up the last block.
        auto at = [&](size_t frame, uint16_t ch) -> int {
            return frame < frames ? samples[frame * channels + ch] : 0;
        };
        // Header per channel: the first sample as predictor, the step index.
        for (uint16_t ch = 0; ch < channels; ++ch) {
            state[ch].predictor = at(start, ch);
            Put16(out, static_cast<uint16_t>(static_cast<int16_t>(state[ch].predictor)));
            out.push_back(static_cast<uint8_t>(state[ch].index));
            out.push_back(0);
        }
        // Then groups of 8 samples per channel, 4 bytes each, low nibble first.
        for (uint32_t s = 1; s < perBlock; s += 8) {
            for (uint16_t ch = 0; ch < channels; ++ch) {
                for (uint32_t k = 0; k < 8; k += 2) {
                    uint8_t lo = state[ch].Encode(at(start + s + k, ch));
                    uint8_t hi = state[ch].Encode(at(start + s + k + 1, ch));
                    out.push_back(static_cast<uint8_t>(lo | (hi << 4)));
                }
            }
        }
        // Holds every block to blockAlign even when the last group is partial: mono with
        // blockAlign 10 has 13 samples, the loop writes 12 bytes and 2 are cut.
        out.resize(blockStart + blockAlign, 0);
    }
    spec.formatTag = 0x11;
    spec.channels = channels;
    spec.sampleRate = sampleRate;
    spec.bitsPerSample = 4;
    spec.blockAlign = blockAlign;
    // The product is taken in 64 bits because rate times blockAlign can pass 32. Mono at 22050 Hz
    // with blockAlign 512 has 1017 samples per block, giving 11100.
    spec.avgBytesPerSec = static_cast<uint32_t>(static_cast<uint64_t>(sampleRate) * blockAlign / perBlock);
    spec.formatExtra = {static_cast<uint8_t>(perBlock), static_cast<uint8_t>(perBlock >> 8)};
    return out;
}

// Walks the chunks until the first "data" after a "fmt ". The outputs may already be changed when
// it returns false, so they count only on true.
bool ReadPcm16Wave(const std::vector<uint8_t>& f, std::vector<int16_t>* samples, bool* stereo, uint32_t* rate) {
    auto le32 = [&](size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
    };
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) || std::memcmp(f.data() + 8, "WAVE", 4)) return false;
    bool format = false;
    for (size_t pos = 12; pos + 8 <= f.size();) {
        const uint32_t size = le32(pos + 4);
        const size_t body = pos + 8;
        // The loop condition guarantees body <= f.size(), so the subtraction cannot wrap, and
        // later reads stay inside the chunk.
        if (size > f.size() - body) return false;
        if (!std::memcmp(&f[pos], "fmt ", 4) && size >= 16) {
            const unsigned tag = f[body] | f[body + 1] << 8, channels = f[body + 2] | f[body + 3] << 8;
            const unsigned bits = f[body + 14] | f[body + 15] << 8;
            if (tag != 1 || bits != 16 || channels < 1 || channels > 2) return false;
            *stereo = channels == 2;
            *rate = le32(body + 4);
            format = true;
        } else if (!std::memcmp(&f[pos], "data", 4) && format) {
            // An odd last byte is dropped: 5 bytes give 2 samples. A chunk too small for one
            // sample makes the call fail.
            samples->resize(size / 2);
            for (size_t i = 0; i < samples->size(); ++i)
                (*samples)[i] = int16_t(f[body + 2 * i] | f[body + 2 * i + 1] << 8);
            return !samples->empty();
        }
        // Steps over the filler byte after an odd size: a 5-byte chunk at 12 leads to 26.
        pos = body + size + (size & 1);
    }
    return false;
}

}  // namespace krw
