/*
 * Plays music, effects and voices through an array of channel records, each owning at most one
 * sound buffer. The public calls pick a channel and a mode and pass to shared routines, which stop
 * what the channel held, read switch and level from the game data, load a buffer and start it.
 * Stopping wipes the record, so marks are written after the stop. A track or looping effect asked
 * for while its switch is off stays in the record, and ApplySetting starts it later. With CD audio
 * set, the music calls write a trace and return 0.
 */
#include "engine/audio/AudioManager.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/GameData.h"
#include "engine/data/VoiceDecoder.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/diag.h"

namespace {

// Indexed by level 0 to 19. The steps are coarse at the quiet end and fine at the loud one: level
// 0 to 1 is a jump of 5000, level 18 to 19 one of 100. The fades walk this table entry by entry.
constexpr int32_t kVolumeTable[20] = {-10000, -5000, -4000, -3000, -2500, -2250, -2000, -1800, -1600, -1400,
                                      -1200,  -1000, -850,  -700,  -550,  -400,  -300,  -200,  -100,  0};

// Extended edition: tracks from this number on live in "Music2".
constexpr int32_t kFirstMusic2Track = 43;
// Bounds the memory taken for a voice entry, whose size comes from the archive.
constexpr long kMaxVoiceFile = 64l << 20;
// One less than the 32 bytes of AUDIOCHANNEL::name, so an accepted name fits there uncut with its
// terminator.
constexpr size_t kMaxName = 31;

enum { MODE_ONCE = 0, MODE_LOOP = 1, MODE_FADE_IN = 2 };

const std::string& CdTrace(bool play) {
    static const std::string kPlay = platform::FromUtf8("未实现音乐CD使用例程", platform::CodePage::CP936);
    static const std::string kOther = platform::FromUtf8("未实现音乐CD例程", platform::CodePage::CP936);
    return play ? kPlay : kOther;
}

// Effect and voice names come from scenarios: a plain stem, never a path. Trail
// bytes of double-byte characters may be 0x5C and are not separators. A lead byte
// before a byte that cannot trail it is no character: the code-page mapping would
// keep that byte (a "/" among them) on its own, so such a name is refused.
bool IsPlainName(const char* name) {
    if (!name || !*name) return false;
    size_t len = std::strlen(name);
    if (len > kMaxName) return false;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Lead and trail byte are taken as a pair. The bytes 0x95 0x5C pass as one character,
        // while a 0x5C standing alone is refused below as a separator.
        if (c >= 0x81 && c <= 0xFE && i + 1 < len) {
            const unsigned char t = static_cast<unsigned char>(name[i + 1]);
            if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') return false;
        // A single dot is allowed: "a.b" passes and "a..b" does not.
        if (c == '.' && i + 1 < len && name[i + 1] == '.') return false;
    }
    return true;
}

// Blocks the calling thread in naps of a millisecond; a target already reached returns at once.
void SleepUntil(uint32_t target) {
    while (!platform::TickReached(platform::GetTickCount(), target)) platform::Sleep(1);
}

}  // namespace

CAudioManager* GetAudioManager() {
    static CAudioManager manager;
    return &manager;
}

CAudioManager::CAudioManager()
    : m_pVoiceArc(std::make_unique<CFileCtrlArc>()),
      m_pVoiceArc2(std::make_unique<CFileCtrlArc>()),
      m_lpData(GetGameData()),
      m_pVoiceDecoder(std::make_unique<CVoiceDecoder>()) {
    // The records are plain data without initial values. Unless zeroed here, the first StopChannel
    // would delete a stray pointer.
    for (int i = 0; i < CH_COUNT; ++i) ClearChannel(i);
    m_hWnd = nullptr;
}

CAudioManager::~CAudioManager() {
    // Deleting is enough, since the buffer's destructor calls its own Release. The body runs
    // before the members are destroyed, so the buffers go before m_SoundDevice.
    for (int i = 0; i < CH_COUNT; ++i) {
        delete m_Channel[i].buffer;
        m_Channel[i].buffer = nullptr;
    }
}

// Level 10 gives -1200, which is 12 dB down. The parameter is unsigned, so a negative level
// arrives as a huge one and takes entry 0 like any other value from 20 up.
int32_t CAudioManager::LevelToVolume(uint32_t nLevel) { return kVolumeTable[nLevel < 20 ? nLevel : 0]; }

