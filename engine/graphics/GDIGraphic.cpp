// The picture object: creation, blits, blends, darkening, fills and sepia.
#include "engine/graphics/GDIGraphic.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/codepage.h"

#include "engine/graphics/GDIGraphicKernels.h"
#include "engine/graphics/GDISaveBMP.h"

namespace gfx = platform::gfx;

namespace {

// Sepia curves. Red and blue follow closed rules; green is a fixed table.
struct SepiaCurves {
  // One output level per channel for each brightness from 0 to 255.
  uint8_t r[256], g[256], b[256];
  SepiaCurves() {
    static const uint8_t kGreen[256] = {
        0,   1,   3,   3,   5,   6,   8,   8,   10,  11,  12,  14,  14,  16,  17,  19,
        19,  21,  22,  23,  24,  25,  27,  28,  29,  30,  32,  33,  34,  35,  36,  38,
        39,  40,  41,  43,  43,  45,  46,  48,  49,  49,  51,  52,  54,  54,  56,  57,
        59,  60,  60,  62,  63,  64,  65,  67,  68,  69,  70,  71,  73,  74,  75,  76,
        78,  79,  80,  81,  83,  84,  84,  86,  87,  89,  89,  91,  92,  94,  94,  95,
        97,  98,  100, 100, 102, 103, 104, 105, 106, 108, 109, 110, 111, 113, 114, 115,
        116, 118, 119, 120, 121, 122, 124, 124, 126, 127, 129, 129, 130, 132, 133, 135,
        135, 137, 138, 140, 140, 142, 143, 144, 145, 146, 148, 149, 150, 151, 153, 154,
        155, 156, 156, 157, 158, 159, 159, 160, 161, 162, 163, 163, 165, 165, 166, 166,
        168, 168, 169, 169, 170, 172, 172, 173, 173, 175, 175, 176, 177, 178, 179, 179,
        180, 181, 182, 182, 183, 184, 185, 185, 186, 187, 188, 189, 189, 191, 191, 192,
        192, 193, 195, 195, 196, 196, 198, 198, 199, 199, 201, 202, 202, 203, 204, 205,
        205, 206, 207, 208, 208, 209, 210, 211, 212, 212, 213, 214, 215, 215, 217, 218,
        218, 219, 219, 221, 221, 222, 222, 224, 225, 225, 226, 226, 228, 228, 229, 230,
        231, 231, 232, 233, 234, 235, 235, 236, 237, 238, 238, 239, 240, 241, 242, 242,
        244, 244, 245, 245, 247, 247, 248, 249, 249, 251, 251, 252, 252, 254, 254, 255};
    // The two halves of each computed curve join without a jump: red gives 184 at 127 and 185 at
    // 128, blue 70 and 71. Both end at exactly 255, so the narrowing to a byte never wraps.
    for (int i = 0; i < 256; ++i) {
      // round(n / 127) with halves up is (2n + 127) / 254; the ceiling is (n + 126) / 127.
      r[i] = uint8_t(i < 128 ? (368 * i + 127) / 254 : 185 + (140 * (i - 128) + 127) / 254);
      b[i] = uint8_t(i < 128 ? (70 * i + 126) / 127 : 71 + (184 * (i - 128) + 126) / 127);
      g[i] = kGreen[i];
    }
  }
};

}  // namespace

const char* CGDIGraphic::DefaultFace() {
  // Converted once, on first use; being static, the string keeps the returned pointer valid for
  // later callers.
  static const std::string face = platform::FromUtf8("ＭＳ ゴシック", platform::CodePage::CP932);
  return face.c_str();
}

