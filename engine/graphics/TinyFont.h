// A 5 x 7 bitmap font of capitals, digits and common signs, for the pictures the program
// draws itself (the version picture) and the sample builder's labels.
#pragma once

#include <cstdint>

namespace tinyfont {

inline constexpr int kGlyphW = 5;
inline constexpr int kGlyphH = 7;

// The seven rows of c, one byte per row, bit 4 the leftmost column; lower-case letters
// fold to capitals. nullptr when the font has no glyph for c.
const uint8_t* GlyphRows(char c);

}  // namespace tinyfont