int CAudioManager::SetArchive(int nIndex, const char* lpszName) {
    CFileCtrlArc* arc = GetArchive(nIndex);
    return arc ? arc->SetArchive(lpszName) : 0;
}

CFileCtrlArc* CAudioManager::GetArchive(int nIndex) {
    if (nIndex == 0) return m_pVoiceArc.get();
    // Outside the extended edition index 1 gives no reader, so SetArchive(1, ...) returns 0 there.
    if (nIndex == 1 && krs::IsExtendedEdition()) return m_pVoiceArc2.get();
    return nullptr;
}

// Drops the buffer pointer without freeing it: the buffer must be deleted before this is called on
// a channel in use.
void CAudioManager::ClearChannel(int n) { std::memset(&m_Channel[n], 0, sizeof m_Channel[n]); }

bool CAudioManager::CdAudio() const { return m_lpData && m_lpData->m_System.m_byCdAudio; }

int CAudioManager::Init(void* hWnd) {
    int r = m_SoundDevice.Create(hWnd);
    m_hWnd = hWnd;
    return r;
}

void CAudioManager::Release() {
    // Covers the silent channel too and does not look at the CD setting, unlike StopAll. The
    // buffers go before the device that made them. Track and name marks stay in the records.
    for (int i = 0; i < CH_COUNT; ++i) {
        if (m_Channel[i].buffer) {
            m_Channel[i].buffer->Release();
            delete m_Channel[i].buffer;
            m_Channel[i].buffer = nullptr;
        }
    }
    m_SoundDevice.Release();
}

// ---- settings ----

namespace {

struct Setting {
    bool on;
    uint32_t level;
};

// Both music channels share one switch and level, and so do both effect channels; the two voices
// have their own. Without game data each channel reads as off.
Setting ChannelSetting(const CGameData* data, int channel) {
    if (!data) return {false, 0};
    const SYSTEMDATA& s = data->m_System;
    switch (channel) {
        case CAudioManager::CH_BGM:
        case CAudioManager::CH_BGM_SUB: return {s.m_byBgmOn != 0, s.m_byBgmVolume};
        case CAudioManager::CH_SE:
        case CAudioManager::CH_SE2: return {s.m_bySeOn != 0, s.m_bySeVolume};
        case CAudioManager::CH_VOICE: return {s.m_byMaleVoiceOn != 0, s.m_byMaleVoiceVolume};
        case CAudioManager::CH_VOICE2: return {s.m_byFemaleVoiceOn != 0, s.m_byFemaleVoiceVolume};
        default: return {true, 0};
    }
}

std::string MusicPath(int32_t track) {
    // Track 7 gives "Music\track_07.wav". In the extended edition track 42 is still in "Music" and
    // track 43 is "Music2\track_43.wav".
    const char* folder = krs::IsExtendedEdition() && track >= kFirstMusic2Track ? "Music2" : "Music";
    char path[64];
    std::snprintf(path, sizeof path, "%s\\%s%02ld%s", folder, "track_", static_cast<long>(track), ".wav");
    return path;
}

std::string EffectPath(const char* name) {
    std::string path = std::string("Sound\\") + name + ".wav";
    // A file in "Sound" wins over one of the same name in "Sound2". The second path is returned
    // unchecked, so a missing file shows up when the sound is loaded.
    if (krs::IsExtendedEdition() && !platform::FileExists(path.c_str())) path = std::string("Sound2\\") + name + ".wav";
    return path;
}

}  // namespace

// ---- music ----

