// The input is a WAVE file: load it whole and stream-allowed in both games' parsers,
// play a little of it and run refill passes over it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "platform/audio/sound.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

std::string g_dir;

void RemoveDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

bool EnterScratchDir() {
    if (!g_dir.empty()) return true;
    std::string pattern = (std::filesystem::temp_directory_path() / "krs-fuzz-wave-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    g_dir = pattern;
    std::atexit(RemoveDir);
    return platform::fs::SetCurrentDirectory(g_dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::FakeClock clock;  // the buffers' short pauses cost nothing
    static platform::ScopedClock scoped(clock);
    static std::unique_ptr<platform::audio::Device> device =
        platform::audio::Device::Open(platform::audio::Backend::Headless);
    if (!EnterScratchDir() || !device) return 0;
    CSoundBuffer::SetRefillThreads(false);
    FILE* fp = std::fopen("fuzz.wav", "wb");
    if (!fp) return 0;
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    for (krs::Game game : {krs::Game::Extended, krs::Game::Main}) {
        krs::ScopedGame scope(game);
        for (int mode : {0, 1}) {
            CSoundBuffer buffer;
            buffer.SetDevice(device.get());
            if (!buffer.CreateFromFile("fuzz.wav", mode)) continue;
            buffer.SetVolume(0);
            buffer.Play(1);
            for (int i = 0; i < 3; ++i) {
                device->Render(1024);
                buffer.RunRefillPass();
            }
            buffer.Release();
        }
    }
    return 0;
}
