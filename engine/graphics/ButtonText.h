// Text buttons: a caption over one background picture, with a normal and a hover
// look made once when the button is attached. CButtonText shows one centred caption
// in a chosen text style; CButtonText2 a small caption at its top-left and a main
// caption aligned right, both smoothed.
#pragma once

#include <cstdint>

#include "engine/core/KRTask.h"
#include "engine/graphics/GDIGraphic.h"

class CButtonText : public CKRTask {
public:
    static constexpr int kCaptionSize = 256;

    CButtonText();
    ~CButtonText() override;

    // Nothing when the picture name or the caption is missing. Colours are 0x00BBGGRR.
    void Create(const char* lpszName, const char* lpszCaption, int32_t nSize, int32_t nStyle,
                uint32_t crColor, uint32_t crHoverColor);
    void Redraw();

    void OnRelease() override;
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnLButtonDown(KRWPARAM wParam, int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnAttach() override;

    CGDIGraphic m_Graphic[2];  // normal, hover
    char m_szCaption[kCaptionSize] = {};
    int32_t m_nSize = 0;
    int32_t m_nStyle = 0;
    uint32_t m_crColor = 0;
    uint32_t m_crHoverColor = 0;
    int32_t m_bEnable = 0;
    int32_t m_bInside = 0;
    int32_t m_nState = 0;
};

class CButtonText2 : public CKRTask {
public:
    static constexpr int kCaptionSize = 256;

    CButtonText2();
    ~CButtonText2() override;

    // Nothing when any of the three strings is missing. Captions longer than 255
    // bytes are cut (never in the middle of a two-byte character).
    void Create(const char* lpszName, const char* lpszTopLeft, const char* lpszCaption,
                int32_t nTopLeftSize, int32_t nSize, uint32_t crColor, uint32_t crHoverColor);
    void Redraw();

    void OnRelease() override;
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnLButtonDown(KRWPARAM wParam, int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnAttach() override;

    CGDIGraphic m_Graphic[2];
    char m_szTopLeft[kCaptionSize] = {};
    char m_szCaption[kCaptionSize] = {};
    int32_t m_nTopLeftSize = 0;
    int32_t m_nSize = 0;
    uint32_t m_crColor = 0;
    uint32_t m_crHoverColor = 0xFFFFFF;
    int32_t m_bEnable = 0;
    int32_t m_bInside = 0;
    int32_t m_nState = 0;
};
