// scenario_page: a full page of the message window (three lines of CP936 text with
// name tags) laid out and drawn into the back buffer the way the story player does it,
// against the same glyphs at the same places drawn straight with FreeType (glyphs
// rendered once and kept, as our glyph cache does) into a 640 x 480 surface.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/MessageText.h"
#include "engine/scenario/TextWalk.h"
#include "platform/codepage.h"

namespace {

constexpr int kSize = 26;

const char* const kPageUtf8 =
    "「おはよう、<FN>。<LN>家の朝は早いね。今日は村の入口まで歩いて、それから川のほとりで"
    "休もう。<FN>はどう思う？　道はまだ長いけれど、ゆっくり行こう。」";

std::string PageCp936() { return platform::FromUtf8(kPageUtf8, platform::CodePage::CP936); }

struct Placed {
    int x, y;
    std::string ch;  // CP936 bytes
};

// The layout as the player hands it out.
std::vector<Placed> LayOut(CMessageText& text, const SYSTEMDATA& settings) {
    char page[krtext::kTextBytes];
    krtext::ReplaceNameTags(page, sizeof page, PageCp936().c_str(), settings);
    text.SetFrame(22, 372, 44, 3, kSize, 30);
    text.SetText(page);
    std::vector<Placed> out;
    for (const char* ch = text.NextChar(); ch && *ch; ch = text.NextChar())
        out.push_back({text.m_nCharX, text.m_nCharY, ch});
    return out;
}

SYSTEMDATA& Settings() {
    static SYSTEMDATA s = [] {
        SYSTEMDATA d{};
        KRCopyField(d.m_szGivenName, platform::FromUtf8("太郎", platform::CodePage::CP936).c_str());
        KRCopyField(d.m_szFamilyName, platform::FromUtf8("山田", platform::CodePage::CP936).c_str());
        return d;
    }();
    return s;
}

void PageOurs(benchmark::State& state) {
    CGDIScreenManager screen;
    screen.Create(nullptr, nullptr, 640, 480);
    CGDIGraphic message;
    message.Create(640, 480);
    message.Fill(40, 60, 90);
    CMessageText text;
    for (auto _ : state) {
        char page[krtext::kTextBytes];
        krtext::ReplaceNameTags(page, sizeof page, PageCp936().c_str(), Settings());
        text.SetFrame(22, 372, 44, 3, kSize, 30);
        text.SetText(page);
        for (const char* ch = text.NextChar(); ch && *ch; ch = text.NextChar())
            message.TextOutStyle(0, text.m_nCharX, text.m_nCharY, ch, kSize, 0xFFFFFF, 0);
        screen.Draw(0, 0, &message, 0, 0, 639, 479);
        benchmark::DoNotOptimize(screen.m_BackBuffer.m_lpBits);
    }
}

// The font the engine's default face maps to.
std::string DefaultFontFile() {
    FcInit();
    for (const char* family : {"monospace:lang=ja", "monospace:lang=zh-cn", "monospace"}) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* m = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        FcChar8* file = nullptr;
        std::string out;
        if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<const char*>(file);
        if (m) FcPatternDestroy(m);
        if (!out.empty()) return out;
    }
    return {};
}

struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, pitch = 0;
    std::vector<uint8_t> bits;
};

void PageFreeType(benchmark::State& state) {
    FT_Library lib;
    FT_Face face;
    const std::string file = DefaultFontFile();
    if (FT_Init_FreeType(&lib) || file.empty() || FT_New_Face(lib, file.c_str(), 0, &face)) {
        state.SkipWithError("no font");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, kSize);
    const int ascender = int(face->size->metrics.ascender >> 6);
    CMessageText text;
    const std::vector<Placed> placed = LayOut(text, Settings());
    std::vector<uint32_t> codepoints;
    for (const Placed& p : placed) {
        const std::string u = platform::ToUtf8(p.ch, platform::CodePage::CP936);
        uint32_t cp = 0;
        const auto* s = reinterpret_cast<const unsigned char*>(u.c_str());
        if (s[0] < 0x80) cp = s[0];
        else if (s[0] < 0xE0) cp = (uint32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        else cp = (uint32_t(s[0] & 0x0F) << 12) | (uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        codepoints.push_back(cp);
    }
    std::map<uint32_t, Glyph> cache;
    for (uint32_t cp : codepoints) {
        if (cache.count(cp) || FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
        const FT_GlyphSlot g = face->glyph;
        Glyph out{g->bitmap_left, g->bitmap_top, int(g->bitmap.width), int(g->bitmap.rows), g->bitmap.pitch, {}};
        out.bits.assign(g->bitmap.buffer, g->bitmap.buffer + size_t(out.rows) * size_t(std::abs(out.pitch)));
        cache[cp] = std::move(out);
    }
    std::vector<uint32_t> surface(640 * 480, 0x285A3C);
    for (auto _ : state) {
        for (size_t i = 0; i < placed.size(); ++i) {
            auto it = cache.find(codepoints[i]);
            if (it == cache.end()) continue;
            const Glyph& g = it->second;
            const int ox = placed[i].x + g.left, oy = placed[i].y + ascender - g.top;
            for (int r = 0; r < g.rows; ++r) {
                const int y = oy + r;
                if (y < 0 || y >= 480) continue;
                const uint8_t* row = g.bits.data() + size_t(r) * size_t(std::abs(g.pitch));
                for (int c = 0; c < g.width; ++c) {
                    const int x = ox + c;
                    if (x >= 0 && x < 640 && (row[c >> 3] & (0x80 >> (c & 7)))) surface[size_t(y) * 640 + size_t(x)] = 0xFFFFFF;
                }
            }
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

}  // namespace

BENCHMARK(PageOurs)->Name("scenario_page/ours");
BENCHMARK(PageFreeType)->Name("scenario_page/ref");
