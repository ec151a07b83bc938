// The mini-game's story player: the story player with a framed message window that
// shows the speaker's name, a key-wait cursor in a fixed corner and no backlog (the
// wheel does nothing).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scenario/Adv.h"

class CAdvWnd : public CAdv {
public:
    static constexpr int32_t kTaskId = 22;
    static constexpr int32_t kFrameTop = 334;  // both frame pictures stand at (0, 334)
    static constexpr int32_t kNameSize = 24, kNameY = 340;
    static constexpr int32_t kKeyWaitX = 580, kKeyWaitY = 446;

    explicit CAdvWnd(std::unique_ptr<CAdvSource> lpSource = nullptr) : CAdv(std::move(lpSource)) {}

    // The wheel keeps the task's default: nothing.
    void OnMouseWheel(KRWPARAM, int, int) override {}

    // Where the formatted name is drawn: centred in 132 pixels from x 52.
    static int32_t NameX(const char* lpszFormatName);

    static void Register();

protected:
    void _SetStartFrame() override;
    void _DrawMessageWindow() override;
    void _ShadeMessageBox() override { m_bRedraw = 1; }
    void _ShowKeyWait() override;
    const char* _TextChoicePicture() const override { return "mg_adv_select.cgf"; }
    bool _HasBacklog() const override { return false; }
    void _FormatName() override;
};
