// Arbitrary command data wrapped by the writer, so every input decodes: the chain
// check, every string of every record, and seeks driven by the input. Byte 0 picks
// the game and a plain size that is now and then off by a few bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/config/scenario_transform.h"
#include "engine/scenario/ScenarioFile.h"
#include "tools/writers/scenario_writer.h"

namespace {

void Touch(const ScriptRecord& r, uint32_t plainSize, unsigned* sink) {
    if (uint64_t(r.offset) + CScenarioFile::RECORD_SIZE + r.body.size() > plainSize) __builtin_trap();
    for (int i = 0; i < 9; ++i)
        for (char c : r.String(i)) *sink += static_cast<unsigned char>(c);
    *sink += static_cast<unsigned>(r.Comparison());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 18)) return 0;
    const krs::Game game = (data[0] & 1) ? krs::Game::Main : krs::Game::Extended;
    krs::ScopedGame scoped(game);
    const std::vector<uint8_t> plain(data + 1, data + size);
    uint32_t plainSize = static_cast<uint32_t>(plain.size());
    if (data[0] & 2) plainSize += (data[0] >> 2) & 7;
    if (data[0] & 32) plainSize -= std::min<uint32_t>(plainSize, (data[0] >> 2) & 7);
    const std::vector<uint8_t> file =
        krw::BuildScenarioFileRaw(plain, plainSize, krs::scenario::TransformOf(game), /*level=*/1);

    CScenarioFile reader;
    if (!reader.LoadEntry(file.data(), file.size())) return 0;
    unsigned sink = 0;
    uint32_t count = 0;
    do {
        Touch(reader.GetCurrentRecord(), reader.GetPlainSize(), &sink);
        ++count;
    } while (reader.NextRecord());
    // Seeks to offsets and indexes taken from the data itself.
    for (size_t i = 1; i + 4 <= plain.size() && i < 64; i += 4) {
        const uint32_t v = uint32_t(plain[i]) | uint32_t(plain[i + 1]) << 8 | uint32_t(plain[i + 2]) << 16 |
                           uint32_t(plain[i + 3]) << 24;
        reader.SeekRecord(v % (count + 2));
        const uint32_t before = reader.GetCursor();
        reader.SeekOffset(v % (reader.GetPlainSize() + 64));
        if (reader.GetCursor() < before) __builtin_trap();
        Touch(reader.GetCurrentRecord(), reader.GetPlainSize(), &sink);
    }
    return sink == 0xFFFFFFFFu ? 1 : 0;
}
