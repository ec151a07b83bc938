/*
 * Draws labelled placeholder pictures, sprite sheets, hit masks and wipe patterns, and synthesises
 * simple tones, all computed from the arguments alone, so equal input gives equal output. Pictures
 * start as black pixel arrays; Fill does the clipped painting that frames and text are built on,
 * and a hash of a key string picks the base colour. DrawText goes through PutGlyphs, which turns
 * font bits into filled squares. The sound makers differ only in the wave function they hand to
 * Render, which adds the fades, channels and scaling to 16 bits.
 */
#include "tools/sample/sample_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/graphics/TinyFont.h"

namespace krsample {

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr uint8_t kUnknown[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// Never returns null: a character the font lacks gets the kUnknown rows, so PutGlyphs can index
// the result unchecked.
const uint8_t* GlyphRows(char c) {
    const uint8_t* rows = tinyfont::GlyphRows(c);
    return rows ? rows : kUnknown;
}

constexpr int kGlyphW = tinyfont::kGlyphW, kGlyphH = tinyfont::kGlyphH, kAdvance = 6, kLineH = 9;

// Packs to 0xRRGGBB. Clamping comes first, so an overshoot cannot spill into the neighbouring
// channel: Rgb(300, -5, 16) is 0xFF0010.
uint32_t Rgb(int r, int g, int b) {
    return (uint32_t(std::clamp(r, 0, 255)) << 16) | (uint32_t(std::clamp(g, 0, 255)) << 8) |
           uint32_t(std::clamp(b, 0, 255));
}
int R(uint32_t c) { return int((c >> 16) & 0xFF); }
int G(uint32_t c) { return int((c >> 8) & 0xFF); }
int B(uint32_t c) { return int(c & 0xFF); }
// At t = 0 the result is a, at 256 it is b. Black mixed with white at 110 gives 255 * 110 / 256 =
// 109 per channel, or 0x6D6D6D. The channels are ints because the differences can be negative.
uint32_t Mix(uint32_t a, uint32_t b, int t) {  // t/256 of b
    return Rgb(R(a) + (R(b) - R(a)) * t / 256, G(a) + (G(b) - G(a)) * t / 256, B(a) + (B(b) - B(a)) * t / 256);
}

// A saturated but not glaring colour from a hash.
uint32_t BaseColour(uint32_t h) {
    // HSV to RGB: the hue is in sixths of the circle, so its whole part selects the case below and
    // f is the position within it. Saturation stays in 0.55 to 0.84 and value in 0.45 to 0.69. For
    // h = 120 the hue is 2.0, and the result is 0x337233, a green.
    const double hue = (h % 360) / 60.0;
    const double s = 0.55 + ((h >> 9) % 30) / 100.0;
    const double v = 0.45 + ((h >> 17) % 25) / 100.0;
    const int i = int(hue);
    const double f = hue - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (i % 6) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return Rgb(int(r * 255), int(g * 255), int(b * 255));
}

// Clips to the picture, so boxes may hang over any edge or be empty: x = -5 with w = 10 paints
// columns 0 to 4. The pixel array must already have its full size.
void Fill(krw::Picture& pic, const Box& box, uint32_t colour) {
    for (int y = std::max(0, box.y); y < std::min(pic.height, box.y + box.h); ++y)
        for (int x = std::max(0, box.x); x < std::min(pic.width, box.x + box.w); ++x)
            pic.pixels[size_t(y) * pic.width + x] = colour;
}

// The four strips lie inside the box and overlap at its corners, so a frame never enlarges what it
// surrounds.
void Frame(krw::Picture& pic, const Box& box, int thickness, uint32_t colour) {
    Fill(pic, {box.x, box.y, box.w, thickness}, colour);
    Fill(pic, {box.x, box.y + box.h - thickness, box.w, thickness}, colour);
    Fill(pic, {box.x, box.y, thickness, box.h}, colour);
    Fill(pic, {box.x + box.w - thickness, box.y, thickness, box.h}, colour);
}

// Works byte by byte: a multi-byte character takes one cell per byte. Bit 0x10 is the leftmost
// column, and each set bit becomes a square of scale by scale pixels.
void PutGlyphs(krw::Picture& pic, int x, int y, const std::string& text, int scale, uint32_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = GlyphRows(text[i]);
        const int gx = x + int(i) * kAdvance * scale;
        for (int r = 0; r < kGlyphH; ++r)
            for (int c = 0; c < kGlyphW; ++c)
                if (rows[r] & (0x10 >> c)) Fill(pic, {gx + c * scale, y + r * scale, scale, scale}, colour);
    }
}

// Lines of at most `perLine` characters, broken after '_' or '.' where possible.
std::vector<std::string> Wrap(const std::string& text, size_t perLine) {
    std::vector<std::string> lines;
    std::string rest = text;
    // With a width of 0 the loop would cut nothing off and never end.
    perLine = std::max<size_t>(perLine, 1);
    while (rest.size() > perLine) {
        size_t cut = perLine;
        // Searches back from the full width, but not past its half, so that lines do not get too
        // short. The separator stays at the end of its line: "title_screen" at 10 becomes "title_"
        // and "screen". With no separator in that range the cut falls at perLine.
        for (size_t i = perLine; i > perLine / 2; --i)
            if (rest[i - 1] == '_' || rest[i - 1] == '.' || rest[i - 1] == '@') {
                cut = i;
                break;
            }
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
    }
    lines.push_back(rest);
    return lines;
}

// The label centred in a box: the largest scale up to 3 that fits on one line, else
// wrapped at scale 1.
void Label(krw::Picture& pic, const Box& box, const std::string& text) {
    int scale = 3;
    while (scale > 1 && (TextWidth(text, scale) > box.w - 4 || kGlyphH * scale > box.h - 2)) --scale;
    std::vector<std::string> lines = {text};
    // Only scale 1 can get here, since a larger scale left the loop by fitting in box.w - 4. A box
    // 62 wide allows 60 / 6 = 10 characters a line; the lower limit of 1 covers very narrow boxes.
    if (TextWidth(text, scale) > box.w - 2) lines = Wrap(text, size_t(std::max(1, (box.w - 2) / kAdvance)));
    const int lineH = (scale == 1 ? kLineH : kGlyphH * scale + 2 * scale);
    // The gap after the last line is taken off again, otherwise the block would sit too high in
    // the box.
    const int total = int(lines.size()) * lineH - (lineH - kGlyphH * scale);
    int y = box.y + (box.h - total) / 2;
    for (const std::string& line : lines) {
        DrawText(pic, box.x + (box.w - TextWidth(line, scale)) / 2, y, line, scale);
        y += lineH;
    }
}

}  // namespace

