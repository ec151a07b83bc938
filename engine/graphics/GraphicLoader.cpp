// The picture loader: archive look-up, format sniffing, and the CGF, PNG, BMP,
// JPEG, mask and wipe-map readers. Every length read from a file is checked
// against the entry before it is used.
#include "engine/graphics/GraphicLoader.h"

#include <png.h>
#include <setjmp.h>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/config/graphics.h"
#include "engine/data/CompressCodec.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/RleDecoder.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GraphicLoaderKernels.h"
#include "platform/codepage.h"
#include "platform/diag.h"

namespace {

// Assembled byte by byte as little-endian, so it works at odd offsets: bytes 80 02 give 0x0280 =
// 640.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, so a top byte of 0x80 or more never reaches the sign bit
// of an int.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
// Signed view for the BMP width and height, so that a negative height shows as negative to SizeOk.
int32_t GetS32(const uint8_t* p) { return int32_t(Get32(p)); }

// Both sides must be at least 1 and at most the configured limit. The loaders call this before
// they multiply the sides into buffer sizes.
bool SizeOk(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= krs::gfxcfg::kMaxPictureSide && h <= krs::gfxcfg::kMaxPictureSide;
}

// Reads of one archive entry, never past its end.
struct Entry {
  // Borrowed from the archive that opened the entry; nothing here closes it.
  FILE* fp = nullptr;
  uint32_t size = 0;
  // Offset from where the stream stood when the entry was opened. It never exceeds size, so size -
  // pos cannot wrap below zero.
  uint32_t pos = 0;

  // All or nothing: a request longer than the remainder fails before the stream is touched.
  // Comparing with size - pos instead of adding n to pos keeps a huge n from overflowing. Zero
  // bytes succeed without reading.
  bool Read(void* buf, size_t n) {
    if (n > size - pos) return false;
    if (n && std::fread(buf, 1, n, fp) != n) return false;
    pos += uint32_t(n);
    return true;
  }
  bool Skip(uint32_t n) {
    if (n > size - pos) return false;
    if (std::fseek(fp, long(n), SEEK_CUR) != 0) return false;
    pos += n;
    return true;
  }
  // Moves relative to the current position, so the entry may begin anywhere in the stream. The
  // difference is negative for a rewind, and the end itself (to == size) is a valid target.
  bool SeekTo(uint32_t to) {
    if (to > size) return false;
    if (std::fseek(fp, long(to) - long(pos), SEEK_CUR) != 0) return false;
    pos = to;
    return true;
  }
  uint32_t Left() const { return size - pos; }
};

// A block of working memory that grows without clearing (every user overwrites what
// it reads back) and is reused by the next load.
struct Scratch {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;

