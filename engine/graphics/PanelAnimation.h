// A looping animation whose frames are stacked vertically in one picture (the
// strip), drawn into the back buffer at its interval; the key-wait mark after a
// message is one.
#pragma once

#include <cstdint>

#include "engine/core/KRTask.h"
#include "engine/graphics/GDIGraphic.h"

class CPanelAnimation : public CKRTask {
public:
    CPanelAnimation();
    ~CPanelAnimation() override;

    // Loads the strip; frames are nFrameWidth x nFrameHeight. 1 when loaded.
    int Create(const char* lpszName, int32_t nFrameWidth, int32_t nFrameHeight);
    void SetInterval(uint32_t dwInterval) { m_dwInterval = dwInterval; }
    void Start();
    // Stops and draws the background saved at attachment over the panel.
    void Stop();
    void DrawFrame();

    void OnRelease() override;
    void OnFrame() override;
    void OnAttach() override;

    CGDIGraphic m_Strip;
    CGDIGraphic m_Background;
    int32_t m_bPlay = 0;
    int32_t m_bShow = 0;
    int32_t m_nSaveX = -1, m_nSaveY = -1;
    uint32_t m_dwInterval = 1000;
    uint32_t m_dwNext = 0;
    int32_t m_nFrame = 0;
    int32_t m_nFrameCount = 0;

private:
    void _Reset();
};