int CAudioManager::PlayMusic(int n, int32_t nTrack, int nMode, const char* lpszWhere) {
    AUDIOCHANNEL& ch = m_Channel[n];
    // Asking again for the running track does not restart it. The mark is 0 when the last start
    // failed or music was off, so the same track can then be tried again.
    if (ch.playing && ch.track == nTrack) return 1;
    StopMusic(n);
    if (CdAudio()) {
        platform::TraceLog(lpszWhere, "%s", CdTrace(nMode != MODE_FADE_IN).c_str());
        return 0;
    }
    // Set after StopMusic, which clears the record, and before the switch is looked at: music
    // asked for while it is off is thereby remembered for ApplySetting.
    ch.track = nTrack;
    Setting set = ChannelSetting(m_lpData, n);
    int result = 0;
    if (set.on) {
        std::string path = MusicPath(nTrack);
        CSoundBuffer* buffer = m_SoundDevice.CreateSoundFromFile(path.c_str(), 0);
        if (buffer) {
            ch.buffer = buffer;
            buffer->SetVolume(LevelToVolume(set.level));
            if (nMode == MODE_FADE_IN) {
                // Lowered to the minimum before Play, so the track does not begin at its full
                // level.
                buffer->SetVolumeDirect(platform::audio::kVolumeMin);
                result = buffer->Play(1);
                uint32_t level = set.level < 20 ? set.level : 0;
                uint32_t t = platform::GetTickCount() + 100;
                // Blocks the caller for about 100 ms a step. Level 3 steps through -10000, -5000,
                // -4000 and -3000, some 400 ms; level 19 takes about two seconds. The next target
                // counts from the actual wake-up, so a late step delays the rest instead of
                // crowding them.
                for (uint32_t i = 0; i <= level; ++i) {
                    SleepUntil(t);
                    t = platform::GetTickCount();
                    buffer->SetVolumeDirect(kVolumeTable[i]);
                    t += 100;
                }
                // SetVolumeDirect leaves the buffer's wanted volume alone; SetVolume records it.
                buffer->SetVolume(kVolumeTable[level]);
            } else {
                result = buffer->Play(nMode == MODE_LOOP ? 1 : 0);
            }
        }
    }
    ch.playing = result;
    ch.paused = 0;
    ch.loop = nMode != MODE_ONCE;
    return result;
}

int CAudioManager::StopMusic(int n) {
    if (CdAudio()) {
        platform::TraceLog(n == CH_BGM ? "CAudioManager::StopBGM" : "CAudioManager::StopBGMSub", "%s",
                           CdTrace(false).c_str());
        return 0;
    }
    return StopChannel(n);
}

// Returns 1 if there was a buffer to stop, otherwise 0. The record is wiped in both cases, track
// and name included, so a caller that needs them must save them first.
int CAudioManager::StopChannel(int n) {
    AUDIOCHANNEL& ch = m_Channel[n];
    int result = 0;
    if (ch.buffer) {
        ch.buffer->Stop();
        ch.buffer->Release();
        delete ch.buffer;
        ch.buffer = nullptr;
        result = 1;
    }
    ClearChannel(n);
    return result;
}

int CAudioManager::StopFadeOutMusic(int n) {
    if (CdAudio()) {
        platform::TraceLog(n == CH_BGM ? "CAudioManager::StopFadeOutBGM" : "CAudioManager::StopFadeOutBGMSub", "%s",
                           CdTrace(false).c_str());
        return 0;
    }
    CSoundBuffer* buffer = m_Channel[n].buffer;
    if (buffer) {
        Setting set = ChannelSetting(m_lpData, n);
        uint32_t t = platform::GetTickCount() + 100;
        uint32_t level = set.level < 20 ? set.level : 0;
        // Walks down from the set level and leaves entry 0 to the call after the loop. Level 3
        // gives -3000, -4000, -5000 and then -10000, about 100 ms apart, with the caller blocked
        // meanwhile.
        while (level > 0) {
            // A track that has ended by itself is not faded through the remaining steps.
            if (!buffer->IsPlaying()) break;
            SleepUntil(t);
            t = platform::GetTickCount();
            buffer->SetVolumeDirect(kVolumeTable[level]);
            --level;
            t += 100;
        }
        SleepUntil(t);
        buffer->SetVolume(kVolumeTable[0]);
    }
    return StopMusic(n);
}

int CAudioManager::PauseChannel(int n, bool bMusic) {
    if (bMusic && CdAudio()) {
        platform::TraceLog("CAudioManager::PauseBGM", "%s", CdTrace(false).c_str());
        return 0;
    }
    AUDIOCHANNEL& ch = m_Channel[n];
    if (!ch.buffer) return 0;
    // A second pause keeps the marks of the first, so resume still finds them.
    if (ch.paused) return 1;
    // A channel that is not sounding gets no mark, so a later ResumeAll does not start it.
    ch.paused = ch.buffer->IsPlaying() ? ch.buffer->Pause() : 0;
    return ch.paused;
}

int CAudioManager::ResumeChannel(int n, bool bMusic) {
    if (bMusic && CdAudio()) {
        platform::TraceLog("CAudioManager::ResumeBGM", "%s", CdTrace(false).c_str());
        return 0;
    }
    AUDIOCHANNEL& ch = m_Channel[n];
    if (!ch.buffer || !ch.paused) return 0;
    int r = ch.buffer->Resume();
    // A failed resume leaves the mark set, so it can be tried again.
    ch.paused = !r;
    return r;
}

