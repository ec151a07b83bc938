// Sprite sheets with a separate mask, drawn AND-then-OR.
#include "engine/graphics/GDIMaskSprite.h"

#include "engine/graphics/GDIGraphic.h"

namespace gfx = platform::gfx;

namespace {

// Copies a picture into a display-format surface of its size.
bool CopyInto(CGDIDdb& ddb, CGDIGraphic& pic) {
  if (!ddb.Create(pic.m_nWidth, pic.m_nHeight)) return false;
  gfx::BitBlt(ddb.m_hDC, 0, 0, pic.m_nWidth, pic.m_nHeight, pic.m_hDC, 0, 0, gfx::kRopCopy);
  return true;
}

}  // namespace

CGDIMaskSprite::CGDIMaskSprite() : m_nCellWidth(0), m_nCellHeight(0) {}

CGDIMaskSprite::~CGDIMaskSprite() { Release(); }

// Release drops both sheets and zeroes the cell size, so call this before Load, and set the size
// again after any Release.
void CGDIMaskSprite::SetCellSize(int32_t nCellWidth, int32_t nCellHeight) {
  Release();
  m_nCellWidth = nCellWidth;
  m_nCellHeight = nCellHeight;
}

void CGDIMaskSprite::Load(const char* lpszImage, const char* lpszMask) {
  CGDIGraphic pic;
  if (!pic.Load(lpszImage)) return;
  if (!CopyInto(m_Image, pic)) return;
  if (!lpszMask) {
    // The picture still has the sheet's size, so blackening it in place yields a mask that matches
    // the sheet cell for cell.
    pic.Fill(0, 0, 0);
  } else if (!pic.Load(lpszMask)) {
    return;
  }
  CopyInto(m_Mask, pic);
}

int CGDIMaskSprite::DrawCell(CGDIDdb* lpDest, int32_t x, int32_t y, int32_t nColumn, int32_t nRow) {
  return DrawCellRect(lpDest, x, y, nColumn, nRow, 0, 0, m_nCellWidth, m_nCellHeight);
}

int CGDIMaskSprite::DrawCellRect(CGDIDdb* lpDest, int32_t x, int32_t y, int32_t nColumn, int32_t nRow,
                                 int32_t nOffsetX, int32_t nOffsetY, int32_t nWidth, int32_t nHeight) {
  if (!lpDest || nWidth <= 0 || nHeight <= 0) return 0;
  const int32_t l = nColumn * m_nCellWidth + nOffsetX, t = nRow * m_nCellHeight + nOffsetY;
  const int32_t r = l + nWidth - 1, b = t + nHeight - 1;
  // Column 2, row 1 of 32 by 48 cells without offset gives the inclusive rectangle (64, 48) to
  // (95, 95). Black mask pixels clear the destination for the OR to fill; white ones keep it,
  // provided the image is black there. Swapping the passes would erase the image.
  int ok = lpDest->BitBlt(x, y, &m_Mask, l, t, r, b, gfx::kRopAnd);
  return lpDest->BitBlt(x, y, &m_Image, l, t, r, b, gfx::kRopOr) & ok;
}

void CGDIMaskSprite::Release() {
  m_Image.Release();
  m_Mask.Release();
  m_nCellWidth = 0;
  m_nCellHeight = 0;
}
