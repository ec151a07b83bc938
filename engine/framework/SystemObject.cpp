#include "engine/framework/SystemObject.h"

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"

CSystemObject::CSystemObject()
    : m_lpData(GetGameData()), m_lpScreenManager(GetScreenManager()), m_lpAudioManager(GetAudioManager()) {
    // The message log lands with the story player; until then tasks hold no pointer to it.
}

CSystemObject::~CSystemObject() {
    m_lpData = nullptr;
    m_lpScreenManager = nullptr;
    m_lpAudioManager = nullptr;
    m_lpMessageLog = nullptr;
}