// 32-bit FNV-1a; the multiplication is meant to wrap. Reading the bytes as unsigned char keeps
// those above 0x7F from being sign-extended, so colours do not depend on the platform's char.
uint32_t Hash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// The spacing after the last character is not counted: three characters at scale 2 are (18 - 1) *
// 2 = 34 wide. Empty text needs its own case, or the width would be negative.
int TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : (int(text.size()) * kAdvance - 1) * scale;
}

void DrawText(krw::Picture& pic, int x, int y, const std::string& text, int scale, uint32_t colour) {
    // A drop shadow keeps the text readable on light colours at little cost in size.
    PutGlyphs(pic, x + 1, y + 1, text, scale, 0x000000);
    // Drawn second so that it covers the shadow. The shadow's offset is one pixel at every scale,
    // so the painted area is one pixel wider and taller than the text's measure.
    PutGlyphs(pic, x, y, text, scale, colour);
}

krw::Picture DrawLabelled(int width, int height, const PictureLook& look) {
    krw::Picture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(size_t(width) * height, 0);
    Box fig = look.figure;
    // A figure without a size means the whole picture.
    if (fig.w <= 0 || fig.h <= 0) fig = {0, 0, width, height};
    // The alpha loop at the end writes by index without clipping, so it depends on this trimming
    // and on figure.x and figure.y not being negative.
    fig.w = std::min(fig.w, width - fig.x);
    fig.h = std::min(fig.h, height - fig.y);

    uint32_t base = BaseColour(Hash(look.colourKey));
    uint32_t frame = Mix(base, 0xFFFFFF, 110);
    // State 1 lightens the base and gives a yellow frame, state 2 darkens it with a red one; other
    // values keep the plain look. The plate colour is mixed from base later and follows the
    // change.
    if (look.state == 1) {
        base = Mix(base, 0xFFFFFF, 100);
        frame = 0xFFFF60;
    } else if (look.state == 2) {
        base = Mix(base, 0x000000, 110);
        frame = 0xFF4040;
    }
    Fill(pic, fig, base);
    const int thick = std::min(fig.w, fig.h) >= 60 ? 3 : 1;
    Frame(pic, fig, thick, frame);

    // Position marks along pictures larger than the screen.
    if (width > 640 || height > 480) {
        // The marks give picture coordinates, whatever the figure's position. One oversized side
        // turns on both rows: a 640 by 960 picture gets Y=120 to Y=840 and also X=120 to X=600.
        for (int y = 120; y < height; y += 120) {
            char mark[24];
            std::snprintf(mark, sizeof mark, "Y=%d", y);
            DrawText(pic, fig.x + 6, y, mark, 2, 0xFFFF80);
        }
        for (int x = 120; x < width; x += 120) {
            char mark[24];
            std::snprintf(mark, sizeof mark, "X=%d", x);
            DrawText(pic, x, fig.y + 6, mark, 2, 0xFFFF80);
        }
    }
    // The plate is painted before the label, which may lie on top of it.
    if (look.plate.w > 0 && look.plate.h > 0) {
        Fill(pic, look.plate, Mix(base, 0x000000, 150));
        Frame(pic, look.plate, 2, frame);
    }
    Box labelBox = {fig.x + thick, fig.y + thick, fig.w - 2 * thick, fig.h - 2 * thick};
    if (labelBox.h > 480) labelBox.h = 480;  // tall pictures: the name near the top
    // An explicit label box replaces the computed one entirely, including its 480 limit.
    if (look.labelBox.w > 0 && look.labelBox.h > 0) labelBox = look.labelBox;
    Label(pic, labelBox, look.label);
    // Large pictures repeat their name small in the lower right corner, which the
    // screens' buttons and layers mostly leave free.
    if (fig.w >= 320 && fig.h >= 240) {
        const int tw = TextWidth(look.label, 2);
        // Right-aligned 8 pixels from the figure's edge. The limit of 480 keeps the name within
        // the first screen height of a tall picture.
        DrawText(pic, fig.x + fig.w - tw - 8, fig.y + std::min(fig.h, 480) - 7 * 2 - 6, look.label, 2, 0xFFFFC0);
    }

    if (look.alpha) {
        pic.alpha.assign(size_t(width) * height, 0);
        // Opaque inside the figure, with a short ramp at its edge.
        const int ramp = std::max(1, std::min(6, std::min(fig.w, fig.h) / 8));
        for (int y = fig.y; y < fig.y + fig.h; ++y)
            for (int x = fig.x; x < fig.x + fig.w; ++x) {
                // d is the distance to the nearest edge, 0 on the edge itself. With a ramp of 6
                // the edge gets 255 / 7 = 36, d = 5 gets 218, and from d = 6 on the figure is
                // opaque.
                const int d = std::min({x - fig.x, fig.x + fig.w - 1 - x, y - fig.y, fig.y + fig.h - 1 - y});
                pic.alpha[size_t(y) * width + x] = uint8_t(d >= ramp ? 255 : 255 * (d + 1) / (ramp + 1));
            }
    }
    return pic;
}

