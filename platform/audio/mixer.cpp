/*
 * Resamples and sums PCM buffers into 16-bit stereo. Mixer::Render clears a float accumulator,
 * lets each registered buffer add its frames through MixLocked, then rounds and clips the sum. A
 * buffer's position is a 32.32 fixed-point frame number that mixing advances and the cursor calls
 * read or set. Render takes the mixer's mutex first and then each buffer's, so code holding a
 * buffer's mutex must not call into the mixer. Methods ending in Locked expect the buffer's mutex
 * to be held already, as it is not recursive.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/sound.h"

namespace platform::audio {

float VolumeToGain(int32_t volume) {
    if (volume <= kVolumeMin) return 0.0f;
    if (volume >= kVolumeMax) return 1.0f;
    // Hundredths of a decibel to amplitude: -2000 is -20 dB and gives 10^-1 = 0.1.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// Divides by blockAlign, so the format must have been checked first, as CreateBuffer does.
SoundBuffer::SoundBuffer(Mixer* mixer, const WaveFormat& format, uint32_t bytes)
    : m_mixer(mixer), m_format(format), m_size(bytes), m_frames(bytes / format.blockAlign), m_data(bytes, 0) {
    // Unwritten 8-bit data is silence too.
    if (format.bitsPerSample == 8) std::fill(m_data.begin(), m_data.end(), 0x80);
}

SoundBuffer::~SoundBuffer() {
    if (m_mixer) m_mixer->Remove(this);
}

bool SoundBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The position is left alone, so calling this on a playing buffer changes just the loop flag
    // and does not restart it.
    m_playing = true;
    m_looping = looping;
    return true;
}

bool SoundBuffer::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playing = false;
    return true;
}

uint32_t SoundBuffer::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t s = 0;
    if (m_playing) s |= kStatusPlaying;
    // m_looping keeps its last value after a stop, so it counts only together with m_playing.
    if (m_playing && m_looping) s |= kStatusLooping;
    return s;
}

bool SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t frame = static_cast<uint32_t>(m_pos >> 32);
    uint32_t p = frame * m_format.blockAlign;
    if (play) *play = p;
    if (write) {
        // The mixer reads at most one device buffer ahead of the cursor.
        uint64_t ahead = static_cast<uint64_t>(kDeviceFrames) * m_format.samplesPerSec / kOutputRate + 1;
        *write = static_cast<uint32_t>((frame + ahead) % m_frames) * m_format.blockAlign;
    }
    return true;
}

bool SoundBuffer::SetCurrentPosition(uint32_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes > m_size) return false;
    // Rounds down to a whole frame: with 4-byte frames, byte 10 becomes frame 2. An offset equal
    // to the size is accepted and means the start.
    uint32_t frame = bytes / m_format.blockAlign;
    if (frame >= m_frames) frame = 0;
    m_pos = static_cast<uint64_t>(frame) << 32;
    return true;
}

void SoundBuffer::UpdateGainLocked() {
    float g = VolumeToGain(m_volume);
    // Pan attenuates the far side only, so the centre keeps full gain on both.
    m_gainL = g * (m_pan > 0 ? VolumeToGain(-m_pan) : 1.0f);
    // Example: pan 1000 leaves the right side at g and scales the left by VolumeToGain(-1000),
    // about 0.316. At either extreme the far side is exactly 0.
    m_gainR = g * (m_pan < 0 ? VolumeToGain(m_pan) : 1.0f);
}

bool SoundBuffer::SetVolume(int32_t volume) {
    if (volume < kVolumeMin || volume > kVolumeMax) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
    UpdateGainLocked();
    return true;
}

int32_t SoundBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

bool SoundBuffer::SetPan(int32_t pan) {
    if (pan < kPanLeft || pan > kPanRight) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pan = pan;
    UpdateGainLocked();
    return true;
}

int32_t SoundBuffer::GetPan() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pan;
}

bool SoundBuffer::SetFrequency(uint32_t hz) {
    // The lower bound also keeps the step in MixLocked above zero, which it divides by.
    if (hz != 0 && (hz < 100 || hz > 200000)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frequency = hz;
    return true;
}

uint32_t SoundBuffer::GetFrequency() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frequency ? m_frequency : m_format.samplesPerSec;
}

bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** area1, uint32_t* bytes1, void** area2,
                       uint32_t* bytes2) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_locked || bytes == 0 || bytes > m_size || offset >= m_size || !area1 || !bytes1) return false;
    // The range may run past the end and go on at the start. With a size of 100, offset 80 and 50
    // bytes, the first area has 20 bytes and the second 30.
    uint32_t first = std::min(bytes, m_size - offset);
    uint32_t second = bytes - first;
    if (second && (!area2 || !bytes2)) return false;
    // The caller writes into a private copy, so the audio thread never reads a
    // half-written area; Unlock moves it in.
    m_lockArea.resize(bytes);
    // The copy starts with the current contents, so bytes the caller leaves alone go back
    // unchanged at Unlock.
    std::memcpy(m_lockArea.data(), m_data.data() + offset, first);
    if (second) std::memcpy(m_lockArea.data() + first, m_data.data(), second);
    // While this is set a second Lock is refused, so m_lockArea is not resized and the pointers
    // handed out stay valid.
    m_locked = true;
    m_lockOffset = offset;
    *area1 = m_lockArea.data();
    *bytes1 = first;
    if (area2) *area2 = second ? m_lockArea.data() + first : nullptr;
    if (bytes2) *bytes2 = second;
    return true;
}

bool SoundBuffer::Unlock(void* area1, uint32_t bytes1, void* area2, uint32_t bytes2) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The area must be the one Lock returned; on a mismatch the lock stays in force.
    if (!m_locked || area1 != m_lockArea.data()) return false;
    uint32_t total = static_cast<uint32_t>(m_lockArea.size());
    uint32_t first = std::min(total, m_size - m_lockOffset);
    // The caller may report fewer bytes than it locked, and just those are copied. A larger count
    // is cut to the area, so the copy cannot overrun.
    uint32_t n1 = std::min(bytes1, first);
    std::memcpy(m_data.data() + m_lockOffset, m_lockArea.data(), n1);
    if (area2 && area2 == m_lockArea.data() + first) {
        uint32_t n2 = std::min(bytes2, total - first);
        std::memcpy(m_data.data(), m_lockArea.data() + first, n2);
    }
    m_locked = false;
    return true;
}

namespace {

template <bool Eight>
inline float SampleAt(const uint8_t* data, uint32_t index) {
    if constexpr (Eight) {
        // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 128 gives 0, 0
        // gives -32768 and 255 gives 32512.
        return static_cast<float>((static_cast<int>(data[index]) - 128) * 256);
    } else {
        int16_t s;
        std::memcpy(&s, data + index * 2, 2);
        return static_cast<float>(s);
    }
}

// Mixes frames [from, from + count) of one run that does not pass the buffer's end
// (except for the interpolation partner, which wraps or holds).
template <uint32_t Channels, bool Eight>
void MixRun(const uint8_t* data, uint32_t frames, bool looping, uint64_t& pos, uint64_t step, float gl, float gr,
            float* acc, uint32_t count) {
    constexpr float kFrac = 1.0f / 4294967296.0f;
    // At exactly one source frame per output frame and no fraction, interpolation would return the
    // samples themselves, so they are added directly.
    if (step == (uint64_t{1} << 32) && static_cast<uint32_t>(pos) == 0) {
        uint32_t f = static_cast<uint32_t>(pos >> 32);
        for (uint32_t i = 0; i < count; ++i, ++f) {
            float l = SampleAt<Eight>(data, f * Channels);
            float r = Channels == 2 ? SampleAt<Eight>(data, f * Channels + 1) : l;
            acc[2 * i] += l * gl;
            acc[2 * i + 1] += r * gr;
        }
        pos += static_cast<uint64_t>(count) << 32;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t f = static_cast<uint32_t>(pos >> 32);
        // The low 32 bits of the position are the fraction between frames f and g. At half the
        // output rate the step is 0.5, so every other output frame is the mean of two neighbours.
        float t = static_cast<uint32_t>(pos) * kFrac;
        uint32_t g = f + 1;
        if (g >= frames) g = looping ? 0 : f;
        float l0 = SampleAt<Eight>(data, f * Channels), l1 = SampleAt<Eight>(data, g * Channels);
        float l = l0 + (l1 - l0) * t;
        float r = l;
        if constexpr (Channels == 2) {
            float r0 = SampleAt<Eight>(data, f * 2 + 1), r1 = SampleAt<Eight>(data, g * 2 + 1);
            r = r0 + (r1 - r0) * t;
        }
        acc[2 * i] += l * gl;
        acc[2 * i + 1] += r * gr;
        pos += step;
    }
}

}  // namespace

void SoundBuffer::MixLocked(float* acc, uint32_t frames) {
    if (!m_playing || m_frames == 0) return;
    const uint32_t rate = m_frequency ? m_frequency : m_format.samplesPerSec;
    // Source frames per output frame in 32.32 fixed point: 22050 Hz gives 0x80000000, one half.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / kOutputRate;
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    const bool silent = m_gainL == 0.0f && m_gainR == 0.0f;
    // Sample size and channel count are settled once per pass, so the inner loops carry no format
    // tests.
    auto run = &MixRun<1, false>;
    if (m_format.channels == 2)
        run = m_format.bitsPerSample == 8 ? &MixRun<2, true> : &MixRun<2, false>;
    else if (m_format.bitsPerSample == 8)
        run = &MixRun<1, true>;

    uint32_t i = 0;
    while (i < frames) {
        // Tested before mixing, so a buffer that reaches its end on the last frame of a pass still
        // counts as playing until the next pass.
        if (m_pos >= end) {
            if (!m_looping) {
                // Played out: stopped, the cursor back at the start.
                m_playing = false;
                m_pos = 0;
                return;
            }
            // Keeps the overshoot past the end instead of jumping to 0, so the loop does not drift
            // in time.
            m_pos %= end;
        }
        // Output frames until the position reaches the end of the buffer.
        uint64_t left = (end - m_pos + step - 1) / step;
        // The division above rounds up: 2.5 steps to the end give 3 output frames, the last still
        // inside the buffer. As m_pos is below end, count is at least 1 and the loop moves on.
        uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(left, frames - i));
        // A muted buffer still advances, so it ends or loops on time and is in the right place
        // when its volume returns.
        if (silent)
            m_pos += step * count;
        else
            run(m_data.data(), m_frames, m_looping, m_pos, step, m_gainL, m_gainR, acc + 2 * i, count);
        i += count;
    }
}

Mixer::~Mixer() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Buffers belong to their callers and may outlive the mixer; without a mixer pointer their
    // destructors skip Remove.
    for (SoundBuffer* b : m_buffers) b->m_mixer = nullptr;
    m_buffers.clear();
}

std::unique_ptr<SoundBuffer> Mixer::CreateBuffer(const WaveFormat& format, uint32_t bytes) {
    if (format.formatTag != kFormatPcm) return nullptr;
    if (format.channels != 1 && format.channels != 2) return nullptr;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return nullptr;
    if (format.samplesPerSec < 100 || format.samplesPerSec > 200000) return nullptr;
    // Makes blockAlign the true frame size, 4 for 16-bit stereo, which the offsets in MixRun rely
    // on.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8) return nullptr;
    // Refusing zero leaves at least one frame, so the modulo by m_frames in GetCurrentPosition is
    // defined.
    if (bytes == 0 || bytes % format.blockAlign != 0) return nullptr;
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(this, format, bytes));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(buffer.get());
    return buffer;
}

void Mixer::Remove(SoundBuffer* buffer) {
    // Waits for a Render in progress, so once this returns the mixer no longer touches the buffer
    // being destroyed.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

size_t Mixer::BufferCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffers.size();
}

void Mixer::Render(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_acc.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (SoundBuffer* b : m_buffers) {
        std::lock_guard<std::mutex> bl(b->m_mutex);
        b->MixLocked(m_acc.data(), frames);
    }
    for (size_t i = 0; i < m_acc.size(); ++i) {
        long v = std::lrint(m_acc[i]);
        // Clipping comes after all buffers are summed, so loud ones can cancel first: 30000 +
        // 30000 ends at 32767, while adding -40000 brings it to 20000.
        out[i] = static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
}

}  // namespace platform::audio