CGDIGraphic::CGDIGraphic() {
  m_hBitmap = nullptr;
  m_hOldBitmap = nullptr;
  m_hDC = nullptr;
  m_lpAlpha = nullptr;
  ResetMembers();
  // The position in this table is the style number callers pass to TextOutStyle, so reordering the
  // entries would change the look of existing text.
  m_lpfnTextOut[0] = &CGDIGraphic::TextOutNormal;
  m_lpfnTextOut[1] = &CGDIGraphic::TextOutShadow;
  m_lpfnTextOut[2] = &CGDIGraphic::TextOutSmooth;
  m_lpfnTextOut[3] = &CGDIGraphic::TextOutSmoothShadow;
  m_lpfnTextOut[4] = &CGDIGraphic::TextOutOutline;
  m_lpfnTextOut[5] = &CGDIGraphic::TextOutSmoothOutline;
}

CGDIGraphic::~CGDIGraphic() { Release(); }

// Forgets the handles without freeing anything, so whatever is owned must be released beforehand.
// The zero rectangle left here would read as one pixel because its corners are inclusive; test
// m_lpBits to tell whether there is a picture.
void CGDIGraphic::ResetMembers() {
  m_hBitmap = nullptr;
  m_hOldBitmap = nullptr;
  m_hDC = nullptr;
  m_lpBits = nullptr;
  m_lpAlpha = nullptr;
  m_nWidth = -1;
  m_nHeight = -1;
  m_rcSrc = {0, 0, 0, 0};
  std::memset(m_szFace, 0, sizeof m_szFace);
  // strncpy adds no terminator when the name fills the space; the cleared buffer and the byte held
  // back guarantee one.
  std::strncpy(m_szFace, DefaultFace(), sizeof m_szFace - 1);
}

int CGDIGraphic::Create(int32_t nWidth, int32_t nHeight) {
  Release();
  void* bits = nullptr;
  // At 32 bits a row is always a whole number of 32-bit words, so rows carry no padding and pixel
  // (x, y) sits at y * width + x. The row loops here rely on that.
  m_hBitmap = gfx::CreateDIBSection(nWidth, nHeight, 32, {}, &bits);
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
  m_lpBits = static_cast<uint32_t*>(bits);
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_rcSrc = {0, 0, nWidth - 1, nHeight - 1};
  return 1;  // the section comes zeroed (black)
}

void CGDIGraphic::Release() {
  if (m_hDC) {
    // The original bitmap is selected back before ours is deleted. m_lpBits points into the
    // bitmap's own memory and goes with it, so it is not freed separately.
    if (m_hOldBitmap) gfx::SelectBitmap(m_hDC, m_hOldBitmap);
    if (m_hBitmap) gfx::DeleteBitmap(m_hBitmap);
    gfx::DeleteDC(m_hDC);
  } else if (m_hBitmap) {
    // Reached when the bitmap was made but its context was not.
    gfx::DeleteBitmap(m_hBitmap);
  }
  delete[] m_lpAlpha;
  ResetMembers();
}

int CGDIGraphic::CreateAlpha() {
  // An existing plane is kept, so 0 can also mean that the picture already had one.
  if (!m_hBitmap || m_lpAlpha) return 0;
  size_t n = size_t(m_nWidth) * size_t(m_nHeight);
  m_lpAlpha = new (std::nothrow) uint8_t[n];
  if (!m_lpAlpha) return 0;
  // Starts fully opaque, so adding the plane does not hide any pixels.
  std::memset(m_lpAlpha, 255, n);
  return 1;
}

int CGDIGraphic::ReleaseAlpha() {
  // Once the plane is gone, Blt copies the picture as opaque.
  if (!m_lpAlpha) return 0;
  delete[] m_lpAlpha;
  m_lpAlpha = nullptr;
  return 1;
}

int CGDIGraphic::SaveBMP(const char* lpszPath) { return GetGraphicSaver().GDISaveBMP(lpszPath, this); }