krw::Picture DrawHitMask(int width, int height) {
    krw::Picture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(size_t(width) * height, 0);
    // The centre lies between the middle pixels when a side is even, which keeps the ellipse
    // symmetric. In a 4 by 4 mask the centre is 1.5 and the radius 2: the corner gives 1.125 and
    // stays black, its neighbour gives 0.625 and turns white.
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double rx = std::max(1.0, width / 2.0), ry = std::max(1.0, height / 2.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) pic.pixels[size_t(y) * width + x] = 0xFFFFFF;
        }
    return pic;
}

// Labels come row by row, the order in which DrawSheet numbers its cells, so cols must equal the
// sheet's column count. Kind 2, column 1, row 3 gives "2L3"; columns past the fifth get '?'.
std::vector<std::string> WalkerLabels(int kind, int cols, int rows) {
    static const char kDirections[] = "ULDRS";
    std::vector<std::string> labels;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            labels.push_back(std::to_string(kind) + (c < 5 ? kDirections[c] : '?') + std::to_string(r));
    return labels;
}

// Three looks share this code: plain cells filled edge to edge, or discs on black when masked or
// alpha is set. A mask passed in is overwritten: white outside the discs, black inside.
krw::Picture DrawSheet(int width, int height, int cellW, int cellH, const std::string& colourKey,
                       const std::vector<std::string>& labels, bool masked, bool alpha, krw::Picture* mask) {
    krw::Picture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(size_t(width) * height, 0);
    if (alpha) pic.alpha.assign(size_t(width) * height, 0);
    if (mask) {
        mask->width = width;
        mask->height = height;
        mask->pixels.assign(size_t(width) * height, 0xFFFFFF);
        // A caller may pass in a picture used before; leftover alpha would not belong to the new
        // mask.
        mask->alpha.clear();
    }
    const uint32_t base = BaseColour(Hash(colourKey));
    // A cell larger than the sheet still gives one row and column, which is why the pixel loops
    // also test width and height. A partial cell at the right or bottom edge is left undrawn.
    const int cols = std::max(1, width / std::max(1, cellW)), rows = std::max(1, height / std::max(1, cellH));
    const bool shaped = masked || alpha;
    // The clear part must stay black even without a mask of its own to fill.
    krw::Picture ownMask;
    if (masked && !mask) {
        ownMask.width = width;
        ownMask.height = height;
        ownMask.pixels.assign(size_t(width) * height, 0xFFFFFF);
        mask = &ownMask;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int index = r * cols + c;
            const Box cell = {c * cellW, r * cellH, cellW, cellH};
            // Odd cells go towards white and even ones towards black, by 30 to 89 parts of 256:
            // cell 1 gets 67, cell 2 gets 44. Neighbours in a row thus stay distinct.
            const uint32_t colour = Mix(base, (index & 1) ? 0xFFFFFF : 0x000000, 30 + (index * 37) % 60);
            if (!shaped) {
                Fill(pic, cell, colour);
                Frame(pic, cell, 1, Mix(colour, 0xFFFFFF, 120));
            }
            // The shape: a disc whose centre moves a little from cell to cell, so a
            // frame strip visibly animates.
            const double cx = cell.x + cellW / 2.0 + (cellW / 8.0) * std::cos(index * kPi / 4);
            const double cy = cell.y + cellH / 2.0 + (cellH / 8.0) * std::sin(index * kPi / 4);
            // The centre moves by at most an eighth of the cell, so the disc stays inside it: in a
            // 64-pixel cell 23.04 + 8 is just under 32. The movement repeats every eight cells.
            const double rad = std::min(cellW, cellH) * 0.36;
            for (int y = cell.y; y < cell.y + cellH && y < height; ++y)
                for (int x = cell.x; x < cell.x + cellW && x < width; ++x) {
                    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                    if (dx * dx + dy * dy > rad * rad) continue;
                    const size_t i = size_t(y) * width + x;
                    pic.pixels[i] = shaped ? colour : Mix(colour, 0xFFFFFF, 70);
                    if (alpha) pic.alpha[i] = 255;
                    if (mask) mask->pixels[i] = 0x000000;
                }
            std::string text;
            // Given labels take precedence, and cells beyond the end of the list stay blank.
            // Without a list, sheets of 2 to 16 cells show column then row: "31" is column 3, row
            // 1.
            if (!labels.empty()) {
                if (size_t(index) < labels.size()) text = labels[size_t(index)];
            } else if (cols * rows > 1 && cols * rows <= 16) {
                text = std::to_string(c) + std::to_string(r);
            }
            if (!text.empty()) {
                // Grows while the next size still fits in 70% of the cell. For "00" in a 64-pixel
                // cell the limit is 44, and scale 4 is exactly 11 * 4 = 44 wide. Scale 1 is used
                // even when it does not fit.
                int scale = 1;
                while ((scale + 1) * kGlyphH <= cellH * 7 / 10 && TextWidth(text, scale + 1) <= cellW * 7 / 10) ++scale;
                const int tx = cell.x + (cellW - TextWidth(text, scale)) / 2;
                const int ty = cell.y + (cellH - kGlyphH * scale) / 2;
                if (shaped) {
                    // Only inside the shape, so that the clear part stays black.
                    krw::Picture layer = pic;
                    DrawText(layer, tx, ty, text, scale);
                    for (int y = cell.y; y < cell.y + cellH && y < height; ++y)
                        for (int x = cell.x; x < cell.x + cellW && x < width; ++x) {
                            const size_t i = size_t(y) * width + x;
                            // Without alpha, shaped implies masked, so a mask exists here, the
                            // caller's or ownMask. Copying back only these pixels also trims the
                            // shadow and any text that runs past the cell.
                            const bool inside = alpha ? pic.alpha[i] != 0 : mask && mask->pixels[i] == 0;
                            if (inside) pic.pixels[i] = layer.pixels[i];
                        }
                } else {
                    DrawText(pic, tx, ty, text, scale);
                }
            }
        }
    return pic;
}

