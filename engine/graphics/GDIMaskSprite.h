// A sheet of equal cells with a separate mask, drawn with the two-pass mask
// technique (AND the mask, OR the image) onto a display-format surface.
#pragma once
#include <cstdint>

#include "engine/graphics/GDIDdb.h"

class CGDIMaskSprite {
 public:
  CGDIMaskSprite();
  ~CGDIMaskSprite();

  void SetCellSize(int32_t nCellWidth, int32_t nCellHeight);
  // Loads the sheet and its mask (nullptr: an all-black mask, opaque cells).
  void Load(const char* lpszImage, const char* lpszMask);
  int DrawCell(CGDIDdb* lpDest, int32_t x, int32_t y, int32_t nColumn, int32_t nRow);
  int DrawCellRect(CGDIDdb* lpDest, int32_t x, int32_t y, int32_t nColumn, int32_t nRow,
                   int32_t nOffsetX, int32_t nOffsetY, int32_t nWidth, int32_t nHeight);
  void Release();

  CGDIDdb m_Image;
  CGDIDdb m_Mask;
  int32_t m_nCellWidth;
  int32_t m_nCellHeight;
};
