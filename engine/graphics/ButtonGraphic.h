// Image buttons: up to three pictures by state (normal, hover, pressed) found from one
// base name, an optional hit mask, and enter / leave / pressed / clicked events posted
// into the parent's ring. CButtonGraphic draws itself into the back buffer;
// CButtonGraphicManual keeps the same state and events and lets its owner draw it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/KRTask.h"
#include "engine/graphics/GDIGraphic.h"

enum : int32_t { BUTTON_NORMAL = 0, BUTTON_HOVER = 1, BUTTON_PRESSED = 2 };

class CButtonGraphic : public CKRTask {
public:
    CButtonGraphic();
    ~CButtonGraphic() override;

    // Base name with an extension ("btn.cgf" -> "btn@n.cgf", "@s", "@p", "@m").
    // Leaves the button disabled; 1 when the normal picture was loaded.
    int Create(const char* lpszName);
    void Redraw() { DrawState(m_nState); }
    void DrawState(int32_t nState);

    void OnRelease() override;
    void OnMouseMove(KRWPARAM wParam, int x, int y) override;
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnLButtonDown(KRWPARAM wParam, int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnAttach() override;

    CGDIGraphic m_Graphic[3];           // by state
    std::unique_ptr<uint8_t[]> m_lpMask;  // width x height, 0xFF where the pointer counts
    int32_t m_bEnable = 0;
    int32_t m_bInside = 0;
    int32_t m_nState = BUTTON_NORMAL;

protected:
    // True when the pointer at (x, y) is on the mask (inside the rectangle first).
    bool _HitMask(int x, int y) const;
    int32_t m_nMaskWidth = 0, m_nMaskHeight = 0;  // the size the mask was made for
};

class CButtonGraphicManual : public CKRTask {
public:
    CButtonGraphicManual();
    ~CButtonGraphicManual() override;

    // As CButtonGraphic::Create; lpBackground is the picture whose rectangle under the
    // button is saved when the button is attached.
    int Create(const char* lpszName, CGDIGraphic* lpBackground);

    void OnRelease() override;
    void OnMouseMove(KRWPARAM wParam, int x, int y) override;
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnLButtonDown(KRWPARAM wParam, int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnAttach() override;

    CGDIGraphic m_Graphic[3];
    CGDIGraphic m_Background;  // what lay under the button when it was attached
    std::unique_ptr<uint8_t[]> m_lpMask;
    CGDIGraphic* m_lpBackSource = nullptr;  // forgotten once copied
    struct { int32_t left, top, right, bottom; } m_rcButton = {0, 0, 0, 0};
    int32_t m_bEnable = 0;
    int32_t m_bInside = 0;
    int32_t m_nState = BUTTON_NORMAL;

protected:
    bool _HitMask(int x, int y) const;
    int32_t m_nMaskWidth = 0, m_nMaskHeight = 0;
};