std::vector<uint8_t> WipePattern(int number, int width, int height) {
    std::vector<uint8_t> t(size_t(width) * height);
    // Numbers count from 1: eight families, then the next variant, so 10 is family 1, variant 1.
    // From 25 on the patterns repeat, except the shuffled blocks, whose order depends on the
    // number itself.
    const int family = (number - 1) % 8;
    const int variant = ((number - 1) / 8) % 3;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double w1 = std::max(1, width - 1), h1 = std::max(1, height - 1);
    // Block order for the checker family: a fixed shuffle from the number.
    const int block = 32 + 16 * variant;
    // Rounded up so that a partial block at the edge has an entry too: 640 pixels in blocks of 48
    // need 14, not 13.
    const int bx = (width + block - 1) / block, by = (height + block - 1) / block;
    std::vector<int> order(size_t(bx) * by);
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    uint32_t seed = 0x9E3779B9u * uint32_t(number);
    // A Fisher-Yates shuffle from the end, which keeps every block number exactly once. The low 8
    // bits are dropped because those of such a generator repeat after short periods.
    for (size_t i = order.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(order[i - 1], order[(seed >> 8) % i]);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = 0;  // 0..1
            switch (family) {
                case 0:  // horizontal sweep
                    v = variant == 0 ? x / w1 : variant == 1 ? 1 - x / w1 : std::abs(x - cx) / cx;
                    // Turns the distance from the middle round, so the value runs from 0 at both
                    // sides to 1 in the centre, as in the vertical sweep's third variant.
                    if (variant == 2) v = 1 - v;
                    break;
                case 1:  // vertical sweep
                    v = variant == 0 ? y / h1 : variant == 1 ? 1 - y / h1 : 1 - std::abs(y - cy) / cy;
                    break;
                case 2: {  // circle from a point
                    const double px = variant == 0 ? cx : variant == 1 ? 0 : w1;
                    const double py = variant == 0 ? cy : variant == 1 ? 0 : h1;
                    // The distance to the farthest corner, so the value reaches 1 there and
                    // nowhere exceeds it.
                    const double far = std::hypot(std::max(px, w1 - px), std::max(py, h1 - py));
                    v = std::hypot(x - px, y - py) / far;
                    break;
                }
                case 3:  // diagonal
                    v = variant == 0 ? (x + y) / (w1 + h1) : variant == 1 ? ((w1 - x) + y) / (w1 + h1)
                                                                       : (x + (h1 - y)) / (w1 + h1);
                    break;
                case 4: {  // horizontal blinds
                    const int band = 16 * (variant + 1);
                    // Dividing by band - 1 lets the last row of a band reach 1: with 16 rows, row
                    // 15 gives 1 and row 16 starts again at 0.
                    v = (y % band) / double(band - 1);
                    break;
                }
                case 5: {  // vertical blinds
                    const int band = 16 * (variant + 1);
                    v = (x % band) / double(band - 1);
                    break;
                }
                case 6: {  // blocks in a shuffled order
                    const int k = order[size_t(y / block) * bx + x / block];
                    // Scales the last block to 1; the lower limit avoids dividing by zero when one
                    // block covers the picture.
                    v = k / double(std::max<size_t>(1, order.size() - 1));
                    break;
                }
                default: {  // clock sweep around the centre
                    // The angle becomes a fraction of a turn from 0 to 1, and the variant moves
                    // its start by thirds. Taking off the floor wraps it: 0.8 + 1/3 becomes 0.133.
                    double a = std::atan2(y - cy, x - cx) / (2 * kPi) + 0.5 + variant / 3.0;
                    v = a - std::floor(a);
                    break;
                }
            }
            t[size_t(y) * width + x] = uint8_t(std::clamp(int(v * 255 + 0.5), 0, 255));
        }
    return t;
}

