// The message log's own layout (every line of a quote indented, name tags whole) and
// its ring of 1024 lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/scenario/MessageLog.h"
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

// The lines from `from` to the running line number.
std::vector<std::string> LinesFrom(const CMessageLog& log, int32_t from) {
    std::vector<std::string> out;
    for (int32_t m = from; m < log.m_nLineNo; ++m) out.push_back(Utf8(log.GetLine(m)));
    return out;
}

TEST(MessageLog, LayoutTable) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // "speaker:" adds a speaker line, "raw:" bytes as they are
        std::vector<std::string> lines;
        int bracketAfter;
    };
    const std::string a54(54, 'a');
    const Case cases[] = {
        {"quote: one indent, then two", {"「" + Repeat("か", 40)}, {"　「" + Repeat("か", 26), "　　" + Repeat("か", 14)}, 1},
        {"quote closed", {"「" + Repeat("か", 40) + "」", "next"},
         {"　「" + Repeat("か", 26), "　　" + Repeat("か", 14) + "」", "next"}, 0},
        {"speaker line, then the speech", {"speaker:太郎", "「はい」"}, {"＜太郎＞", "　「はい」"}, 0},
        {"a half-width space at an indented line start is dropped", {"「" + Repeat("か", 26) + " x"},
         {"　「" + Repeat("か", 26), "　　x"}, 1},
        {"a name tag at the break stays whole", {a54 + "<FN>b"}, {a54, "<FN>b"}, 0},
        {"a name tag that fits", {std::string(52, 'a') + "<LN>b"}, {std::string(52, 'a') + "<LN>", "b"}, 0},
        {"kinsoku hangs", {Repeat("か", 28) + "。"}, {Repeat("か", 28) + "。"}, 0},
        {"single byte that does not fit", {std::string(57, 'a')}, {std::string(56, 'a'), "a"}, 0},
        // The closing bracket moved to an indented line (a kinsoku follows it): the
        // quote still ends there.
        {"closing bracket at an indented line start", {"「" + Repeat("か", 26) + "」。x", "next"},
         {"　「" + Repeat("か", 26), "　　」。x", "next"}, 0},
        {"empty message is one line", {"", "b"}, {"", "b"}, 0},
        {"lone lead byte ends the text", {"raw:ab\xA4"}, {"ab"}, 0},
        {"long message copied to 199 bytes", {std::string(300, 'z')},
         {std::string(56, 'z'), std::string(56, 'z'), std::string(56, 'z'), std::string(31, 'z')}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageLog log;
        log.Create(5, 10, 56, 20, 20, 22);
        for (const std::string& t : c.texts) {
            if (t.rfind("speaker:", 0) == 0)
                log.AddSpeaker(Gbk(t.substr(8)).c_str());
            else if (t.rfind("raw:", 0) == 0)
                log.AddText(t.c_str() + 4);
            else
                log.AddText(Gbk(t).c_str());
        }
        EXPECT_EQ(LinesFrom(log, 0), c.lines);
        EXPECT_EQ(log.m_bBracket, c.bracketAfter);
    }
    CMessageLog log;
    log.Create(5, 10, 56, 20, 20, 0);
    EXPECT_EQ(log.m_nPitch, 20);
    log.AddSpeaker("");
    EXPECT_EQ(log.m_nLineNo, 0) << "no line for an empty speaker";
    // Views into a record: up to their end or their first zero byte.
    const std::string record = std::string("abcdef\0gh", 9);
    log.AddText(std::string_view(record).substr(0, 3));
    log.AddSpeaker(std::string_view(record));
    EXPECT_STREQ(log.GetLine(0), "abc");
    EXPECT_EQ(std::string(log.GetLine(1)), std::string(krtext::kNameOpen) + "abcdef" + krtext::kNameClose);
    log.Clear();
    // A speaker name as long as a message keeps its closing mark.
    log.AddSpeaker(std::string(250, 'n').c_str());
    const std::string joined = std::string(log.GetLine(0)) + log.GetLine(1) + log.GetLine(2) + log.GetLine(3);
    EXPECT_EQ(joined.size(), 199u);
    EXPECT_EQ(joined.substr(197), krtext::kNameClose);
}

// Narrow and too wide settings stay inside the 82-byte lines (the sanitizers watch).
TEST(MessageLog, WidthIsClamped) {
    for (int width : {0, 1, 2, 79, 80, 300}) {
        SCOPED_TRACE(width);
        CMessageLog log;
        log.Create(5, 10, width, 20, 20, 22);
        EXPECT_GE(log.m_nLineBytes, 2);
        EXPECT_LE(log.m_nLineBytes, 79);
        log.AddText(Gbk("「" + Repeat("か", 10) + "<FN><LN>。。" + Repeat("き", 90)).c_str());
        for (int32_t m = 0; m < log.m_nLineNo; ++m) EXPECT_LT(std::strlen(log.GetLine(m)), 82u);
    }
}

// Line number m lives in slot m mod 1024; Clear empties all of it.
TEST(MessageLog, RingKeepsTheLast1024Lines) {
    CMessageLog log;
    log.Create(5, 10, 56, 20, 20, 22);
    for (int i = 0; i < 1030; ++i) log.AddText(("L" + std::to_string(i)).c_str());
    EXPECT_EQ(log.m_nLineNo, 1030);
    EXPECT_STREQ(log.GetLine(1029), "L1029");
    EXPECT_STREQ(log.GetLine(1024), "L1024");
    EXPECT_STREQ(log.GetLine(0), "L1024") << "overwritten";
    EXPECT_STREQ(log.GetLine(6), "L6");
    EXPECT_STREQ(log.GetLine(1023), "L1023");
    // A new message zero-fills each slot it takes: no tail of the older line remains.
    log.AddText("x");
    EXPECT_STREQ(log.GetLine(1030), "x");

    log.AddText(Gbk("「open").c_str());
    log.Clear();
    EXPECT_EQ(log.m_nLineNo, 0);
    EXPECT_EQ(log.m_bBracket, 0);
    EXPECT_EQ(log.m_nLineBytes, 56) << "the layout stays";
    for (int32_t m = 0; m < CMessageLog::kRingLines; ++m) ASSERT_STREQ(log.GetLine(m), "") << m;
}

}  // namespace