  // Growing discards the old contents and invalidates pointers from earlier calls. On failure it
  // returns null with size 0, so the next call tries again. A request for 0 bytes also gives null
  // while no block is held.
  uint8_t* Get(size_t n) {
    if (n > size) {
      // The old block goes first, so the two are never held at once.
      data.reset();
      size = 0;
      data.reset(new (std::nothrow) uint8_t[n]);
      if (!data) return nullptr;
      size = n;
    }
    return data.get();
  }
  void Trim(size_t keep) {
    if (size > keep) {
      data.reset();
      size = 0;
    }
  }
};

// Both BMP headers.
struct BmpHeaders {
  uint32_t off_bits;
  int32_t width, height;
  uint16_t bit_count;
};

// Consumes exactly 54 bytes, the 14-byte file header and the 40-byte info header. Fields are
// copied unchecked apart from the signature, so callers still have to test the size and the bit
// count.
bool ReadBmpHeaders(Entry& e, BmpHeaders* h) {
  uint8_t b[54];
  if (!e.Read(b, sizeof b) || b[0] != 'B' || b[1] != 'M') return false;
  h->off_bits = Get32(b + 10);
  h->width = GetS32(b + 18);
  h->height = GetS32(b + 22);
  h->bit_count = Get16(b + 28);
  return true;
}

// Pixel rows start at the header's offset when it is sane, else right after the palette.
bool SeekBmpPixels(Entry& e, const BmpHeaders& h, uint32_t plain) {
  // The fallback is 54 for 24-bit files and 54 + 1024 for 8-bit ones. An offset below 54 would
  // point into the headers, and one beyond the entry could not be reached.
  uint32_t to = (h.off_bits >= 54 && h.off_bits <= e.size) ? h.off_bits : plain;
  return e.SeekTo(to);
}

size_t BmpRowSize24(int32_t width) { return size_t(width) * 3 + size_t(width & 3); }

// The header's rows lie inside the entry (a refused size is left to the caller).
bool BmpRowsFit(Entry& e, const BmpHeaders& h, uint32_t plain, size_t row_size) {
  if (!SizeOk(h.width, h.height)) return true;
  const uint32_t from = (h.off_bits >= 54 && h.off_bits <= e.size) ? h.off_bits : plain;
  return from <= e.size && uint64_t(row_size) * uint64_t(h.height) <= uint64_t(e.size - from);
}

// Every plane's packed length lies inside the entry, and each packed plane can
// unpack to a whole plane: deflate gives at most 1032 bytes a byte, the run-length
// code at most 128 (a repeated byte and its count make 256).
bool CgfPlanesFit(Entry& e, int variant, int bits, size_t plane_size) {
  const int count = bits == 32 ? 4 : 3;
  uint32_t at = 10;
  for (int p = 0; p < count; ++p) {
    uint8_t len[4];
    if (!e.SeekTo(at) || !e.Read(len, 4)) return false;
    const uint32_t n = Get32(len);
    at += 4;
    if (n > e.size - at) return false;
    const uint64_t most = variant == 2 ? uint64_t(n) * 128 : CCompressCodec::MaxUncompressed(n);
    if (most < plane_size) return false;
    at += n;
  }
  return true;
}

// ---- libpng with a bounded reader --------------------------------------------------
// The reader takes the entry from memory when it has been read whole (a full load),
// else from the stream (the sniff needs only the header).
struct PngCtx {
  Entry* entry = nullptr;
  // Points into the loader's packed scratch block, which must not be requested again until
  // decoding ends.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool in_memory = false;
  // Kept in the context rather than inside the setjmp block, because a longjmp out of that block
  // would skip the destructor of a local vector.
  std::vector<uint8_t> row;
};

// png_error does not return, so libpng never goes on with a partly filled buffer.
void PngRead(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<PngCtx*>(png_get_io_ptr(png));
  if (ctx->in_memory) {
    if (length > ctx->size - ctx->pos) png_error(png, "read past the entry");
    std::memcpy(data, ctx->data + ctx->pos, length);
    ctx->pos += length;
  } else if (!ctx->entry->Read(data, length)) {
    png_error(png, "read past the entry");
  }
}

void PngWarning(png_structp, png_const_charp) {}
// libpng requires that an error handler never return. This jumps to the caller's setjmp, which
// therefore has to be set before the first call that can read.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// ---- libjpeg with a failure mark -------------------------------------------------------
struct JpegErr {
  // Must stay the first member: libjpeg only knows a pointer to it, and _JPEGErrorExit casts that
  // pointer back to the whole structure.
  jpeg_error_mgr mgr;
  jmp_buf jump;
  bool failed;
};

// Replaces libjpeg's default handler, which would end the process. Like the PNG one it must not
// return, so it jumps back into the loader.
void _JPEGErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErr*>(cinfo->err);
  err->failed = true;
  longjmp(err->jump, 1);
}

void JpegSilent(j_common_ptr) {}

}  // namespace

// Built on first use and shared from then on. The archives' stream positions and the working
// buffers are shared with it, so one load has to end before the next begins.
CGraphicLoader& GetGraphicLoader() {
  static CGraphicLoader loader;
  return loader;
}

struct CGraphicLoader::LoadBuffers {
  // Two separate blocks because a CGF load needs both at once: packed holds the file's bytes,
  // planes the decoded colour planes.
  Scratch packed, planes;