namespace {

// Linear fades of 20 ms at both ends, 441 frames at a rate of 22050, so a sound starts and stops
// at zero without a click. i must be below n, as the subtraction is unsigned. Under 40 ms the
// fades meet before full volume.
double Envelope(size_t i, size_t n, uint32_t rate) {
    const double fade = 0.02 * rate;
    const double a = std::min(1.0, i / fade), b = std::min(1.0, (n - 1 - i) / fade);
    return std::min(a, b);
}

// The wave function gets the time in seconds and the elapsed fraction of the sound, and returns a
// level around -1 to 1. The samples are interleaved by channel.
std::vector<int16_t> Render(const ToneSpec& spec, double (*wave)(const ToneSpec&, double, double)) {
    const size_t frames = std::max<size_t>(1, size_t(spec.seconds * spec.rate));
    std::vector<int16_t> out(frames * size_t(spec.channels), 0);
    // A silent sound keeps its full length, as zeros.
    if (spec.silent) return out;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / spec.rate;
        const double s = wave(spec, t, t / spec.seconds) * Envelope(i, frames, spec.rate);
        for (int c = 0; c < spec.channels; ++c) {
            // The right channel a little quieter, so stereo files are told apart.
            const double g = c == 0 ? 1.0 : 0.7;
            // Clamping before the scaling limits the first channel to 12000 and the others to
            // 8400, well inside 16 bits.
            out[i * spec.channels + c] = int16_t(std::lround(std::clamp(s * g, -1.0, 1.0) * 12000));
        }
    }
    return out;
}