int CAudioManager::PlayBGM(int32_t t) { return PlayMusic(CH_BGM, t, MODE_LOOP, "CAudioManager::PlayBGM"); }
int CAudioManager::PlayBGMNonLoop(int32_t t) {
    return PlayMusic(CH_BGM, t, MODE_ONCE, "CAudioManager::PlayBGMNonLoop");
}
int CAudioManager::PlayFadeInBGM(int32_t t) {
    return PlayMusic(CH_BGM, t, MODE_FADE_IN, "CAudioManager::PlayFadeInBGM");
}
int CAudioManager::StopBGM() { return StopMusic(CH_BGM); }
int CAudioManager::StopFadeOutBGM() { return StopFadeOutMusic(CH_BGM); }
int CAudioManager::PauseBGM() { return PauseChannel(CH_BGM, true); }
int CAudioManager::ResumeBGM() { return ResumeChannel(CH_BGM, true); }

int CAudioManager::PlayBGMSub(int32_t t) { return PlayMusic(CH_BGM_SUB, t, MODE_LOOP, "CAudioManager::PlayBGMSub"); }
int CAudioManager::PlayBGMNonLoopSub(int32_t t) {
    return PlayMusic(CH_BGM_SUB, t, MODE_ONCE, "CAudioManager::PlayBGMNonLoopSub");
}
int CAudioManager::PlayFadeInBGMSub(int32_t t) {
    return PlayMusic(CH_BGM_SUB, t, MODE_FADE_IN, "CAudioManager::PlayFadeInBGMSub");
}
int CAudioManager::StopBGMSub() { return StopMusic(CH_BGM_SUB); }
int CAudioManager::StopFadeOutBGMSub() { return StopFadeOutMusic(CH_BGM_SUB); }
int CAudioManager::PauseBGMSub() { return PauseChannel(CH_BGM_SUB, true); }
int CAudioManager::ResumeBGMSub() { return ResumeChannel(CH_BGM_SUB, true); }

// ---- effects ----

int CAudioManager::PlayEffect(int n, const char* lpszName, bool bLoop) {
    // Done before the name is checked: a null, empty or refused name still silences the channel.
    StopChannel(n);
    AUDIOCHANNEL& ch = m_Channel[n];
    if (!IsPlainName(lpszName)) return 0;
    // A one-shot effect leaves the name empty. ApplySetting restarts any effect channel that has a
    // name and no buffer, and does so as a loop, so a one-shot name kept here would come back
    // looping.
    if (bLoop) std::snprintf(ch.name, sizeof ch.name, "%s", lpszName);
    Setting set = ChannelSetting(m_lpData, n);
    int result = 0;
    if (set.on) {
        std::string path = EffectPath(lpszName);
        CSoundBuffer* buffer = m_SoundDevice.CreateSoundFromFile(path.c_str(), bLoop ? 0 : 1);
        if (buffer) {
            ch.buffer = buffer;
            buffer->SetVolume(LevelToVolume(set.level));
            result = buffer->Play(bLoop ? 1 : 0);
        }
    }
    ch.playing = result;
    ch.paused = 0;
    ch.loop = bLoop ? 1 : 0;
    return result;
}

int CAudioManager::PlaySE(const char* s) { return PlayEffect(CH_SE, s, false); }
int CAudioManager::PlaySELoop(const char* s) { return PlayEffect(CH_SE, s, true); }
int CAudioManager::StopSE() { return StopChannel(CH_SE); }
int CAudioManager::PauseSE() { return PauseChannel(CH_SE, false); }
int CAudioManager::ResumeSE() { return ResumeChannel(CH_SE, false); }
int CAudioManager::PlaySE2(const char* s) { return PlayEffect(CH_SE2, s, false); }
int CAudioManager::PlaySE2Loop(const char* s) { return PlayEffect(CH_SE2, s, true); }
int CAudioManager::StopSE2() { return StopChannel(CH_SE2); }
int CAudioManager::PauseSE2() { return PauseChannel(CH_SE2, false); }
int CAudioManager::ResumeSE2() { return ResumeChannel(CH_SE2, false); }

// ---- voices ----

int CAudioManager::PlayVoiceOn(int n, const char* lpszName) {
    // The file and PCM vectors are sized from what the voice entry says, so they can ask for more
    // memory than there is. Other exceptions pass through.
    try {
        return PlayVoiceChecked(n, lpszName);
    } catch (const std::bad_alloc&) {
        // Out of memory for this voice: it is not played, and the game goes on.
        m_Channel[n].playing = 0;
        return 0;
    }
}