  // Large pictures do not pin their memory.
  void Trim() {
    packed.Trim(krs::gfxcfg::kLoaderKeepBytes / 2);
    planes.Trim(krs::gfxcfg::kLoaderKeepBytes / 2);
  }
};

CGraphicLoader::CGraphicLoader() : m_lpBuffers(std::make_unique<LoadBuffers>()) {
  m_lpArc[0] = std::make_unique<CFileCtrlArc>();
  m_lpArc[1] = std::make_unique<CFileCtrlArc>();
}

// Defined here, where LoadBuffers is a complete type, as the unique_ptr needs it to be for
// deletion.
CGraphicLoader::~CGraphicLoader() = default;

// An index other than 1 selects the first archive.
CFileCtrlArc& CGraphicLoader::Archive(int nIndex) { return *m_lpArc[nIndex == 1 ? 1 : 0]; }

// Searches in index order, so a name present in both archives comes from the first; the second is
// consulted only in the extended edition. The stream stays the archive's property. The outputs are
// written only on success.
FILE* CGraphicLoader::OpenEntry(const char* lpszName, uint32_t* lpSize, CFileCtrlArc** lpArc) {
  const int n = krs::IsExtendedEdition() ? 2 : 1;
  for (int i = 0; i < n; ++i) {
    CFileCtrlArc& arc = *m_lpArc[i];
    if (!arc.IsBound() || !arc.Open(lpszName, CFileCtrl::MODE_READ)) continue;
    long size = arc.GetFileSize();
    // An entry that opened but has no usable size or stream ends the search; the second archive is
    // not tried in its place.
    if (size < 0 || !arc.GetStream()) return nullptr;
    *lpSize = uint32_t(size);
    if (lpArc) *lpArc = &arc;
    return arc.GetStream();
  }
  return nullptr;
}

bool CGraphicLoader::Exists(const char* lpszName) {
  const int n = krs::IsExtendedEdition() ? 2 : 1;
  for (int i = 0; i < n; ++i)
    if (m_lpArc[i]->IsBound() && m_lpArc[i]->Open(lpszName, CFileCtrl::MODE_EXIST)) return true;
  return false;
}

// Covers both archives because the format readers call OpenEntry without asking which one served
// the entry.
void CGraphicLoader::RewindAll() {
  for (auto& arc : m_lpArc)
    if (arc->IsBound() && arc->GetCurrentIndex() >= 0) arc->Seek(0, 0);
}

