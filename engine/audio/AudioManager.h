// The engine's single audio service: music on a main and a sub channel, two effect
// channels, a male and a female voice channel and the silent keep-alive loop.
// Enables and volume levels are read from the game data's settings at every call.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/SoundDevice.h"

class CFileCtrlArc;
class CGameData;
class CVoiceDecoder;
class CSoundBuffer;

struct AUDIOCHANNEL {
    CSoundBuffer* buffer;  // owned
    int32_t track;         // music channels: remembered track (0 = none)
    char name[32];         // effect and voice channels: remembered stem
    int32_t playing;       // result of the last play operation
    int32_t paused;        // paused by the pause operation, to be resumed
    int32_t loop;          // the last play was a looping one
};

class CAudioManager {
public:
    enum {
        CH_BGM = 0,
        CH_BGM_SUB = 1,
        CH_SE = 2,
        CH_SE2 = 3,
        CH_VOICE = 4,   // male
        CH_VOICE2 = 5,  // female
        CH_SILENCE = 6,
        CH_COUNT = 7
    };

    CAudioManager();
    virtual ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    // Binds voice archive reader `index` (0 "Voice", 1 "Voice2", the extended
    // edition only) to "<name>.arc"; 1 on success.
    int SetArchive(int nIndex, const char* lpszName);
    CFileCtrlArc* GetArchive(int nIndex);

    // Life cycle. The window handle is opaque here; it is only kept.
    int Init(void* hWnd);
    void Release();
    int StopAll();
    int PauseAll();
    int ResumeAll();
    void ApplySetting();

    // Music, main channel.
    int PlayBGM(int32_t nTrack);
    int PlayBGMNonLoop(int32_t nTrack);
    int PlayFadeInBGM(int32_t nTrack);
    int StopBGM();
    int StopFadeOutBGM();
    int PauseBGM();
    int ResumeBGM();
    // Music, sub channel.
    int PlayBGMSub(int32_t nTrack);
    int PlayBGMNonLoopSub(int32_t nTrack);
    int PlayFadeInBGMSub(int32_t nTrack);
    int StopBGMSub();
    int StopFadeOutBGMSub();
    int PauseBGMSub();
    int ResumeBGMSub();

    // Effects.
    int PlaySE(const char* lpszName);
    int PlaySELoop(const char* lpszName);
    int StopSE();
    int PauseSE();
    int ResumeSE();
    int PlaySE2(const char* lpszName);
    int PlaySE2Loop(const char* lpszName);
    int StopSE2();
    int PauseSE2();
    int ResumeSE2();

    // Voices.
    int PlayVoice(const char* lpszName);
    int StopVoice();
    int PauseVoice();
    int ResumeVoice();
    int PlayVoice2(const char* lpszName);
    int StopVoice2();
    int PauseVoice2();
    int ResumeVoice2();

    // Keep-alive loop and the mini-game's effect buffers.
    int PlaySilence();
    int StopSilence();
    // A loaded, not playing effect buffer at the effect level; the caller owns it
    // (Release and delete it). nullptr when it cannot be loaded.
    CSoundBuffer* CreateSE(const char* lpszName);

    // Read access for callers that need a channel's marks (and for tests).
    const AUDIOCHANNEL& GetChannel(int nChannel) const { return m_Channel[nChannel]; }
    CSoundDevice* GetSoundDevice() { return &m_SoundDevice; }
    // The game data whose settings are read (the static one unless a test sets another).
    void SetGameData(CGameData* lpData) { m_lpData = lpData; }

    // Volume in hundredths of a decibel for a level 0 to 19 (20 or more counts as 0).
    static int32_t LevelToVolume(uint32_t nLevel);

private:
    int PlayMusic(int nChannel, int32_t nTrack, int nMode, const char* lpszWhere);
    int StopMusic(int nChannel);
    int StopFadeOutMusic(int nChannel);
    int PauseChannel(int nChannel, bool bMusic);
    int ResumeChannel(int nChannel, bool bMusic);
    int PlayEffect(int nChannel, const char* lpszName, bool bLoop);
    int StopChannel(int nChannel);
    int PlayVoiceOn(int nChannel, const char* lpszName);
    int PlayVoiceChecked(int nChannel, const char* lpszName);
    void ClearChannel(int nChannel);
    bool CdAudio() const;

    std::unique_ptr<CFileCtrlArc> m_pVoiceArc;
    std::unique_ptr<CFileCtrlArc> m_pVoiceArc2;
    CGameData* m_lpData = nullptr;
    std::unique_ptr<CVoiceDecoder> m_pVoiceDecoder;
    CSoundDevice m_SoundDevice;
    AUDIOCHANNEL m_Channel[CH_COUNT];
    void* m_hWnd = nullptr;
};

// The program's single audio manager.
CAudioManager* GetAudioManager();
