// Shared set-up of the game-data fuzzers: a private current directory, and files
// built either from the raw input or from the input wrapped in a valid pipeline so
// the reader gets past the CRC checks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/config/game_variant.h"
#include "fuzz/common/scratch_dir.h"
#include "platform/files.h"
#include "tools/writers/system_writer.h"

namespace fuzzgd {

inline void EnterScratchDir() {
    if (!fuzzcommon::EnterScratchDir("fuzz_gamedata")) abort();
}

// Byte 0 picks the game and the form, the rest is the content.
struct Input {
    krs::Game game;
    bool wrap;
    std::vector<uint8_t> body;
};

inline Input Split(const uint8_t* data, size_t size) {
    Input in{krs::Game::Extended, false, {}};
    if (size == 0) return in;
    in.game = (data[0] & 1) ? krs::Game::Main : krs::Game::Extended;
    in.wrap = (data[0] & 2) != 0;
    in.body.assign(data + 1, data + size);
    return in;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::fs::CreateDirectory(path.substr(0, path.find('/')));
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp) abort();
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

}  // namespace fuzzgd
