#include "tools/writers/system_writer.h"

#include <cstring>
#include <string_view>

#include "engine/config/data_transform.h"
#include "tools/writers/compress_writer.h"

namespace krw {

void TransformBytes(void* data, size_t size) {
    // The key after byte i has dropped by the step once per (k % 16 + 1) / 2 for
    // every earlier k; kept as a running total of steps.
    auto* p = static_cast<uint8_t*>(data);
    unsigned steps = 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned key = (krs::kDataTransformStart + 256u * 256u - (steps * krs::kDataTransformStep) % 256u) % 256u;
        p[i] = static_cast<uint8_t>((p[i] + key) % 256u);
        steps = (steps + static_cast<unsigned>((i % 16 + 1) / 2)) % 256u;
    }
}

std::vector<uint8_t> BuildRecordFile(uint32_t magic, const void* record, size_t size) {
    std::vector<uint8_t> block = CompressBlock(record, size, /*scramble=*/true);
    TransformBytes(block.data(), block.size());
    uint32_t crc = Crc32(record, size);
    std::vector<uint8_t> file(8);
    for (int i = 0; i < 4; ++i) {
        file[i] = static_cast<uint8_t>(magic >> (8 * i));
        file[4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

SYSTEMDATA DefaultSystemRecord() {
    using namespace std::string_view_literals;
    // Written byte by byte at the documented offsets, apart from the engine's field names.
    static const struct {
        size_t offset;
        std::string_view bytes;
    } kDefaults[] = {
        {0, "\x01"sv},                                             // full screen
        {4, "\xD0\xD5\xCA\xCF"sv},                                  // family name, CP936
        {21, "\xC3\xFB\xD7\xD6"sv},                                 // given name, CP936
        {39, "\x01\x01\x01\x01\x13\x13\x13\x13"sv},                 // sound on, volumes 19
        {48, "\x01"sv},                                            // save the window position
        {51, "\x01"sv},                                            // reserved
        {52, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv},                 // window x, y = -1
        {60, "\x21\x00\x05"sv},                                    // text speed 33, style 5
        {63, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"sv},  // font face, CP932
        {9868, "UNKNOWN-USER-NAME"sv},
        {9996, "UNKNOWN-USER-EMAIL"sv},
        {10124, "NO-RESIST"sv},
    };
    SYSTEMDATA s;
    auto* bytes = reinterpret_cast<uint8_t*>(&s);
    memset(bytes, 0, sizeof(s));
    for (const auto& d : kDefaults) memcpy(bytes + d.offset, d.bytes.data(), d.bytes.size());
    return s;
}

std::vector<uint8_t> BuildSystemFile(const SYSTEMDATA& record) {
    return BuildRecordFile(KR_SYSTEM_MAGIC, &record, sizeof(record));
}

std::vector<uint8_t> BuildMainSystemFile(const MAINSYSTEMDATA& record) {
    return BuildRecordFile(KR_SYSTEM_MAGIC, &record, sizeof(record));
}

}  // namespace krw
