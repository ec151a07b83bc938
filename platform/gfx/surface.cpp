// Bitmaps, device contexts, raster blits and fills, all in memory.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gfx/internal.h"

namespace platform::gfx {
namespace {

// Far beyond any picture; keeps every size product inside 31 bits.
constexpr int64_t kMaxBytes = int64_t(1) << 30;

bool ValidDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rounds a row up to whole 32-bit words: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8 bytes, and
// 3 pixels at 24 bits give 103 / 32 * 4 = 12.
int64_t StrideOf(int width, int bits) { return ((int64_t(width) * bits + 31) / 32) * 4; }

// Zeroed pixel blocks of one size made ready by ReserveBitmaps. The worker alone
// fills `blocks` until it is joined.
struct Reserve {
  std::mutex mutex;
  std::thread worker;
  size_t bytes = 0;
  std::vector<uint8_t*> blocks;
  ~Reserve() {
    // The join comes first: the worker may still be pushing into blocks, and destroying a joinable
    // std::thread ends the program.
    if (worker.joinable()) worker.join();
    for (uint8_t* b : blocks) std::free(b);
  }
};

Reserve& Reserved() {
  static Reserve r;
  return r;
}

// Hands over one prepared block, or null when the caller must allocate. Blocks match on byte count
// alone, so a bitmap of another shape with the same total can take one.
uint8_t* TakeReserved(size_t bytes) {
  Reserve& r = Reserved();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.bytes != bytes) return nullptr;
  // Waiting under the lock cannot deadlock, because the worker never takes the mutex. A request of
  // another size has already left above without waiting.
  if (r.worker.joinable()) r.worker.join();
  if (r.blocks.empty()) return nullptr;
  uint8_t* b = r.blocks.back();
  r.blocks.pop_back();
  return b;
}

void InitStock(Bitmap& b) {
  b.width = b.height = 1;
  b.bits = 1;
  b.stride = 4;
  b.storage.reset(static_cast<uint8_t*>(std::calloc(4, 1)));
  b.data = b.storage.get();
  b.palette = {0x000000, 0xFFFFFF};
  b.stock = true;
}

inline uint32_t ApplyRop(uint32_t d, uint32_t s, uint32_t rop) {
  switch (rop) {
    case kRopAnd: return d & s;
    case kRopOr: return d | s;
    case kRopXor: return d ^ s;
    default: return s;
  }
}

template <uint32_t R>
void Row32(uint32_t* d, const uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = ApplyRop(d[i], s[i], R);
}

}  // namespace

uint32_t MapColour(const Bitmap& bmp, ColorRef c) {
  switch (bmp.bits) {
    case 32:
    case 24: return ToPixel(c);
    case 16: return uint32_t(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3));
    default: {
      // Nearest palette entry, first one on ties.
      uint32_t best = 0;
      int64_t best_d = std::numeric_limits<int64_t>::max();
      for (size_t i = 0; i < bmp.palette.size(); ++i) {
        uint32_t p = bmp.palette[i];
        int dr = int((p >> 16) & 0xFF) - RedOf(c), dg = int((p >> 8) & 0xFF) - GreenOf(c),
            db = int(p & 0xFF) - BlueOf(c);
        // Squared distance with the channels weighted alike. Against a black and white palette,
        // Rgb(200, 200, 200) is 120000 from black and 9075 from white, so index 1 wins. An empty
        // palette leaves index 0.
        int64_t dist = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
        if (dist < best_d) {
          best_d = dist;
          best = uint32_t(i);
        }
      }
      return best;
    }
  }
}

// Stores a value already in the bitmap's own form, as MapColour returns it. x and y are not
// checked here, so callers clip first.
void SetPixelValue(Bitmap& bmp, int x, int y, uint32_t v) {
  uint8_t* row = bmp.data + size_t(y) * bmp.stride;
  switch (bmp.bits) {
    case 32: reinterpret_cast<uint32_t*>(row)[x] = v; break;
    case 24: row[x * 3] = uint8_t(v); row[x * 3 + 1] = uint8_t(v >> 8); row[x * 3 + 2] = uint8_t(v >> 16); break;
    case 16: row[x * 2] = uint8_t(v); row[x * 2 + 1] = uint8_t(v >> 8); break;
    case 8: row[x] = uint8_t(v); break;
    case 4: {
      uint8_t& b = row[x >> 1];
      // Even x is the high half of the byte, and the neighbour's half is kept: x = 5 changes the
      // low four bits of byte 2.
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
      break;
    }
    case 1: {
      // The leftmost pixel is the top bit: x = 10 lands in byte 1 with mask 0x80 >> 2 = 0x20.
      uint8_t m = uint8_t(0x80 >> (x & 7));
      if (v & 1) row[x >> 3] |= m; else row[x >> 3] &= uint8_t(~m);
      break;
    }
  }
}

