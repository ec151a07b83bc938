// Writes a picture as a 24-bit bottom-up BMP file (the gift-wallpaper export).
#pragma once

class CGDIGraphic;

class CGraphicSaver {
 public:
  // path is an engine path (CP936 bytes, backslashes). 1 on success.
  int GDISaveBMP(const char* lpszPath, CGDIGraphic* lpGraphic);
};

CGraphicSaver& GetGraphicSaver();
