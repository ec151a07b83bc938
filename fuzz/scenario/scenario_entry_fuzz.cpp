// The scenario reader on arbitrary entry bytes: header checks, the byte transform, the
// word scrambler, the codec and the chain check. Byte 0 picks the game and whether
// the block's CRC is made right first (so the fuzzer reaches zlib and the chain).
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/config/scenario_transform.h"
#include "engine/data/CompressCodec.h"
#include "engine/scenario/ScenarioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const krs::Game game = (data[0] & 1) ? krs::Game::Main : krs::Game::Extended;
    krs::ScopedGame scoped(game);
    std::vector<uint8_t> entry(data + 1, data + size);
    if ((data[0] & 2) && entry.size() >= 16) {
        const auto& pair = krs::scenario::TransformOf(game);
        uint8_t* block = entry.data() + 12;
        const size_t n = entry.size() - 12;
        krs::scenario::UndoByteTransform(pair, block, n);
        CCompressCodec codec;
        codec.Scramble(block, static_cast<long>(n));
        const uint32_t crc = CCompressCodec::CalcCrc32(block + 4, static_cast<long>(n - 4));
        std::memcpy(block, &crc, 4);
        codec.Scramble(block, static_cast<long>(n));
        krs::scenario::ApplyByteTransform(pair, block, n);
    }
    CScenarioFile file;
    if (!file.LoadEntry(entry.data(), entry.size())) {
        if (file.IsLoaded()) __builtin_trap();
        return 0;
    }
    // A loaded chain walks to its end inside the data.
    size_t steps = 0;
    do {
        const ScriptRecord& r = file.GetCurrentRecord();
        if (uint64_t(r.offset) + CScenarioFile::RECORD_SIZE + r.body.size() > file.GetPlainSize()) __builtin_trap();
        if (++steps > file.GetPlainSize() / CScenarioFile::RECORD_SIZE) __builtin_trap();
    } while (file.NextRecord());
    return 0;
}
