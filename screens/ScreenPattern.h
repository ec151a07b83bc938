// The form every menu and extra screen of both games follows: a task group made by
// the task manager, its buttons children under their ids, a 16-step cross-fade in
// from the previous screen at the end of creation, buttons enabled on the first
// frame with a cursor reset (so the button under the pointer learns it at once),
// results posted to the manager, and a right click posting the back result.
#pragma once

#include <cstdint>

#include "engine/core/KRTask.h"

class CGDIGraphic;
class CButtonGraphic;

class CScreenPattern : public CKRTaskGroup {
public:
    // The effect every screen fades in with.
    static constexpr int32_t kFadeInEffect = 3;

    // A right click posts the back result (when the screen has one).
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;

protected:
    // Loads a picture and draws it into the back buffer at (0, 0), whole source.
    int _LoadBackground(CGDIGraphic& picture, const char* lpszName);
    void _DrawBackground(CGDIGraphic& picture);
    // Blends a whole picture through its alpha plane onto another at (0, 0); a layer
    // that fails to load leaves the picture as it was.
    static void _BlendLayer(CGDIGraphic& onto, const char* lpszName);
    // Creates an image button from its base name and adds it as child nId at (x, y);
    // 1 when its normal picture loaded (it is added either way, disabled).
    int _AddButton(CButtonGraphic& button, int32_t nId, const char* lpszName, int32_t x, int32_t y);
    // Enables a button (image or text) and resets the pointer so it learns whether
    // the pointer is over it.
    template <class Button>
    void _EnableButton(Button& button) {
        button.m_bEnable = 1;
        button.m_nLastX = button.m_nLastY = -1;
        _ResetCursor();
    }
    // The last act of creation: the cross-fade in from what the window shows.
    void _StartFadeIn();
    // Music before leaving: faded out (blocks up to 2 s), then all sound stopped.
    void _SilenceMusic(bool bFadeOut, bool bStopAll);
    void _PostResult(int32_t nResult, int32_t nParam) { SendEvent(KRE_RESULT, nResult, nParam); }
    void _PostQuit() { SendEvent(KRE_QUIT, 0, 0); }
    // The result a right click posts; without one the click does nothing.
    void _SetBackResult(int32_t nResult, int32_t nParam = 0) {
        m_bHasBack = 1;
        m_nBackResult = nResult;
        m_nBackParam = nParam;
    }

private:
    static void _ResetCursor();

    int32_t m_bHasBack = 0;
    int32_t m_nBackResult = 0;
    int32_t m_nBackParam = 0;
};
