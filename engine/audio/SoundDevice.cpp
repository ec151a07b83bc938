/*
 * Opens the platform's audio output, keeps its mix format, and hands out sound buffers loaded from
 * a WAVE file or from PCM in memory. The output belongs to the device object; a new buffer gets a
 * plain pointer to it, which does not keep it alive.
 */
#include "engine/audio/SoundDevice.h"

#include "engine/audio/SoundBuffer.h"

CSoundDevice::CSoundDevice() = default;

CSoundDevice::~CSoundDevice() { Release(); }

int CSoundDevice::Create(void* hWnd) {
    // An earlier output is closed first, so a failed open leaves the object in its released state
    // and not on the old output.
    Release();
    m_pOutput = platform::audio::Device::Open();
    if (!m_pOutput) return 0;
    // Our output always mixes at 44100 Hz, 16-bit stereo: the priority level's format.
    m_PrimaryFormat = m_pOutput->OutputFormat();
    m_nLevel = LEVEL_PRIORITY;
    m_hWnd = hWnd;
    return 1;
}

void CSoundDevice::Release() {
    m_pOutput.reset();
    m_hWnd = nullptr;
    m_nLevel = LEVEL_NONE;
    m_PrimaryFormat = platform::audio::WaveFormat{};
}

CSoundBuffer* CSoundDevice::CreateSoundFromFile(const char* lpszPath, int nMode) {
    auto* buffer = new CSoundBuffer;
    // Loading starts only once the device has been accepted; a failure in either step frees the
    // buffer here, as the caller sees only nullptr.
    if (!buffer->SetDevice(m_pOutput.get()) || !buffer->CreateFromFile(lpszPath, nMode)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

CSoundBuffer* CSoundDevice::CreateSoundFromMemory(const void* lpPcm, uint32_t dwSize, uint16_t wFormatTag,
                                                  uint16_t nChannels, uint32_t nSamplesPerSec,
                                                  uint32_t nAvgBytesPerSec, uint16_t nBlockAlign,
                                                  uint16_t wBitsPerSample, uint16_t cbSize) {
    platform::audio::WaveFormat format{wFormatTag, nChannels, nSamplesPerSec, nAvgBytesPerSec,
                                       nBlockAlign, wBitsPerSample, cbSize};
    auto* buffer = new CSoundBuffer;
    if (!buffer->SetDevice(m_pOutput.get()) || !buffer->CreateFromMemory(lpPcm, dwSize, format)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}
