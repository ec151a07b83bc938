/*
 * Opens an output, either an SDL audio device whose callback pulls samples from the mixer or
 * nothing at all, and passes mixing requests on. Open builds the Device and, for the SDL backend,
 * starts a driver, falling back to a silent one. From then on SDL calls SdlCallback on its own
 * thread until the destructor closes the device.
 */
#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "platform/audio/sound.h"

namespace platform::audio {

namespace {
std::atomic<Backend> g_defaultBackend{Backend::Sdl};
}

void SetDefaultBackend(Backend backend) { g_defaultBackend.store(backend); }
Backend GetDefaultBackend() { return g_defaultBackend.load(); }

std::unique_ptr<Device> Device::Open() { return Open(GetDefaultBackend()); }

std::unique_ptr<Device> Device::Open(Backend backend) {
    std::unique_ptr<Device> device(new Device(backend));
    if (backend == Backend::Sdl && !device->OpenSdl()) return nullptr;
    return device;
}

Device::~Device() {
    // SDL_CloseAudioDevice returns only once the callback has stopped, and this runs before
    // m_mixer is destroyed, so no callback can reach a dead mixer.
    if (m_backend == Backend::Sdl) CloseSdl();
}

WaveFormat Device::OutputFormat() const {
    WaveFormat f{};
    f.formatTag = kFormatPcm;
    f.channels = kOutputChannels;
    f.samplesPerSec = kOutputRate;
    f.bitsPerSample = 16;
    f.blockAlign = 4;
    f.avgBytesPerSec = kOutputRate * 4;
    return f;
}

std::vector<int16_t> Device::Render(uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * kOutputChannels);
    m_mixer.Render(out.data(), frames);
    return out;
}

void Device::SdlCallback(void* self, uint8_t* stream, int len) {
    auto* device = static_cast<Device*>(self);
    // len counts bytes and a stereo 16-bit frame takes 4, so 4096 bytes ask for 1024 frames.
    device->m_mixer.Render(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
}

bool Device::OpenSdl() {
    if (OpenSdlDriver()) return true;
    // No usable output (no sound card, no sound server): mix into SDL's silent
    // driver, so play cursors, streams and fades still run in real time and the
    // game plays on without sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenSdlDriver()) return false;
    std::fprintf(stderr, "audio: no output device, playing silently\n");
    return true;
}

bool Device::OpenSdlDriver() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kDeviceFrames;
    want.callback = &Device::SdlCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        // Balances the init above. SDL picks its driver when the subsystem starts, so the retry in
        // OpenSdl needs it shut down to see the new hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_sdlDevice = id;
    // SDL opens a device paused; the callback starts running here.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void Device::CloseSdl() {
    if (m_sdlDevice == 0) return;
    SDL_CloseAudioDevice(m_sdlDevice);
    m_sdlDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::audio
