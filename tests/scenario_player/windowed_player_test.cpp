// The mini-game's windowed player: the speaker's name formatted and centred in the
// name frame, the plain frame without a speaker, its own text frame, key-wait place and
// choice picture, no backlog (button, wheel), and the dim setting without effect.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/scenario/AdvWnd.h"
#include "platform/codepage.h"
#include "tests/scenario_player/adv_fixture.h"

namespace {

using namespace advtest;

constexpr int32_t kStory = 1040;
constexpr uint32_t kMsgFrame = 0x305070, kNameFrame = 0x507030, kSelect = 0x603030;

std::string Cp(const char* utf8) { return platform::FromUtf8(utf8, platform::CodePage::CP936); }

class WindowedPlayer : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        if (HasFatalFailure()) return;
        AddPicture("mg_adv_msg_wnd.cgf", screentest::SolidPicture(640, 146, kMsgFrame));
        AddPicture("mg_adv_name_wnd.cgf", screentest::SolidPicture(640, 146, kNameFrame));
        AddPicture("mg_adv_key_wait.cgf", screentest::SolidPicture(24, 192, 0x808080, 255));
        AddPicture("mg_adv_select.cgf", screentest::SolidPicture(480, 40, kSelect));
        BindArchive();
    }
    CAdvWnd* StartWnd(bool bResume = false) {
        Scene().m_wScenarioNo = kStory;
        m_data->m_bResume = bResume ? 1 : 0;
        auto* adv = new CAdvWnd(std::make_unique<FakeSource>(&m_book));
        m_root.SetTask(adv, CAdvWnd::kTaskId);
        return adv;
    }
    // Pixels of the message picture inside a box that are not the colour.
    int Differing(int l, int t, int r, int b, uint32_t colour) const {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) n += MessagePixel(x, y) != colour;
        return n;
    }
    std::vector<uint32_t> MessagePicture() const {
        const CGDIGraphic& m = Adv()->m_Message;
        return std::vector<uint32_t>(m.m_lpBits, m.m_lpBits + size_t(m.m_nWidth) * size_t(m.m_nHeight));
    }
};

ADVRECORD Name(const std::string& cp936) { return Op(21, 0, 0, 0, {cp936}); }

// Page by page: the frame follows the speaker, the name is formatted and centred.
TEST_F(WindowedPlayer, NameFrameAndCentredNameFollowTheSpeaker) {
    struct Page {
        const char* what;
        std::string name;       // SetName before the page; "-" for none
        std::string formatted;  // expected formatted name afterwards
        bool nameFrame;
        int32_t x;  // where the name starts
    } pages[] = {
        {"two two-byte characters", Cp("案内"), Cp("案") + " " + Cp("内"), true, 88},
        {"one two-byte and two single-byte", Cp("兵A2"), Cp("兵A2"), true, 94},
        {"three two-byte characters", Cp("案内役"), Cp("案内役"), true, 82},
        {"four single-byte", "ABCD", "ABCD", true, 94},
        {"the name cleared: kept, not drawn", "", "ABCD", false, 0},
        {"no SetName: still no speaker", "-", "ABCD", false, 0},
        {"a speaker again", Cp("旅人"), Cp("旅") + " " + Cp("人"), true, 88},
    };
    std::vector<ADVRECORD> records;
    for (const Page& p : pages) {
        if (p.name != "-") records.push_back(Name(p.name));
        records.push_back(Msg("A"));
    }
    records.push_back(Op(0));
    m_book.scenarios[kStory] = records;
    StartWnd();
    for (const Page& p : pages) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
        EXPECT_EQ(std::string(Adv()->m_szFormatName), p.formatted);
        // Below the name row the whole frame shows (the text starts at y 388).
        EXPECT_EQ(Differing(0, 366, 639, 386, p.nameFrame ? kNameFrame : kMsgFrame), 0);
        EXPECT_EQ(MessagePixel(620, 470), p.nameFrame ? kNameFrame : kMsgFrame);
        const uint32_t frame = p.nameFrame ? kNameFrame : kMsgFrame;
        if (p.nameFrame) {
            const int32_t w = int32_t(p.formatted.size()) * 12;
            EXPECT_EQ(CAdvWnd::NameX(Adv()->m_szFormatName), p.x);
            EXPECT_GT(Differing(p.x, 340, p.x + w - 1, 363, frame), 20) << "the name is drawn";
            EXPECT_EQ(Differing(0, 334, p.x - 2, 365, frame), 0) << "nothing left of the name";
            EXPECT_EQ(Differing(p.x + w + 2, 334, 639, 365, frame), 0) << "nothing right of the name";
        } else {
            EXPECT_EQ(Differing(0, 334, 639, 386, frame), 0) << "no name drawn";
        }
        Click(320, 240);
        Frame();
    }
}

