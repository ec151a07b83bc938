/*
 * Converts pictures to CGF and PNG files in memory and back. A CGF is made by splitting the
 * picture into byte planes, packing each on its own and writing them behind a short header;
 * DecodeCgf walks the same layout with the engine's own decoders. PNG goes through libpng, with
 * callbacks that read and write vectors instead of files. Pixels are 0x00RRGGBB with alpha in a
 * separate vector, and an empty alpha vector means the picture has none. Both decoders fill *pic
 * only after the whole image has been decoded, so a refused file leaves it unchanged.
 */
#include "tools/writers/cgf_writer.h"

#include <png.h>

#include <cstring>

#include "engine/config/graphics.h"
#include "engine/data/CompressCodec.h"
#include "engine/data/RleDecoder.h"
#include "tools/writers/compress_writer.h"
#include "tools/writers/le_bytes.h"
#include "tools/writers/rle_writer.h"

namespace krw {
namespace {

// Little-endian; p must have four readable bytes. Each byte is widened before its shift so that a
// high top byte does not land in the sign bit of an int.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PngWrite(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Nothing is buffered, but the function must exist: given a null flush callback, libpng installs
// its default, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

// Read cursor over a file in memory; pos never exceeds the file's size, so the subtraction in
// PngRead cannot wrap.
struct PngIn {
  const std::vector<uint8_t>* file;
  size_t pos;
};
void PngRead(png_structp png, png_bytep data, size_t n) {
  auto* in = static_cast<PngIn*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the active setjmp, so the copy below runs only
  // when n bytes remain.
  if (n > in->file->size() - in->pos) png_error(png, "truncated");
  std::memcpy(data, in->file->data() + in->pos, n);
  in->pos += n;
}

// Writes rows of `channels` bytes per pixel with the given colour type.
std::vector<uint8_t> WritePng(int width, int height, int type, int depth, const std::vector<uint8_t>& rows,
                              const std::vector<uint32_t>* palette) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  if (palette) {
    // Palette colours are 0x00RRGGBB, and the casts keep the low byte of each shift. The palette
    // has to be set before png_write_info, which writes it out.
    for (uint32_t c : *palette) pal.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
  }
  png_write_info(png, info);
  // The row length comes from the buffer, not from width and type, so callers must supply height
  // equal rows that are long enough for the format. A 640-pixel RGB row is 1920 bytes.
  const size_t stride = rows.size() / size_t(height);
  for (int y = 0; y < height; ++y) png_write_row(png, rows.data() + size_t(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

// Plane order is blue, green, red, then alpha: pixel 0x123456 gives 0x56, 0x34, 0x12. Pixels or
// alpha bytes missing from the vectors stay 0.
std::vector<std::vector<uint8_t>> SplitPlanes(const Picture& pic) {
  const size_t n = size_t(pic.width) * size_t(pic.height);
  std::vector<std::vector<uint8_t>> planes(pic.alpha.empty() ? 3 : 4, std::vector<uint8_t>(n));
  for (size_t i = 0; i < n && i < pic.pixels.size(); ++i) {
    planes[0][i] = uint8_t(pic.pixels[i]);
    planes[1][i] = uint8_t(pic.pixels[i] >> 8);
    planes[2][i] = uint8_t(pic.pixels[i] >> 16);
    if (planes.size() == 4 && i < pic.alpha.size()) planes[3][i] = pic.alpha[i];
  }
  return planes;
}

// The three packings match the branches of DecodeCgf and must change together with them. Another
// variant gives an empty block.
std::vector<uint8_t> PackPlane(const std::vector<uint8_t>& plane, int variant) {
  switch (variant) {
    case 1: return CompressBlock(plane.data(), plane.size(), true);
    case 2: return RleEncode(plane.data(), plane.size());
    case 3: {
      std::vector<uint8_t> delta(plane.size());
      uint8_t prev = 0;
      // Each byte is XORed with the original byte before it, so runs of equal bytes become zeros:
      // 5, 5, 7 is stored as 5, 0, 2. The chain starts from 0 in each plane.
      for (size_t i = 0; i < plane.size(); ++i) {
        delta[i] = uint8_t(plane[i] ^ prev);
        prev = plane[i];
      }
      return CompressBlock(delta.data(), delta.size(), false);
    }
  }
  return {};
}

// Ten header bytes, then each plane behind its 32-bit length. Nothing is checked here, so the
// arguments can also describe a file that DecodeCgf refuses.
std::vector<uint8_t> BuildCgfRaw(uint8_t variant, uint8_t bits, uint16_t width, uint16_t height,
                                 const std::vector<std::vector<uint8_t>>& packedPlanes) {
  std::vector<uint8_t> out = {'C', 'G', 'F', 0x1A, variant, bits};
  Put16(out, width);
  Put16(out, height);
  for (const auto& p : packedPlanes) {
    Put32(out, uint32_t(p.size()));
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

std::vector<uint8_t> BuildCgf(const Picture& pic, int variant) {
  // The header stores each side in 16 bits, hence 65535. DecodeCgf applies the engine's own side
  // limit as well.
  if (variant < 1 || variant > 3 || pic.width < 1 || pic.height < 1 || pic.width > 65535 || pic.height > 65535)
    return {};
  std::vector<std::vector<uint8_t>> packed;
  for (const auto& plane : SplitPlanes(pic)) packed.push_back(PackPlane(plane, variant));
  return BuildCgfRaw(uint8_t(variant), pic.alpha.empty() ? 24 : 32, uint16_t(pic.width), uint16_t(pic.height),
                     packed);
}

bool DecodeCgf(const std::vector<uint8_t>& file, Picture* pic, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // The length test comes first because the header fields up to byte 9 are read without further
  // checks.
  if (file.size() < 10 || std::memcmp(file.data(), "CGF\x1a", 4) != 0) return fail("not a CGF file");
  const int variant = file[4], bits = file[5];
  const int w = file[6] | (file[7] << 8), h = file[8] | (file[9] << 8);
  if (variant < 1 || variant > 3) return fail("unknown variant");
  if (bits != 24 && bits != 32) return fail("bits must be 24 or 32");
  if (w == 0 || h == 0) return fail("empty picture");
  if (w > krs::gfxcfg::kMaxPictureSide || h > krs::gfxcfg::kMaxPictureSide) return fail("picture too large");
  const size_t n = size_t(w) * size_t(h);
  const int count = bits == 32 ? 4 : 3;
  // The planes' lengths are checked against the file, and each plane against what its
  // packed bytes can unpack to, before anything is allocated for them.
  for (size_t p = 0, at = 10; p < size_t(count); ++p) {
    // at never passes the end of the file, since each advance is checked first; the unsigned
    // subtraction therefore cannot wrap.
    if (file.size() - at < 4) return fail("truncated plane length");
    const uint32_t len = Get32(file.data() + at);
    at += 4;
    if (len > file.size() - at) return fail("plane longer than the file");
    // An upper bound on the unpacked size. For RLE it is 128 bytes per packed byte, so a 640x480
    // plane of 307200 bytes needs at least 2400 packed ones.
    const uint64_t most = variant == 2 ? uint64_t(len) * 128 : CCompressCodec::MaxUncompressed(len);
    if (most < n) return fail("damaged plane");
    at += len;
  }
  std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(count), std::vector<uint8_t>(n));
  size_t pos = 10;
  CCompressCodec codec;
  CRleDecoder rle;
  for (auto& plane : planes) {
    if (file.size() - pos < 4) return fail("truncated plane length");
    const uint32_t len = Get32(file.data() + pos);
    pos += 4;
    if (len > file.size() - pos) return fail("plane longer than the file");
    // A private copy, because Scramble changes its buffer in place and the file is const.
    std::vector<uint8_t> packed(file.begin() + long(pos), file.begin() + long(pos + len));
    pos += len;
    int got;
    if (variant == 2) {
      got = rle.Decode(packed.data(), long(len), plane.data(), long(n));
    } else {
      if (variant == 1) codec.Scramble(packed.data(), long(len));
      got = codec.Uncompress(packed.data(), long(len), plane.data(), long(n));
    }
    // Each plane must unpack to exactly one byte per pixel; a short result is refused like a
    // decoding error.
    if (got != int(n)) return fail("damaged plane");
    if (variant == 3) {
      uint8_t r = 0;
      // Undoes the XOR chain of PackPlane: r holds the last restored byte, so 5, 0, 2 becomes 5,
      // 5, 7 again.
      for (uint8_t& v : plane) v = r = uint8_t(r ^ v);
    }
  }
  pic->width = w;
  pic->height = h;
  pic->pixels.assign(n, 0);
  for (size_t i = 0; i < n; ++i)
    pic->pixels[i] = (uint32_t(planes[2][i]) << 16) | (uint32_t(planes[1][i]) << 8) | planes[0][i];
  pic->alpha = bits == 32 ? planes[3] : std::vector<uint8_t>();
  return true;
}

// PNG wants red first, the reverse of the CGF plane order. Missing pixels become black, and
// missing alpha bytes become 255, where SplitPlanes leaves them 0.
std::vector<uint8_t> EncodePng(const Picture& pic) {
  const bool alpha = !pic.alpha.empty();
  const int ch = alpha ? 4 : 3;
  std::vector<uint8_t> rows(size_t(pic.width) * pic.height * ch);
  for (size_t i = 0; i < size_t(pic.width) * pic.height; ++i) {
    uint32_t p = i < pic.pixels.size() ? pic.pixels[i] : 0;
    rows[i * ch] = uint8_t(p >> 16);
    rows[i * ch + 1] = uint8_t(p >> 8);
    rows[i * ch + 2] = uint8_t(p);
    if (alpha) rows[i * ch + 3] = i < pic.alpha.size() ? pic.alpha[i] : 255;
  }
  return WritePng(pic.width, pic.height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8, rows, nullptr);
}

// One index byte per pixel, rows top to bottom without padding; indices must hold width * height
// bytes.
std::vector<uint8_t> EncodePalettePng(int width, int height, const std::vector<uint32_t>& palette,
                                      const std::vector<uint8_t>& indices) {
  return WritePng(width, height, PNG_COLOR_TYPE_PALETTE, 8, indices, &palette);
}

std::vector<uint8_t> EncodeGreyPng(int width, int height, int depth) {
  // Two bytes per pixel at depth 16, otherwise one. Below depth 8 libpng packs several pixels into
  // a byte and reads only the start of each row, so the buffer is larger than needed.
  std::vector<uint8_t> rows(size_t(width) * height * size_t(depth / 8 ? depth / 8 : 1), 0x80);
  return WritePng(width, height, PNG_COLOR_TYPE_GRAY, depth, rows, nullptr);
}

namespace {

// The header through libpng: size and channels after the expansions. Nothing with a
// destructor lives in a frame that libpng's error jump crosses.
bool PngHeader(png_structp png, png_infop info, PngIn* in, int* w, int* h, int* ch) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, in, PngRead);
  png_read_info(png, info);
  // The expansions bring palette, grey and 16-bit images to 8-bit RGB, or RGBA when there is
  // transparency, so the caller handles just 3 or 4 channels.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // Applies the requested conversions to info. Without it the channel count read below would be
  // the file's own, such as 1 for a palette image, and the rows would be sized wrongly.
  png_read_update_info(png, info);
  *w = int(png_get_image_width(png, info));
  *h = int(png_get_image_height(png, info));
  *ch = png_get_channels(png, info);
  return true;
}

// Quiet handlers: the caller reports a refusal in its own words.
void PngQuietWarning(png_structp, png_const_charp) {}
// An error handler must not return to libpng; this one jumps to the setjmp of whichever helper is
// running.
void PngQuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Sets its own jump target, because the one from PngHeader is dead once that function has
// returned.
bool PngImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& file, Picture* pic, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // libpng keeps a pointer to this cursor, so it has to outlive both PngHeader and PngImage, which
  // continues where the header stopped.
  PngIn in{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
    return fail("out of memory");
  }
  int w = 0, h = 0, ch = 0;
  const bool header = PngHeader(png, info, &in, &w, &h, &ch);
  // The engine's size limit, and image data that can hold a filter byte and one byte a
  // pixel per row, are checked before the rows are allocated.
  const char* refused = !header ? "damaged PNG"
                        : (w <= 0 || h <= 0 || w > krs::gfxcfg::kMaxPictureSide || h > krs::gfxcfg::kMaxPictureSide)
                            ? "picture too large"
                        : (ch != 3 && ch != 4) ? "unsupported"
                        : uint64_t(h) * (uint64_t(w) + 1) > CCompressCodec::MaxUncompressed(file.size())
                            ? "damaged PNG"
                            : nullptr;
  if (refused) {
    png_destroy_read_struct(&png, &info, nullptr);
    return fail(refused);
  }
  std::vector<uint8_t> rows(size_t(w) * h * ch);
  std::vector<png_bytep> ptrs(static_cast<size_t>(h));
  // libpng writes w * ch bytes through each pointer, straight into the one block of rows.
  for (int y = 0; y < h; ++y) ptrs[size_t(y)] = rows.data() + size_t(y) * w * ch;
  const bool image = PngImage(png, ptrs.data());
  // Released before the result is tested, so success and failure share one cleanup.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!image) return fail("damaged PNG");
  pic->width = w;
  pic->height = h;
  pic->pixels.assign(size_t(w) * h, 0);
  // Left empty for three channels, which is how the encoders recognise a picture without alpha.
  pic->alpha.assign(ch == 4 ? size_t(w) * h : 0, 0);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint8_t* s = rows.data() + i * ch;
    pic->pixels[i] = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    if (ch == 4) pic->alpha[i] = s[3];
  }
  return true;
}

}  // namespace krw
