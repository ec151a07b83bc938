// The message window's page layout, byte for byte: kinsoku, quotes and their indent,
// the frame's limits, the character walk that hands the page out, and the name tags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/scenario/MessageText.h"
#include "engine/scenario/TextWalk.h"
#include "platform/codepage.h"

namespace {

using platform::CodePage;

std::string Gbk(const std::string& utf8) { return platform::FromUtf8(utf8, CodePage::CP936); }
std::string Utf8(const std::string& gbk) { return platform::ToUtf8(gbk, CodePage::CP936); }
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::vector<std::string> Lines(const CMessageText& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.m_nLines; ++i) out.push_back(Utf8(t.m_szLine[i]));
    return out;
}

// 22 two-byte characters fill a line of 44 columns.
const std::string k22 = Repeat("あ", 22);

TEST(MessageChars, SpecialCharactersAreTheirCodePage936Pairs) {
    EXPECT_EQ(Gbk("「"), krtext::kOpenBracket);
    EXPECT_EQ(Gbk("」"), krtext::kCloseBracket);
    EXPECT_EQ(Gbk("　"), krtext::kFullSpace);
    EXPECT_EQ(Gbk("＜"), krtext::kNameOpen);
    EXPECT_EQ(Gbk("＞"), krtext::kNameClose);
    const std::string set = Gbk("。、」！？）っぁぃぅぇぉゃゅょ』，．】］゛゜〉》");
    ASSERT_EQ(set.size(), 48u);
    for (size_t i = 0; i < set.size(); i += 2) EXPECT_EQ(CMessageText::IsKinsoku(set.c_str() + i), 1) << i / 2;
    for (const char* other : {"「", "あ", "　", "ー", "…"}) EXPECT_EQ(CMessageText::IsKinsoku(Gbk(other).c_str()), 0) << other;
    EXPECT_EQ(CMessageText::IsKinsoku(""), 0);
}

