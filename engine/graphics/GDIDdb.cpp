// Display-format bitmaps (extended edition).
#include "engine/graphics/GDIDdb.h"

namespace gfx = platform::gfx;

CGDIDdb::CGDIDdb()
    : m_hBitmap(nullptr), m_hOldBitmap(nullptr), m_hDC(nullptr), m_nWidth(-1), m_nHeight(-1),
      m_nDepth(0), m_rcRect{0, 0, 0, 0} {}

CGDIDdb::~CGDIDdb() { Release(); }

int CGDIDdb::Create(int32_t nWidth, int32_t nHeight) {
  // Lets one object be created again without leaking its earlier bitmap.
  Release();
  m_hBitmap = gfx::CreateCompatibleBitmap(nWidth, nHeight);
  if (!m_hBitmap) return 0;
  m_hDC = gfx::CreateMemoryDC();
  if (!m_hDC) {
    // Copes with the half-built state: there is no context yet, so just the bitmap is deleted.
    Release();
    return 0;
  }
  m_hOldBitmap = gfx::SelectBitmap(m_hDC, m_hBitmap);
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_nDepth = gfx::ScreenBitsPerPixel();
  m_rcRect = {0, 0, nWidth - 1, nHeight - 1};
  return 1;  // the bitmap comes zeroed: black
}

void CGDIDdb::Release() {
  if (m_hDC) {
    // As in GDI, a bitmap should not be deleted while selected into a context, so the original one
    // goes back first.
    if (m_hOldBitmap) gfx::SelectBitmap(m_hDC, m_hOldBitmap);
    gfx::DeleteDC(m_hDC);
  }
  if (m_hBitmap) gfx::DeleteBitmap(m_hBitmap);
  m_hBitmap = nullptr;
  m_hOldBitmap = nullptr;
  m_hDC = nullptr;
  m_nWidth = m_nHeight = -1;
  m_nDepth = 0;
  m_rcRect = {0, 0, 0, 0};
}

// Both corners belong to the rectangle, hence the + 1: l = 0 and r = 31 copy 32 columns. A null
// source gives 0.
int CGDIDdb::BitBlt(int32_t x, int32_t y, CGDIDdb* lpSrc, int32_t l, int32_t t, int32_t r, int32_t b,
                    uint32_t dwRop) {
  if (!lpSrc) return 0;
  // The platform blit clips to both surfaces, so an out-of-range cell reads nothing.
  return gfx::BitBlt(m_hDC, x, y, r - l + 1, b - t + 1, lpSrc->m_hDC, l, t, dwRop);
}

int CGDIDdb::Fill(int32_t nRed, int32_t nGreen, int32_t nBlue) {
  if (!m_hDC) return 0;
  // This rectangle excludes its right and bottom edges, so it takes the full size and not
  // m_rcRect.
  return gfx::FillRect(m_hDC, gfx::Rect{0, 0, m_nWidth, m_nHeight}, gfx::Rgb(nRed, nGreen, nBlue));
}
