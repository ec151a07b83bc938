#include "platform/codepage.h"

#include <gtest/gtest.h>

using platform::CodePage;

namespace {

struct Known {
    const char* utf8;
    CodePage cp;
    std::string bytes;
};

TEST(CodePage, ConvertsKnownStringsBothWays) {
    const Known cases[] = {
        {"姓氏", CodePage::CP936, "\xD0\xD5\xCA\xCF"},
        {"ＭＳ ゴシック", CodePage::CP932, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
        {"检测到重复启动，程序结束。", CodePage::CP936,
         "\xBC\xEC\xB2\xE2\xB5\xBD\xD6\xD8\xB8\xB4\xC6\xF4\xB6\xAF\xA3\xAC\xB3\xCC\xD0\xF2\xBD\xE1\xCA\xF8\xA1\xA3"},
        {"表\\ソ", CodePage::CP932, "\x95\x5C\x5C\x83\x5C"},  // 0x5C as trail byte and as backslash
        {"乗~Ostrelin~", CodePage::CP936, "\x81\x5C~Ostrelin~"},
        {"plain ASCII\n", CodePage::CP932, "plain ASCII\n"},
        {"", CodePage::CP936, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FromUtf8(c.utf8, c.cp), c.bytes) << c.utf8;
        EXPECT_EQ(platform::ToUtf8(c.bytes, c.cp), c.utf8) << c.utf8;
    }
}

TEST(CodePage, BadInputBecomesReplacementsWithoutLosingNeighbours) {
    // Lead byte with no trail at the end, an invalid byte, a lead byte before a non-trail.
    EXPECT_EQ(platform::ToUtf8("A\xD0", CodePage::CP936), "A\uFFFD");
    EXPECT_EQ(platform::ToUtf8("\xFF" "B", CodePage::CP936), "\uFFFD" "B");
    EXPECT_EQ(platform::ToUtf8("\x83\x20" "C", CodePage::CP932), "\uFFFD C");
    // Characters the code page lacks, and broken UTF-8, become one '?' each.
    EXPECT_EQ(platform::FromUtf8("a😀b", CodePage::CP932), "a?b");
    EXPECT_EQ(platform::FromUtf8("a😀姓", CodePage::CP936), "a?\xD0\xD5");
    EXPECT_EQ(platform::FromUtf8("x\xC3", CodePage::CP936), "x?");
}

TEST(CodePage, LowerCasingSkipsTrailBytes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"SAVE2\\Save_001.SAV", "save2\\save_001.sav"},
        {"\x83\x41" "AB", "\x83\x41" "ab"},        // CP932 katakana A: trail 0x41
        {"\x81\x5A\x81\x41Z", "\x81\x5A\x81\x41z"},  // CP936 trails 0x5A and 0x41
        {"Z\xD0", "z\xD0"},                        // a lone lead byte at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ToLower(c.in), c.out);
        std::string s = c.in;
        platform::LowerInPlace(s);
        EXPECT_EQ(s, c.out);
    }
}

}  // namespace