// Each case: columns, the first text (SetText), continuations (AddText), the lines.
TEST(MessageText, LayoutTable) {
    struct Case {
        const char* name;
        int columns;
        std::vector<std::string> texts;
        std::vector<std::string> lines;
        int bracketAfter;
    };
    const Case cases[] = {
        {"kinsoku hangs past the end", 44, {k22 + "。"}, {k22 + "。"}, 0},
        {"two kinsoku move together", 44, {k22 + "。」"}, {k22, "。」"}, 0},
        {"exact fit", 44, {k22 + "い"}, {k22, "い"}, 0},
        {"single byte that does not fit", 44, {std::string(44, 'a') + "bc"}, {std::string(44, 'a'), "bc"}, 0},
        {"two-byte after 43 single bytes", 44, {std::string(43, 'a') + "い"}, {std::string(43, 'a'), "い"}, 0},
        {"empty text is one line", 44, {""}, {""}, 0},
        {"quote over three lines", 44,
         {"「" + Repeat("か", 50) + "」"},
         {"「" + Repeat("か", 21), "　" + Repeat("か", 21), "　" + Repeat("か", 8) + "」"}, 0},
        {"after the quote on a later line, no indent", 44,
         {"「" + Repeat("か", 30) + "」" + Repeat("き", 20)},
         {"「" + Repeat("か", 21), "　" + Repeat("か", 9) + "」" + Repeat("き", 11), Repeat("き", 9)}, 0},
        {"open quote continued: indented from its first line", 44,
         {"「" + Repeat("か", 3), "さし", "す」", "せ"},
         {"「かかか", "　さし", "　す」", "せ"}, 0},
        {"indent is skipped before a bracket or a full-width space", 44,
         {"「か", "「き", "　く"},
         {"「か", "「き", "　く"}, 1},
        {"single bytes of a quote are indented", 10,
         {"「abcdefghijk"},
         {"「abcdefgh", "　ijk"}, 1},
        // The closing bracket moved to the next line with a kinsoku after it; it still
        // ends the quote, so what follows is not indented.
        {"closing bracket at an indented line start", 44,
         {"「" + Repeat("か", 21) + "」。", "next"},
         {"「" + Repeat("か", 21), "　」。", "next"}, 0},
        {"the look-ahead stops at the terminator", 4, {"ab。。"}, {"ab。。"}, 0},
        {"a kinsoku pair at the end moves", 4, {"abc。。"}, {"abc", "。。"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageText t;
        t.SetFrame(22, 372, c.columns, 3, 26, 30);
        t.SetText(Gbk(c.texts[0]).c_str());
        for (size_t i = 1; i < c.texts.size(); ++i) t.AddText(Gbk(c.texts[i]).c_str());
        EXPECT_EQ(Lines(t), c.lines);
        EXPECT_EQ(t.m_bBracket, c.bracketAfter);
    }
}

// The frame's limits: columns clamped to 2..79 in every setter, the page kept to 25
// lines, the source cut at 199 bytes on a character boundary, and a lead byte with
// nothing after it ending the text.
TEST(MessageText, LimitsHold) {
    struct Clamp {
        int given, used;
    };
    for (const Clamp c : {Clamp{0, 2}, Clamp{1, 2}, Clamp{2, 2}, Clamp{79, 79}, Clamp{80, 79}, Clamp{255, 79}, Clamp{-5, 2}}) {
        SCOPED_TRACE(c.given);
        CMessageText t;
        t.SetFrame(0, 0, c.given, 3, 20, 0);
        EXPECT_EQ(t.m_nColumns, c.used);
        t.SetFrameEx(0, 0, c.given, 3, 20, 10, 20, 1, 2);
        EXPECT_EQ(t.GetFrame().nColumns, c.used);
        t.UpdateFrame(0, 0, c.given, 3, 20, 10, 20, 1, 2);
        EXPECT_EQ(t.m_nColumns, c.used);
        // A whole line of the widest kind fits its buffer (checked by the sanitizers).
        t.SetText(Gbk("「" + Repeat("か", 120)).c_str());
        for (int i = 0; i < t.m_nLines; ++i) EXPECT_LT(std::strlen(t.m_szLine[i]), size_t(CMessageText::kLineBytes));
    }
    {
        CMessageText t;
        t.SetFrame(0, 0, 0, 3, 20, 0);
        t.SetText(Gbk("あいう").c_str());
        EXPECT_EQ(Lines(t), (std::vector<std::string>{"あ", "い", "う"}));
    }
    {
        // 30 continued lines: the page keeps 25, the rest is dropped.
        CMessageText t;
        t.SetFrame(0, 0, 44, 3, 20, 0);
        t.SetText("line 0");
        for (int i = 1; i < 30; ++i) t.AddText(("line " + std::to_string(i)).c_str());
        EXPECT_EQ(t.m_nLines, 25);
        EXPECT_STREQ(t.m_szLine[24], "line 24");
        // One long text at the narrowest width stops at the last line too.
        t.SetFrame(0, 0, 2, 3, 20, 0);
        t.SetText(std::string(60, 'x').c_str());
        EXPECT_EQ(t.m_nLines, 25);
        EXPECT_STREQ(t.m_szLine[24], "xx");
    }
    {
        // 100 two-byte characters (200 bytes) keep 99 (198 bytes): never half of one.
        CMessageText t;
        t.SetFrame(0, 0, 79, 3, 20, 0);
        t.SetText(Gbk(Repeat("か", 100)).c_str());
        EXPECT_EQ(std::strlen(t.m_szText), 198u);
        t.SetText((std::string(198, 'a') + Gbk("か")).c_str());
        EXPECT_EQ(std::strlen(t.m_szText), 198u);
    }
    {
        // A lead byte right before the terminator ends the text; nothing of the longer
        // text before it reappears.
        CMessageText t;
        t.SetFrame(0, 0, 44, 3, 20, 0);
        t.SetText(Gbk(Repeat("か", 30)).c_str());
        t.SetText("ab\xA4");
        EXPECT_EQ(t.m_nLines, 1);
        EXPECT_STREQ(t.m_szLine[0], "ab");
        EXPECT_STREQ(t.m_szLine[1], "");
    }
}

TEST(MessageText, FrameBoxAndDefaults) {
    CMessageText t;
    EXPECT_EQ(t.m_crText, 0xFFFFFFu);
    EXPECT_EQ(t.m_crShadow, 0u);
    t.SetFrame(22, 372, 44, 3, 26, 0);  // pitch 0: the size
    KRTEXTFRAME f = t.GetFrame();
    EXPECT_EQ(f.nHalf, 13);
    EXPECT_EQ(f.nPitch, 26);
    EXPECT_EQ(t.m_rcBox.left, 22);
    EXPECT_EQ(t.m_rcBox.top, 372);
    EXPECT_EQ(t.m_rcBox.right, 22 + 26 * 23);
    EXPECT_EQ(t.m_rcBox.bottom, 372 + 3 * 26);
    t.SetFrame(10, 20, 45, 4, 20, 22);  // odd: half a character more
    EXPECT_EQ(t.m_rcBox.right, 10 + 20 * 23 + 10);
    EXPECT_EQ(t.m_rcBox.bottom, 20 + 4 * 22);

    // SetFrame keeps the colours, SetFrameEx sets them; UpdateFrame keeps the page but
    // ends a quote.
    t.SetFrameEx(1, 2, 44, 3, 24, 11, 28, 0x123456, 0x654321);
    t.SetFrame(1, 2, 44, 3, 24, 28);
    EXPECT_EQ(t.GetFrame().crText, 0x123456u);
    EXPECT_EQ(t.GetFrame().nHalf, 12);
    t.SetText(Gbk("「かき").c_str());
    EXPECT_EQ(t.m_bBracket, 1);
    t.UpdateFrame(KRTEXTFRAME{1, 2, 44, 3, 24, 11, 28, 7, 8});
    EXPECT_EQ(t.m_bBracket, 0);
    EXPECT_EQ(t.m_nLines, 1);
    EXPECT_EQ(t.GetFrame().nHalf, 11);
    t.SetFrameEx(t.GetFrame());
    EXPECT_EQ(t.m_nLines, 0);
}

// Every character of line 0, then of line 1, each at its position, then the empty
// character at the position just past the last one; added text follows from there.
TEST(MessageText, NextCharWalksThePage) {
    CMessageText t;
    t.SetFrame(22, 372, 6, 3, 26, 30);  // half 13
    t.SetText(Gbk("aあbいう").c_str());
    ASSERT_EQ(Lines(t), (std::vector<std::string>{"aあbい", "う"}));
    struct Out {
        std::string ch;
        int x, y;
    };
    const std::vector<Out> want = {
        {"a", 22, 372}, {"あ", 22 + 13, 372}, {"b", 22 + 26 + 13, 372}, {"い", 22 + 52, 372}, {"う", 22, 402},
    };
    for (const Out& o : want) {
        const char* c = t.NextChar();
        EXPECT_EQ(Utf8(c), o.ch);
        EXPECT_EQ(t.m_nCharX, o.x) << o.ch;
        EXPECT_EQ(t.m_nCharY, o.y) << o.ch;
    }
    for (int again = 0; again < 2; ++again) {
        EXPECT_STREQ(t.NextChar(), "");
        EXPECT_EQ(t.m_nCharX, 22 + 26);
        EXPECT_EQ(t.m_nCharY, 402);
    }
    EXPECT_EQ(t.m_nOutLine, t.m_nLines);
    t.AddText("z");
    EXPECT_STREQ(t.NextChar(), "z");
    EXPECT_EQ(t.m_nCharX, 22);
    EXPECT_EQ(t.m_nCharY, 432);
    EXPECT_STREQ(t.NextChar(), "");

    // An empty page hands out nothing; the position is its first line's start.
    t.SetText("");
    EXPECT_STREQ(t.NextChar(), "");
    EXPECT_EQ(t.m_nCharX, 22);
    EXPECT_EQ(t.m_nCharY, 372);
}

TEST(NameTags, ReplacedOnceAndCutOnACharacterBoundary) {
    char out[krtext::kTextBytes];
    const std::string given = Gbk("太郎"), family = Gbk("山田");
    struct Case {
        const char* name;
        std::string in, given, family, out;
    };
    const Case cases[] = {
        {"twice and once", "<FN>は<LN><FN>です", "太郎", "山田", "太郎は山田太郎です"},
        {"inserted tags stay", "<FN>!", "<LN>", "山田", "<LN>!"},
        {"near misses stay", "<FN <fn> <LN", "太郎", "山田", "<FN <fn> <LN"},
        {"empty names", "[<FN><LN>]", "", "", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = krtext::ReplaceNameTags(out, sizeof out, Gbk(c.in).c_str(), Gbk(c.given).c_str(),
                                                 Gbk(c.family).c_str());
        EXPECT_EQ(Utf8(out), c.out);
        EXPECT_EQ(n, std::strlen(out));
    }
    // 199 bytes of text grown by a 16-byte name: cut at 199, never inside a character.
    const std::string name16 = Gbk(Repeat("名", 8));
    const std::string text = "ab" + Repeat("<FN>", 49) + "c";  // 2 + 196 + 1 = 199 bytes
    EXPECT_EQ(krtext::ReplaceNameTags(out, sizeof out, text.c_str(), name16.c_str(), ""), 198u);
    EXPECT_EQ(std::string(out), "ab" + Repeat(name16, 12) + Gbk("名名"));
    // A name as the settings hold it, 17 bytes without a terminator, is read to 16.
    char unterminated[17];
    std::memset(unterminated, 'n', sizeof unterminated);
    EXPECT_EQ(krtext::ReplaceNameTags(out, sizeof out, "<LN>", "", unterminated), 16u);
    // A view into a record need not be terminated: it ends where it ends.
    SYSTEMDATA settings{};
    std::memcpy(settings.m_szGivenName, given.c_str(), given.size() + 1);
    const std::string record = "<FN>abc" + std::string(1, '\0') + "next";
    EXPECT_EQ(krtext::ReplaceNameTags(out, sizeof out, std::string_view(record).substr(0, 5), settings), 5u);
    EXPECT_EQ(Utf8(out), "太郎a");
    EXPECT_EQ(krtext::ReplaceNameTags(out, sizeof out, std::string_view(record), settings), 7u);
    // A name whose last lead byte has lost its trail keeps its whole characters.
    const std::string broken = Gbk("太郎") + "\xA4";
    krtext::ReplaceNameTags(out, sizeof out, "<FN>.", broken.c_str(), "");
    EXPECT_EQ(Utf8(out), "太郎.");
}

}  // namespace
