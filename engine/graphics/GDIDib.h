// A device-independent bitmap of any common depth; the smoothed text styles use a
// 1-bit one (palette black, white) as their four-times canvas.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"

class CGDIDib {
 public:
  CGDIDib();
  ~CGDIDib();
  CGDIDib(const CGDIDib&) = delete;
  CGDIDib& operator=(const CGDIDib&) = delete;

  // nBits 1, 4, 8, 16, 24 or 32; the width is rounded up to whole 32-bit rows.
  int Create(int32_t nWidth, int32_t nHeight, int32_t nBits, int32_t bGrey);
  void Release();
  int Fill(int32_t nRed, int32_t nGreen, int32_t nBlue);
  // Text in colour crColor (0x00BBGGRR) with the text styles' font rule.
  int TextOut(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
              const char* lpszFace);
  // The text at the neighbours at distance nOffset (never at (x, y) itself).
  int TextOutOutline(int32_t x, int32_t y, const char* lpszText, int32_t nSize, int32_t nOffset,
                     uint32_t crColor, const char* lpszFace);

  int32_t Stride() const;  // bytes per row

  platform::gfx::Bitmap* m_hBitmap;
  platform::gfx::Bitmap* m_hOldBitmap;
  platform::gfx::DeviceContext* m_hDC;
  void* m_lpBits;
  int32_t m_nWidth;
  int32_t m_nHeight;
  platform::gfx::Rect m_rcRect;  // inclusive

 private:
  int DrawText(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
               const char* lpszFace, const int32_t (*offsets)[2], int nOffsets);
};
