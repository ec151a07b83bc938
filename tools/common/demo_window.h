// What the window demos share: a 640 x 480 frame shown on paint, the READY line
// their Xvfb scripts wait for, and the message loop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/ui/window.h"

namespace demo {

inline void PresentFrame(const std::vector<uint32_t>& frame, const platform::ui::Rect& r) {
    platform::ui::PresentPixels(frame.data(), 640 * 4, 640, 480, r.left, r.top, r.Width(), r.Height(), r.left,
                                r.top);
}

// After the first paint: READY with the client area's origin on the screen.
inline void ReportReadyOnce() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    platform::ui::Rect w = platform::ui::GetWindowRect();
    std::printf("READY %d %d\n", w.left, w.top + platform::ui::GetCaptionHeight() + platform::ui::GetMenuHeight());
}

// Until quit is set or a Quit message comes.
inline void RunMessageLoop(const bool& quit) {
    while (!quit) {
        platform::ui::Message m;
        if (platform::ui::PeekMessage(m)) {
            if (m.kind == platform::ui::MsgKind::Quit) break;
            platform::ui::DispatchMessage(m);
            platform::ui::DefWindowProc(m);
            continue;
        }
        platform::Sleep(2);  // a demo has no frames to run
    }
}

}  // namespace demo
