// Memory drawing: bitmaps (32-bit and 1-bit, plus the other DIB depths for storage),
// device contexts that hold the selected bitmap, font, text colour and background
// mode, clipped raster blits, solid fills and text through FreeType + fontconfig.
// Everything lives in memory; the window layer wraps its framebuffer with
// WrapPixels() and blits into it like into any other bitmap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {

// A colour as drawing calls take it: 0x00BBGGRR (red in the low byte).
using ColorRef = uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) {
  return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}
constexpr int RedOf(ColorRef c) { return int(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return int((c >> 16) & 0xFF); }

// An inclusive or exclusive rectangle, as the caller documents it.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Raster operations of BitBlt. The values are above 256 on purpose: the picture
// object treats a code of 256 or less as a plain copy.
enum Rop : uint32_t {
  kRopCopy = 0x10001,   // dst = src
  kRopAnd = 0x10002,    // dst = dst & src  (mask pass of a sprite)
  kRopOr = 0x10003,     // dst = dst | src  (paint pass of a sprite)
  kRopXor = 0x10004,    // dst = dst ^ src
};

enum class BkMode { Transparent, Opaque };

class Bitmap;
class DeviceContext;
class Font;

// ---- bitmaps -------------------------------------------------------------------
// bits: 1, 4, 8, 16, 24 or 32. Rows are top-down and padded to 32-bit words; the
// width is taken as given (callers round it when they want no padding). palette
// holds 0x00RRGGBB entries for 1, 4 and 8 bits (missing entries are black).
// Returns nullptr for a bad depth, a size of 0 or less, or one too big to hold.
// *bits_out (optional) receives the pixel memory, owned by the bitmap.
Bitmap* CreateDIBSection(int width, int height, int bits, const std::vector<uint32_t>& palette,
                         void** bits_out);
// A bitmap in the display's format (32-bit), filled black.
Bitmap* CreateCompatibleBitmap(int width, int height);
// A screen-size bitmap is megabytes of fresh pages, whose first touch costs more than
// drawing on them. This makes `count` zeroed blocks for width x height at `bits` ready
// on a thread of its own; the next bitmaps of that size take them. One reservation at
// a time: another while blocks are left does nothing.
void ReserveBitmaps(int width, int height, int bits, int count);
// A 32-bit bitmap over memory the caller owns (e.g. a window framebuffer); the
// memory must stay valid until the bitmap is deleted. stride_bytes >= width * 4.
Bitmap* WrapPixels(int width, int height, uint32_t* pixels, int stride_bytes);
// Frees a bitmap. A bitmap still selected into a context is not freed (false),
// as GDI refuses it.
bool DeleteBitmap(Bitmap* bmp);

int BitmapWidth(const Bitmap* bmp);
int BitmapHeight(const Bitmap* bmp);
int BitmapBits(const Bitmap* bmp);
int BitmapStride(const Bitmap* bmp);  // bytes per row
uint8_t* BitmapData(Bitmap* bmp);
const std::vector<uint32_t>& BitmapPalette(const Bitmap* bmp);

// The display's colour depth (bits per pixel): 32.
int ScreenBitsPerPixel();

// ---- device contexts -------------------------------------------------------------
// A memory context compatible with the screen. It starts with a 1x1 stock bitmap
// selected, no font (the stock default font is used), black text, opaque background.
DeviceContext* CreateMemoryDC();
void DeleteDC(DeviceContext* dc);
// Selects a bitmap and returns the previous one (nullptr on failure: no dc, no
// bitmap, or the bitmap already selected into another context).
Bitmap* SelectBitmap(DeviceContext* dc, Bitmap* bmp);
Bitmap* SelectedBitmap(DeviceContext* dc);
// Selects a font (nullptr = the stock font) and returns the previous one.
Font* SelectFont(DeviceContext* dc, Font* font);
ColorRef SetTextColor(DeviceContext* dc, ColorRef colour);
ColorRef SetBkColor(DeviceContext* dc, ColorRef colour);
BkMode SetBkMode(DeviceContext* dc, BkMode mode);

// Copies w x h pixels from (sx, sy) of src's bitmap to (x, y) of dst's bitmap with
// the raster operation, clipped to both bitmaps. Both bitmaps must have the same
// depth, or be 1-bit into 32-bit (0 -> palette entry 0's colour, 1 -> entry 1) or
// 32-bit into 1-bit (pixel equal to the background colour -> 1, else 0), as GDI
// converts. Returns 1 when the call was valid (even if clipping left nothing),
// 0 for a missing context, an unknown operation or unsupported depths.
int BitBlt(DeviceContext* dst, int x, int y, int w, int h, DeviceContext* src, int sx, int sy,
           uint32_t rop);
// Fills the half-open rectangle [left, right) x [top, bottom), clipped, with the
// colour (on palette bitmaps the nearest palette entry). 1, or 0 without a bitmap.
int FillRect(DeviceContext* dc, const Rect& rc, ColorRef colour);

// Draws text: bytes in CP936 (a byte >= 0x80 starts a two-byte character), fixed
// advances (em/2 for a single-byte character, em for a two-byte one), the top of the
// em box at y, monochrome coverage, in the text colour, with the background box
// filled first when the mode is opaque. Returns 1, or 0 without a bitmap.
int TextOut(DeviceContext* dc, int x, int y, const char* text, int len);

// ---- fonts ---------------------------------------------------------------------
struct FontSpec {
  int height = 0;       // < 0: em height in pixels (-height); > 0 treated the same
  int width = 0;        // 0: natural width (only 0 is supported)
  int weight = 400;     // >= 600 draws bold (emboldened when the face has no bold)
  int charset = 0;      // recorded, not used for matching
  int pitch_family = 0; // fixed pitch is always used: advances are fixed
  std::string face;     // CP932 bytes, as the engine stores face names
};
// Matches the face through fontconfig; the default Japanese faces map to the
// installed CJK monospace font. nullptr when no font at all can be had.
Font* CreateFont(const FontSpec& spec);
void DeleteFont(Font* font);

// Families for the text-settings dialog: each installed family, with its name in
// CP932 bytes as the engine stores faces (families the code page cannot spell are
// left out) and in UTF-8.
struct FontFamily {
  std::string face_cp932;
  std::string face_utf8;
  bool fixed_pitch = false;
  bool cjk = false;  // covers Japanese or Chinese
};
std::vector<FontFamily> EnumFontFamilies();

// ---- glyphs ----------------------------------------------------------------------
// One monochrome glyph: rows of pitch bytes, leftmost pixel in the high bit;
// (left, top) is its top-left offset from the pen position at the em box's top.
struct GlyphBitmap {
  int left = 0, top = 0, width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> bits;
};
// Where glyphs come from. The default is FreeType; tests install a fake to get
// exact coverage. Render() gets the face's UTF-8 name, the em height, the bold
// flag and the Unicode code point (U+FFFD for undecodable bytes).
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual bool Render(const std::string& face_utf8, int em, bool bold, uint32_t codepoint,
                      GlyphBitmap* out) = 0;
};
// Installs a glyph source (nullptr restores FreeType) and clears the glyph cache.
void SetGlyphSource(std::shared_ptr<GlyphSource> source);
// Counters of the glyph cache, for tests and benchmarks.
struct GlyphCacheStats {
  uint64_t hits = 0, misses = 0;
  size_t entries = 0;
};
GlyphCacheStats GetGlyphCacheStats();

}  // namespace platform::gfx
