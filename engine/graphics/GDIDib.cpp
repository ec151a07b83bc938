// Device-independent bitmaps of every common depth; text on them for the smoothed styles.
#include "engine/graphics/GDIDib.h"

#include <cstring>
#include <vector>

#include "engine/graphics/TextStyles.h"

namespace gfx = platform::gfx;

namespace {

// Builds the colour table as 0x00RRGGBB entries; 16, 24 and 32 bits get an empty one, since their
// pixels hold the colour itself. Entry 0 is black in each table, which lets Create blacken a
// bitmap with zero bytes.
std::vector<uint32_t> Palette(int bits, bool grey) {
  std::vector<uint32_t> p;
  if (bits == 1) return {0x000000, 0xFFFFFF};
  if (bits == 4) {
    if (grey) {
      // 17 * 15 is 255, so the 16 greys run evenly from black to white.
      for (uint32_t i = 0; i < 16; ++i) p.push_back((17 * i) * 0x010101);
      return p;
    }
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  }
  if (bits == 8) {
    if (grey) {
      for (uint32_t i = 0; i < 256; ++i) p.push_back(i * 0x010101);
      return p;
    }
    // Ten fixed colours at each end around a 6x6x6 cube, the rest grey.
    const std::vector<uint32_t> low = Palette(4, false);
    for (int i = 0; i < 10; ++i) p.push_back(low[size_t(i)]);
    // The parts add up to 256 entries: 10 fixed, 216 from the cube, 20 greys from 0 to 228 in
    // steps of 12, and the last 10 fixed.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
    while (p.size() < 246) p.push_back(uint32_t((p.size() - 226) * 12) * 0x010101);
    for (int i = 6; i < 16; ++i) p.push_back(low[size_t(i)]);
    return p;
  }
  return p;
}

}  // namespace

CGDIDib::CGDIDib()
    : m_hBitmap(nullptr), m_hOldBitmap(nullptr), m_hDC(nullptr), m_lpBits(nullptr), m_nWidth(-1),
      m_nHeight(-1), m_rcRect{0, 0, 0, 0} {}

CGDIDib::~CGDIDib() { Release(); }

int CGDIDib::Create(int32_t nWidth, int32_t nHeight, int32_t nBits, int32_t bGrey) {
  // An unsupported depth returns before Release and keeps the current bitmap, while a bad size
  // below has already dropped it.
  if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 16 && nBits != 24 && nBits != 32) return 0;
  Release();
  if (nWidth <= 0 || nHeight <= 0 || nWidth > (1 << 24)) return 0;
  // Whole 32-bit words per row.
  int32_t per_word = nBits == 1 ? 32 : nBits == 4 ? 8 : nBits == 8 ? 4 : nBits == 16 ? 2 : nBits == 24 ? 4 : 1;
  // Rounds up to a multiple of per_word pixels: width 10 becomes 32 at 1 bit and 12 at 24 bits,
  // where four pixels fill three words. m_nWidth then holds the rounded width, not the requested
  // one.
  int32_t w = (nWidth + per_word - 1) / per_word * per_word;
  m_hBitmap = gfx::CreateDIBSection(w, nHeight, nBits, Palette(nBits, bGrey != 0), &m_lpBits);
  if (!m_hBitmap) {
    Release();
    return 0;
  }
  m_hDC = gfx::CreateMemoryDC();
  if (!m_hDC) {
    Release();
    return 0;
  }
  m_hOldBitmap = gfx::SelectBitmap(m_hDC, m_hBitmap);
  m_nWidth = w;
  m_nHeight = nHeight;
  m_rcRect = {0, 0, w - 1, nHeight - 1};
  std::memset(m_lpBits, 0, size_t(Stride()) * size_t(nHeight));
  return 1;
}

void CGDIDib::Release() {
  if (m_hDC) {
    // Our bitmap has to leave the context before it can be deleted.
    if (m_hOldBitmap) gfx::SelectBitmap(m_hDC, m_hOldBitmap);
    gfx::DeleteDC(m_hDC);
  }
  if (m_hBitmap) gfx::DeleteBitmap(m_hBitmap);
  m_hBitmap = nullptr;
  m_hOldBitmap = nullptr;
  m_hDC = nullptr;
  m_lpBits = nullptr;
  m_nWidth = m_nHeight = -1;
  m_rcRect = {0, 0, 0, 0};
}

int32_t CGDIDib::Stride() const { return gfx::BitmapStride(m_hBitmap); }

int CGDIDib::Fill(int32_t nRed, int32_t nGreen, int32_t nBlue) {
  if (!m_hDC) return 0;
  return gfx::FillRect(m_hDC, gfx::Rect{0, 0, m_nWidth, m_nHeight}, gfx::Rgb(nRed, nGreen, nBlue));
}

int CGDIDib::DrawText(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
                      const char* lpszFace, const int32_t (*offsets)[2], int nOffsets) {
  if (!m_hDC || !lpszText) return 0;
  gfx::Font* font = gfx::CreateFont(textstyle::MakeFontSpec(nSize, lpszFace));
  if (!font) return 0;
  gfx::Font* old = gfx::SelectFont(m_hDC, font);
  // Transparent mode keeps the overlapping copies of an outline from wiping each other out with
  // background boxes.
  gfx::SetBkMode(m_hDC, gfx::BkMode::Transparent);
  gfx::SetTextColor(m_hDC, crColor);
  const int len = int(std::strlen(lpszText));
  int ok = 1;
  // A copy that returns 0 makes the whole result 0, but the remaining ones are still drawn.
  for (int i = 0; i < nOffsets; ++i)
    ok &= gfx::TextOut(m_hDC, x + offsets[i][0], y + offsets[i][1], lpszText, len);
  // The old font goes back first, since a font must not be deleted while selected.
  gfx::SelectFont(m_hDC, old);
  gfx::DeleteFont(font);
  return ok;
}

int CGDIDib::TextOut(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
                     const char* lpszFace) {
  static const int32_t off[1][2] = {{0, 0}};
  return DrawText(x, y, lpszText, nSize, crColor, lpszFace, off, 1);
}

int CGDIDib::TextOutOutline(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                            int32_t nOffset, uint32_t crColor, const char* lpszFace) {
  int32_t a = nOffset;
  // Room for the largest case: 4 straight, 4 diagonal and 8 in-between positions.
  int32_t off[16][2];
  int n = 0;
  auto add = [&](int32_t dx, int32_t dy) { off[n][0] = dx; off[n][1] = dy; ++n; };
  add(0, -a); add(0, a); add(-a, 0); add(a, 0);
  if (a > 1) { add(-a, -a); add(a, -a); add(-a, a); add(a, a); }
  if (a > 4) {
    // The four diagonals above are already drawn at the unlimited offset.
    a = a > 8 ? 8 : a;
    // For nOffset 10 the first eight copies sit at 10, then a is 8 and h is 4, adding points such
    // as (4, -8) and (8, -4) that fill the gaps between the straight and diagonal ones.
    const int32_t h = a >> 1;
    add(h, -a); add(a, -h); add(-a, -h); add(-h, -a);
    add(a, h); add(h, a); add(-h, a); add(-a, h);
  }
  return DrawText(x, y, lpszText, nSize, crColor, lpszFace, off, n);
}
