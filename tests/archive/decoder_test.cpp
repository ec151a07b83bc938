/*
 * Checks the run-length and ADPCM decoders against hand-worked bytes. A run-length block is a
 * 4-byte count of decoded bytes, then the data; a byte equal to the one before it is followed by a
 * count of further repeats, with 0 standing before the first. Bad input gives -1, while a run too
 * long for the destination is cut. ADPCM packs two 4-bit codes in a byte, high half first, and
 * each call starts afresh from the given sample.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/data/AdpcmDecoder.h"
#include "engine/data/RleDecoder.h"
#include "tools/writers/rle_writer.h"

namespace {

std::vector<uint8_t> Block(int32_t count, std::vector<uint8_t> encoded) {
    std::vector<uint8_t> b(4 + encoded.size());
    std::memcpy(b.data(), &count, 4);
    // An empty vector's data() may be null, which memcpy does not accept even for zero bytes.
    if (!encoded.empty()) std::memcpy(b.data() + 4, encoded.data(), encoded.size());
    return b;
}

constexpr uint8_t A = 0x41, B = 0x42;

TEST(RleDecoder, GoldenCases) {
    // {A, A, 3} gives the pair and three more, five in all. The total is not checked inside a run:
    // {A, A, 4} with count 3 still writes 2 + 4 = 6. {A, A} with count 2 is finished before a
    // count byte is due.
    struct Case {
        const char* what;
        int32_t count;
        std::vector<uint8_t> encoded;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"a leading 0 repeats the initial byte", 5, {0, 4}, {0, 0, 0, 0, 0}},
        {"a pair with count 0", 3, {A, A, 0, B}, {A, A, B}},
        {"a pair with count 3", 5, {A, A, 3}, {A, A, A, A, A}},
        {"the last run is written whole", 3, {A, A, 4}, {A, A, A, A, A, A}},
        {"a pair ending the block may lack its count", 2, {A, A}, {A, A}},
        {"count 0 reads nothing", 0, {}, {}},
    };
    CRleDecoder rle;
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = Block(c.count, c.encoded);
        // The 0xEE filling makes a write just past the returned length visible.
        std::vector<uint8_t> out(16, 0xEE);
        const int n = rle.Decode(block.data(), long(block.size()), out.data(), long(out.size()));
        ASSERT_EQ(n, int(c.expected.size())) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), c.expected) << c.what;
        EXPECT_EQ(out[size_t(n)], 0xEE) << c.what;
    }
}

TEST(RleDecoder, StaysInsideBothBuffers) {
    // The same {A, A} that ends well with count 2 fails with count 4, since two bytes are still
    // owed. The run of 200 would make 202 bytes; it stops at 10 and returns 10.
    struct Case {
        const char* what;
        int32_t count;
        std::vector<uint8_t> encoded;
        long capacity;
        int expected;
    } cases[] = {
        {"count above the capacity", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 8, -1},
        {"negative count", -1, {1}, 8, -1},
        {"input ends before the count", 4, {1, 2}, 8, -1},
        {"input ends where a count byte is due", 4, {A, A}, 8, -1},
        {"run cut at the capacity", 3, {A, A, 200}, 10, 10},
        {"run exactly to the capacity", 4, {A, A, 2}, 4, 4},
    };
    CRleDecoder rle;
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = Block(c.count, c.encoded);
        std::vector<uint8_t> out(size_t(c.capacity));  // exact size: overruns show under ASan
        EXPECT_EQ(rle.Decode(block.data(), long(block.size()), out.data(), c.capacity), c.expected) << c.what;
    }
    std::vector<uint8_t> out(4);
    const uint8_t tiny[3] = {1, 0, 0};
    EXPECT_EQ(rle.Decode(tiny, 3, out.data(), 4), -1);
    EXPECT_EQ(rle.Decode(tiny, 0, out.data(), 4), -1);
    EXPECT_EQ(rle.Decode(nullptr, 8, out.data(), 4), -1);
    EXPECT_EQ(rle.Decode(tiny, 3, nullptr, 4), -1);
}

TEST(RleDecoder, ReadsWhatTheWriterWrites) {
    std::mt19937 rng(1);
    std::vector<uint8_t> data;
    // Runs of every length around the 255 limit, singles, and a leading 0.
    for (size_t run : {1, 2, 3, 255, 256, 257, 600, 1, 2}) data.insert(data.end(), run, uint8_t(data.size() % 3));
    // Only four values, so chance pairs and short runs are frequent.
    for (int i = 0; i < 500; ++i) data.push_back(uint8_t(rng() % 4));
    const std::vector<uint8_t> block = krw::RleEncode(data.data(), data.size());
    std::vector<uint8_t> out(data.size());
    ASSERT_EQ(CRleDecoder().Decode(block.data(), long(block.size()), out.data(), long(out.size())), int(data.size()));
    EXPECT_EQ(out, data);
    // The first golden case backwards: the first 0 already matches the initial byte, so four
    // repeats remain.
    EXPECT_EQ(krw::RleEncode("\0\0\0\0\0", 5), Block(5, {0, 4}));
}

TEST(AdpcmDecoder, GoldenCases) {
    CAdpcmDecoder adpcm;
    // Code 3 keeps the index at 0: each sample adds 7/8 + 7/2 + 7/4 = 0 + 3 + 1.
    const std::vector<uint8_t> threes(4, 0x33);
    std::vector<int16_t> out(8);
    ASSERT_EQ(adpcm.Decode(threes.data(), out.data(), 8, 100), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[size_t(i)], 100 + 4 * (i + 1)) << i;

    // Code 7 from 0: 0 + 7 + 3 + 1 = 11; code 15 the same downwards.
    const uint8_t sevens[1] = {0x7F};
    ASSERT_EQ(adpcm.Decode(sevens, out.data(), 1, 0), 1);
    EXPECT_EQ(out[0], 11);
    // The result below needs a fresh index: had it stayed raised from the call above, code 7 would
    // add 30 here, not 11.
    ASSERT_EQ(adpcm.Decode(sevens, out.data(), 2, 0), 2);
    // After code 7 the index is 8 (step 16); code 15: 16/8 + 16 + 8 + 4 = 30 down.
    EXPECT_EQ(out[1], 11 - 30);

    // Code 3 keeps a raised index too (the usual table would lower it): after code 7
    // the step is 16, and stays 16: 11, 11 + 2 + 8 + 4, and 14 more again.
    const uint8_t raised[2] = {0x73, 0x30};
    ASSERT_EQ(adpcm.Decode(raised, out.data(), 3, 0), 3);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 3), (std::vector<int16_t>{11, 25, 39}));

    // Clamped at both ends.
    const std::vector<uint8_t> up(40, 0x77), down(40, 0xFF);
    // Forty bytes hold 80 codes, enough to pass either limit from 32000 or -32000.
    std::vector<int16_t> big(80);
    adpcm.Decode(up.data(), big.data(), 80, 32000);
    EXPECT_EQ(big.back(), 32767);
    adpcm.Decode(down.data(), big.data(), 80, -32000);
    EXPECT_EQ(big.back(), -32768);

    EXPECT_EQ(adpcm.Decode(threes.data(), out.data(), 0, 0), 0);
    EXPECT_EQ(adpcm.Decode(threes.data(), out.data(), -3, 0), 0);
}

}  // namespace
