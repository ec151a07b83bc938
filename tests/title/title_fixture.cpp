/*
 * Brings up the screen manager, the audio manager and the recording root for the title tests, and
 * takes them down with the root first, while the managers its screen uses still exist. Frame
 * drives the root and presents the result, the mouse helpers feed messages to the same root, and
 * BackPixel reads what was drawn, presented or not.
 */
#include "tests/title/title_fixture.h"

#include "engine/audio/SoundBuffer.h"
#include "platform/audio/sound.h"
#include "platform/ui/window.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/wave_writer.h"

namespace titletest {

void SequenceFixture::SetUp() {
    ScreenFixture::SetUp();
    m_screen = GetScreenManager();
    ASSERT_EQ(m_screen->Create(nullptr, nullptr, 640, 480), 1);
    m_screen->m_bEffectWait = 1;

    // This and the backend outlive the fixture, so TearDown sets both back.
    CSoundBuffer::SetRefillThreads(false);
    platform::audio::SetDefaultBackend(platform::audio::Backend::Headless);
    m_data = GetGameData();
    SYSTEMDATA& s = m_data->m_System;
    s.m_byCdAudio = 0;
    s.m_byBgmOn = s.m_bySeOn = 1;
    s.m_byBgmVolume = s.m_bySeVolume = 19;
    s.m_dwEndingBits = 0;
    m_audio = GetAudioManager();
    m_audio->SetGameData(m_data);
    ASSERT_EQ(m_audio->Init(nullptr), 1);
    m_root.Create(640, 480, 0);
}

void SequenceFixture::TearDown() {
    m_root.Exit();
    m_audio->Release();
    m_screen->Destroy();
    platform::audio::SetDefaultBackend(platform::audio::Backend::Sdl);
    CSoundBuffer::SetRefillThreads(true);
    m_data->m_System.m_dwEndingBits = 0;
    ScreenFixture::TearDown();
}

void SequenceFixture::Frame() {
    if (m_screen->IsEffectRunning()) {
        // The tree does not run in this pass, so a screen stands still until its transition ends.
        m_screen->RunEffect();
        return;
    }
    m_root.Run();
    m_screen->Present();
}

void SequenceFixture::MouseAt(int x, int y, KRMSG kind) {
    m_root.DispatchMouse(kind, 0, platform::ui::MakePointParam(x, y));
}

void SequenceFixture::PumpMouse() {
    platform::ui::Message msg;
    // Messages of other kinds are taken off the queue and dropped.
    while (platform::ui::PeekMessage(msg))
        if (msg.kind == platform::ui::MsgKind::MouseMove) m_root.DispatchMouse(msg.kind, msg.wParam, msg.lParam);
}

void SequenceFixture::WriteTone(const std::string& relative, int16_t value) {
    const std::filesystem::path path = m_dir / relative;
    std::filesystem::create_directories(path.parent_path());
    // 2205 samples at 22050 a second last 0.1 s.
    ASSERT_TRUE(krw::WriteBytes(path.string(), krw::BuildPcmWave(1, 22050, std::vector<int16_t>(2205, value))));
}

uint32_t SequenceFixture::BackPixel(int x, int y) const {
    return m_screen->m_BackBuffer.m_lpBits[size_t(y) * 640 + size_t(x)] & 0x00FFFFFFu;
}

}  // namespace titletest
