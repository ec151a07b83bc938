// The writers against golden bytes, and the engine's transform against the writer's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/config/data_transform.h"
#include "engine/data/CompressCodec.h"
#include "engine/data/GameData.h"
#include "tools/writers/save_writer.h"
#include "tools/writers/system_writer.h"
#include "tools/writers/table_writer.h"

namespace {

// Ties the test writers to fixed bytes and to the engine's own code, since other tests use the
// writers' output as their reference. The transform is checked against a golden key and then
// crosswise, with the engine undoing what the writer applied. Record and table files are unpacked
// by hand in the order needed for reading: undo the transform, unscramble the words, then
// decompress.
TEST(DataTransform, GoldenKeysAndInverse) {
    // The running key over the first 20 bytes: lowered 0, 1, 1, 2, 2, ... 8 steps, then 0 again.
    std::vector<uint8_t> bytes(20, 0);
    krw::TransformBytes(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x5B, 0x5B, 0x3E, 0x21, 0xE7, 0xAD, 0x56, 0xFF, 0x8B, 0x17, 0x86, 0xF5,
                                           0x47, 0x99, 0xCE, 0x03, 0x1B, 0x1B, 0xFE, 0xE1}));

    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> viaWriter = data, viaEngine = data;
    krw::TransformBytes(viaWriter.data(), viaWriter.size());
    krs::ApplyDataTransform(viaEngine.data(), viaEngine.size());
    EXPECT_EQ(viaWriter, viaEngine);
    EXPECT_NE(viaWriter, data);
    krs::UndoDataTransform(viaWriter.data(), viaWriter.size());
    EXPECT_EQ(viaWriter, data);
}

TEST(RecordFileWriter, HeaderAndBlockPipeline) {
    const char record[] = "123456789";
    // The length 9 leaves out the literal's terminating zero, so it is neither stored nor part of
    // the checksum.
    std::vector<uint8_t> file = krw::BuildRecordFile(KR_SAVE_MAGIC, record, 9);
    ASSERT_GT(file.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<uint8_t>{'S', 'A', 'V', 0x1A, 0x18, 0x19, 0x89, 0xFC}));  // CRC-32/BZIP2 check value

    // Reading runs the pipeline backwards: transform, word scrambler, codec.
    std::vector<uint8_t> block(file.begin() + 8, file.end());
    krs::UndoDataTransform(block.data(), block.size());
    CCompressCodec codec;
    codec.Scramble(block.data(), static_cast<long>(block.size()));
    // Zero-filled because the nine decoded bytes bring no terminator for EXPECT_STREQ.
    char out[16] = {};
    EXPECT_EQ(codec.Uncompress(block.data(), static_cast<long>(block.size()), out, sizeof(out)), 9);
    EXPECT_STREQ(out, "123456789");
}

TEST(TableWriter, HeaderRecordsAndLimits) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(krw::BuildTable({"", "ab", std::string(19, 'n')}, file));
    ASSERT_GT(file.size(), 12u);
    uint32_t stored, plain;
    memcpy(&stored, file.data() + 4, 4);
    memcpy(&plain, file.data() + 8, 4);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{'T', 'B', 'L', 0x1A}));
    // The stored size counts the packed block alone, without the 12-byte header.
    EXPECT_EQ(stored, file.size() - 12);
    // Three records of 24 bytes each.
    EXPECT_EQ(plain, 72u);

    // Tables carry two sizes after the magic, so their block starts at 12.
    std::vector<uint8_t> block(file.begin() + 12, file.end());
    krs::UndoDataTransform(block.data(), block.size());
    CCompressCodec codec;
    codec.Scramble(block.data(), static_cast<long>(block.size()));
    TABLERECORD records[3];
    ASSERT_EQ(codec.Uncompress(block.data(), stored, records, sizeof(records)), 72);
    EXPECT_STREQ(records[0].szName, "");
    EXPECT_STREQ(records[1].szName, "ab");
    EXPECT_EQ(std::string(records[2].szName), std::string(19, 'n'));

    // 20 characters plus a four-character extension fill all 24 bytes, leaving no terminator.
    EXPECT_FALSE(krw::BuildTable({"", std::string(20, 'n')}, file));  // no room for the extension
}

TEST(SaveWriter, SlotNames) {
    EXPECT_EQ(krw::SlotFileName(7), "save_007.sav");
    // Three digits are a minimum width; a longer number is kept whole.
    EXPECT_EQ(krw::SlotFileName(1234), "save_1234.sav");
}

}  // namespace
