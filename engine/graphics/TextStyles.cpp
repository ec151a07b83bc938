// The six text styles: three drawn straight through the device context, three
// smoothed from a four-times 1-bit canvas counted in 4x4 blocks.
#include "engine/graphics/TextStyles.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/graphics/GDIDib.h"
#include "engine/graphics/GDIGraphic.h"

namespace gfx = platform::gfx;

namespace textstyle {

const uint16_t* CoverageTable() {
  static const auto table = [] {
    std::vector<uint16_t> t(256);
    for (int b = 0; b < 256; ++b)
      t[size_t(b)] = uint16_t(__builtin_popcount(unsigned(b) >> 4) + 256 * __builtin_popcount(unsigned(b) & 15));
    return t;
  }();
  return table.data();
}

gfx::FontSpec MakeFontSpec(int32_t nSize, const char* lpszFace) {
  gfx::FontSpec spec;
  // Clamped so that negating cannot overflow; such sizes are refused later anyway.
  spec.height = -std::clamp(nSize, -65536, 65536);
  spec.width = 0;
  spec.weight = nSize > 22 ? 400 : 700;
  spec.charset = 128;
  spec.pitch_family = 49;
  spec.face = lpszFace ? lpszFace : "";
  return spec;
}

}  // namespace textstyle

namespace {

// Draws the text at each offset with a freshly made font, background transparent.
int DrawPasses(gfx::DeviceContext* dc, int32_t x, int32_t y, const char* text, int32_t size,
               const char* face, const uint32_t* colours, const int32_t (*offsets)[2], int n) {
  if (!dc || !text) return 0;
  gfx::Font* font = gfx::CreateFont(textstyle::MakeFontSpec(size, face));
  if (!font) return 0;
  gfx::Font* old = gfx::SelectFont(dc, font);
  gfx::SetBkMode(dc, gfx::BkMode::Transparent);
  int len = int(std::strlen(text));
  for (int i = 0; i < n; ++i) {
    gfx::SetTextColor(dc, colours[i]);
    gfx::TextOut(dc, x + offsets[i][0], y + offsets[i][1], text, len);
  }
  gfx::SelectFont(dc, old);
  gfx::DeleteFont(font);
  return 1;
}

// Coverage of an output box of w x h pixels from a canvas four times its size.
void Coverage(const CGDIDib& canvas, int w, int h, std::vector<uint8_t>& out) {
  out.assign(size_t(w) * h, 0);
  const uint16_t* tab = textstyle::CoverageTable();
  const auto* bits = static_cast<const uint8_t*>(canvas.m_lpBits);
  const int stride = canvas.Stride();
  for (int Y = 0; Y < h; ++Y) {
    const uint8_t* r0 = bits + size_t(4 * Y) * stride;
    const uint8_t* r1 = r0 + stride;
    const uint8_t* r2 = r1 + stride;
    const uint8_t* r3 = r2 + stride;
    uint8_t* o = out.data() + size_t(Y) * w;
    for (int X = 0; X < w; X += 2) {
      int i = X >> 1;
      unsigned c = unsigned(tab[r0[i]]) + tab[r1[i]] + tab[r2[i]] + tab[r3[i]];
      o[X] = uint8_t(c & 0xFF);
      if (X + 1 < w) o[X + 1] = uint8_t(c >> 8);
    }
  }
}

// 0x00BBGGRR -> 0x00RRGGBB.
inline uint32_t PixelOf(uint32_t cr) {
  return (uint32_t(gfx::RedOf(cr)) << 16) | (uint32_t(gfx::GreenOf(cr)) << 8) | uint32_t(gfx::BlueOf(cr));
}

// Largest smoothed box side: canvases are four times as large on each side.
constexpr int64_t kMaxBox = 1 << 16;

// The box's even font size f and width W for n bytes; W = 0 for empty text, -1 for
// a size the canvases cannot hold.
inline int EvenSize(int32_t size) { return size > 4096 ? 4097 : size + (size & 1); }
inline int BoxWidth(int f, size_t n) {
  const int64_t w = int64_t(f) * int64_t((n + 1) / 2);
  return (f <= 0 || f > 4096 || w > kMaxBox) ? (n == 0 ? 0 : -1) : int(w);
}

// Renders the text on a four-times canvas and counts its coverage: box W x f.
bool SmoothCoverage(const char* text, int32_t size, const char* face, int* W, int* f,
                    std::vector<uint8_t>& cov) {
  *f = EvenSize(size);
  *W = BoxWidth(*f, std::strlen(text));
  if (*W < 0) return false;
  if (*W == 0) return true;
  CGDIDib canvas;
  if (!canvas.Create(4 * *W, 4 * *f, 1, 0)) return false;
  if (!canvas.TextOut(0, 0, text, 4 * size, gfx::Rgb(255, 255, 255), face)) return false;
  Coverage(canvas, *W, *f, cov);
  return true;
}

}  // namespace

int CGDIGraphic::TextOutNormal(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                               uint32_t crColor, uint32_t) {
  static const int32_t off[1][2] = {{0, 0}};
  return DrawPasses(m_hDC, x, y, lpszText, nSize, m_szFace, &crColor, off, 1);
}

