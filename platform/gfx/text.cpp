// Fonts and text: faces matched through fontconfig, glyphs rendered monochrome by
// FreeType (or a test's glyph source), cached per face, size, weight and code.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/codepage.h"
#include "platform/gfx/internal.h"

namespace platform::gfx {
namespace {

// The installed CJK monospace families, best first; the default Japanese faces
// and every face fontconfig cannot find map here.
const char* const kDefaultFamilies[] = {"WenQuanYi Zen Hei Mono", "WenQuanYi Micro Hei Mono",
                                        "Noto Sans Mono CJK JP", "Noto Sans Mono CJK SC"};
// Glyph cache bound: several sizes of a few thousand characters.
constexpr size_t kMaxCachedGlyphs = 16384;

// Changes ASCII letters only; UTF-8 bytes of multibyte characters fall outside A to Z and pass
// through, so Japanese face names survive.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// UTF-8 of one face name -> the family we render with.
class FaceResolver {
 public:
  // Answers are remembered per requested name, so fontconfig is asked once for each. A default
  // alias skips the exact match and, like a name that is not installed, ends at DefaultFamily. The
  // mutex stays held throughout because the helpers write default_ without locking.
  std::string Resolve(const std::string& requested) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = resolved_.find(requested);
    if (it != resolved_.end()) return it->second;
    std::string fam = IsDefaultAlias(requested) ? std::string() : Match(requested, true);
    if (fam.empty()) fam = DefaultFamily();
    resolved_[requested] = fam;
    return fam;
  }

  // The file and index of a family, for FreeType.
  bool FileOf(const std::string& family, std::string* file, int* index) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(family);
    // A family without a file is stored too, with an empty path, so the search is not repeated and
    // later calls also return false.
    if (it == files_.end()) {
      std::pair<std::string, int> f{"", 0};
      FcPattern* m = FontMatch(family);
      FcChar8* path = nullptr;
      int idx = 0;
      if (m && FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch) {
        FcPatternGetInteger(m, FC_INDEX, 0, &idx);
        // The path belongs to the pattern, so it is copied into a string before FcPatternDestroy.
        f = {reinterpret_cast<const char*>(path), idx};
      }
      if (m) FcPatternDestroy(m);
      it = files_.emplace(family, f).first;
    }
    *file = it->second.first;
    *index = it->second.second;
    return !file->empty();
  }

 private:
  static bool IsDefaultAlias(const std::string& name) {
    static const char* const aliases[] = {"", "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝",
                                          "ＭＳ Ｐ明朝", "ms gothic", "ms pgothic", "ms mincho",
                                          "ms pmincho", "system", "fixedsys", "terminal"};
    std::string l = Lower(name);
    for (const char* a : aliases)
      if (l == a) return true;
    return false;
  }

  // fontconfig's best font for a family name, or nullptr; the caller destroys it.
  static FcPattern* FontMatch(const std::string& family) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // FcFontMatch expects both substitutions to have run: the first applies the configured rules,
    // the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    return m;
  }

  // The family fontconfig finds for name; with exact, only when it is that family.
  static std::string Match(const std::string& name, bool exact) {
    // fontconfig offers its nearest font even for an unknown name, so getting a pattern does not
    // prove the family is installed; exact compares the names.
    std::string out;
    FcPattern* m = FontMatch(name);
    if (m) {
      FcChar8* fam = nullptr;
      // A font can list several family names, for instance one per language. A match on any of
      // them counts, but the first name is returned, so different spellings of one family share
      // one result.
      for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
        std::string f = reinterpret_cast<const char*>(fam);
        if (!exact || Lower(f) == Lower(name)) {
          FcPatternGetString(m, FC_FAMILY, 0, &fam);
          out = reinterpret_cast<const char*>(fam);
          break;
        }
      }
      FcPatternDestroy(m);
    }
    return out;
  }

  // Takes the first entry of kDefaultFamilies that is installed, otherwise whatever fontconfig
  // offers. The result is kept in default_, so the caller must hold mutex_.
  std::string DefaultFamily() {
    if (!default_.empty()) return default_;
    for (const char* f : kDefaultFamilies) {
      default_ = Match(f, true);
      if (!default_.empty()) return default_;
    }
    default_ = Match("monospace:lang=ja", false);
    return default_;
  }

  std::mutex mutex_;
  std::map<std::string, std::string> resolved_;
  std::map<std::string, std::pair<std::string, int>> files_;
  std::string default_;
};