uint32_t GetPixelValue(const Bitmap& bmp, int x, int y) {
  const uint8_t* row = bmp.data + size_t(y) * bmp.stride;
  switch (bmp.bits) {
    case 32: return reinterpret_cast<const uint32_t*>(row)[x];
    case 24: return uint32_t(row[x * 3]) | (uint32_t(row[x * 3 + 1]) << 8) | (uint32_t(row[x * 3 + 2]) << 16);
    case 16: return uint32_t(row[x * 2]) | (uint32_t(row[x * 2 + 1]) << 8);
    case 8: return row[x];
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return 0;
}

Bitmap* CreateDIBSection(int width, int height, int bits, const std::vector<uint32_t>& palette,
                         void** bits_out) {
  if (bits_out) *bits_out = nullptr;
  if (!ValidDepth(bits) || width <= 0 || height <= 0) return nullptr;
  int64_t stride = StrideOf(width, bits);
  if (stride * height > kMaxBytes) return nullptr;
  uint8_t* pixels = TakeReserved(size_t(stride * height));
  if (!pixels) pixels = static_cast<uint8_t*>(std::calloc(size_t(stride * height), 1));
  std::unique_ptr<uint8_t[], FreeBytes> storage(pixels);
  if (!storage) return nullptr;
  auto* b = new Bitmap;
  b->width = width;
  b->height = height;
  b->bits = bits;
  b->stride = int(stride);
  b->storage = std::move(storage);
  b->data = b->storage.get();
  if (bits <= 8) {
    b->palette = palette;
    // Exactly 2^bits entries, 16 for 4 bits: a short palette is filled up with black and a long
    // one cut, so every pixel value has an entry. Deeper bitmaps ignore the argument.
    b->palette.resize(size_t(1) << bits, 0);
  }
  if (bits_out) *bits_out = b->data;
  return b;
}

void ReserveBitmaps(int width, int height, int bits, int count) {
  if (!ValidDepth(bits) || width <= 0 || height <= 0 || count <= 0) return;
  const int64_t bytes = StrideOf(width, bits) * height;
  if (bytes > kMaxBytes) return;
  Reserve& r = Reserved();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The order of the tests matters: while the worker is joinable it may be changing blocks, so
  // blocks is looked at only after TakeReserved has joined it.
  if (r.worker.joinable() || !r.blocks.empty()) return;  // one reservation at a time
  r.bytes = size_t(bytes);
  try {
    r.worker = std::thread([&r, size = size_t(bytes), count] {
      for (int i = 0; i < count; ++i) {
        auto* b = static_cast<uint8_t*>(std::calloc(size, 1));
        if (!b) break;
        // A write on each page has the kernel hand it over now; it stays zero.
        volatile uint8_t* touch = b;
        // volatile keeps the compiler from dropping these zero writes as having no effect.
        for (size_t at = 0; at < size; at += 4096) touch[at] = 0;
        r.blocks.push_back(b);
      }
    });
  } catch (const std::system_error&) {
    // No thread to spare: the bitmaps are made as ever.
  }
}

Bitmap* CreateCompatibleBitmap(int width, int height) {
  return CreateDIBSection(width, height, ScreenBitsPerPixel(), {}, nullptr);
}

Bitmap* WrapPixels(int width, int height, uint32_t* pixels, int stride_bytes) {
  if (!pixels || width <= 0 || height <= 0 || stride_bytes < int64_t(width) * 4 ||
      int64_t(stride_bytes) * height > kMaxBytes)
    return nullptr;
  auto* b = new Bitmap;
  b->width = width;
  b->height = height;
  b->bits = 32;
  b->stride = stride_bytes;
  // storage stays null, so the pixels remain the caller's: they must outlive the bitmap, and
  // deleting it frees only the object.
  b->data = reinterpret_cast<uint8_t*>(pixels);
  return b;
}

bool DeleteBitmap(Bitmap* bmp) {
  // A context holds a bare pointer to its bitmap, so a selected one has to be replaced through
  // SelectBitmap first. A stock bitmap is a member of its context, not an allocation of its own.
  if (!bmp || bmp->stock || bmp->selected_in) return false;
  delete bmp;
  return true;
}

int BitmapWidth(const Bitmap* bmp) { return bmp ? bmp->width : 0; }
int BitmapHeight(const Bitmap* bmp) { return bmp ? bmp->height : 0; }
int BitmapBits(const Bitmap* bmp) { return bmp ? bmp->bits : 0; }
int BitmapStride(const Bitmap* bmp) { return bmp ? bmp->stride : 0; }
uint8_t* BitmapData(Bitmap* bmp) { return bmp ? bmp->data : nullptr; }
const std::vector<uint32_t>& BitmapPalette(const Bitmap* bmp) {
  static const std::vector<uint32_t> none;
  return bmp ? bmp->palette : none;
}

int ScreenBitsPerPixel() { return 32; }

DeviceContext* CreateMemoryDC() {
  auto* dc = new DeviceContext;
  InitStock(dc->stock_bitmap);
  // The context points into itself, so it must stay at this address and not be copied.
  dc->bitmap = &dc->stock_bitmap;
  dc->stock_bitmap.selected_in = dc;
  return dc;
}

void DeleteDC(DeviceContext* dc) {
  if (!dc) return;
  // A bitmap still selected is left alive, only unbound, as GDI leaves it.
  if (dc->bitmap && dc->bitmap != &dc->stock_bitmap) dc->bitmap->selected_in = nullptr;
  delete dc;
}

Bitmap* SelectBitmap(DeviceContext* dc, Bitmap* bmp) {
  if (!dc || !bmp) return nullptr;
  if (bmp->selected_in && bmp->selected_in != dc) return nullptr;
  Bitmap* old = dc->bitmap;
  // Unbind before binding: when bmp is already the selected one, the other order would leave
  // selected_in null and let DeleteBitmap free it while in use.
  if (old) old->selected_in = nullptr;
  dc->bitmap = bmp;
  bmp->selected_in = dc;
  return old;
}

Bitmap* SelectedBitmap(DeviceContext* dc) { return dc ? dc->bitmap : nullptr; }

Font* SelectFont(DeviceContext* dc, Font* font) {
  if (!dc) return nullptr;
  Font* old = dc->font;
  dc->font = font;
  return old;
}

ColorRef SetTextColor(DeviceContext* dc, ColorRef colour) {
  if (!dc) return 0;
  ColorRef old = dc->text_colour;
  dc->text_colour = colour & 0x00FFFFFF;
  return old;
}

ColorRef SetBkColor(DeviceContext* dc, ColorRef colour) {
  if (!dc) return 0;
  ColorRef old = dc->bk_colour;
  dc->bk_colour = colour & 0x00FFFFFF;
  return old;
}

BkMode SetBkMode(DeviceContext* dc, BkMode mode) {
  if (!dc) return BkMode::Opaque;
  BkMode old = dc->bk_mode;
  dc->bk_mode = mode;
  return old;
}

// Returns 0 for unusable arguments and 1 otherwise, even when clipping leaves nothing to draw.
// Depths must match, except for the 1-to-32 and 32-to-1 conversions.
int BitBlt(DeviceContext* dst, int x, int y, int w, int h, DeviceContext* src, int sx, int sy,
           uint32_t rop) {
  if (!dst || !src || !dst->bitmap || !src->bitmap) return 0;
  if (rop != kRopCopy && rop != kRopAnd && rop != kRopOr && rop != kRopXor) return 0;
  Bitmap& d = *dst->bitmap;
  Bitmap& s = *src->bitmap;
  bool mono_to_colour = s.bits == 1 && d.bits == 32;
  bool colour_to_mono = s.bits == 32 && d.bits == 1;
  if (s.bits != d.bits && !mono_to_colour && !colour_to_mono) return 0;

  // Clip against the source, then the destination, keeping both in step.
  int64_t X = x, Y = y, SX = sx, SY = sy, W = w, H = h;
  // Each cut moves the other side by the same amount: x = -3, w = 10, sx = 0 becomes X = 0, SX =
  // 3, W = 7. A cut only raises the opposite origin, so the destination step cannot make SX
  // negative again.
  if (SX < 0) { X -= SX; W += SX; SX = 0; }
  if (SY < 0) { Y -= SY; H += SY; SY = 0; }
  if (X < 0) { SX -= X; W += X; X = 0; }
  if (Y < 0) { SY -= Y; H += Y; Y = 0; }
  W = std::min<int64_t>({W, s.width - SX, d.width - X});
  H = std::min<int64_t>({H, s.height - SY, d.height - Y});
  if (W <= 0 || H <= 0) return 1;

  const int iw = int(W), ih = int(H), ix = int(X), iy = int(Y), isx = int(SX), isy = int(SY);
  // Overlapping copies within one bitmap: walk rows bottom-up when moving down.
  bool same = &d == &s;
  int r0 = 0, r1 = ih, dr = 1;
  // Moving rows 0-9 to 1-10 from the top would overwrite row 1 before it was read. Only the 32-bit
  // path uses this walk; the same-depth path at the end picks its own.
  if (same && iy > isy) { r0 = ih - 1; r1 = -1; dr = -1; }

  if (d.bits == 32 && s.bits == 32) {
    // Whole rows of equal strides are one block.
    if (rop == kRopCopy && !same && iw == d.width && iw == s.width && d.stride == iw * 4 && s.stride == iw * 4) {
      // iw equals both widths only if ix and isx are 0, and the strides hold no padding, so the
      // rows form one run.
      std::memcpy(d.data + size_t(iy) * d.stride, s.data + size_t(isy) * s.stride, size_t(d.stride) * ih);
      return 1;
    }
    for (int r = r0; r != r1; r += dr) {
      auto* dp = reinterpret_cast<uint32_t*>(d.data + size_t(iy + r) * d.stride) + ix;
      auto* sp = reinterpret_cast<const uint32_t*>(s.data + size_t(isy + r) * s.stride) + isx;
      switch (rop) {
        case kRopCopy: std::memmove(dp, sp, size_t(iw) * 4); break;
        case kRopAnd: Row32<kRopAnd>(dp, sp, iw); break;
        case kRopOr: Row32<kRopOr>(dp, sp, iw); break;
        default: Row32<kRopXor>(dp, sp, iw); break;
      }
    }
    return 1;
  }
  if (mono_to_colour) {
    // Clear bits take palette entry 0 and set bits entry 1; the text and background colours of the
    // contexts play no part.
    uint32_t c0 = s.palette.size() > 0 ? s.palette[0] : 0, c1 = s.palette.size() > 1 ? s.palette[1] : 0xFFFFFF;
    for (int r = 0; r < ih; ++r) {
      auto* dp = reinterpret_cast<uint32_t*>(d.data + size_t(iy + r) * d.stride) + ix;
      for (int c = 0; c < iw; ++c)
        dp[c] = ApplyRop(dp[c], GetPixelValue(s, isx + c, isy + r) ? c1 : c0, rop);
    }
    return 1;
  }
  if (colour_to_mono) {
    uint32_t bk = ToPixel(src->bk_colour);
    for (int r = 0; r < ih; ++r)
      for (int c = 0; c < iw; ++c) {
        // A pixel equal to the source context's background becomes 1, anything else 0, which makes
        // a mask. GetPixelValue returns the whole word, so the top byte is cut off before
        // comparing.
        uint32_t sv = (GetPixelValue(s, isx + c, isy + r) & 0xFFFFFF) == bk ? 1u : 0u;
        SetPixelValue(d, ix + c, iy + r, ApplyRop(GetPixelValue(d, ix + c, iy + r), sv, rop) & 1);
      }
    return 1;
  }
  // Same depth below 32 bits: value by value (canvases and storage only).
  uint32_t mask = s.bits >= 32 ? 0xFFFFFFFFu : ((1u << s.bits) - 1);
  if (same && (iy > isy || (iy == isy && ix > isx))) {
    // Backwards in both directions, so shifting right within a row works too: from x = 0 to 2 with
    // width 4, pixels 2 and 3 are read before they are written.
    for (int r = ih - 1; r >= 0; --r)
      for (int c = iw - 1; c >= 0; --c)
        SetPixelValue(d, ix + c, iy + r,
                      ApplyRop(GetPixelValue(d, ix + c, iy + r), GetPixelValue(s, isx + c, isy + r), rop) & mask);
  } else {
    // Stored values are combined as they are: at 8 bits and below these are palette indices, and
    // differing palettes are not reconciled.
    for (int r = 0; r < ih; ++r)
      for (int c = 0; c < iw; ++c)
        SetPixelValue(d, ix + c, iy + r,
                      ApplyRop(GetPixelValue(d, ix + c, iy + r), GetPixelValue(s, isx + c, isy + r), rop) & mask);
  }
  return 1;
}

int FillRect(DeviceContext* dc, const Rect& rc, ColorRef colour) {
  if (!dc || !dc->bitmap) return 0;
  Bitmap& b = *dc->bitmap;
  int l = std::max(0, rc.left), t = std::max(0, rc.top);
  int r = std::min(b.width, rc.right), bt = std::min(b.height, rc.bottom);
  if (l >= r || t >= bt) return 1;
  uint32_t v = MapColour(b, colour);
  if (b.bits == 32) {
    for (int y = t; y < bt; ++y) std::fill_n(reinterpret_cast<uint32_t*>(b.data + size_t(y) * b.stride) + l, r - l, v);
  } else if (b.bits == 1 && (l & 7) == 0 && (r & 7) == 0) {
    // Both edges sit on byte boundaries: l = 8, r = 24 sets 2 bytes from offset 1. A right edge
    // clipped to a width of 20 goes pixel by pixel instead.
    for (int y = t; y < bt; ++y) std::memset(b.data + size_t(y) * b.stride + l / 8, (v & 1) ? 0xFF : 0, size_t(r - l) / 8);
  } else {
    for (int y = t; y < bt; ++y)
      for (int x = l; x < r; ++x) SetPixelValue(b, x, y, v);
  }
  return 1;
}

}  // namespace platform::gfx
