// Sound output: a software mixer at 44100 Hz, 16-bit stereo, and secondary sound
// buffers in the manner the engine expects (PCM 8/16-bit, mono or stereo, any
// rate; volume in hundredths of a decibel; play once or looping from the current
// position; play cursor; lock and unlock of a range). The real backend runs the
// mixer in SDL's audio callback; the headless one mixes only when Render is called.
// Every operation is safe against the audio thread and against other threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

inline constexpr uint32_t kOutputRate = 44100;
inline constexpr uint32_t kOutputChannels = 2;
// Depth of the device's buffer in frames (about 23 ms).
inline constexpr uint32_t kDeviceFrames = 1024;

// Volumes are hundredths of a decibel: kVolumeMin is silence, kVolumeMax full gain.
inline constexpr int32_t kVolumeMin = -10000;
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatMsAdpcm = 2;
inline constexpr uint16_t kFormatImaAdpcm = 0x11;

// The format block of a WAVE file's "fmt " chunk, as stored (18 bytes; compressed
// formats carry extraSize more bytes behind it).
#pragma pack(push, 1)
struct WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);
static_assert(offsetof(WaveFormat, channels) == 2);
static_assert(offsetof(WaveFormat, samplesPerSec) == 4);
static_assert(offsetof(WaveFormat, avgBytesPerSec) == 8);
static_assert(offsetof(WaveFormat, blockAlign) == 12);
static_assert(offsetof(WaveFormat, bitsPerSample) == 14);
static_assert(offsetof(WaveFormat, extraSize) == 16);

// Gain factor for a volume (10^(v/2000); exactly 0 at kVolumeMin and below).
float VolumeToGain(int32_t volume);

// Status bits.
inline constexpr uint32_t kStatusPlaying = 1;
inline constexpr uint32_t kStatusLooping = 4;

class Mixer;

class SoundBuffer {
public:
    ~SoundBuffer();  // leaves the mixer; waits for a mixing pass in progress
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Starts (or goes on) from the current position.
    bool Play(bool looping);
    // Stops; the position stays where it was.
    bool Stop();
    uint32_t GetStatus() const;
    // Play cursor in bytes; the write cursor is where data may be written safely.
    bool GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    bool SetCurrentPosition(uint32_t bytes);
    bool SetVolume(int32_t volume);  // kVolumeMin .. kVolumeMax
    int32_t GetVolume() const;
    bool SetPan(int32_t pan);        // kPanLeft .. kPanRight, 0 = centre at full gain
    int32_t GetPan() const;
    bool SetFrequency(uint32_t hz);  // 0 = the format's rate
    uint32_t GetFrequency() const;
    // Lock hands out up to two areas for the range (the second when it wraps);
    // what is written there reaches the buffer at Unlock. One lock at a time.
    bool Lock(uint32_t offset, uint32_t bytes, void** area1, uint32_t* bytes1, void** area2, uint32_t* bytes2);
    bool Unlock(void* area1, uint32_t bytes1, void* area2, uint32_t bytes2);

    uint32_t Size() const { return m_size; }
    const WaveFormat& Format() const { return m_format; }

private:
    friend class Mixer;
    SoundBuffer(Mixer* mixer, const WaveFormat& format, uint32_t bytes);
    void UpdateGainLocked();
    // Adds this buffer's next `frames` output frames into `acc` (stereo floats).
    void MixLocked(float* acc, uint32_t frames);

    Mixer* m_mixer;
    WaveFormat m_format;
    uint32_t m_size;
    uint32_t m_frames;
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_data;
    bool m_playing = false;
    bool m_looping = false;
    uint64_t m_pos = 0;  // frames, 32.32 fixed point
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    uint32_t m_frequency = 0;
    float m_gainL = 1.0f;
    float m_gainR = 1.0f;
    bool m_locked = false;
    uint32_t m_lockOffset = 0;
    std::vector<uint8_t> m_lockArea;
};

// Mixes every playing buffer into 16-bit stereo at kOutputRate.
class Mixer {
public:
    Mixer() = default;
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A buffer for `bytes` bytes of PCM (8 or 16 bits, 1 or 2 channels, any rate);
    // nullptr for a format it cannot mix or a size that is not a whole frame count.
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes);
    // Mixes `frames` frames into out (interleaved left, right).
    void Render(int16_t* out, uint32_t frames);
    size_t BufferCount() const;

private:
    friend class SoundBuffer;
    void Remove(SoundBuffer* buffer);

    mutable std::mutex m_mutex;
    std::vector<SoundBuffer*> m_buffers;
    std::vector<float> m_acc;
};

enum class Backend {
    Sdl,       // SDL audio device; its callback runs the mixer
    Headless,  // nothing plays; Render drives the mixer
};

// The backend that Device::Open uses by default: chosen once at start-up (tests
// choose Headless). The programs keep Sdl.
void SetDefaultBackend(Backend backend);
Backend GetDefaultBackend();

// One opened output with its mixer.
class Device {
public:
    static std::unique_ptr<Device> Open();
    static std::unique_ptr<Device> Open(Backend backend);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes) {
        return m_mixer.CreateBuffer(format, bytes);
    }
    // The output format (always PCM 16-bit stereo at kOutputRate).
    WaveFormat OutputFormat() const;
    Backend GetBackend() const { return m_backend; }
    // Headless: mixes the next `frames` frames and returns them (left, right, ...).
    std::vector<int16_t> Render(uint32_t frames);
    void Render(int16_t* out, uint32_t frames) { m_mixer.Render(out, frames); }
    Mixer& GetMixer() { return m_mixer; }

private:
    explicit Device(Backend backend) : m_backend(backend) {}
    bool OpenSdl();
    bool OpenSdlDriver();
    void CloseSdl();
    static void SdlCallback(void* self, uint8_t* stream, int len);

    Backend m_backend;
    Mixer m_mixer;
    uint32_t m_sdlDevice = 0;
};

}  // namespace platform::audio