FaceResolver& Resolver() {
  static FaceResolver r;
  return r;
}

// Has no lock of its own: GlyphCache calls Render with its mutex held, which also protects faces_
// and the shared glyph slot of each face.
class FreeTypeSource : public GlyphSource {
 public:
  ~FreeTypeSource() override {
    for (auto& [k, f] : faces_) FT_Done_Face(f);
    // Faces go first, because FT_Done_FreeType destroys those still open and their handles would
    // then dangle.
    if (lib_) FT_Done_FreeType(lib_);
  }

  bool Render(const std::string& face_utf8, int em, bool bold, uint32_t cp, GlyphBitmap* out) override {
    FT_Face face = FaceFor(face_utf8);
    if (!face || em <= 0) return false;
    // FreeType calls return nonzero on error. A width of 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em))) return false;
    // A character the face lacks gives index 0, so the face's missing-glyph shape is drawn instead
    // of the call failing.
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    // Loaded without rendering, so that an outline is still there to be thickened below.
    if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO)) return false;
    FT_GlyphSlot slot = face->glyph;
    bool synth = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    // Outline units are 1/64 pixel. The strength is a twentieth of the em but at least one pixel:
    // em 16 gives 51, raised to 64; em 40 gives 128, two pixels.
    if (synth && slot->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(64, FT_Pos(em) * 64 / 20));
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return false;
    FT_Bitmap* bm = &slot->bitmap;
    FT_Bitmap conv;
    // Initialised even if no conversion follows, so FT_Bitmap_Done can run on it in every case.
    FT_Bitmap_Init(&conv);
    if (synth && slot->format == FT_GLYPH_FORMAT_BITMAP && face->size->metrics.x_ppem) {
      // Embedded bitmaps: widen by one pixel.
      FT_Bitmap_Copy(lib_, bm, &conv);
      FT_Bitmap_Embolden(lib_, &conv, 64, 0);
      bm = &conv;
    }
    if (bm->pixel_mode == FT_PIXEL_MODE_GRAY && bm != &conv) {
      FT_Bitmap_Convert(lib_, bm, &conv, 1);
      bm = &conv;
    }
    out->width = int(bm->width);
    out->height = int(bm->rows);
    // Rows are packed to whole bytes: a width of 9 takes 2 bytes. FreeType's own rows may be
    // longer, so source and destination step by their own pitch.
    out->pitch = (out->width + 7) / 8;
    out->bits.assign(size_t(out->pitch) * out->height, 0);
    for (int y = 0; y < out->height; ++y) {
      const uint8_t* row = bm->buffer + ptrdiff_t(y) * bm->pitch;
      uint8_t* dst = out->bits.data() + size_t(y) * out->pitch;
      if (bm->pixel_mode == FT_PIXEL_MODE_MONO) {
        std::copy_n(row, out->pitch, dst);
      } else {  // 8-bit levels (converted or grey): threshold at half
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. With 256 grey levels
        // a pixel is set from 128 up.
        for (int x = 0; x < out->width; ++x)
          if (row[x] >= (bm->num_grays > 2 ? bm->num_grays / 2 : 1)) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
      }
    }
    // The em box's top: the baseline sits at em * ascender / (ascender - descender).
    int asc = face->ascender, desc = face->descender;
    // With ascender 880, descender -120 and em 16 the baseline is round(14.08) = 14 rows down; a
    // glyph whose bitmap_top is 12 then starts at row 2. A face without a usable height puts the
    // baseline at em.
    int base = (asc - desc) > 0 ? int(std::lround(double(em) * asc / double(asc - desc))) : em;
    out->left = slot->bitmap_left;
    out->top = base - slot->bitmap_top;
    FT_Bitmap_Done(lib_, &conv);
    return true;
  }

 private:
  // A face that cannot be found or opened is stored as null and not tried again. A failed library
  // start is not stored, so the next call repeats it.
  FT_Face FaceFor(const std::string& family) {
    auto it = faces_.find(family);
    if (it != faces_.end()) return it->second;
    if (!lib_ && FT_Init_FreeType(&lib_)) return nullptr;
    std::string file;
    int index = 0;
    FT_Face face = nullptr;
    if (Resolver().FileOf(family, &file, &index)) FT_New_Face(lib_, file.c_str(), index, &face);
    faces_[family] = face;
    return face;
  }

  FT_Library lib_ = nullptr;
  std::map<std::string, FT_Face> faces_;
};

