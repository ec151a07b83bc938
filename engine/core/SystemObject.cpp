#include "engine/core/SystemObject.h"

// The services live in the rooms above; their accessors are only declared here and the
// engine's link group resolves them, so the task model includes nothing above itself.
CGameData* GetGameData();
CGDIScreenManager* GetScreenManager();
CAudioManager* GetAudioManager();
CMessageLog* GetMessageLog();

CSystemObject::CSystemObject()
    : m_lpData(GetGameData()),
      m_lpScreenManager(GetScreenManager()),
      m_lpAudioManager(GetAudioManager()),
      m_lpMessageLog(GetMessageLog()) {}

CSystemObject::~CSystemObject() {
    m_lpData = nullptr;
    m_lpScreenManager = nullptr;
    m_lpAudioManager = nullptr;
    m_lpMessageLog = nullptr;
}