int CAudioManager::PlayVoiceChecked(int n, const char* lpszName) {
    StopChannel(n);
    AUDIOCHANNEL& ch = m_Channel[n];
    if (!IsPlainName(lpszName)) return 0;
    std::snprintf(ch.name, sizeof ch.name, "%s", lpszName);
    std::string entry = std::string(lpszName) + ".vwf";
    Setting set = ChannelSetting(m_lpData, n);
    if (!set.on) return 0;

    // The first archive is asked first, so its entry wins over one of the same name in the second.
    // The check with MODE_EXIST picks the reader, and the chosen one is then opened again for
    // reading.
    CFileCtrlArc* arc = nullptr;
    if (m_pVoiceArc->IsBound() && m_pVoiceArc->Open(entry.c_str(), CFileCtrl::MODE_EXIST))
        arc = m_pVoiceArc.get();
    else if (krs::IsExtendedEdition() && m_pVoiceArc2->IsBound() &&
             m_pVoiceArc2->Open(entry.c_str(), CFileCtrl::MODE_EXIST))
        arc = m_pVoiceArc2.get();
    if (!arc || !arc->Open(entry.c_str(), CFileCtrl::MODE_READ)) return 0;

    long size = arc->GetFileSize();
    if (size <= 0 || size > kMaxVoiceFile) return 0;
    std::vector<uint8_t> file(static_cast<size_t>(size));
    if (!arc->Read(file.data(), file.size())) return 0;
    VOICEINFO info{};
    // The header is read before decoding because it gives the size of the PCM vector. An entry
    // that announces no sound is refused.
    if (!CVoiceDecoder::GetInfo(file.data(), size, &info) || info.dwPcmSize == 0) return 0;
    std::vector<uint8_t> pcm(info.dwPcmSize);
    long decoded = m_pVoiceDecoder->Decode(file.data(), size, pcm.data(), static_cast<long>(pcm.size()));
    int result = 0;
    // The result is the number of bytes decoded. That count, not the size of the vector, goes to
    // the buffer, so an unfilled tail is not played.
    if (decoded >= 1) {
        uint16_t channels = static_cast<uint16_t>(info.nChannels);
        // Samples are 16 bits wide, two bytes per channel: stereo at 44100 Hz gives an align of 4
        // and 176400 bytes per second.
        uint16_t align = static_cast<uint16_t>(channels * 2);
        CSoundBuffer* buffer = m_SoundDevice.CreateSoundFromMemory(
            pcm.data(), static_cast<uint32_t>(decoded), platform::audio::kFormatPcm, channels, info.dwSampleRate,
            info.dwSampleRate * align, align, 16, 0);
        if (buffer) {
            ch.buffer = buffer;
            buffer->SetVolume(LevelToVolume(set.level));
            result = buffer->Play(0);
        }
    }
    ch.playing = result;
    ch.paused = 0;
    ch.loop = 0;
    return result;
}

int CAudioManager::PlayVoice(const char* s) { return PlayVoiceOn(CH_VOICE, s); }
int CAudioManager::StopVoice() { return StopChannel(CH_VOICE); }
int CAudioManager::PauseVoice() { return PauseChannel(CH_VOICE, false); }
int CAudioManager::ResumeVoice() { return ResumeChannel(CH_VOICE, false); }
int CAudioManager::PlayVoice2(const char* s) { return PlayVoiceOn(CH_VOICE2, s); }
int CAudioManager::StopVoice2() { return StopChannel(CH_VOICE2); }
int CAudioManager::PauseVoice2() { return PauseChannel(CH_VOICE2, false); }
int CAudioManager::ResumeVoice2() { return ResumeChannel(CH_VOICE2, false); }

// ---- all channels ----

int CAudioManager::StopAll() {
    int r = StopBGM();
    r &= StopBGMSub();
    r &= StopSE();
    r &= StopSE2();
    r &= StopVoice();
    r &= StopVoice2();
    return r;
}

// As in StopAll, each of the six is tried whatever the others return, and 1 means that all of them
// were paused.
int CAudioManager::PauseAll() {
    int r = PauseBGM();
    r &= PauseBGMSub();
    r &= PauseSE();
    r &= PauseSE2();
    r &= PauseVoice();
    r &= PauseVoice2();
    return r;
}