// The family is compared by address, which works only because equal names are interned to one
// pointer. The code is the raw CP936 value, not Unicode.
struct GlyphKey {
  const void* family;  // interned family string
  int em;
  bool bold;
  uint16_t code;
  bool operator==(const GlyphKey& o) const {
    return family == o.family && em == o.em && bold == o.bold && code == o.code;
  }
};
// The shifts keep em and the bold flag above the 16 bits of the character code.
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    return std::hash<const void*>()(k.family) ^ (size_t(k.em) << 20) ^ (size_t(k.bold) << 19) ^ k.code;
  }
};

class GlyphCache {
 public:
  // The glyph of one CP936 character (1 or 2 bytes); nullptr when it cannot be drawn.
  const GlyphBitmap* Get(const Font& f, const unsigned char* bytes, int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A font without a key has its family interned here. Intern is used, not InternLocked, because
    // the mutex is already held and cannot be taken twice.
    const void* fam = f.key ? f.key : Intern(f.family);
    // Bytes B0 A1 become 0xB0A1. Single bytes stay below 0x100, so they cannot collide with a pair
    // that has a lead byte.
    uint16_t code = n == 2 ? uint16_t((bytes[0] << 8) | bytes[1]) : bytes[0];
    GlyphKey key{fam, f.em, f.bold, code};
    auto it = cache_.find(key);
    if (it != cache_.end()) {
      ++stats_.hits;
      return it->second.get();
    }
    ++stats_.misses;
    // A full cache is emptied whole instead of evicting single entries. The cache owns the
    // bitmaps, so this frees them.
    if (cache_.size() >= kMaxCachedGlyphs) cache_.clear();
    auto g = std::make_unique<GlyphBitmap>();
    uint32_t cp = Decode(bytes, n);
    // A failed render is cached as null, so an undrawable character costs one attempt and later
    // counts as a hit.
    if (!Source().Render(f.family, f.em, f.bold, cp, g.get())) g.reset();
    return (cache_[key] = std::move(g)).get();
  }

  // Glyphs from the former source must go, since the key does not say who drew them. A null source
  // brings back FreeType at the next miss.
  void SetSource(std::shared_ptr<GlyphSource> s) {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
    source_ = std::move(s);
  }

  // One address per family name, stable for the life of the process.
  const void* Intern(const std::string& family) { return &*families_.insert(family).first; }
  // For callers that do not hold the mutex. The set never drops a name and its nodes do not move,
  // so the address outlasts any clearing of the glyphs.
  const void* InternLocked(const std::string& family) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Intern(family);
  }

  GlyphCacheStats Stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    GlyphCacheStats s = stats_;
    s.entries = cache_.size();
    return s;
  }

 private:
  GlyphSource& Source() {
    if (!source_) source_ = std::make_shared<FreeTypeSource>();
    return *source_;
  }

  // Goes through UTF-8 and reads its first character: B0 A1 becomes E5 95 8A, giving 0x5000 |
  // 0x540 | 0x0A = U+554A. Empty or malformed output gives U+FFFD.
  static uint32_t Decode(const unsigned char* bytes, int n) {
    if (n == 1 && bytes[0] < 0x80) return bytes[0];
    std::string u = ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), size_t(n)), CodePage::CP936);
    const auto* p = reinterpret_cast<const unsigned char*>(u.data());
    if (u.empty()) return 0xFFFD;
    if (p[0] < 0x80) return p[0];
    if ((p[0] & 0xE0) == 0xC0 && u.size() >= 2) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    if ((p[0] & 0xF0) == 0xE0 && u.size() >= 3)
      return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    if ((p[0] & 0xF8) == 0xF0 && u.size() >= 4)
      return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return 0xFFFD;
  }

  std::mutex mutex_;
  std::shared_ptr<GlyphSource> source_;
  std::unordered_map<GlyphKey, std::unique_ptr<GlyphBitmap>, GlyphKeyHash> cache_;
  std::set<std::string> families_;
  GlyphCacheStats stats_;
};

