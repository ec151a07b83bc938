// The figure layers of the extended edition's title picture: four pictures blended
// over "f_menu_bg01.cgf" in this order, each in its "@s" form once its ending has
// been seen and in its "@n" form before. A layer with ending 0 is always blended in
// its "@n" form. These are plain pictures (not buttons), so the names carry the tag.
#pragma once

#include <cstddef>

namespace krs::title_layers {

struct Layer {
    const char* unseen;  // before the ending has been seen
    const char* seen;    // after it
    int ending;          // the ending that switches the layer; 0: always the unseen form
};

inline constexpr Layer kLayers[] = {
    {"f_menu_chara1@n.cgf", "f_menu_chara1@s.cgf", 4},
    {"f_menu_chara2@n.cgf", "f_menu_chara2@n.cgf", 0},
    {"f_menu_chara3@n.cgf", "f_menu_chara3@s.cgf", 5},
    {"f_menu_chara4@n.cgf", "f_menu_chara4@s.cgf", 3},
};
inline constexpr size_t kLayerCount = sizeof(kLayers) / sizeof(kLayers[0]);
static_assert(kLayerCount == 4);

}  // namespace krs::title_layers
