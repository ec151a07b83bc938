// Inside the dialog runtime: a live dialog and its controls. The SDL backend reads
// these to draw; every change goes through dialog.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace platform::ui {

struct Control {
    ControlDef def{};
    std::string text;  // code-page bytes
    bool enabled = true;
    bool checked = false;
    int min = 0, max = 100, pos = 0;
    std::vector<std::string> items;  // list box, code-page bytes
    int sel = -1;
    size_t limit = 32767;
    bool readOnly = false;
    std::shared_ptr<const Image> image;
    char accel = 0;  // upper-case &-accelerator of a button, 0 when none
};

class Dialog {
public:
    uint32_t templateId = 0;
    CodePage cp = CodePage::CP936;
    std::string caption;  // code-page bytes
    Rect rect;            // outer, main window client coordinates
    int clientW = 0, clientH = 0;
    bool visible = true;
    bool modal = false;
    bool ended = false;
    bool dead = false;
    int endCode = -1;
    DialogProc proc;
    std::vector<Control> controls;
    Menu* menu = nullptr;
    int focusId = -1;
    uint64_t serial = 0;  // creation order (drawing order, ImGui ids)

    Control* Find(int id);
};

namespace detail {
void DestroyAllDialogs();
}

}  // namespace platform::ui
