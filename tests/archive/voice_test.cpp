/*
 * Checks the voice decoder on files made by the tools' encoder and on files assembled from
 * hand-picked parts. A file is a 35-byte header, a compressed and scrambled block with one sign
 * bit per sample, and a compressed block of 4-bit codes from which the magnitudes are built up.
 * Decoding returns the number of PCM bytes, or 0 when the file is refused. The packing is lossy,
 * so decoded samples are compared with the encoder's own prediction and not with its input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/data/VoiceDecoder.h"
#include "tools/writers/compress_writer.h"
#include "tools/writers/voice_writer.h"

namespace {

std::vector<int16_t> Tone(size_t n) {
    std::vector<int16_t> s(n);
    // The sum stays within 9000 + 500, well inside 16 bits. The slow wave takes about 126 samples
    // per cycle.
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(9000 * std::sin(double(i) * 0.05) + 500 * std::sin(double(i) * 0.9));
    return s;
}

// Capacity and result are in bytes, two per sample. A new decoder for each call keeps state from
// carrying over.
long Decode(const std::vector<uint8_t>& file, std::vector<int16_t>& pcm) {
    return CVoiceDecoder().Decode(file.data(), long(file.size()), pcm.data(), long(pcm.size() * 2));
}

TEST(VoiceDecoder, ReadsBackWhatTheEncoderPredicts) {
    // Two is the fewest samples the writer takes. The odd counts leave the last sample without a
    // code of its own.
    for (size_t n : {size_t(2), size_t(3), size_t(7), size_t(1000), size_t(1001)}) {
        SCOPED_TRACE(n);
        std::vector<int16_t> samples = Tone(n);
        samples[0] = -32768;  // the extreme magnitude
        std::vector<int16_t> expected;
        const std::vector<uint8_t> file = krw::EncodeVoice(samples.data(), n, true, 44100, &expected);

        VOICEINFO info{};
        ASSERT_EQ(CVoiceDecoder::GetInfo(file.data(), long(file.size()), &info), 1);
        EXPECT_EQ(info.nChannels, 2);
        EXPECT_EQ(info.dwSampleRate, 44100u);
        EXPECT_EQ(info.dwPcmSize, n * 2);

        // The code block holds n / 2 bytes, as a decoder that reads no further expects.
        const uint32_t signLength = uint32_t(file[19] | file[20] << 8 | file[21] << 16 | uint32_t(file[22]) << 24);
        // Has room beyond the expected n / 2, so a longer code block would show in the return
        // value. Two codes share a byte: 1000 samples give 500 bytes, and so do 1001. The block
        // starts at 35 plus the sign length read from byte 19.
        std::vector<uint8_t> codes(n);
        CCompressCodec codec;
        EXPECT_EQ(codec.Uncompress(file.data() + 35 + signLength, long(file.size() - 35 - signLength), codes.data(),
                                   long(codes.size())),
                  int(n / 2));

        // The preset value makes a sample the decoder leaves unwritten stand out.
        std::vector<int16_t> pcm(n, 0x5555);
        const std::vector<uint8_t> before = file;
        ASSERT_EQ(Decode(file, pcm), long(n * 2));
        EXPECT_EQ(pcm, expected);
        EXPECT_EQ(file, before);  // the caller's image is left as it was, so it decodes again
        // Matching the prediction does not show that the prediction is close to the sound, so for
        // one length the mean error against the input is bounded too.
        if (n == 1000) {
            double err = 0;
            for (size_t i = 0; i < n; ++i) err += std::abs(pcm[i] - samples[i]);
            EXPECT_LT(err / double(n), 400.0);  // a tone, not noise
        }
    }
}

// One sample would give 1 / 2 = 0 code bytes, and the writer throws instead of producing a file.
TEST(VoiceDecoder, WriterRefusesASingleSample) {
    const int16_t one = 5;
    EXPECT_THROW(krw::EncodeVoice(&one, 1, false, 22050), std::length_error);
}

TEST(VoiceDecoder, SignsApplyToClampedMagnitudes) {
    // Codes 7 then 15, 15: magnitudes 11, -19, -82. A negative magnitude comes out 0
    // whatever its sign bit says.
    const std::vector<uint8_t> codes = {0x7F, 0xF0};
    // The high half of a byte comes first, so 0x7F, 0xF0 reads as 7, 15, 15 and an unused 0. Code
    // 7 adds 11, the first 15 takes away 30 to give -19, and the second takes away 63 to give -82.
    // The running value stays negative; the clamp to 0 applies to the output.
    std::vector<int16_t> pcm(3);
    auto file = krw::BuildVoiceFile(krw::MakeVoiceParts(3, 0, {0x00}, codes));
    ASSERT_EQ(Decode(file, pcm), 6);
    EXPECT_EQ(pcm, (std::vector<int16_t>{11, 0, 0}));
    // 0xE0 sets the top three bits, one per sample from the highest down. 11 turns into -11, and
    // the clamped samples stay 0.
    file = krw::BuildVoiceFile(krw::MakeVoiceParts(3, 0, {0xE0}, codes));
    ASSERT_EQ(Decode(file, pcm), 6);
    EXPECT_EQ(pcm, (std::vector<int16_t>{-11, 0, 0}));
    // An odd count whose code block leaves out the last byte decodes that sample from code 0.
    file = krw::BuildVoiceFile(krw::MakeVoiceParts(3, 0, {0x00}, {0x7F}));
    ASSERT_EQ(Decode(file, pcm), 6);
    EXPECT_EQ(pcm[0], 11);
}

TEST(VoiceDecoder, DamagedFilesDecodeToNothing) {
    // 64 samples need 64 / 8 = 8 sign bytes and 64 / 2 = 32 code bytes, so the blocks of 7, 31 and
    // 33 below are off by one.
    const krw::VoiceParts good = krw::MakeVoiceParts(64, 0, std::vector<uint8_t>(8, 0x0F), std::vector<uint8_t>(32, 0x33));
    // Edits a copy of the parts before the file is put together, whereas setLength overwrites a
    // header field in the finished file.
    auto build = [&](auto edit) {
        krw::VoiceParts p = good;
        edit(p);
        return krw::BuildVoiceFile(p);
    };
    // The PCM size is at byte 5, the sign length at 19 and the code length at 23. A PCM size of 1
    // is less than one 16-bit sample. A code length of 0xFFFFFFF0 added to 35 would wrap to 19 in
    // 32 bits and seem to fit.
    auto setLength = [](std::vector<uint8_t> file, size_t at, uint32_t v) {
        std::memcpy(&file[at], &v, 4);
        return file;
    };
    const std::vector<uint8_t> goodFile = krw::BuildVoiceFile(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"sign block CRC flipped", build([](krw::VoiceParts& p) { p.signBlock[0] ^= 1; })},
        {"sign block not scrambled",
         build([](krw::VoiceParts& p) { p.signBlock = krw::CompressBlock(std::vector<uint8_t>(8, 0x0F)); })},
        {"code block CRC flipped", build([](krw::VoiceParts& p) { p.codeBlock[2] ^= 4; })},
        {"sign bitmap unpacks short",
         build([](krw::VoiceParts& p) { p.signBlock = krw::CompressBlock(std::vector<uint8_t>(7), true); })},
        {"code block unpacks short",
         build([](krw::VoiceParts& p) { p.codeBlock = krw::CompressBlock(std::vector<uint8_t>(31)); })},
        {"code block unpacks long",
         build([](krw::VoiceParts& p) { p.codeBlock = krw::CompressBlock(std::vector<uint8_t>(33)); })},
        {"sign length past the file", setLength(goodFile, 19, uint32_t(goodFile.size()))},
        {"code length past the file", setLength(goodFile, 23, 0xFFFFFFF0u)},
        {"no samples", setLength(goodFile, 5, 1)},
        // 300 bytes that claim four gigabytes of PCM: refused before anything is allocated.
        {"PCM size beyond what the blocks can hold", setLength(goodFile, 5, 0xFFFFFFF0u)},
        {"file cut inside the code block", std::vector<uint8_t>(goodFile.begin(), goodFile.end() - 1)},
        {"header only", std::vector<uint8_t>(goodFile.begin(), goodFile.begin() + 35)},
        {"shorter than the header", std::vector<uint8_t>(goodFile.begin(), goodFile.begin() + 30)},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> pcm(64);
        EXPECT_EQ(Decode(c.file, pcm), 0) << c.what;
    }
    std::vector<int16_t> pcm(64);
    ASSERT_EQ(Decode(goodFile, pcm), 128);
    // 63 samples hold 126 bytes, two fewer than the 128 needed.
    std::vector<int16_t> small(63);
    EXPECT_EQ(Decode(goodFile, small), 0) << "destination smaller than the header's PCM size";
    EXPECT_EQ(CVoiceDecoder().Decode(goodFile.data(), long(goodFile.size()), nullptr, 128), 0);
    VOICEINFO info{};
    // Rows 7 and 9 are the code length past the file and the oversized PCM size, which GetInfo
    // refuses too. They are picked by position, so a row inserted before them changes what is
    // checked here.
    EXPECT_EQ(CVoiceDecoder::GetInfo(cases[7].file.data(), long(cases[7].file.size()), &info), 0);
    EXPECT_EQ(CVoiceDecoder::GetInfo(cases[9].file.data(), long(cases[9].file.size()), &info), 0);
    EXPECT_EQ(CVoiceDecoder::GetInfo(goodFile.data(), long(goodFile.size()), &info), 1);
    EXPECT_EQ(info.nChannels, 1);
}

}  // namespace