int CGraphicLoader::GetGraphicInfo(const char* lpszName, GRAPHICINFO* lpInfo) {
  if (!lpInfo) return 0;
  *lpInfo = {0, 0, 0};
  if (!lpszName) return 0;
  CFileCtrlArc* arc = nullptr;
  Entry e;
  e.fp = OpenEntry(lpszName, &e.size, &arc);
  if (!e.fp) return 0;
  uint8_t head[10] = {};
  if (!e.Read(head, sizeof head)) {
    arc->Seek(0, 0);
    return 0;
  }
  e.SeekTo(0);
  GRAPHICINFO info = {0, 0, 0};
  // Each branch also checks that the entry can hold what its header claims, so a
  // few damaged bytes never make the loader allocate a huge picture.
  if (std::memcmp(head, "CGF\x1a", 4) == 0) {
    info = {GRAPHIC_CGF, Get16(head + 6), Get16(head + 8)};
    if (!CgfPlanesFit(e, head[4], head[5], size_t(info.nWidth) * size_t(info.nHeight))) info.nType = 0;
  } else if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
    auto ctx = std::make_unique<PngCtx>();
    ctx->entry = &e;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop pinfo = png ? png_create_info_struct(png) : nullptr;
    if (png && pinfo) {
      if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, ctx.get(), PngRead);
        png_read_info(png, pinfo);
        info = {GRAPHIC_PNG, int32_t(png_get_image_width(png, pinfo)), int32_t(png_get_image_height(png, pinfo))};
        // The image data holds at least a filter byte and one byte a pixel per row.
        const uint64_t raw = uint64_t(png_get_image_height(png, pinfo)) * (uint64_t(png_get_image_width(png, pinfo)) + 1);
        if (raw > CCompressCodec::MaxUncompressed(e.size)) info.nType = 0;
      }
    }
    png_destroy_read_struct(png ? &png : nullptr, pinfo ? &pinfo : nullptr, nullptr);
  } else if (head[0] == 'B' && head[1] == 'M') {
    BmpHeaders h;
    if (ReadBmpHeaders(e, &h) && h.bit_count == 24 && BmpRowsFit(e, h, 54, BmpRowSize24(h.width)))
      info = {GRAPHIC_BMP, h.width, h.height};
  } else if (std::memcmp(head + 6, "JFIF", 4) == 0) {
    std::vector<uint8_t> data(e.size);
    if (e.Read(data.data(), data.size())) {
      auto* cinfo = new jpeg_decompress_struct;
      auto* err = new JpegErr;
      cinfo->err = jpeg_std_error(&err->mgr);
      err->mgr.error_exit = _JPEGErrorExit;
      err->mgr.output_message = JpegSilent;
      err->failed = false;
      if (setjmp(err->jump) == 0) {
        jpeg_create_decompress(cinfo);
        jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(cinfo, TRUE);
        // Huffman coding spends at least one bit on every 8 x 8 block of the full-size
        // component; the check comes before the decompressor sizes its buffers.
        const uint64_t blocks = (uint64_t(cinfo->image_width) + 7) / 8 * ((uint64_t(cinfo->image_height) + 7) / 8);
        if (cinfo->arith_code || blocks <= uint64_t(e.size) * 8) {
          cinfo->out_color_space = JCS_RGB;
          jpeg_start_decompress(cinfo);
          info = {GRAPHIC_JPEG, int32_t(cinfo->output_width), int32_t(cinfo->output_height)};
        }
      }
      jpeg_destroy_decompress(cinfo);
      delete err;
      delete cinfo;
    }
  }
  e.SeekTo(0);
  arc->Seek(0, 0);
  // Sizes beyond any picture (or negative: top-down BMPs) are refused here.
  if (info.nType == 0 || !SizeOk(info.nWidth, info.nHeight)) return 0;
  *lpInfo = info;
  return 1;
}

int CGraphicLoader::GDILoad(const char* lpszName, CGDIGraphic* lpGraphic) {
  if (!lpszName || !lpGraphic) return 0;
  const int result = GDILoadPicture(lpszName, lpGraphic);
  if (m_observer) m_observer(lpszName, result);
  return result;
}

int CGraphicLoader::GDILoadPicture(const char* lpszName, CGDIGraphic* lpGraphic) {
  GRAPHICINFO info;
  if (!GetGraphicInfo(lpszName, &info)) {
    static const std::string msg =
        platform::FromUtf8("指定されたファイルが見つかりません\n[%s]", platform::CodePage::CP932);
    platform::TraceLog("CGraphicLoader::GDILoad", msg.c_str(), lpszName);
    return 0;
  }
  lpGraphic->Release();
  if (!lpGraphic->Create(info.nWidth, info.nHeight)) return 0;
  int result = 0;
  switch (info.nType) {
    case GRAPHIC_CGF: result = GDILoadCGF(lpszName, lpGraphic); break;
    case GRAPHIC_PNG: result = GDILoadPNG(lpszName, lpGraphic); break;
    case GRAPHIC_BMP: result = GDILoadBMP(lpszName, lpGraphic); break;
    case GRAPHIC_JPEG: result = GDILoadJPEG(lpszName, lpGraphic); break;
  }
  m_lpBuffers->Trim();
  RewindAll();
  if (info.nType != GRAPHIC_CGF) {
    std::string mask(lpszName);
    mask = mask.substr(0, mask.find('.')) + ".msk.bmp";
    if (Exists(mask.c_str())) GDILoadMask(mask.c_str(), lpGraphic);
    RewindAll();
  }
  return result;
}

