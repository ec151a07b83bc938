// The input is a WAVE file: load it whole and stream-allowed in both games' parsers,
// play a little of it and run refill passes over it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "fuzz/common/scratch_dir.h"
#include "platform/audio/sound.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::FakeClock clock;  // the buffers' short pauses cost nothing
    static platform::ScopedClock scoped(clock);
    static std::unique_ptr<platform::audio::Device> device =
        platform::audio::Device::Open(platform::audio::Backend::Headless);
    if (!fuzzcommon::EnterScratchDir("krs-fuzz-wave") || !device) return 0;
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
