// 24-bit BMP writer for pictures.
#include "engine/graphics/GDISaveBMP.h"

#include <cstring>
#include <vector>

#include "engine/graphics/GDIGraphic.h"
#include "platform/files.h"

namespace {

void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }

}  // namespace

CGraphicSaver& GetGraphicSaver() {
  static CGraphicSaver saver;
  return saver;
}

int CGraphicSaver::GDISaveBMP(const char* lpszPath, CGDIGraphic* lpGraphic) {
  if (!lpszPath || !lpGraphic || !lpGraphic->m_lpBits) return 0;
  const uint32_t w = uint32_t(lpGraphic->m_nWidth), h = uint32_t(lpGraphic->m_nHeight);
  const uint32_t row = (w * 3 + 3) & ~3u;
  // The whole file is built first and replaces any old one atomically, so a full
  // disk never leaves a half-written wallpaper behind.
  std::vector<uint8_t> file(54 + size_t(h) * row, 0);
  uint8_t* head = file.data();
  head[0] = 'B';
  head[1] = 'M';
  Put32(head + 2, uint32_t(file.size()));
  Put32(head + 10, 54);
  Put32(head + 14, 40);
  Put32(head + 18, w);
  Put32(head + 22, h);
  Put16(head + 26, 1);
  Put16(head + 28, 24);
  uint8_t* out = file.data() + 54;
  for (uint32_t y = h; y-- > 0; out += row) {
    const uint32_t* src = lpGraphic->m_lpBits + size_t(y) * w;
    for (uint32_t x = 0; x < w; ++x) {
      out[x * 3] = uint8_t(src[x]);
      out[x * 3 + 1] = uint8_t(src[x] >> 8);
      out[x * 3 + 2] = uint8_t(src[x] >> 16);
    }
  }
  return platform::fs::AtomicWriteFile(lpszPath, file.data(), file.size()) ? 1 : 0;
}
