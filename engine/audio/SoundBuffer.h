// One sound buffer filled from a WAVE file or from PCM in memory. A PCM file
// longer than the ring plays through a ring that a refill thread of its own keeps
// filling from the open file; the buffer's lock keeps that thread and the owner's
// operations apart.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/thread.h"

// Per-game layout of a streamed buffer's ring.
struct STREAMLAYOUT {
    int nSegments;             // N
    uint32_t dwSegmentSize;    // S
    uint32_t dwPeriod;         // ms: sleep after a pass, or the pass period
    bool bPeriodFromStart;     // the period counts from the start of each pass
};
inline constexpr uint32_t SOUND_RING_SIZE = 352800;
inline constexpr int SOUND_MAX_SEGMENTS = 8;
const STREAMLAYOUT& GetStreamLayout();  // for the current game

// What the WAVE parser found.
struct WAVEDESCRIPTION {
    std::vector<uint8_t> format;  // the source format, at least 18 bytes
    char szPath[260];
    FILE* fp;                     // owned
    int64_t llFileStart;
    int64_t llFormatPos;
    int64_t llDataPos;
    int64_t llDataStart;
    int64_t llDataEnd;
    int64_t llLoopStart;
    int64_t llCurrentPos;
    int64_t llFileLength;
    uint32_t dwSourceSize;
    int64_t llPcmSize;            // -1 when no conversion is possible
};

class CSoundBuffer {
public:
    CSoundBuffer();
    virtual ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    int SetDevice(platform::audio::Device* lpDevice);
    int CreateFromFile(const char* lpszPath, int nMode);
    int CreateFromMemory(const void* lpPcm, uint32_t dwSize, const platform::audio::WaveFormat& format);
    void Release();

    int Play(int bLoop);
    int Stop();
    int Rewind();
    int Pause();
    int Resume();
    int SetVolume(int32_t lVolume);
    int32_t GetVolume();
    int SetVolumeDirect(int32_t lVolume);
    int IsPlaying();

    // Read access (callers and tests).
    bool IsStreamed() const { return m_bStreaming; }
    bool HasBuffer();
    uint32_t GetBufferSize() const { return m_dwBufferSize; }
    const platform::audio::WaveFormat& GetPlayFormat() const { return m_PlayFormat; }
    const WAVEDESCRIPTION& GetDescription() const { return m_Desc; }

    // Tests: with threads off a streamed Play starts no refill thread, and
    // RunRefillPass runs one pass (finishing the stream when it fails) as the
    // thread would. The hook runs inside every pass, with the lock held.
    static void SetRefillThreads(bool bEnabled);
    int RunRefillPass();
    void SetRefillHook(std::function<void()> hook);
    uint32_t GetPassCount();

    static constexpr int32_t VOLUME_UNKNOWN = 0x0FFFFFFF;

private:
    int ParseWave(const char* lpszPath);
    void CloseDescription();
    int CreatePlatformBuffer(uint32_t dwSize);
    int FillBuffer(const uint8_t* lpData, uint32_t dwBytes);
    void BuildPlayFormat(const platform::audio::WaveFormat& source);
    int StopLocked(bool bRewind, std::unique_lock<std::mutex>& lock);
    // Stream (the caller holds m_Lock).
    int RefillPass();
    void FinishStream();
    bool StartThread();
    void ThreadMain();
    void EndThread(std::unique_lock<std::mutex>& lock);

    platform::audio::Device* m_lpDevice = nullptr;
    WAVEDESCRIPTION m_Desc;
    platform::audio::WaveFormat m_PlayFormat{};
    std::unique_ptr<platform::audio::SoundBuffer> m_pBuffer;

    // Stream state.
    bool m_bStreaming = false;
    bool m_bEnd = false;
    int m_nEndSegment = 0;
    bool m_bLoop = false;
    int m_nWriteSegment = 0;
    uint32_t m_dwBufferSize = 0;
    uint32_t m_dwSegmentStart[SOUND_MAX_SEGMENTS + 1];
    STREAMLAYOUT m_Layout;

    // Shared with the refill thread, guarded by m_Lock.
    std::mutex m_Lock;
    bool m_bRunning = false;
    bool m_bPaused = false;
    uint32_t m_dwPasses = 0;
    std::function<void()> m_RefillHook;
    platform::InterruptibleSleep m_Sleep;
    std::thread m_Thread;

    int32_t m_lWantedVolume = 0;
    int32_t m_lLastVolume = 0;
    std::vector<uint8_t> m_Staging;
};