// After the 10-byte header come three or four planes in the order blue, green, red, alpha, each
// led by its 4-byte packed length. Variant 1 is scrambled and compressed, variant 2 run-length
// coded, and variant 3 compressed with an XOR pass on top, for the extended edition only.
int CGraphicLoader::GDILoadCGF(const char* lpszName, CGDIGraphic* lpGraphic) {
  Entry e;
  e.fp = OpenEntry(lpszName, &e.size, nullptr);
  uint8_t head[10];
  if (!e.fp || !e.Read(head, sizeof head)) return 0;
  const int variant = head[4];
  const int max_variant = krs::IsExtendedEdition() ? 3 : 2;
  if (variant < 1 || variant > max_variant) {
    static const std::string msg = platform::FromUtf8(
        "指定されたレイヤー番号には対応していません\nLayer No = %ld", platform::CodePage::CP932);
    platform::TraceLog("CGraphicLoader::GDILoadCGF", msg.c_str(), long(variant));
    return 0;
  }
  const int bits = head[5];
  if (bits != 24 && bits != 32) return 0;
  const int32_t fw = Get16(head + 6), fh = Get16(head + 8);
  if (!SizeOk(fw, fh)) return 0;
  // The plane may fail to be allocated; the copy loop tests for it, and the picture then loads
  // without alpha.
  if (bits == 32) lpGraphic->CreateAlpha();
  // Widened before multiplying. A 640 x 480 picture has planes of 307200 bytes, so four take
  // 1228800.
  const size_t plane_size = size_t(fw) * size_t(fh);
  const int count = bits == 32 ? 4 : 3;
  // The rest of the entry in one read; each plane's packed bytes are unscrambled in
  // place. Each plane is overwritten whole by its decoder (a short one refuses the load).
  const uint32_t rest = e.Left();
  uint8_t* packed = m_lpBuffers->packed.Get(rest);
  uint8_t* planes = m_lpBuffers->planes.Get(plane_size * size_t(count));
  if (!packed || !planes || !e.Read(packed, rest)) return 0;
  CCompressCodec codec;
  CRleDecoder rle;
  uint32_t at = 0;
  for (int p = 0; p < count; ++p) {
    // at never passes rest, so the subtraction cannot wrap.
    if (rest - at < 4) return 0;
    const uint32_t n = Get32(packed + at);
    at += 4;
    // The packed length is bounded by what the entry holds.
    if (n > rest - at) return 0;
    uint8_t* block = packed + at;
    // Advances by the stored length, not by what the decoder used, so the next plane is found
    // independently of the decoder.
    at += n;
    uint8_t* plane = planes + size_t(p) * plane_size;
    int got = -1;
    if (variant == 2) {
      got = rle.Decode(block, long(n), plane, long(plane_size));
    } else {
      // Variant 3 shares the codec but is stored unscrambled, so it skips this step.
      if (variant == 1) codec.Scramble(block, long(n));
      got = codec.Uncompress(block, long(n), plane, long(plane_size));
    }
    // A damaged or short plane refuses the load.
    if (got != int(plane_size)) return 0;
    // Works on the decoded bytes, and only once the plane is known to be complete.
    if (variant == 3) loadkernel::RunningXor(plane, plane_size);
  }
  // Clamped to the picture as well as the file. Source rows step by the file's width and target
  // rows by the picture's, so the two must not be swapped.
  const int32_t rows = std::min(fh, lpGraphic->m_nHeight), cols = std::min(fw, lpGraphic->m_nWidth);
  const uint8_t *pb = planes, *pg = planes + plane_size, *pr = planes + 2 * plane_size;
  for (int32_t y = 0; y < rows; ++y) {
    const size_t o = size_t(y) * size_t(fw);
    // The picture was just re-created, so byte 3 is 0 and stays so.
    loadkernel::PlanesToPixels(lpGraphic->m_lpBits + size_t(y) * size_t(lpGraphic->m_nWidth), pb + o, pg + o,
                               pr + o, size_t(cols));
    if (count == 4 && lpGraphic->m_lpAlpha)
      std::memcpy(lpGraphic->m_lpAlpha + size_t(y) * size_t(lpGraphic->m_nWidth), planes + 3 * plane_size + o,
                  size_t(cols));
  }
  return 1;
}

