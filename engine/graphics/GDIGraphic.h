// The engine's picture: 32-bit pixels 0x00RRGGBB top-down without padding, an
// optional alpha plane (one byte per pixel, 255 opaque), a memory device context,
// a font face and six text styles. Copied only by blitting.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"

class CGDIGraphic {
 public:
  // One text style: (x, y, text, size, colour, second colour) -> 1/0. Colours are
  // 0x00BBGGRR values (platform::gfx::Rgb).
  using TextOutFunc = int (CGDIGraphic::*)(int32_t x, int32_t y, const char* lpszText,
                                           int32_t nSize, uint32_t crColor, uint32_t crColor2);
  static constexpr int kTextStyles = 6;

  CGDIGraphic();
  ~CGDIGraphic();
  CGDIGraphic(const CGDIGraphic&) = delete;
  CGDIGraphic& operator=(const CGDIGraphic&) = delete;

  int Create(int32_t nWidth, int32_t nHeight);
  void Release();
  int CreateAlpha();
  int ReleaseAlpha();
  int Load(const char* lpszName);
  int SaveBMP(const char* lpszPath);

  // Every blit: destination x, y; source; source rectangle left, top, right,
  // bottom (inclusive); one extra value. Clipped to this picture and to the source.
  int Blt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r, int32_t b,
          uint32_t dwRop);
  int BitBlt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r, int32_t b,
             uint32_t dwRop);
  int AlphaBlt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r,
               int32_t b, uint32_t dwUnused = 0);
  int AlphaBltOpacity(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r,
                      int32_t b, int32_t nOpacity);
  int AddBlt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r, int32_t b,
             int32_t nIntensity);
  int DarkenRect(int32_t l, int32_t t, int32_t r, int32_t b);
  int Darken();
  int Fill(int32_t nRed, int32_t nGreen, int32_t nBlue);
  int Sepia();

  // The six text styles, in table order.
  int TextOutNormal(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
                    uint32_t crColor2);
  int TextOutShadow(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
                    uint32_t crColor2);
  int TextOutSmooth(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
                    uint32_t crColor2);
  int TextOutSmoothShadow(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                          uint32_t crColor, uint32_t crColor2);
  int TextOutOutline(int32_t x, int32_t y, const char* lpszText, int32_t nSize, uint32_t crColor,
                     uint32_t crColor2);
  int TextOutSmoothOutline(int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                           uint32_t crColor, uint32_t crColor2);
  // Calls style nStyle (taken modulo 6) of m_lpfnTextOut.
  int TextOutStyle(int32_t nStyle, int32_t x, int32_t y, const char* lpszText, int32_t nSize,
                   uint32_t crColor, uint32_t crColor2);

  // The face name every picture starts with ("ＭＳ ゴシック" in CP932).
  static const char* DefaultFace();

  platform::gfx::Bitmap* m_hBitmap;
  platform::gfx::Bitmap* m_hOldBitmap;
  platform::gfx::DeviceContext* m_hDC;
  uint32_t* m_lpBits;
  uint8_t* m_lpAlpha;
  int32_t m_nWidth;
  int32_t m_nHeight;
  platform::gfx::Rect m_rcSrc;  // inclusive: (0, 0, width - 1, height - 1)
  char m_szFace[80];
  TextOutFunc m_lpfnTextOut[kTextStyles];

 private:
  // Clips a blit against this picture and the source; false when nothing is left.
  bool ClipBlt(int32_t& x, int32_t& y, const CGDIGraphic* lpSrc, int32_t& l, int32_t& t,
               int32_t& r, int32_t& b) const;
  void ResetMembers();
};

// Colour values as the text styles take them.
using platform::gfx::Rgb;