// A restored page with a speaker shows the formatted name in its frame at once.
TEST_F(WindowedPlayer, RestoredPageShowsItsSpeaker) {
    m_book.scenarios[kStory] = {Name(Cp("案内")), Msg("A"), Op(0)};
    SCENEBLOCK& s = Scene();
    s.m_dwCommandIndex = 1;
    s.m_byPageLines = 1;
    PAGELINE& line = s.m_PageLine[0];
    line.wKind = 19;
    line.nX = 50, line.nY = 388, line.nColumns = 42, line.nRows = 3, line.nSize = 24, line.nHalf = 12;
    line.nPitch = 27, line.crText = 0xFFFFFF, line.crShadow = 0;
    KRCopyField(line.szName, Cp("案内").c_str());
    KRCopyField(line.szText, "A");
    StartWnd(true);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    EXPECT_EQ(std::string(Adv()->m_szFormatName), Cp("案") + " " + Cp("内"));
    EXPECT_EQ(MessagePixel(620, 470), kNameFrame);
    EXPECT_GT(Differing(88, 340, 88 + 60 - 1, 363, kNameFrame), 20);
}

// The text frame, the key wait in its corner, the choice picture, and no backlog: no
// button, the wheel does nothing, a click where the button would be advances.
TEST_F(WindowedPlayer, FrameKeyWaitChoiceAndNoBacklog) {
    m_book.scenarios[kStory] = {Msg("ABCD"), Msg("EF"), Op(8, 2, 150, 0, {"one", "two"}), Op(0)};
    StartWnd();
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    const KRTEXTFRAME f = Adv()->m_MessageText.GetFrame();
    EXPECT_EQ(f.nX, 50);
    EXPECT_EQ(f.nY, 388);
    EXPECT_EQ(f.nColumns, 42);
    EXPECT_EQ(f.nRows, 3);
    EXPECT_EQ(f.nSize, 24);
    EXPECT_EQ(f.nPitch, 27);
    Frame();
    EXPECT_EQ(Adv()->m_KeyWait.m_nX, 580);
    EXPECT_EQ(Adv()->m_KeyWait.m_nY, 446);
    EXPECT_EQ(Adv()->m_lpChild[CAdv::kLogButtonIndex], nullptr);

    for (int delta : {120, -120}) Wheel(delta);
    Frames(3);
    EXPECT_FALSE(PostedResult(4, 0));
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_KEYWAIT);

    Click(610, 450);  // on the story player's backlog button
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    EXPECT_EQ(Adv()->m_MessageText.m_szText, std::string("EF"));
    Frame();
    EXPECT_EQ(Adv()->m_KeyWait.m_nX, 580) << "the same corner whatever the text's length";
    Click(320, 240);
    ASSERT_TRUE(RunUntil(CAdv::RS_SELECT_TEXT));
    Frame();
    const CGDIGraphic& look = Adv()->m_SelectText[0].m_Graphic[0];
    ASSERT_NE(look.m_lpBits, nullptr);
    EXPECT_EQ(look.m_lpBits[0] & 0xFFFFFF, kSelect);
    EXPECT_TRUE(Posted(KRE_RESULT).empty());
}

// The dim setting changes nothing in the windowed player's message picture, also with
// the text moved up over the scene, where the story player would darken it.
TEST_F(WindowedPlayer, DimSettingChangesNoPixel) {
    const ADVRECORD textArea = Op(22, 20 << 8 | 2, 24 << 8 | 27, 50u << 16 | 100u);
    m_book.scenarios[kStory] = {Op(44, kBgRed), Op(24, 1), textArea, Name(Cp("案内")), Msg("ABCD"), Op(0)};
    std::vector<uint32_t> pictures[2];
    for (int dim : {0, 1}) {
        Restart();
        m_data->m_System.m_byDimWindow = uint8_t(dim);
        StartWnd();
        ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
        pictures[dim] = MessagePicture();
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    Restart();
}

}  // namespace