int CGDIGraphic::TextOutShadow(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                               uint32_t crColor, uint32_t crColor2) {
  static const int32_t off[2][2] = {{2, 2}, {0, 0}};
  const uint32_t col[2] = {crColor2, crColor};
  return DrawPasses(m_hDC, x, y, lpszText, nSize, m_szFace, col, off, 2);
}

int CGDIGraphic::TextOutOutline(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                                uint32_t crColor, uint32_t crColor2) {
  static const int32_t off[9][2] = {{0, 2}, {0, -2}, {-2, 0}, {2, 0}, {-2, -2},
                                    {2, -2}, {-2, 2}, {2, 2},  {0, 0}};
  uint32_t col[9];
  std::fill_n(col, 8, crColor2);
  col[8] = crColor;
  return DrawPasses(m_hDC, x, y, lpszText, nSize, m_szFace, col, off, 9);
}

int CGDIGraphic::TextOutSmooth(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                               uint32_t crColor, uint32_t) {
  if (!lpszText || !m_lpBits) return 0;
  int W = 0, f = 0;
  std::vector<uint8_t> cov;
  if (!SmoothCoverage(lpszText, nSize, m_szFace, &W, &f, cov)) return 0;
  if (W <= 0) return 1;
  const uint32_t k = PixelOf(crColor);
  // Clipped on all four sides.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(W, m_nWidth - x), y1 = std::min(f, m_nHeight - y);
  for (int Y = y0; Y < y1; ++Y) {
    uint32_t* row = m_lpBits + size_t(y + Y) * m_nWidth + x;
    const uint8_t* c = cov.data() + size_t(Y) * W;
    for (int X = x0; X < x1; ++X) row[X] = textstyle::BlendCoverage(row[X], k, c[X]);
  }
  return 1;
}

int CGDIGraphic::TextOutSmoothShadow(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                                     uint32_t crColor, uint32_t crColor2) {
  if (!lpszText || !m_lpBits) return 0;
  int W = 0, f = 0;
  std::vector<uint8_t> cov;
  if (!SmoothCoverage(lpszText, nSize, m_szFace, &W, &f, cov)) return 0;
  if (W <= 0) return 1;
  const uint32_t k = PixelOf(crColor), k2 = PixelOf(crColor2);
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(W, m_nWidth - x), y1 = std::min(f, m_nHeight - y);
  // Row order: each shadow pixel is laid before the text pixels below and right of it.
  for (int Y = y0; Y < y1; ++Y) {
    const uint8_t* c = cov.data() + size_t(Y) * W;
    const bool shadow_row = y + Y + 2 < m_nHeight;
    for (int X = x0; X < x1; ++X) {
      if (!c[X]) continue;
      if (shadow_row && x + X + 2 < m_nWidth) {
        uint32_t& s = m_lpBits[size_t(y + Y + 2) * m_nWidth + (x + X + 2)];
        s = textstyle::BlendCoverage(s, k2, c[X]);
      }
      uint32_t& p = m_lpBits[size_t(y + Y) * m_nWidth + (x + X)];
      p = textstyle::BlendCoverage(p, k, c[X]);
    }
  }
  return 1;
}

int CGDIGraphic::TextOutSmoothOutline(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                                      uint32_t crColor, uint32_t crColor2) {
  if (!lpszText || !m_lpBits) return 0;
  const int f = EvenSize(nSize);
  const int W = BoxWidth(f, std::strlen(lpszText));
  if (W < 0) return 0;
  if (W == 0) return 1;
  const int BW = W + 4, BH = f + 4;
  CGDIDib body, outline;
  if (!body.Create(4 * BW, 4 * BH, 1, 0) || !outline.Create(4 * BW, 4 * BH, 1, 0)) return 0;
  const uint32_t white = gfx::Rgb(255, 255, 255);
  if (!body.TextOutOutline(4, 4, lpszText, 4 * nSize, 1, white, m_szFace) ||
      !outline.TextOutOutline(4, 4, lpszText, 4 * nSize, 8, white, m_szFace))
    return 0;
  std::vector<uint8_t> cb, co;
  Coverage(body, BW, BH, cb);
  Coverage(outline, BW, BH, co);
  // The main game's box sits one pixel further up and left.
  const int d = krs::IsExtendedEdition() ? 1 : 0;
  const int bx = x - 2 + d, by = y - 2 + d;
  const uint32_t k = PixelOf(crColor), k2 = PixelOf(crColor2);
  const int x0 = std::max(0, -bx), y0 = std::max(0, -by);
  const int x1 = std::min(BW, m_nWidth - bx), y1 = std::min(BH, m_nHeight - by);
  for (int Y = y0; Y < y1; ++Y) {
    uint32_t* row = m_lpBits + size_t(by + Y) * m_nWidth + bx;
    const uint8_t* pb = cb.data() + size_t(Y) * BW;
    const uint8_t* po = co.data() + size_t(Y) * BW;
    for (int X = x0; X < x1; ++X) {
      uint32_t p = textstyle::BlendCoverage(row[X], k2, po[X]);
      row[X] = textstyle::BlendCoverage(p, k, pb[X]);
    }
  }
  return 1;
}