// A positive base is used as it is. Otherwise the seed picks one of 24 semitones from 196 Hz up:
// seed 12 gives 392 Hz, and seed 24 is back at 196.
double BaseOf(const ToneSpec& spec) { return spec.base > 0 ? spec.base : 196.0 * std::pow(2.0, (spec.seed % 24) / 12.0); }

double TuneWave(const ToneSpec& spec, double t, double part) {
    // Four notes of a chord that depends on the seed.
    static const int kSteps[4][4] = {{0, 4, 7, 12}, {0, 3, 7, 10}, {0, 5, 9, 12}, {0, 7, 4, 11}};
    // The chord turns with every round of 24 pitches, so no two tracks up to 96 sound alike.
    const int* steps = kSteps[(spec.seed + spec.seed / 24) % 4];
    // Each note lasts a quarter of the sound; the limit keeps the index inside the four steps
    // should part reach 1.
    const int note = std::min(3, int(part * 4));
    const double f = BaseOf(spec) * std::pow(2.0, steps[note] / 12.0);
    return 0.7 * std::sin(2 * kPi * f * t) + 0.2 * std::sin(4 * kPi * f * t);
}

double ChirpWave(const ToneSpec& spec, double t, double part) {
    const double f0 = BaseOf(spec);
    // As part grows with t, the second term is quadratic and the pitch rises steadily from f0 to
    // 1.5 times f0 at the end. The decay below leaves about 5% of the level there.
    const double phase = 2 * kPi * (f0 * t + 0.25 * f0 * t * part);
    return std::sin(phase) * std::exp(-3.0 * part);
}

double VoiceWave(const ToneSpec& spec, double t, double part) {
    const double f = BaseOf(spec) * (1 + 0.02 * std::sin(2 * kPi * 5 * t));
    double s = 0;
    // Four harmonics, each weaker in proportion to its number, give a fuller tone than a single
    // sine. The last factor swells from 0.6 to 1 at the middle and back.
    for (int h = 1; h <= 4; ++h) s += std::sin(2 * kPi * f * h * t) / h;
    return 0.5 * s * (0.6 + 0.4 * std::sin(kPi * part));
}

}  // namespace

std::vector<int16_t> MakeTune(const ToneSpec& spec) { return Render(spec, TuneWave); }
std::vector<int16_t> MakeChirp(const ToneSpec& spec) { return Render(spec, ChirpWave); }
std::vector<int16_t> MakeVoiceTone(const ToneSpec& spec) { return Render(spec, VoiceWave); }

}  // namespace krsample
