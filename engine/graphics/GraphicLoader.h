// The picture loader: finds a picture in the picture archives (primary first,
// then secondary in the extended edition), sniffs its format (CGF, PNG, BMP,
// JPEG) and decodes it into a picture; also reads wipe maps.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

class CFileCtrlArc;
class CGDIGraphic;

struct GRAPHICINFO {
  int32_t nType;    // 1 CGF, 2 PNG, 3 BMP, 4 JPEG; 0 unknown
  int32_t nWidth;
  int32_t nHeight;
};

enum : int32_t { GRAPHIC_CGF = 1, GRAPHIC_PNG = 2, GRAPHIC_BMP = 3, GRAPHIC_JPEG = 4 };

class CGraphicLoader {
 public:
  CGraphicLoader();
  ~CGraphicLoader();
  CGraphicLoader(const CGraphicLoader&) = delete;
  CGraphicLoader& operator=(const CGraphicLoader&) = delete;

  // The archive readers: 0 primary ("Graphic"), 1 secondary ("Graphic2", extended
  // edition only). Start-up opens them; the loader only reads.
  CFileCtrlArc& Archive(int nIndex);

  int GetGraphicInfo(const char* lpszName, GRAPHICINFO* lpInfo);
  int GDILoad(const char* lpszName, CGDIGraphic* lpGraphic);
  // Reads a wipe map into lpBuffer (nBufferSize bytes) or, with nullptr, into a
  // new buffer of width * height bytes that the caller frees with delete[].
  // nullptr when the map is missing, damaged or does not fit the buffer.
  uint8_t* LoadReplaceMap(const char* lpszName, uint8_t* lpBuffer, uint32_t nBufferSize);

  // Told about every picture load by name (the name asked for, GDILoad's result),
  // for tests; an empty function removes it.
  using LoadObserver = std::function<void(const char* lpszName, int nResult)>;
  void SetLoadObserver(LoadObserver observer) { m_observer = std::move(observer); }

 private:
  // Opens the entry in the first archive that has it; the stream sits at the
  // entry's start and nSize receives its length. nullptr when in no archive.
  FILE* OpenEntry(const char* lpszName, uint32_t* lpSize, CFileCtrlArc** lpArc);
  bool Exists(const char* lpszName);
  int GDILoadPicture(const char* lpszName, CGDIGraphic* lpGraphic);
  void RewindAll();
  int GDILoadCGF(const char* lpszName, CGDIGraphic* lpGraphic);
  int GDILoadPNG(const char* lpszName, CGDIGraphic* lpGraphic);
  int GDILoadBMP(const char* lpszName, CGDIGraphic* lpGraphic);
  int GDILoadJPEG(const char* lpszName, CGDIGraphic* lpGraphic);
  int GDILoadMask(const char* lpszName, CGDIGraphic* lpGraphic);

  std::unique_ptr<CFileCtrlArc> m_lpArc[2];
  // Working memory reused from load to load (packed bytes, decoded planes).
  struct LoadBuffers;
  std::unique_ptr<LoadBuffers> m_lpBuffers;
  LoadObserver m_observer;
};

CGraphicLoader& GetGraphicLoader();
