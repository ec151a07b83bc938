/*
 * Packs command records into a chain and wraps the result as a scenario file. The data is
 * compressed and word-scrambled first, the byte transform then runs over the finished block, and a
 * 12-byte plain header goes in front. A reader has to undo these steps in reverse, so their order
 * is part of the format.
 */
#include "tools/writers/scenario_writer.h"

#include "tools/writers/compress_writer.h"
#include "tools/writers/le_bytes.h"

namespace krw {

namespace {
// Fixed fields as packed below: 2 + 4 + 4 + 2 + 2 + 4 bytes.
constexpr size_t kRecordSize = 18;
}  // namespace

std::string StringsBody(const std::vector<std::string>& strings) {
    std::string body;
    for (const std::string& s : strings) {
        body += s;
        body.push_back('\0');
    }
    return body;
}

std::vector<uint8_t> PackScenarioRecords(const std::vector<ScenarioRecord>& records) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < records.size(); ++i) {
        const ScenarioRecord& r = records[i];
        const bool last = i + 1 == records.size();
        Put16(out, r.opcode);
        // With a 3-byte body this is 21, the distance to the next record.
        Put32(out, last ? 0u : static_cast<uint32_t>(kRecordSize + r.body.size()));
        Put32(out, r.jump);
        Put16(out, r.a);
        Put16(out, r.b);
        Put32(out, r.c);
        out.insert(out.end(), r.body.begin(), r.body.end());
    }
    return out;
}

void ScenarioTransformBytes(const krs::scenario::ByteTransform& transform, void* data, size_t size) {
    // The key of byte i: the start plus every whole period's total of steps, plus the
    // steps before i inside its period.
    unsigned period = 0;
    for (uint8_t s : transform.step) period += s;
    auto* p = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        // Only the low byte of the key counts, so taking the period number modulo 256 changes
        // nothing and keeps the product small. Byte 18 gets start, one whole period, step[0] and
        // step[1].
        unsigned key = transform.start + static_cast<unsigned>((i / 16) % 256) * period;
        for (size_t k = 0; k < i % 16; ++k) key += transform.step[k];
        p[i] = static_cast<uint8_t>((p[i] + key) & 0xFF);
    }
}

std::vector<uint8_t> BuildScenarioFileRaw(const std::vector<uint8_t>& plain, uint32_t plainSize,
                                          const krs::scenario::ByteTransform& transform, int level) {
    std::vector<uint8_t> block = CompressBlock(plain.data(), plain.size(), /*scramble=*/true, level);
    ScenarioTransformBytes(transform, block.data(), block.size());
    std::vector<uint8_t> out;
    out.reserve(12 + block.size());
    Put32(out, 0x1A524E53);  // "SNR\x1a"
    Put32(out, static_cast<uint32_t>(block.size()));
    // Written as given and not compared with plain, so a header can disagree with its data.
    Put32(out, plainSize);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

std::vector<uint8_t> BuildScenarioFile(const std::vector<uint8_t>& plain, const krs::scenario::ByteTransform& transform,
                                       int level) {
    return BuildScenarioFileRaw(plain, static_cast<uint32_t>(plain.size()), transform, level);
}

}  // namespace krw