// Source and destination are trimmed together so that each remaining pixel keeps its place. The
// arguments are written back only on success.
bool CGDIGraphic::ClipBlt(int32_t& x, int32_t& y, const CGDIGraphic* lpSrc, int32_t& l, int32_t& t,
                          int32_t& r, int32_t& b) const {
  if (!lpSrc || !lpSrc->m_lpBits || !m_lpBits) return false;
  // Work in 64 bits, so that extreme coordinates cannot overflow in the sums below.
  int64_t L = l, T = t, R = r, B = b, X = x, Y = y;
  if (R - L + 1 <= 0 || B - T + 1 <= 0) return false;
  // The source picture bounds the rectangle too, so no read leaves its pixels.
  if (L < 0) { X -= L; L = 0; }
  // Rows cut from the source move the destination by the same amount: T = -3 and Y = 10 become T =
  // 0 and Y = 13.
  if (T < 0) { Y -= T; T = 0; }
  R = std::min<int64_t>(R, lpSrc->m_nWidth - 1);
  B = std::min<int64_t>(B, lpSrc->m_nHeight - 1);
  // Then the destination.
  if (X < 0) { L -= X; X = 0; }
  // The reverse case: Y = -4 hides the first four rows, so reading starts at T + 4.
  if (Y < 0) { T -= Y; Y = 0; }
  // Limits the right edge to the room left: width 100, X = 90 and L = 0 allow R = 9, ten columns.
  R = std::min<int64_t>(R, L + (m_nWidth - X) - 1);
  B = std::min<int64_t>(B, T + (m_nHeight - Y) - 1);
  // The steps above can push the left edge past the right one, or leave the start beyond this
  // picture; then nothing is visible.
  if (R < L || B < T || X >= m_nWidth || Y >= m_nHeight) return false;
  x = int32_t(X); y = int32_t(Y); l = int32_t(L); t = int32_t(T); r = int32_t(R); b = int32_t(B);
  return true;
}

int CGDIGraphic::Blt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r,
                     int32_t b, uint32_t dwRop) {
  if (!lpSrc || !lpSrc->m_lpBits) return 0;
  // The alpha path ignores dwRop, so a raster operation takes effect only for sources without a
  // plane.
  if (lpSrc->m_lpAlpha) return AlphaBlt(x, y, lpSrc, l, t, r, b, dwRop);
  // Values up to 256 are not taken as raster operations and become a plain copy, so a caller may
  // pass 0.
  return BitBlt(x, y, lpSrc, l, t, r, b, dwRop <= 256 ? uint32_t(gfx::kRopCopy) : dwRop);
}

int CGDIGraphic::BitBlt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r,
                        int32_t b, uint32_t dwRop) {
  if (!ClipBlt(x, y, lpSrc, l, t, r, b)) return 0;
  return gfx::BitBlt(m_hDC, x, y, r - l + 1, b - t + 1, lpSrc->m_hDC, l, t, dwRop);
}

namespace {

// Runs a row kernel over the clipped rectangle.
template <typename Kernel>
void ForRows(CGDIGraphic& dst, const CGDIGraphic& src, int32_t x, int32_t y, int32_t l, int32_t t,
             int32_t r, int32_t b, Kernel kernel) {
  // Nothing is checked from here on, so the rectangle must already have been through ClipBlt.
  const int w = r - l + 1, h = b - t + 1;
  for (int row = 0; row < h; ++row) {
    // One offset serves both pixels and alpha, which share the same layout: width 64, t = 2 and l
    // = 5 start at 133.
    const size_t so = size_t(t + row) * src.m_nWidth + l;
    kernel(dst.m_lpBits + size_t(y + row) * dst.m_nWidth + x, src.m_lpBits + so,
           src.m_lpAlpha ? src.m_lpAlpha + so : nullptr, w);
  }
}

}  // namespace

int CGDIGraphic::AlphaBlt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r,
                          int32_t b, uint32_t) {
  // A source without a plane is refused, not drawn as opaque; Blt is the call that chooses between
  // the two.
  if (!lpSrc || !lpSrc->m_lpAlpha) return 0;
  if (!ClipBlt(x, y, lpSrc, l, t, r, b)) return 0;
  ForRows(*this, *lpSrc, x, y, l, t, r, b,
          [](uint32_t* d, const uint32_t* s, const uint8_t* a, int n) { gdikernel::AlphaRow(d, s, a, n); });
  return 1;
}