GlyphCache& Cache() {
  static GlyphCache c;
  return c;
}

void DrawGlyph(Bitmap& b, const GlyphBitmap& g, int ox, int oy, uint32_t value) {
  int x0 = ox + g.left, y0 = oy + g.top;
  // The ranges are in glyph columns and rows, clipped to the bitmap: with x0 = -3, width 12 and a
  // 640-pixel bitmap, columns 3 to 11 remain. A glyph wholly outside leaves nothing to draw.
  int cs = std::max(0, -x0), ce = std::min(g.width, b.width - x0);
  int rs = std::max(0, -y0), re = std::min(g.height, b.height - y0);
  for (int r = rs; r < re; ++r) {
    const uint8_t* row = g.bits.data() + size_t(r) * g.pitch;
    if (b.bits == 32) {
      auto* dp = reinterpret_cast<uint32_t*>(b.data + size_t(y0 + r) * b.stride) + x0;
      for (int c = cs; c < ce; ++c)
        if (row[c >> 3] & (0x80 >> (c & 7))) dp[c] = value;
    } else if (b.bits == 1) {
      // Whole glyph bytes shifted into place: the smoothed styles draw many large
      // glyphs on 1-bit canvases.
      uint8_t* dst = b.data + size_t(y0 + r) * b.stride;
      for (int j = cs >> 3; j <= (ce - 1) >> 3; ++j) {
        uint8_t g = row[j];
        const int c0 = j * 8;
        // These masks drop clipped columns in the edge bytes: cs = 3 keeps 0x1F of byte 0, and ce
        // = 12 keeps 0xF0 of byte 1.
        if (c0 < cs) g &= uint8_t(0xFF >> (cs - c0));
        if (c0 + 8 > ce) g &= uint8_t(0xFF << (c0 + 8 - ce));
        if (!g) continue;
        const int dx = x0 + c0;  // may be negative for the clipped first byte
        const int bi = dx >> 3, sh = dx & 7;
        // A glyph byte can straddle two canvas bytes. At dx = 5 the top three bits go to byte 0
        // and the other five to byte 1. At dx = -3, bi is -1 and sh is 5, so hi is skipped and lo
        // lands in byte 0.
        const uint8_t hi = uint8_t(g >> sh), lo = uint8_t(sh ? g << (8 - sh) : 0);
        if (value & 1) {
          if (bi >= 0 && hi) dst[bi] |= hi;
          if (lo && bi + 1 < b.stride) dst[bi + 1] |= lo;
        } else {
          if (bi >= 0 && hi) dst[bi] &= uint8_t(~hi);
          if (lo && bi + 1 < b.stride) dst[bi + 1] &= uint8_t(~lo);
        }
      }
    } else {
      for (int c = cs; c < ce; ++c)
        if (row[c >> 3] & (0x80 >> (c & 7))) SetPixelValue(b, x0 + c, y0 + r, value);
    }
  }
}

}  // namespace

// Built on first use and kept until exit; DeleteFont recognises it by its address.
Font* StockFont() {
  static Font* f = [] {
    auto* font = new Font;
    font->family = Resolver().Resolve("");
    font->em = 16;
    return font;
  }();
  return f;
}

Font* CreateFont(const FontSpec& spec) {
  // Styles create a font per pass: remember each face's family by its raw bytes.
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::string, const void*>> by_face;
  std::string family;
  const void* key = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = by_face.find(spec.face);
    if (it == by_face.end()) {
      // Held under the local mutex, so each raw face is resolved and interned once. Without any
      // family the key is null and CreateFont returns nullptr below.
      std::string fam = Resolver().Resolve(ToUtf8(spec.face, CodePage::CP932));
      it = by_face.emplace(spec.face, std::make_pair(fam, fam.empty() ? nullptr : Cache().InternLocked(fam))).first;
    }
    family = it->second.first;
    key = it->second.second;
  }
  if (family.empty()) return nullptr;
  // The sign makes no difference here: -24 and 24 both give em 24, and 0 gives 16.
  int em = spec.height < 0 ? -spec.height : spec.height;
  if (em == 0) em = 16;
  if (em > 4096) return nullptr;
  auto* f = new Font;
  f->family = family;
  f->key = key;
  f->em = em;
  // Weight plays no part in choosing the family; the flag makes Render thicken a face that is not
  // bold already.
  f->bold = spec.weight >= 600;
  return f;
}