int CGraphicLoader::GDILoadPNG(const char* lpszName, CGDIGraphic* lpGraphic) {
  Entry e;
  e.fp = OpenEntry(lpszName, &e.size, nullptr);
  if (!e.fp) return 0;
  auto ctx = std::make_unique<PngCtx>();
  ctx->entry = &e;
  uint8_t* data = m_lpBuffers->packed.Get(e.size);
  if (!data || !e.Read(data, e.size)) return 0;
  ctx->data = data;
  ctx->size = e.size;
  ctx->in_memory = true;
  // The installed library's own version: an older string would refuse every file.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  volatile int result = 0;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, ctx.get(), PngRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    png_colorp palette = nullptr;
    int npal = 0;
    bool ok = type != PNG_COLOR_TYPE_GRAY && depth == 8;
    if (ok && type == PNG_COLOR_TYPE_PALETTE) ok = png_get_PLTE(png, info, &palette, &npal) != 0;
    if (ok && (type == PNG_COLOR_TYPE_GRAY_ALPHA || type == PNG_COLOR_TYPE_RGB_ALPHA)) lpGraphic->CreateAlpha();
    if (ok) {
      const int passes = png_set_interlace_handling(png);
      png_read_update_info(png, info);
      const size_t rowbytes = png_get_rowbytes(png, info);
      const int32_t rows = std::min(int32_t(h), lpGraphic->m_nHeight);
      const int32_t cols = std::min(int32_t(w), lpGraphic->m_nWidth);
      const int ch = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                     : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
      if (rowbytes < size_t(cols) * ch) ok = false;
      // The picture was just re-created, so byte 3 is 0 and stays so.
      auto convert = [&](int32_t y, const uint8_t* s) {
        uint32_t* dst = lpGraphic->m_lpBits + size_t(y) * lpGraphic->m_nWidth;
        uint8_t* alpha = lpGraphic->m_lpAlpha ? lpGraphic->m_lpAlpha + size_t(y) * lpGraphic->m_nWidth : nullptr;
        if (type == PNG_COLOR_TYPE_RGB) {
          loadkernel::RgbToPixels(dst, s, size_t(cols));
        } else if (type == PNG_COLOR_TYPE_RGB_ALPHA && alpha) {
          loadkernel::RgbaToPixels(dst, alpha, s, size_t(cols));
        } else if (type == PNG_COLOR_TYPE_RGB_ALPHA) {
          for (int32_t x = 0; x < cols; ++x, s += 4)
            dst[x] = (dst[x] & 0xFF000000) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
        } else if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
          // Grey with alpha: grey into all three channels.
          for (int32_t x = 0; x < cols; ++x, s += 2) {
            dst[x] = (dst[x] & 0xFF000000) | (uint32_t(s[0]) * 0x010101u);
            if (alpha) alpha[x] = s[1];
          }
        } else {
          for (int32_t x = 0; x < cols; ++x, ++s) {
            // An index past the palette marks a damaged file.
            if (s[0] >= npal) return false;
            const png_color& c = palette[s[0]];
            dst[x] = (dst[x] & 0xFF000000) | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
          }
        }
        return true;
      };
      if (ok && passes == 1) {
        // Plain files: one row buffer, each row converted as it comes.
        ctx->row.assign(rowbytes, 0);
        for (png_uint_32 y = 0; ok && y < h; ++y) {
          png_read_row(png, ctx->row.data(), nullptr);
          if (int32_t(y) < rows) ok = convert(int32_t(y), ctx->row.data());
        }
      } else if (ok) {
        // Interlaced files: every pass adds its pixels to the rows of one whole image,
        // which is converted once the last pass is in.
        uint8_t* image = m_lpBuffers->planes.Get(rowbytes * size_t(h));
        if (!image) ok = false;
        for (int pass = 0; ok && pass < passes; ++pass)
          for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, image + size_t(y) * rowbytes, nullptr);
        for (int32_t y = 0; ok && y < rows; ++y) ok = convert(y, image + size_t(y) * rowbytes);
      }
      if (ok) png_read_end(png, nullptr);
    }
    result = ok ? 1 : 0;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

