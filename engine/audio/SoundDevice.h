// The sound output and the maker of sound buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/sound.h"

class CSoundBuffer;

class CSoundDevice {
public:
    enum { LEVEL_NONE = 0, LEVEL_NORMAL = 1, LEVEL_PRIORITY = 2 };

    CSoundDevice();
    virtual ~CSoundDevice();
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    // Opens the output (the backend chosen at start-up) for the window; 1 or 0.
    int Create(void* hWnd);
    void Release();

    // A new loaded buffer, owned by the caller, or nullptr. Mode 1 loads the file
    // whole; mode 0 lets a long PCM file stream.
    CSoundBuffer* CreateSoundFromFile(const char* lpszPath, int nMode);
    CSoundBuffer* CreateSoundFromMemory(const void* lpPcm, uint32_t dwSize, uint16_t wFormatTag,
                                        uint16_t nChannels, uint32_t nSamplesPerSec,
                                        uint32_t nAvgBytesPerSec, uint16_t nBlockAlign,
                                        uint16_t wBitsPerSample, uint16_t cbSize);

    // The open output (nullptr before Create); tests drive its mixer with Render.
    platform::audio::Device* GetOutput() { return m_pOutput.get(); }
    int GetLevel() const { return m_nLevel; }
    const platform::audio::WaveFormat& GetPrimaryFormat() const { return m_PrimaryFormat; }

private:
    void* m_hWnd = nullptr;
    int m_nLevel = LEVEL_NONE;
    platform::audio::WaveFormat m_PrimaryFormat{};
    std::unique_ptr<platform::audio::Device> m_pOutput;
};
