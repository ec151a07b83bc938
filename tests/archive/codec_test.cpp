/*
 * Checks the CRC, the scrambling and the compressed block format from two sides, the engine's
 * codec and the writer used by the tools, so that blocks made by one can be read by the other. The
 * CRC tests build on each other: fixed values first, then the table version against the writer,
 * then the folding version against the tables. A block is a 4-byte CRC followed by a zlib stream,
 * and a scrambled block has to be unscrambled in place before it is unpacked. The later tests
 * cover exact capacities, null and empty arguments and damaged data.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/config/codec.h"
#include "engine/data/CompressCodec.h"
#include "tools/writers/compress_writer.h"

namespace {

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on any
// platform and a failure can be repeated.
std::vector<uint8_t> Sample(size_t n, uint32_t seed = 7) {
    // Text-like bytes: compressible, but not trivially.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    // 11 leaves out the string's terminator: eight letters, two spaces and a newline.
    for (auto& b : v) b = static_cast<uint8_t>("abcdefgh  \n"[rng() % 11]);
    return v;
}

// Fixed values catch a mistake that both implementations share. zlib's crc32 gives 0xCBF43926 for
// "123456789", so this is a different CRC and the two cannot be exchanged.
TEST(Crc32, GoldenVectors) {
    struct Case {
        std::string input;
        uint32_t crc;
    } cases[] = {{"", 0u}, {"123456789", 0xFC891918u}, {"a", 0x19939B6Bu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(CCompressCodec::CalcCrc32(c.input.data(), long(c.input.size())), c.crc);
        EXPECT_EQ(krw::Crc32(c.input.data(), c.input.size()), c.crc);
    }
    // A negative length gives the same 0 as an empty input.
    EXPECT_EQ(CCompressCodec::CalcCrc32("123", -1), 0u);
}

TEST(Crc32, TableMatchesBitwiseAtEveryLengthAndAlignment) {
    const std::vector<uint8_t> data = Sample(300, 99);
    // Nine consecutive starts reach every offset within an 8-byte word. A failure stops the test
    // and prints start+length, such as 3+17.
    for (size_t start = 0; start < 9; ++start)
        for (size_t len = 0; len + start <= 70; ++len)
            ASSERT_EQ(CCompressCodec::CalcCrc32Tables(data.data() + start, long(len)),
                      krw::Crc32(data.data() + start, len))
                << start << "+" << len;
}

TEST(Crc32, FoldingMatchesTheTablesAtEveryLengthAndAlignment) {
    // Lengths around every step of the folding (64-byte lanes, 16-byte blocks, the tail).
    const std::vector<uint8_t> data = Sample(5000, 7);
    // Seventeen consecutive starts reach every offset within a 16-byte block, and the lengths run
    // from nothing to more than nine 64-byte lanes. The tables can serve as the reference because
    // the test above ties them to the writer's CRC.
    for (size_t start = 0; start < 17; ++start)
        for (size_t len = 0; len + start <= 600; ++len)
            ASSERT_EQ(CCompressCodec::CalcCrc32(data.data() + start, long(len)),
                      CCompressCodec::CalcCrc32Tables(data.data() + start, long(len)))
                << start << "+" << len;
    // Longer runs go straight against the writer: 4096 is a multiple of 64, while 4095 and 4999
    // leave 63 and 7 bytes over.
    for (size_t len : {size_t(4095), size_t(4096), size_t(4999)})
        EXPECT_EQ(CCompressCodec::CalcCrc32(data.data(), long(len)), krw::Crc32(data.data(), len)) << len;
    // All ones and all zeros: the start value folded in by hand must match the register's.
    for (uint8_t fill : {uint8_t(0), uint8_t(0xFF)}) {
        // 1000 is 15 x 64 + 2 x 16 + 8, so it leaves work for lanes, blocks and tail alike.
        const std::vector<uint8_t> flat(1000, fill);
        EXPECT_EQ(CCompressCodec::CalcCrc32(flat.data(), 1000), krw::Crc32(flat.data(), 1000)) << int(fill);
    }
}

TEST(Scramble, ThreeWordsWorkedOutByHand) {
    // K = 0x6B2E94D3. r1 = rotl(K, 3) = 0x5974A69B; r2 = rotl(r1 + K = 0xC4A33B6E, 3) = 0x2519DB76;
    // r3 = rotl(r2 + K = 0x90487049, 3) = 0x8243824C.
    static_assert(krs::codec::kScrambleWord == 0x6B2E94D3u, "the hand-worked words below use this word");
    // Words are XORed with r1, r2 and r3 in turn. Zero shows r1 itself, all ones show r2 inverted,
    // 0xDAE62489, and 0x12345678 XOR 0x8243824C gives 0x9077D434.
    const uint32_t plain[3] = {0x00000000u, 0xFFFFFFFFu, 0x12345678u};
    const uint32_t scrambled[3] = {0x5974A69Bu, 0xDAE62489u, 0x9077D434u};
    uint32_t a[3], b[3];
    std::memcpy(a, plain, sizeof a);
    std::memcpy(b, plain, sizeof b);
    CCompressCodec().Scramble(a, sizeof a);
    krw::ScrambleWords(b, sizeof b);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i], scrambled[i]) << i;
        EXPECT_EQ(b[i], scrambled[i]) << i;
    }
}

// The XOR sequence depends on position and not on the data, so a second pass restores the input
// and no separate unscramble call is needed. Seven bytes make one 32-bit word and three left over;
// three bytes hold no whole word and stay unchanged.
TEST(Scramble, IsItsOwnInverseAndLeavesTheTailAlone) {
    CCompressCodec codec;
    std::vector<uint8_t> data = Sample(7);
    const std::vector<uint8_t> original = data;
    codec.Scramble(data.data(), 7);
    // Without this check a Scramble that did nothing would pass the round trip.
    EXPECT_NE(0, std::memcmp(data.data(), original.data(), 4));
    EXPECT_EQ(0, std::memcmp(data.data() + 4, original.data() + 4, 3));  // bytes after the last word
    codec.Scramble(data.data(), 7);
    EXPECT_EQ(data, original);

    std::vector<uint8_t> small = {1, 2, 3};
    codec.Scramble(small.data(), 3);
    EXPECT_EQ(small, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Codec, EngineAndWriterBlocksReadEachOther) {
    CCompressCodec codec;
    const std::vector<uint8_t> data = Sample(5000);
    std::vector<uint8_t> block(6000);
    // The return value counts the whole block with its CRC, so one that holds a stream is longer
    // than 4.
    const int n = codec.Compress(data.data(), long(data.size()), block.data(), long(block.size()));
    ASSERT_GT(n, 4);
    block.resize(size_t(n));
    // Our CRC is on the stream, and the stream is plain zlib.
    uint32_t crc;
    std::memcpy(&crc, block.data(), 4);
    EXPECT_EQ(crc, krw::Crc32(block.data() + 4, block.size() - 4));
    std::vector<uint8_t> out(data.size());
    // zlib takes the capacity from outLen and stores the unpacked size back into it.
    uLongf outLen = out.size();
    ASSERT_EQ(uncompress(out.data(), &outLen, block.data() + 4, uLong(block.size() - 4)), Z_OK);
    EXPECT_EQ(out, data);

    const std::vector<uint8_t> written = krw::CompressBlock(data);
    // Cleared so that bytes left by the first pass cannot make the next comparison succeed.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(codec.Uncompress(written.data(), long(written.size()), out.data(), long(out.size())), int(data.size()));
    EXPECT_EQ(out, data);
}

TEST(Codec, CompressNeverWritesPastItsCapacity) {
    // The stream sits behind the CRC, so a destination of exactly stream + 4 bytes
    // holds it and one byte less refuses. The vectors are exact-size, so a write
    // past the end shows under AddressSanitizer.
    CCompressCodec codec;
    const std::vector<uint8_t> data = Sample(2000, 3);
    // Using the writer's size for the engine requires both to produce streams of equal length for
    // this input. A change of compression settings on one side would show up here.
    const size_t exact = krw::CompressBlock(data).size();
    std::vector<uint8_t> fits(exact);
    EXPECT_EQ(codec.Compress(data.data(), long(data.size()), fits.data(), long(fits.size())), int(exact));
    for (size_t room : {exact - 1, size_t(5), size_t(4), size_t(0)}) {
        // data() of an empty vector may be null, which would test the null check instead of a
        // capacity of zero. Room 4 fits the CRC and nothing of the stream; room 5 leaves it one
        // byte.
        std::vector<uint8_t> tight(room ? room : 1);
        EXPECT_EQ(codec.Compress(data.data(), long(data.size()), tight.data(), long(room)), -1) << room;
    }
    // Empty input is an error and does not produce an empty block.
    EXPECT_EQ(codec.Compress(data.data(), 0, fits.data(), long(fits.size())), -1);
    EXPECT_EQ(codec.Compress(nullptr, 10, fits.data(), long(fits.size())), -1);
    EXPECT_EQ(codec.Compress(data.data(), 10, nullptr, 100), -1);
}

TEST(Codec, DamagedBlocksAreRefused) {
    const std::vector<uint8_t> data = Sample(3000, 5);
    const std::vector<uint8_t> good = krw::CompressBlock(data);
    // Gives a damaged block a matching CRC, so the refusal has to come from a later step than the
    // checksum. The block must hold at least 4 bytes, or the size minus 4 wraps.
    auto withCrc = [](std::vector<uint8_t> b) {
        const uint32_t crc = krw::Crc32(b.data() + 4, b.size() - 4);
        std::memcpy(b.data(), &crc, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        long capacity;
    };
    std::vector<uint8_t> crcFlipped = good;
    // Changes one bit of the stored CRC, bytes 0 to 3, and leaves the stream good.
    crcFlipped[1] ^= 0x10;
    std::vector<uint8_t> streamFlipped = good;
    streamFlipped[good.size() / 2] ^= 0x01;
    // Nine bytes are more than zlib's 4-byte trailer, so packed data is lost as well.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 9);
    std::vector<uint8_t> garbage = withCrc(std::vector<uint8_t>(64, 0x5A));
    const Case cases[] = {
        {"stored CRC flipped", crcFlipped, long(data.size())},
        {"stream byte flipped", streamFlipped, long(data.size())},
        {"truncated, CRC matching what is left", withCrc(truncated), long(data.size())},
        {"truncated, CRC of the whole", truncated, long(data.size())},
        {"not a zlib stream", garbage, long(data.size())},
        {"destination one byte short", good, long(data.size()) - 1},
        {"destination empty", good, 0},
        {"only a CRC", withCrc(std::vector<uint8_t>(4)), long(data.size())},
        {"shorter than the CRC", std::vector<uint8_t>{1, 2, 3}, long(data.size())},
    };
    CCompressCodec codec;
    for (const Case& c : cases) {
        // One byte larger than the data, so no stated capacity exceeds the real buffer and the
        // argument alone sets the limit.
        std::vector<uint8_t> out(data.size() + 1);
        EXPECT_EQ(codec.Uncompress(c.block.data(), long(c.block.size()), out.data(), c.capacity), -1) << c.what;
    }
    std::vector<uint8_t> out(data.size());
    EXPECT_EQ(codec.Uncompress(good.data(), 0, out.data(), long(out.size())), -1);
    EXPECT_EQ(codec.Uncompress(nullptr, long(good.size()), out.data(), long(out.size())), -1);
    EXPECT_EQ(codec.Uncompress(good.data(), long(good.size()), nullptr, long(out.size())), -1);
    // The intact block still unpacks with the same codec, so the refusals above left nothing
    // behind in it.
    EXPECT_EQ(codec.Uncompress(good.data(), long(good.size()), out.data(), long(out.size())), long(data.size()));
}

// Uncompress does not undo scrambling. The caller runs Scramble once over the full block from byte
// 0, CRC included; a second run would scramble it again.
TEST(Codec, ScrambledBlockNeedsUnscramblingFirst) {
    const std::vector<uint8_t> data = Sample(500, 11);
    std::vector<uint8_t> block = krw::CompressBlock(data, /*scramble=*/true);
    CCompressCodec codec;
    std::vector<uint8_t> out(data.size());
    EXPECT_EQ(codec.Uncompress(block.data(), long(block.size()), out.data(), long(out.size())), -1);
    codec.Scramble(block.data(), long(block.size()));
    EXPECT_EQ(codec.Uncompress(block.data(), long(block.size()), out.data(), long(out.size())), long(data.size()));
    EXPECT_EQ(out, data);
}

}  // namespace
