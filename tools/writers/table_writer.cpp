/*
 * Packs a list of names into fixed-size records and wraps them as a table file. BuildTable checks
 * and lays out the names, then hands the plain bytes to BuildTableRaw, which takes the header's
 * plain size on trust so that it can disagree with the data.
 */
#include "tools/writers/table_writer.h"

#include "tools/writers/compress_writer.h"
#include "tools/writers/le_bytes.h"
#include "tools/writers/system_writer.h"

namespace krw {

std::vector<uint8_t> BuildTableRaw(const std::vector<uint8_t>& plain, uint32_t plainSize) {
    std::vector<uint8_t> block = CompressBlock(plain.data(), plain.size(), /*scramble=*/true);
    TransformBytes(block.data(), block.size());
    std::vector<uint8_t> out;
    out.reserve(12 + block.size());
    Put32(out, 0x1A4C4254);  // "TBL\x1a"
    // Counts the packed block with its checksum, but not this 12-byte header.
    Put32(out, static_cast<uint32_t>(block.size()));
    Put32(out, plainSize);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

bool BuildTable(const std::vector<std::string>& names, std::vector<uint8_t>& out) {
    constexpr size_t kRecord = 24;
    std::vector<uint8_t> plain(names.size() * kRecord, 0);
    for (size_t i = 0; i < names.size(); ++i) {
        // Five bytes stay free for the extension and terminator. On failure out is left untouched.
        if (names[i].size() > kRecord - 5 || names[i].find('\0') != std::string::npos) return false;
        names[i].copy(reinterpret_cast<char*>(plain.data() + i * kRecord), names[i].size());
    }
    out = BuildTableRaw(plain, static_cast<uint32_t>(plain.size()));
    return true;
}

}  // namespace krw
