/*
 * Sets up and undoes the surroundings of audio tests: a temporary current folder, and an audio
 * device on the headless backend. Both save the earlier process-wide setting and restore it on
 * destruction. It also makes wave data in which each frame holds its own number, so that a sample
 * pair tells its position.
 */
#include "tests/audio/audio_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/files.h"
#include "tools/writers/archive_writer.h"

namespace audiotest {

TempFolder::TempFolder() {
    namespace fs = std::filesystem;
    std::random_device rd;
    m_path = (fs::temp_directory_path() / ("krs_audio_" + std::to_string(rd()) + std::to_string(rd()))).string();
    fs::create_directories(m_path);
    m_previous = platform::fs::GetCurrentDirectory();
    platform::fs::SetCurrentDirectory(m_path);
}

TempFolder::~TempFolder() {
    // Moves out first, so the process isn't left in a removed folder; the error_code overload
    // keeps a failed removal from throwing out of the destructor.
    platform::fs::SetCurrentDirectory(m_previous);
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void TempFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(krw::WriteBytes(p.string(), bytes)) << p;
}

std::vector<int16_t> PositionSamples(uint32_t frames) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (uint32_t k = 0; k < frames; ++k) {
        // The left sample holds the low 15 bits, the right one the rest: frame 40000 = 32768 +
        // 7232 becomes 7232 and 1.
        s[2 * k] = static_cast<int16_t>(k & 0x7FFF);
        s[2 * k + 1] = static_cast<int16_t>(k >> 15);
    }
    return s;
}

// RIFF header 12, format chunk 8 + 16, optional note chunk 12, data chunk header 8: 44 bytes, or
// 56 with the note.
uint32_t PositionWaveDataStart(bool withNote) { return 12 + 8 + 16 + (withNote ? 12 : 0) + 8; }

std::vector<uint8_t> PositionWave(uint32_t frames, int64_t loopFrame) {
    std::vector<int16_t> s = PositionSamples(frames);
    std::vector<uint8_t> bytes(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(s[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s[i]) >> 8);
    }
    krw::WaveSpec spec;
    // The note is a byte position in the file at 4 bytes a stereo frame, so frame 1000 is 56 +
    // 4000 = 4056.
    if (loopFrame >= 0) spec.note = static_cast<uint32_t>(PositionWaveDataStart(true) + loopFrame * 4);
    return krw::BuildWave(spec, bytes);
}

HeadlessOutput::HeadlessOutput() : m_previous(platform::audio::GetDefaultBackend()) {
    // Open is given no backend, so the default has to change first; the destructor releases the
    // device before restoring it.
    platform::audio::SetDefaultBackend(platform::audio::Backend::Headless);
    m_device = platform::audio::Device::Open();
}

HeadlessOutput::~HeadlessOutput() {
    m_device.reset();
    platform::audio::SetDefaultBackend(m_previous);
}

}  // namespace audiotest
