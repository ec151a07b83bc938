// Setting the cursor where it already is queues one mouse move at that point, so the
// button under the pointer learns it at once (screens, players and the backlog).
#pragma once

#include "platform/ui/window.h"

inline void KRResetCursor() {
    const platform::ui::Point p = platform::ui::GetCursorPos();
    platform::ui::SetCursorPos(p.x, p.y);
}
