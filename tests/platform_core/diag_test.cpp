/*
 * Checks how a warning is formatted, cut and delivered, and that tracing puts nothing on standard
 * error. The fixture installs a sink that records caption, text and call count, so tests read the
 * outcome from its members. One test takes the sink away to reach the standard error path.
 */
#include "platform/diag.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

class Warnings : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetWarningSink([this](const std::string& caption, const std::string& text) {
            m_caption = caption;
            m_text = text;
            ++m_shown;
        });
    }
    void TearDown() override {
        // The sink captures this object, so it has to go before the fixture is destroyed; the
        // caption would also carry over into later tests.
        platform::SetWarningSink(nullptr);
        platform::SetWarningCaption("");
    }
    std::string m_caption, m_text;
    int m_shown = 0;
};

TEST_F(Warnings, FormatsIntoTheInstalledBoxWithTheCaption) {
    platform::SetWarningCaption("Selv_fun");
    platform::ShowWarning("version = %ld.%ld", 6L, 1L);
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(m_caption, "Selv_fun");
    EXPECT_EQ(m_text, "version = 6.1");
}

TEST_F(Warnings, LongMessagesAreCutTo1023Bytes) {
    std::string longText(3000, 'x');
    platform::ShowWarning("%s", longText.c_str());
    EXPECT_EQ(m_text, std::string(1023, 'x'));
    // A two-byte character cut in half at the limit is dropped whole.
    std::string split = std::string(1022, 'y') + "\xD0\xD5";
    platform::ShowWarning("%s", split.c_str());
    // 1022 + 2 bytes is one over 1023, so a plain cut would leave 0xD0 alone at the end.
    EXPECT_EQ(m_text, std::string(1022, 'y'));
}

// One UTF-8 line, the program's name first (a line break of the text becomes a space).
TEST_F(Warnings, WithoutABoxTheTextGoesToStandardErrorAsOneUtf8Line) {
    platform::SetWarningSink(nullptr);
    platform::SetWarningCaption(platform::FromUtf8("标题", platform::CodePage::CP936));
    ::testing::internal::CaptureStderr();
    platform::ShowWarning("%s\n%s", "\xBC\xEC\xB2\xE2\xB5\xBD\xD6\xD8\xB8\xB4\xC6\xF4", "x");  // CP936 bytes
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(program_invocation_short_name) + ": 检测到重复启 x\n");
    EXPECT_EQ(m_shown, 0);
}

TEST(Trace, DoesNothingVisible) {
    ::testing::internal::CaptureStderr();
    platform::TraceLog("CFileCtrlArc::SetArchive", "[%s]", "System.arc");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
