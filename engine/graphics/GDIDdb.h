// A bitmap in the display's own format (extended edition): the screen manager's
// screen-size surface and the mini-game's drawing target.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"

class CGDIDdb {
 public:
  CGDIDdb();
  ~CGDIDdb();
  CGDIDdb(const CGDIDdb&) = delete;
  CGDIDdb& operator=(const CGDIDdb&) = delete;

  int Create(int32_t nWidth, int32_t nHeight);
  void Release();
  // Copies the inclusive rectangle of lpSrc to (x, y) with the raster operation.
  int BitBlt(int32_t x, int32_t y, CGDIDdb* lpSrc, int32_t l, int32_t t, int32_t r, int32_t b,
             uint32_t dwRop);
  int Fill(int32_t nRed, int32_t nGreen, int32_t nBlue);

  platform::gfx::Bitmap* m_hBitmap;
  platform::gfx::Bitmap* m_hOldBitmap;
  platform::gfx::DeviceContext* m_hDC;
  int32_t m_nWidth;
  int32_t m_nHeight;
  int32_t m_nDepth;
  platform::gfx::Rect m_rcRect;  // inclusive
};