void DeleteFont(Font* font) {
  if (font != StockFont()) delete font;
}

// Returns 0 only when there is no context or bitmap; empty text counts as success.
int TextOut(DeviceContext* dc, int x, int y, const char* text, int len) {
  if (!dc || !dc->bitmap) return 0;
  if (!text || len <= 0) return 1;
  Bitmap& b = *dc->bitmap;
  const Font& f = dc->font ? *dc->font : *StockFont();
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (dc->bk_mode == BkMode::Opaque) {
    // The background goes down before the glyphs, so the advance is summed first by the same rule
    // as the pen: at em 16, one single-byte and one double-byte character make 24. 64 bits are
    // needed because 600000 full-width characters at em 4096 exceed an int.
    int64_t adv = 0;
    for (int i = 0; i < len; ++i) {
      bool dbcs = IsLeadByte(p[i]) && i + 1 < len;
      adv += dbcs ? f.em : f.em / 2;
      if (dbcs) ++i;
    }
    FillRect(dc, Rect{x, y, int(std::min<int64_t>(x + adv, 1 << 30)), y + f.em}, dc->bk_colour);
  }
  uint32_t value = MapColour(b, dc->text_colour);
  int64_t pen = x;
  for (int i = 0; i < len && pen < b.width; ++i) {
    // A lead byte at the very end has no partner and is handled as a single byte, so no read
    // passes len.
    int n = IsLeadByte(p[i]) && i + 1 < len ? 2 : 1;
    const GlyphBitmap* g = Cache().Get(f, p + i, n);
    // Glyphs starting two ems or more left of the canvas are skipped, but the pen still advances
    // past them.
    if (g && pen > -int64_t(2) * f.em) DrawGlyph(b, *g, int(pen), y, value);
    pen += n == 2 ? f.em : f.em / 2;
    i += n - 1;
  }
  return 1;
}

std::vector<FontFamily> EnumFontFamilies() {
  std::vector<FontFamily> out;
  // An empty pattern lists every font; the object set names the properties to return.
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_LANG, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  std::map<std::string, FontFamily> seen;
  for (int i = 0; fs && i < fs->nfont; ++i) {
    FcChar8* fam = nullptr;
    if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
    FontFamily ff;
    ff.face_utf8 = reinterpret_cast<const char*>(fam);
    std::string cp = FromUtf8(ff.face_utf8, CodePage::CP932);
    // Names the code page cannot spell would come back with '?' in them.
    if (std::count(cp.begin(), cp.end(), '?') != std::count(ff.face_utf8.begin(), ff.face_utf8.end(), '?'))
      continue;
    ff.face_cp932 = cp;
    int spacing = 0;
    // Some CJK monospace faces carry no spacing property, only the name.
    ff.fixed_pitch = (FcPatternGetInteger(fs->fonts[i], FC_SPACING, 0, &spacing) == FcResultMatch &&
                      spacing >= FC_MONO) ||
                     Lower(ff.face_utf8).find("mono") != std::string::npos;
    FcLangSet* ls = nullptr;
    if (FcPatternGetLangSet(fs->fonts[i], FC_LANG, 0, &ls) == FcResultMatch)
      ff.cjk = FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual ||
               FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual;
    // Fonts of one family, such as its bold and regular files, merge into one entry that is
    // fixed-pitch or CJK if any of them is. The map also puts the result in name order.
    auto& slot = seen[ff.face_utf8];
    if (slot.face_utf8.empty()) slot = ff;
    else { slot.fixed_pitch |= ff.fixed_pitch; slot.cjk |= ff.cjk; }
  }
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  for (auto& [k, v] : seen) out.push_back(v);
  return out;
}

void SetGlyphSource(std::shared_ptr<GlyphSource> source) { Cache().SetSource(std::move(source)); }

GlyphCacheStats GetGlyphCacheStats() { return Cache().Stats(); }

}  // namespace platform::gfx

// fontconfig keeps pieces of its parsed configuration until exit; they are not
// ours to free, so the leak checker is told to ignore them.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this hook by its name; being weak, it gives way to another definition in
  // the program.
  return "leak:libfontconfig.so\n";
}
