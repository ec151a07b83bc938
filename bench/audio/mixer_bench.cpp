// One second of output (44100 frames in device-sized pieces) with seven playing
// channels: two music tracks, two effects, two voices and the silent loop. The
// time in ns divided by 10^7 is the share of one core in percent.
// The reference mixes the same channels with SDL_MixAudioFormat, already
// converted to the output format (so it does no resampling and no 8-bit widening).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/sound.h"

namespace pa = platform::audio;

namespace {

struct Channel {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    int32_t volume;
    bool looping;
};

// Music stereo CD format, effects and voices mono at 22050 Hz, the silent loop 8-bit.
const Channel kChannels[7] = {{2, 44100, 16, -400, true},  {2, 44100, 16, -1200, true}, {1, 22050, 16, 0, true},
                              {2, 22050, 16, -300, true},  {1, 22050, 16, -100, true},  {1, 32000, 16, 0, true},
                              {1, 11025, 8, -10000, true}};

std::vector<uint8_t> Noise(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    uint32_t x = 12345;
    for (auto& b : v) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
    return v;
}

void BM_Mix(benchmark::State& state) {
    pa::Mixer mixer;
    std::vector<std::unique_ptr<pa::SoundBuffer>> buffers;
    for (const Channel& c : kChannels) {
        pa::WaveFormat f{pa::kFormatPcm, c.channels, c.rate, 0, static_cast<uint16_t>(c.channels * c.bits / 8), c.bits, 0};
        f.avgBytesPerSec = c.rate * f.blockAlign;
        uint32_t bytes = f.avgBytesPerSec * 2;  // two seconds each
        auto b = mixer.CreateBuffer(f, bytes);
        std::vector<uint8_t> data = Noise(bytes);
        void *a1, *a2;
        uint32_t n1, n2;
        b->Lock(0, bytes, &a1, &n1, &a2, &n2);
        std::copy(data.begin(), data.end(), static_cast<uint8_t*>(a1));
        b->Unlock(a1, n1, a2, n2);
        b->SetVolume(c.volume);
        b->Play(c.looping);
        buffers.push_back(std::move(b));
    }
    std::vector<int16_t> out(pa::kDeviceFrames * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < pa::kOutputRate; done += pa::kDeviceFrames) {
            mixer.Render(out.data(), pa::kDeviceFrames);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void BM_MixRef(benchmark::State& state) {
    // Each channel as 16-bit stereo at 44100 Hz, the volume as SDL's 0..128.
    std::vector<std::vector<uint8_t>> data;
    std::vector<int> volumes;
    for (const Channel& c : kChannels) {
        data.push_back(Noise(pa::kOutputRate * 4 * 2));
        volumes.push_back(static_cast<int>(std::lround(SDL_MIX_MAXVOLUME * pa::VolumeToGain(c.volume))));
    }
    std::vector<uint8_t> out(pa::kDeviceFrames * 4);
    for (auto _ : state) {
        uint32_t pos = 0;
        for (uint32_t done = 0; done < pa::kOutputRate; done += pa::kDeviceFrames) {
            SDL_memset(out.data(), 0, out.size());
            for (size_t i = 0; i < data.size(); ++i)
                if (volumes[i] > 0)
                    SDL_MixAudioFormat(out.data(), data[i].data() + pos, AUDIO_S16SYS, static_cast<uint32_t>(out.size()),
                                       volumes[i]);
            pos += static_cast<uint32_t>(out.size());
            benchmark::DoNotOptimize(out.data());
        }
    }
}

}  // namespace

BENCHMARK(BM_Mix)->Name("mix_1s_7ch/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_MixRef)->Name("mix_1s_7ch/ref")->Unit(benchmark::kNanosecond);
