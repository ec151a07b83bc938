// Root base of the engine's objects: every task, dialog and the application object
// keeps non-owning pointers to the engine's single service objects.
#pragma once

class CGameData;
class CGDIScreenManager;
class CAudioManager;
class CMessageLog;

class CSystemObject {
public:
    CSystemObject();
    virtual ~CSystemObject();
    CSystemObject(const CSystemObject&) = delete;
    CSystemObject& operator=(const CSystemObject&) = delete;

    CGameData* m_lpData = nullptr;
    CGDIScreenManager* m_lpScreenManager = nullptr;
    CAudioManager* m_lpAudioManager = nullptr;
    CMessageLog* m_lpMessageLog = nullptr;
};