int CGDIGraphic::AlphaBltOpacity(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t,
                                 int32_t r, int32_t b, int32_t nOpacity) {
  if (!lpSrc || !lpSrc->m_lpAlpha || nOpacity <= 0) return 0;
  if (!ClipBlt(x, y, lpSrc, l, t, r, b)) return 0;
  // Shifts the range so that full opacity is 256: 128 becomes 129, and 255 or more becomes 256.
  const uint32_t o = nOpacity < 255 ? uint32_t(nOpacity) + 1 : 256;
  // At full opacity t = a + 1: exactly the plain alpha blend.
  ForRows(*this, *lpSrc, x, y, l, t, r, b, [o](uint32_t* d, const uint32_t* s, const uint8_t* a, int n) {
    if (o == 256) gdikernel::AlphaRow(d, s, a, n);
    else gdikernel::OpacityRow(d, s, a, n, o);
  });
  return 1;
}

int CGDIGraphic::AddBlt(int32_t x, int32_t y, CGDIGraphic* lpSrc, int32_t l, int32_t t, int32_t r,
                        int32_t b, int32_t nIntensity) {
  if (nIntensity <= 0) return 0;
  if (!ClipBlt(x, y, lpSrc, l, t, r, b)) return 0;
  // The same scale as for opacity: intensities from 1 to 255 become 2 to 256, and larger ones are
  // capped.
  const uint32_t k = uint32_t(std::min(nIntensity, 255)) + 1;
  ForRows(*this, *lpSrc, x, y, l, t, r, b,
          [k](uint32_t* d, const uint32_t* s, const uint8_t*, int n) { gdikernel::AddRow(d, s, n, k); });
  return 1;
}

int CGDIGraphic::DarkenRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Unlike the blits, this does not clip: a rectangle that reaches outside the picture is refused
  // whole.
  if (!m_lpBits || r < l || b < t || l < 0 || t < 0 || r >= m_nWidth || b >= m_nHeight) return 0;
  for (int32_t row = t; row <= b; ++row) {
    gdikernel::DarkenRow(m_lpBits + size_t(row) * m_nWidth + l, size_t(r - l + 1));
  }
  return 1;
}

int CGDIGraphic::Darken() {
  if (!m_lpBits) return 1;
  // Without row padding the whole picture can be handled as one long row.
  gdikernel::DarkenRow(m_lpBits, size_t(m_nWidth) * size_t(m_nHeight));
  return 1;
}

int CGDIGraphic::Fill(int32_t nRed, int32_t nGreen, int32_t nBlue) {
  if (!m_hDC) return 0;
  // Only colours are filled; an alpha plane keeps its values.
  return gfx::FillRect(m_hDC, gfx::Rect{0, 0, m_nWidth, m_nHeight}, gfx::Rgb(nRed, nGreen, nBlue));
}

int CGDIGraphic::Sepia() {
  // Built on the first call and shared by all pictures afterwards.
  static const SepiaCurves curves;
  if (!m_lpBits) return 1;
  const size_t n = size_t(m_nWidth) * size_t(m_nHeight);
  for (size_t i = 0; i < n; ++i) {
    uint32_t p = m_lpBits[i];
    // The weights add up to 1000, so white gives exactly 255 and the index stays inside the
    // tables. Pure red gives 299 * 255 / 1000 = 76, which the curves turn into red 110 and blue
    // 42.
    uint32_t L = (299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000;
    m_lpBits[i] = (uint32_t(curves.r[L]) << 16) | (uint32_t(curves.g[L]) << 8) | curves.b[L];
  }
  return 1;
}

int CGDIGraphic::TextOutStyle(int32_t nStyle, int32_t x, int32_t y, const char* lpszText,
                              int32_t nSize, uint32_t crColor, uint32_t crColor2) {
  // In C++ the remainder keeps the sign, so adding the count once more brings negative styles into
  // range: -1 becomes 5, and 7 becomes 1.
  int s = ((nStyle % kTextStyles) + kTextStyles) % kTextStyles;
  return (this->*m_lpfnTextOut[s])(x, y, lpszText, nSize, crColor, crColor2);
}