int CGraphicLoader::GDILoadBMP(const char* lpszName, CGDIGraphic* lpGraphic) {
  Entry e;
  e.fp = OpenEntry(lpszName, &e.size, nullptr);
  BmpHeaders h;
  if (!e.fp || !ReadBmpHeaders(e, &h) || h.bit_count != 24 || !SizeOk(h.width, h.height)) return 0;
  if (!SeekBmpPixels(e, h, 54)) return 0;
  const size_t row_size = BmpRowSize24(h.width);
  std::vector<uint8_t> row(row_size);
  const int32_t rows = std::min(h.height, lpGraphic->m_nHeight);
  const int32_t cols = std::min(h.width, lpGraphic->m_nWidth);
  for (int32_t i = 0; i < rows; ++i) {
    if (!e.Read(row.data(), row_size)) return 0;
    uint32_t* dst = lpGraphic->m_lpBits + size_t(rows - 1 - i) * lpGraphic->m_nWidth;
    for (int32_t x = 0; x < cols; ++x)
      dst[x] = (dst[x] & 0xFF000000) | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
  }
  return 1;
}

int CGraphicLoader::GDILoadJPEG(const char* lpszName, CGDIGraphic* lpGraphic) {
  Entry e;
  e.fp = OpenEntry(lpszName, &e.size, nullptr);
  if (!e.fp) return 0;
  std::vector<uint8_t> data(e.size);
  if (!e.Read(data.data(), data.size())) return 0;
  // Owned outside the setjmp block, so both structures are freed on the error path too.
  auto cinfo = std::make_unique<jpeg_decompress_struct>();
  auto err = std::make_unique<JpegErr>();
  cinfo->err = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = _JPEGErrorExit;
  err->mgr.output_message = JpegSilent;
  err->failed = false;
  volatile int result = 0;
  if (setjmp(err->jump) == 0) {
    jpeg_create_decompress(cinfo.get());
    jpeg_mem_src(cinfo.get(), data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(cinfo.get(), TRUE);
    // Greyscale files come out as RGB too.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo.get());
    if (cinfo->output_components == 3) {
      const int32_t rows = std::min(int32_t(cinfo->output_height), lpGraphic->m_nHeight);
      const int32_t cols = std::min(int32_t(cinfo->output_width), lpGraphic->m_nWidth);
      // A one-row buffer from libjpeg's image pool. Destroying the decompressor frees it, so an
      // error jump does not leak it.
      JSAMPARRAY buf = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo.get()), JPOOL_IMAGE,
                                                   cinfo->output_width * cinfo->output_components, 1);
      for (int32_t y = 0; y < rows; ++y) {
        jpeg_read_scanlines(cinfo.get(), buf, 1);
        uint32_t* dst = lpGraphic->m_lpBits + size_t(y) * lpGraphic->m_nWidth;
        const uint8_t* s = buf[0];
        for (int32_t x = 0; x < cols; ++x, s += 3)
          dst[x] = (dst[x] & 0xFF000000) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
      }
      // Finishing is an error in libjpeg while scanlines remain, so a picture shorter than the
      // file aborts instead.
      if (rows == int32_t(cinfo->output_height)) jpeg_finish_decompress(cinfo.get());
      else jpeg_abort_decompress(cinfo.get());
      result = 1;
    }
  }
  jpeg_destroy_decompress(cinfo.get());
  return result;
}

