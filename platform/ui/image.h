// A small picture for the menu's check mark and the dialogs' picture controls.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::ui {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down, width * height entries
    bool Valid() const { return width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height); }
};

}  // namespace platform::ui
