// Picture operations at 640x480 against pixman doing the same work (and the alpha
// blits against the memcpy of the frame, their floor), picture loads against bare
// zlib and libpng decodes, and a CJK line in each text style.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "bench/common/in_turn.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/cgf_writer.h"
#include "tools/writers/compress_writer.h"

namespace {

constexpr int W = 640, H = 480;

// A photo-like picture: smooth gradients with a little noise; the alpha plane a
// soft-edged disc (mostly 0 or 255, like a character sprite).
struct Scene {
  // Our calls draw into dst and pixman draws into ref_dst, so neither side changes the other's
  // target. The source pixels are shared: psrc points straight at src.m_lpBits.
  CGDIGraphic src, dst;
  pixman_image_t *psrc = nullptr, *pdst = nullptr, *pmask = nullptr;
  std::vector<uint32_t> ref_dst;
  std::vector<uint8_t> ref_mask;

  Scene() {
    std::mt19937 rng(7);
    src.Create(W, H);
    dst.Create(W, H);
    // The alpha plane has to exist before the loop below writes m_lpAlpha.
    src.CreateAlpha();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t n = rng() & 15;
        // Packed as 0x00RRGGBB. One noise value per pixel goes into both red and green, while blue
        // stays a plain diagonal ramp.
        src.m_lpBits[y * W + x] = (uint32_t((x / 3 + n) & 255) << 16) | (uint32_t((y / 2 + n) & 255) << 8) | ((x + y) & 255);
        dst.m_lpBits[y * W + x] = (uint32_t((y / 2) & 255) << 16) | (uint32_t(n * 9) << 8) | uint32_t((x / 3) & 255);
        const double d = std::hypot(x - W / 2.0, y - H / 2.0);
        // Opaque up to 180 pixels from the centre, clear beyond 200, with a linear ramp between:
        // at d = 190 the value is 255 * 10 / 20 = 127.5, stored as 127.
        src.m_lpAlpha[y * W + x] = d < 180 ? 255 : d > 200 ? 0 : uint8_t(255 * (200 - d) / 20);
      }
    // Copied after the pictures are filled, so both sides start from the same target and mask.
    ref_dst.assign(dst.m_lpBits, dst.m_lpBits + W * H);
    ref_mask.assign(src.m_lpAlpha, src.m_lpAlpha + W * H);
    // pixman wraps these buffers without copying them, so they must not be reallocated while the
    // images live. Strides are in bytes and must be multiples of four: 2560 for the pixels, 640
    // for the mask.
    psrc = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, src.m_lpBits, W * 4);
    pdst = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, ref_dst.data(), W * 4);
    pmask = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(ref_mask.data()), W);
    pixman_image_set_filter(psrc, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  // This body runs before the members are destroyed, so the images go before the memory they point
  // at.
  ~Scene() {
    pixman_image_unref(psrc);
    pixman_image_unref(pdst);
    pixman_image_unref(pmask);
  }
};

Scene& S() {
  static Scene s;
  return s;
}

// pixman colours have 16 bits per channel, so an 8-bit value v is passed as v * 257: 160 becomes
// 0xA0A0 and 96 becomes 0x6060. The caller unrefs the image.
pixman_image_t* Solid(uint16_t alpha, uint16_t grey = 0) {
  pixman_color_t c = {grey, grey, grey, alpha};
  return pixman_image_create_solid_fill(&c);
}

void AlphaOurs(benchmark::State& st) {
  for (auto _ : st) S().dst.AlphaBlt(0, 0, &S().src, 0, 0, W - 1, H - 1);
  benchmark::DoNotOptimize(S().dst.m_lpBits[0]);
}
void AlphaRef(benchmark::State& st) {
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, S().psrc, S().pmask, S().pdst, 0, 0, 0, 0, 0, 0, W, H);
}
// A blit against the physical floor of a full-frame blit, the memcpy of the frame.
template <typename Blit>
void VersusMemcpy(benchmark::State& st, Blit blit) {
  InTurn(st, blit, [] { std::memcpy(S().dst.m_lpBits, S().src.m_lpBits, size_t(W) * H * 4); });
}

// A source whose alpha is 128 everywhere, or random: the case of soft-edged figures,
// shadowed text and fading layers, where every pixel is blended.
struct PartialAlpha {
  CGDIGraphic half, noise;
  pixman_image_t *psrc = nullptr, *mhalf = nullptr, *mnoise = nullptr;
  PartialAlpha() {
    std::mt19937 rng(11);
    for (CGDIGraphic* g : {&half, &noise}) {
      g->Create(W, H);
      g->CreateAlpha();
      std::memcpy(g->m_lpBits, S().src.m_lpBits, size_t(W) * H * 4);
    }
    std::memset(half.m_lpAlpha, 128, size_t(W) * H);
    for (int i = 0; i < W * H; ++i) noise.m_lpAlpha[i] = uint8_t(rng());
    psrc = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, half.m_lpBits, W * 4);
    mhalf = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(half.m_lpAlpha), W);
    mnoise = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(noise.m_lpAlpha), W);
  }
  ~PartialAlpha() {
    pixman_image_unref(psrc);
    pixman_image_unref(mhalf);
    pixman_image_unref(mnoise);
  }
};