int CGraphicLoader::GDILoadMask(const char* lpszName, CGDIGraphic* lpGraphic) {
  Entry e;
  e.fp = OpenEntry(lpszName, &e.size, nullptr);
  if (!e.fp) return 0;
  // An alpha plane the picture already has, as from a PNG, is reused and overwritten where the
  // mask covers it.
  if (!lpGraphic->m_lpAlpha && !lpGraphic->CreateAlpha()) return 0;
  BmpHeaders h;
  if (!ReadBmpHeaders(e, &h) || !SizeOk(h.width, h.height)) return 0;
  size_t row_size;
  if (h.bit_count == 8) {
    // Skips a palette of 256 four-byte entries. The palette is never consulted: the pixel index
    // itself becomes the alpha value.
    if (!SeekBmpPixels(e, h, 54 + 1024)) return 0;
    // Rounded up to a multiple of four: a width of 5 takes 8 bytes.
    row_size = (size_t(h.width) + 3) & ~size_t(3);
  } else if (h.bit_count == 24) {
    if (!SeekBmpPixels(e, h, 54)) return 0;
    row_size = size_t(h.width) * 3 + size_t(h.width & 3);
  } else {
    return 0;
  }
  std::vector<uint8_t> row(row_size);
  const int32_t rows = std::min(h.height, lpGraphic->m_nHeight);
  const int32_t cols = std::min(h.width, lpGraphic->m_nWidth);
  for (int32_t i = 0; i < rows; ++i) {
    if (!e.Read(row.data(), row_size)) return 0;
    uint8_t* dst = lpGraphic->m_lpAlpha + size_t(rows - 1 - i) * lpGraphic->m_nWidth;
    for (int32_t x = 0; x < cols; ++x) {
      if (h.bit_count == 8) {
        dst[x] = row[size_t(x)];
      } else {
        const uint32_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
        // The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 299 *
        // 255 / 1000 = 76, while a grey pixel keeps its value without the division.
        dst[x] = (r == g && g == b) ? uint8_t(r) : uint8_t((587 * g + 299 * r + 114 * b) / 1000);
      }
    }
  }
  return 0;
}

uint8_t* CGraphicLoader::LoadReplaceMap(const char* lpszName, uint8_t* lpBuffer, uint32_t nBufferSize) {
  if (!lpszName) return nullptr;
  Entry e;
  CFileCtrlArc* arc = nullptr;
  e.fp = OpenEntry(lpszName, &e.size, &arc);
  if (!e.fp) return nullptr;
  uint8_t head[12];
  uint8_t* result = nullptr;
  if (e.Read(head, sizeof head)) {
    const uint32_t w = Get16(head + 4), h = Get16(head + 6), n = Get32(head + 8);
    const size_t size = size_t(w) * h;
    if (w > 0 && h > 0 && w <= uint32_t(krs::gfxcfg::kMaxWipeMapSide) &&
        h <= uint32_t(krs::gfxcfg::kMaxWipeMapSide) && n <= e.Left() && (!lpBuffer || nBufferSize >= size) &&
        size <= CCompressCodec::MaxUncompressed(n)) {
      std::vector<uint8_t> packed(n);
      if (e.Read(packed.data(), n)) {
        uint8_t* out = lpBuffer ? lpBuffer : new (std::nothrow) uint8_t[size];
        if (out) {
          CCompressCodec codec;
          codec.Scramble(packed.data(), long(n));
          // Decode into a scratch copy so a damaged map leaves the caller's buffer as it was.
          std::vector<uint8_t> plane(size);
          if (codec.Uncompress(packed.data(), long(n), plane.data(), long(size)) == int(size)) {
            std::memcpy(out, plane.data(), size);
            result = out;
          } else if (!lpBuffer) {
            delete[] out;
          }
        }
      }
    }
  }
  arc->Seek(0, 0);
  return result;
}

// A picture loads itself through the loader, which knows the archives and formats.
int CGDIGraphic::Load(const char* lpszName) { return GetGraphicLoader().GDILoad(lpszName, this); }
