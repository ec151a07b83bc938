// Shared helpers of the sound tests: a temporary game folder made current, WAVE
// files whose samples tell their own frame number, and a headless output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound.h"
#include "tools/writers/wave_writer.h"

namespace audiotest {

// A fresh folder, current for the object's lifetime; removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return m_path; }
    // Writes a file at a relative native path ("Music/track_03.wav"), creating folders.
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_path;
    std::string m_previous;
};

// Stereo 16-bit samples: frame k holds k & 0x7FFF on the left and k >> 15 on the right.
std::vector<int16_t> PositionSamples(uint32_t frames);
inline int64_t FrameOf(int16_t left, int16_t right) {
    if (left < 0 || right < 0) return -1;
    return static_cast<int64_t>(left) | (static_cast<int64_t>(right) << 15);
}
// A 44100 Hz stereo PCM WAVE of PositionSamples, optionally with a loop point at `loopFrame`.
std::vector<uint8_t> PositionWave(uint32_t frames, int64_t loopFrame = -1);
// Bytes in front of the data in PositionWave's files (for note offsets).
uint32_t PositionWaveDataStart(bool withNote);

// Headless output chosen for the test's lifetime.
class HeadlessOutput {
public:
    HeadlessOutput();
    ~HeadlessOutput();
    platform::audio::Device& Device() { return *m_device; }

private:
    platform::audio::Backend m_previous;
    std::unique_ptr<platform::audio::Device> m_device;
};

}  // namespace audiotest