// Starts the channels that carry a pause mark and leaves the others as they are.
int CAudioManager::ResumeAll() {
    int r = ResumeBGM();
    r &= ResumeBGMSub();
    r &= ResumeSE();
    r &= ResumeSE2();
    r &= ResumeVoice();
    r &= ResumeVoice2();
    return r;
}

// Brings the channels in line with changed settings. Where a switch is on, a loaded sound gets the
// new level, and remembered music or a looping effect without a buffer is started. Where it is
// off, the sound stops but its track or name is kept for the next call.
void CAudioManager::ApplySetting() {
    Setting music = ChannelSetting(m_lpData, CH_BGM);
    if (music.on) {
        if (m_Channel[CH_BGM].buffer)
            m_Channel[CH_BGM].buffer->SetVolume(LevelToVolume(music.level));
        else if (m_Channel[CH_BGM].track)
            PlayBGM(m_Channel[CH_BGM].track);
        if (m_Channel[CH_BGM_SUB].buffer)
            m_Channel[CH_BGM_SUB].buffer->SetVolume(LevelToVolume(music.level));
        else if (m_Channel[CH_BGM_SUB].track)
            PlayBGMSub(m_Channel[CH_BGM_SUB].track);
    } else {
        // Stopping clears the records, so the tracks are saved here and written back below;
        // otherwise switching music on again would find nothing to play.
        int32_t main = m_Channel[CH_BGM].track, sub = m_Channel[CH_BGM_SUB].track;
        StopBGM();
        StopBGMSub();
        m_Channel[CH_BGM].track = main;
        m_Channel[CH_BGM_SUB].track = sub;
    }

    Setting se = ChannelSetting(m_lpData, CH_SE);
    for (int n : {CH_SE, CH_SE2}) {
        AUDIOCHANNEL& ch = m_Channel[n];
        if (se.on) {
            if (ch.buffer) {
                ch.buffer->SetVolume(LevelToVolume(se.level));
            } else if (ch.name[0]) {
                // PlayEffect clears the channel before it reads its argument. Given ch.name
                // itself, it would find an empty name and refuse it.
                char name[sizeof ch.name];
                std::memcpy(name, ch.name, sizeof name);
                n == CH_SE ? PlaySELoop(name) : PlaySE2Loop(name);
            }
        } else {
            char name[sizeof ch.name];
            // Kept over StopChannel for the same reason as the tracks above. An empty name stays
            // empty, so a one-shot effect does not return.
            std::memcpy(name, ch.name, sizeof name);
            StopChannel(n);
            std::memcpy(ch.name, name, sizeof name);
        }
    }

    // A voice is not started again: one that was stopped or skipped while its switch was off stays
    // silent.
    for (int n : {CH_VOICE, CH_VOICE2}) {
        Setting v = ChannelSetting(m_lpData, n);
        if (v.on) {
            if (m_Channel[n].buffer) m_Channel[n].buffer->SetVolume(LevelToVolume(v.level));
        } else {
            StopChannel(n);
        }
    }
}

// ---- keep-alive loop and the mini-game ----

int CAudioManager::PlaySilence() {
    // Does not go through PlayEffect, so neither the effect switch nor the effect level has a say.
    // The loop runs at minimum volume until StopSilence or Release ends it.
    StopChannel(CH_SILENCE);
    std::string path = EffectPath("none");
    CSoundBuffer* buffer = m_SoundDevice.CreateSoundFromFile(path.c_str(), 1);
    if (!buffer) return 0;
    AUDIOCHANNEL& ch = m_Channel[CH_SILENCE];
    ch.buffer = buffer;
    buffer->SetVolume(platform::audio::kVolumeMin);
    ch.playing = buffer->Play(1);
    ch.loop = 1;
    return ch.playing;
}

int CAudioManager::StopSilence() { return StopChannel(CH_SILENCE); }

// The buffer is entered in no channel, so StopAll, ApplySetting and Release do not reach it, and a
// later change of level does not alter its volume.
CSoundBuffer* CAudioManager::CreateSE(const char* lpszName) {
    if (!IsPlainName(lpszName)) return nullptr;
    std::string path = EffectPath(lpszName);
    CSoundBuffer* buffer = m_SoundDevice.CreateSoundFromFile(path.c_str(), 1);
    if (!buffer) return nullptr;
    buffer->SetVolume(LevelToVolume(ChannelSetting(m_lpData, CH_SE).level));
    return buffer;
}
