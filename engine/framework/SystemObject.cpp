#include "engine/framework/SystemObject.h"

// Services whose objects may not be linked into every program or test yet
// (the screen manager, audio manager and message log land separately): weak
// references resolve to null when a service is absent, and the pointer stays null.
// Stand-in until every service is part of the engine.
CGameData* GetGameData() __attribute__((weak));
CGDIScreenManager* GetScreenManager() __attribute__((weak));
CAudioManager* GetAudioManager() __attribute__((weak));
CMessageLog* GetMessageLog() __attribute__((weak));

CSystemObject::CSystemObject() {
    if (&GetGameData) m_lpData = GetGameData();
    if (&GetScreenManager) m_lpScreenManager = GetScreenManager();
    if (&GetAudioManager) m_lpAudioManager = GetAudioManager();
    if (&GetMessageLog) m_lpMessageLog = GetMessageLog();
}

CSystemObject::~CSystemObject() {
    m_lpData = nullptr;
    m_lpScreenManager = nullptr;
    m_lpAudioManager = nullptr;
    m_lpMessageLog = nullptr;
}
