// What the sample data looks and sounds like: pictures with their own name written on
// them (a small built-in font, so the bytes never depend on installed fonts), sprite
// sheets with their masks, distinct wipe patterns, tones, effects and voices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/cgf_writer.h"

namespace krsample {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// How a labelled picture is drawn.
struct PictureLook {
    std::string label;      // written on the picture (upper-case glyphs)
    std::string colourKey;  // picks the colours; button states share it
    int state = 0;          // 0 normal, 1 hover (lighter), 2 pressed (darker, inverted frame)
    bool alpha = false;     // an alpha plane: opaque inside the figure box, clear outside
    Box figure;             // w == 0: the whole picture, a few pixels in
    Box labelBox;           // where the large label goes; w == 0: centred in the figure
    Box plate;              // w > 0: a darker framed box there (a name plate)
};

// A picture of the given size with its label; pictures taller or wider than the screen
// also carry position marks every 120 pixels, so a scroll shows how far it has gone.
krw::Picture DrawLabelled(int width, int height, const PictureLook& look);

// A hit mask: white inside an ellipse filling the picture, black outside.
krw::Picture DrawHitMask(int width, int height);

// A sprite sheet of cells. Each cell shows a shape with its label (`labels` in row
// order, an empty label for none; no labels at all: the cell's column and row on
// sheets of up to 16 cells). With `masked` the image is black outside the shapes and
// *mask, when given, receives the matching mask (black where the sprite is opaque,
// white where it is clear); the shapes depend only on the cell sizes, so sheets of
// one size share a mask. With `alpha` the shapes are opaque and the rest clear.
krw::Picture DrawSheet(int width, int height, int cellW, int cellH, const std::string& colourKey,
                       const std::vector<std::string>& labels, bool masked, bool alpha, krw::Picture* mask);

// Labels of a walker sheet of `kind`: kind, direction of the column (U, L, D, R, S) and
// frame of the row, "3L2".
std::vector<std::string> WalkerLabels(int kind, int cols, int rows);

// Text in the built-in font (5x7 glyphs, one column apart, times `scale`), white with
// a black shadow, clipped to the picture.
void DrawText(krw::Picture& pic, int x, int y, const std::string& text, int scale, uint32_t colour = 0xFFFFFF);
int TextWidth(const std::string& text, int scale);

// Wipe map thresholds (0..255 per pixel) of pattern `number` (1 and up): every number
// gives a different pattern.
std::vector<uint8_t> WipePattern(int number, int width, int height);

// Sound: 16-bit samples (interleaved for two channels).
struct ToneSpec {
    double seconds = 2.0;
    uint32_t rate = 22050;
    int channels = 1;
    double base = 0;   // Hz; 0: from `seed`
    int seed = 0;      // a track number or a hash: picks the notes
    bool silent = false;
};
// A short tune of four notes, faded in and out so that a loop has no click.
std::vector<int16_t> MakeTune(const ToneSpec& spec);
// A chirp from base to 1.5 x base with a quick decay (effects).
std::vector<int16_t> MakeChirp(const ToneSpec& spec);
// A voice-like tone with a vibrato (voices).
std::vector<int16_t> MakeVoiceTone(const ToneSpec& spec);

// FNV-1a of a string: colours and pitches from names.
uint32_t Hash(const std::string& text);

}  // namespace krsample