PartialAlpha& P() {
  static PartialAlpha p;
  return p;
}

void AlphaVsMemcpy(benchmark::State& st) {
  VersusMemcpy(st, [] { S().dst.AlphaBlt(0, 0, &S().src, 0, 0, W - 1, H - 1); });
}
template <int kind>  // 0 half, 1 noise
void PartialVsMemcpy(benchmark::State& st) {
  CGDIGraphic& g = kind == 0 ? P().half : P().noise;
  VersusMemcpy(st, [&g] { S().dst.AlphaBlt(0, 0, &g, 0, 0, W - 1, H - 1); });
}
template <int kind>
void PartialOpacityVsMemcpy(benchmark::State& st) {
  CGDIGraphic& g = kind == 0 ? P().half : P().noise;
  VersusMemcpy(st, [&g] { S().dst.AlphaBltOpacity(0, 0, &g, 0, 0, W - 1, H - 1, 160); });
}

template <int kind>  // 0 half, 1 noise
void PartialOurs(benchmark::State& st) {
  CGDIGraphic& g = kind == 0 ? P().half : P().noise;
  for (auto _ : st) S().dst.AlphaBlt(0, 0, &g, 0, 0, W - 1, H - 1);
  benchmark::DoNotOptimize(S().dst.m_lpBits[0]);
}
template <int kind>
void PartialPixman(benchmark::State& st) {
  P();
  pixman_image_t* mask = kind == 0 ? P().mhalf : P().mnoise;
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, P().psrc, mask, S().pdst, 0, 0, 0, 0, 0, 0, W, H);
}

void OpacityOurs(benchmark::State& st) {
  for (auto _ : st) S().dst.AlphaBltOpacity(0, 0, &S().src, 0, 0, W - 1, H - 1, 160);
}
void OpacityRef(benchmark::State& st) {
  // The source's alpha scaled by a constant: the alpha plane as the mask of an
  // opacity-weighted source.
  pixman_image_t* op = Solid(0xA0A0);
  pixman_image_t* tmp = pixman_image_create_bits(PIXMAN_a8, W, H, nullptr, 0);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, S().pmask, op, tmp, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_composite32(PIXMAN_OP_OVER, S().psrc, tmp, S().pdst, 0, 0, 0, 0, 0, 0, W, H);
  }
  pixman_image_unref(tmp);
  pixman_image_unref(op);
}
void AddOurs(benchmark::State& st) {
  for (auto _ : st) S().dst.AddBlt(0, 0, &S().src, 0, 0, W - 1, H - 1, 96);
}
void AddRef(benchmark::State& st) {
  pixman_image_t* k = Solid(0x6060);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_ADD, S().psrc, k, S().pdst, 0, 0, 0, 0, 0, 0, W, H);
  pixman_image_unref(k);
}
void DarkenOurs(benchmark::State& st) {
  for (auto _ : st) S().dst.Darken();
}
void DarkenRef(benchmark::State& st) {
  pixman_image_t* half = Solid(0x8000);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, half, nullptr, S().pdst, 0, 0, 0, 0, 0, 0, W, H);
  pixman_image_unref(half);
}
void CopyOurs(benchmark::State& st) {
  for (auto _ : st) S().dst.BitBlt(0, 0, &S().src, 0, 0, W - 1, H - 1, platform::gfx::kRopCopy);
}
void CopyRef(benchmark::State& st) {
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_SRC, S().psrc, nullptr, S().pdst, 0, 0, 0, 0, 0, 0, W, H);
}

