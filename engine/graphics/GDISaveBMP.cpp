// 24-bit BMP writer for pictures.
#include "engine/graphics/GDISaveBMP.h"

#include <cstdio>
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
  FILE* fp = platform::fs::OpenFile(lpszPath, "wb");
  if (!fp) return 0;
  uint8_t file[14] = {'B', 'M'}, info[40] = {};
  Put32(file + 2, 54 + h * row);
  Put32(file + 10, 54);
  Put32(info + 0, 40);
  Put32(info + 4, w);
  Put32(info + 8, h);
  Put16(info + 12, 1);
  Put16(info + 14, 24);
  if (std::fwrite(file, 1, 14, fp) != 14 || std::fwrite(info, 1, 40, fp) != 40) {
    std::fclose(fp);
    return 0;
  }
  std::vector<uint8_t> buf(row);
  for (uint32_t y = h; y-- > 0;) {
    std::fill(buf.begin(), buf.end(), 0);
    const uint32_t* src = lpGraphic->m_lpBits + size_t(y) * w;
    for (uint32_t x = 0; x < w; ++x) {
      buf[x * 3] = uint8_t(src[x]);
      buf[x * 3 + 1] = uint8_t(src[x] >> 8);
      buf[x * 3 + 2] = uint8_t(src[x] >> 16);
    }
    if (std::fwrite(buf.data(), 1, row, fp) != row) {
      std::fclose(fp);
      return 0;
    }
  }
  return std::fclose(fp) == 0 ? 1 : 0;
}