// ---- loads -----------------------------------------------------------------------
struct Files {
  std::filesystem::path dir;
  krw::Picture pic;
  std::vector<uint8_t> cgf, png;
  // Calls S() for its pixels, so the Scene is finished first and is destroyed after this object.
  Files() {
    pic.width = W;
    pic.height = H;
    // The top byte is masked off, leaving plain 24-bit colour for both encoders.
    for (int i = 0; i < W * H; ++i) pic.pixels.push_back(S().src.m_lpBits[i] & 0xFFFFFF);
    cgf = krw::BuildCgf(pic, 1);
    png = krw::EncodePng(pic);
    // The process id keeps the directories of two simultaneous runs apart.
    dir = std::filesystem::temp_directory_path() / ("krs_bench_gfx_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    krw::ArchiveWriter arc;
    arc.Add("bench.cgf", cgf);
    arc.Add("bench.png", png);
    arc.WriteFile((dir / "Graphic.arc").string());
    // The archive is bound by a bare name, so the current directory must be this one when
    // SetArchive is called. It stays there for the rest of the run.
    platform::fs::SetCurrentDirectory(dir.string());
    GetGraphicLoader().Archive(0).SetArchive("Graphic");
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files& F() {
  static Files f;
  return f;
}

// The engine's CGF load against the same three planes inflated by zlib alone (no
// CRC, no scrambler, no interleave), in turn.
void LoadCgf(benchmark::State& st) {
  const auto& file = F().cgf;
  std::vector<std::vector<uint8_t>> streams;
  for (size_t pos = 10; pos + 4 <= file.size();) {
    uint32_t n;
    std::memcpy(&n, file.data() + pos, 4);
    std::vector<uint8_t> packed(file.begin() + long(pos + 4), file.begin() + long(pos + 4 + n));
    krw::ScrambleWords(packed.data(), packed.size());
    streams.emplace_back(packed.begin() + 4, packed.end());
    pos += 4 + n;
  }
  std::vector<uint8_t> out(size_t(W) * H);
  CGDIGraphic g;
  InTurn(
      st, [&g] { GetGraphicLoader().GDILoad("bench.cgf", &g); },
      [&] {
        for (const auto& s : streams) {
          uLongf len = out.size();
          uncompress(out.data(), &len, s.data(), s.size());
        }
      });
}
void PngOurs(benchmark::State& st) {
  F();
  CGDIGraphic g;
  for (auto _ : st) GetGraphicLoader().GDILoad("bench.png", &g);
}
struct Mem {
  const std::vector<uint8_t>* v;
  size_t pos;
};
void MemRead(png_structp png, png_bytep d, size_t n) {
  auto* m = static_cast<Mem*>(png_get_io_ptr(png));
  std::memcpy(d, m->v->data() + m->pos, n);
  m->pos += n;
}
void PngRef(benchmark::State& st) {
  std::vector<uint8_t> row(size_t(W) * 3);
  for (auto _ : st) {
    Mem m{&F().png, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &m, MemRead);
    png_read_info(png, info);
    for (int y = 0; y < H; ++y) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
  }
}

// ---- text ----------------------------------------------------------------------------
template <int style>
void TextStyle(benchmark::State& st) {
  // Each style is its own instantiation with its own copy of this string, converted once before
  // the timing starts.
  static const std::string line =
      platform::FromUtf8("春の夜の夢のごとし風の前の塵に同じ文字描画", platform::CodePage::CP936);
  for (auto _ : st) S().dst.TextOutStyle(style, 20, 200, line.c_str(), 22, Rgb(255, 255, 255), Rgb(0, 0, 0));
}

}  // namespace

BENCHMARK(AlphaOurs)->Name("AlphaBlt/ours");
BENCHMARK(AlphaRef)->Name("AlphaBlt/ref");
BENCHMARK(AlphaVsMemcpy)->Name("AlphaBlt_vs_memcpy")->UseManualTime();
BENCHMARK_TEMPLATE(PartialVsMemcpy, 0)->Name("AlphaBlt_half")->UseManualTime();
BENCHMARK_TEMPLATE(PartialVsMemcpy, 1)->Name("AlphaBlt_noise")->UseManualTime();
BENCHMARK_TEMPLATE(PartialOpacityVsMemcpy, 0)->Name("AlphaBltOpacity_half")->UseManualTime();
BENCHMARK_TEMPLATE(PartialOpacityVsMemcpy, 1)->Name("AlphaBltOpacity_noise")->UseManualTime();
BENCHMARK_TEMPLATE(PartialOurs, 0)->Name("AlphaBlt_half_pixman/ours");
BENCHMARK_TEMPLATE(PartialPixman, 0)->Name("AlphaBlt_half_pixman/ref");
BENCHMARK_TEMPLATE(PartialOurs, 1)->Name("AlphaBlt_noise_pixman/ours");
BENCHMARK_TEMPLATE(PartialPixman, 1)->Name("AlphaBlt_noise_pixman/ref");
BENCHMARK(OpacityOurs)->Name("AlphaBltOpacity/ours");
BENCHMARK(OpacityRef)->Name("AlphaBltOpacity/ref");
BENCHMARK(AddOurs)->Name("AddBlt/ours");
BENCHMARK(AddRef)->Name("AddBlt/ref");
BENCHMARK(DarkenOurs)->Name("Darken/ours");
BENCHMARK(DarkenRef)->Name("Darken/ref");
BENCHMARK(CopyOurs)->Name("Copy/ours");
BENCHMARK(CopyRef)->Name("Copy/ref");
BENCHMARK(LoadCgf)->Name("LoadCGF")->UseManualTime();
BENCHMARK(PngOurs)->Name("LoadPNG/ours");
BENCHMARK(PngRef)->Name("LoadPNG/ref");
BENCHMARK_TEMPLATE(TextStyle, 0)->Name("TextLine20_style0");
BENCHMARK_TEMPLATE(TextStyle, 1)->Name("TextLine20_style1");
BENCHMARK_TEMPLATE(TextStyle, 2)->Name("TextLine20_style2");
BENCHMARK_TEMPLATE(TextStyle, 3)->Name("TextLine20_style3");
BENCHMARK_TEMPLATE(TextStyle, 4)->Name("TextLine20_style4");
BENCHMARK_TEMPLATE(TextStyle, 5)->Name("TextLine20_style5");
