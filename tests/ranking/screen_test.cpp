// The mini-game menu and the ranking screen in the frame harness: the board's digits,
// the open mark by date, the order of entry, system file and request, the busy
// refusal, every status's message, and the music carried from the menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/config/ranking.h"
#include "minigame/MiniGameMenu.h"
#include "minigame/Ranking.h"
#include "minigame/RankingClient.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/net.h"
#include "tests/common/loopback_http_server.h"
#include "tests/title/title_fixture.h"

namespace {

using testnet::LoopbackHttpServer;
using testnet::Script;

constexpr uint32_t kBoardColour = 0x202040;
// One pixel tells both digit and size: a large 0 is 0x100080, a small 9 is 0xA00040. The low byte
// carries the size, and none of the twenty colours equals the board's; the nearest, a small 1, is
// 0x200040 against 0x202040.
uint32_t DigitColour(int digit, bool large) { return 0x100000 * uint32_t(digit + 1) + (large ? 0x80 : 0x40); }

// The screen with its dialogs and server replaced: what it shows is recorded, the
// entry dialog answers as told and notes whether the system file was on disk.
class TestRanking : public CRanking {
public:
    std::vector<KRRANKMESSAGE> shown;
    bool answerSend = true;
    int asked = 0;
    // A test with a server of its own must set this after Show and before the click on Send.
    uint16_t port = 1;
    void _ShowMessage(const KRRANKMESSAGE& message) override { shown.push_back(message); }
    bool _AskEntry() override {
        ++asked;
        return answerSend;
    }
    std::string _ServerAddress() const override { return "127.0.0.1/cgi-bin/ostrelin/ranking.cgi"; }
    uint16_t _ServerPort() const override { return port; }
};

class RankingScreenTest : public titletest::SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        AddPicture("mg_ranking_bg.cgf", screentest::SolidPicture(640, 480, kBoardColour));
        // Plain coloured blocks stand for the digits, so the board can be checked by reading
        // single pixels. A change of these colours must go through DigitColour, which the
        // expectations use too.
        for (int d = 0; d <= 9; ++d) {
            AddPicture("mg_rank_num" + std::to_string(d) + "l.cgf", screentest::SolidPicture(32, 48, DigitColour(d, true), 255));
            AddPicture("mg_rank_num" + std::to_string(d) + "s.cgf", screentest::SolidPicture(20, 30, DigitColour(d, false), 255));
        }
        for (const char* b : {"mg_ranking_send", "mg_ranking_back", "mg_menu_start", "mg_menu_trial",
                              "mg_menu_ranking", "mg_menu_end"})
            for (const char* s : {"@n", "@s", "@p"})
                AddPicture(std::string(b) + s + ".cgf", screentest::SolidPicture(120, 40, 0x808080));
        AddPicture("mg_menu_bg.cgf", screentest::SolidPicture(640, 480, 0x104010));
        BindArchive();
        // The menu plays track 38; the music test needs a real file behind it.
        WriteTone("Music/track_38.wav", 380);
        // The system file is written into this folder, relative to the working directory.
        std::filesystem::create_directories("Save2");
        for (int i = 0; i < 5; ++i) m_data->m_System.m_nHighScore[i] = 0;
        KRCopyField(m_data->m_System.m_szRankId, "NO-RESIST");
    }
    void TearDown() override {
        // The client is shared by all screens and outlives them, so a request left over from one
        // test would make the next one's screen busy.
        GetRankingClient().Shutdown(2000);
        platform::net::SetStartupFails(false);
        SequenceFixture::TearDown();
    }
    TestRanking* Show() {
        // Nothing here deletes the screen after SetTask has taken it. Tests use the pointer only
        // until they set another task.
        auto* screen = new TestRanking;
        m_root.SetTask(screen, CRanking::kTaskId);
        // The opening effect runs on the test's clock and would never end without Advance. A
        // hundred steps of 40 ms are the limit, so a stuck effect cannot hang the test.
        for (int i = 0; i < 100 && m_screen->IsEffectRunning(); ++i) {
            m_clock.Advance(40);
            Frame();
        }
        Frame();  // OnStart
        return screen;
    }
    void Click(CButtonGraphic& button) {
        // The event goes straight to the button, without mouse coordinates; the frame after it
        // lets the screen act on it.
        button.SendEvent(KRE_BUTTON_CLICK, 0, 0);
        Frame();
    }
    // Frames until the request has been reported (real time: the server is real).
    void FramesUntilReported(TestRanking* screen, size_t messages) {
        // The count is the total since the screen was made, not the number of new messages. After
        // about 2 s the loop gives up silently, so callers check the size of shown themselves.
        for (int i = 0; i < 400 && screen->shown.size() < messages; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame();
        }
    }
    const AUDIOCHANNEL& Bgm() const { return m_audio->GetChannel(CAudioManager::CH_BGM); }
};

TEST_F(RankingScreenTest, BoardDigitsAtTheirPlaces) {
    const int32_t scores[5] = {12345678, 9087654, 321000, 45000, 0};
    for (int i = 0; i < 5; ++i) m_data->m_System.m_nHighScore[i] = scores[i];
    Show();
    // Rank 1, large digits from x = 80 on, at y 122.
    const int large[8] = {80, 136, 207, 263, 319, 388, 444, 500};
    // The score 12345678 puts digit i + 1 at place i. Five pixels are added in both directions to
    // read inside the digit and not on its edge.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(BackPixel(large[i] + 5, 127), DigitColour(i + 1, true)) << "place " << i;
    // Rank 2 " 9087654": the first place empty.
    EXPECT_EQ(BackPixel(108 - 30 + 5, 232), kBoardColour);
    // Offsets from the rank's own x, which is 108 for rank 2 and 353 for rank 5. The first place
    // lies left of it, at -30.
    const int small[8] = {-30, 0, 37, 67, 97, 135, 165, 195};
    const char* digits = "9087654";
    // Seven digits in eight places are set to the right, so place i shows character i - 1: the 9
    // is read at 108 + 0 + 5 = 113.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(BackPixel(108 + small[i] + 5, 232), DigitColour(digits[i - 1] - '0', false));
    // Rank 5: a single 0 in the last place.
    EXPECT_EQ(BackPixel(353 + 195 + 5, 414), DigitColour(0, false));
    // Leading zeros are not drawn.
    EXPECT_EQ(BackPixel(353 + 165 + 5, 414), kBoardColour);
    // The first screen is taken down so that the next Show builds the board from the changed
    // scores.
    m_root.SetTask(nullptr, 0);

    // Stored values the places cannot hold: clamped on the board, the record untouched.
    m_data->m_System.m_nHighScore[0] = -5;
    m_data->m_System.m_nHighScore[1] = 123456789;
    Show();
    EXPECT_EQ(BackPixel(500 + 5, 127), DigitColour(0, true));
    EXPECT_EQ(BackPixel(80 + 5, 127), kBoardColour) << "no minus sign";
    // A 9 in the first place tells clamping from cutting: dropping the last digit of 123456789
    // would show 1 there, and dropping the first would show 2.
    EXPECT_EQ(BackPixel(108 - 30 + 5, 232), DigitColour(9, false));
    EXPECT_EQ(m_data->m_System.m_nHighScore[1], 123456789);
}

TEST_F(RankingScreenTest, OpenOnlyInTheEventsMonthsWithTheNetwork) {
    struct Case {
        int year, month;
        // Both conditions must hold: March 2002 is closed without the network. February and May
        // 2002 are the open edges, January and June the closed ones next to them, and the same
        // season in 2001 and 2003 is closed.
        bool network, open;
    } cases[] = {
        {2002, 1, true, false}, {2002, 2, true, true},  {2002, 5, true, true},   {2002, 6, true, false},
        {2001, 3, true, false}, {2003, 3, true, false}, {2002, 3, false, false}, {2026, 12, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << (c.network ? "" : " no network"));
        EXPECT_EQ(KRRankingOpen(c.year, c.month, c.network), c.open);
        platform::LocalTime t{c.year, c.month, 0, 15, 12, 0, 0, 0};
        m_clock.SetLocalTime(t);
        // Date and network are set before Show, because the open mark is read from the screen
        // before anything is clicked.
        platform::net::SetStartupFails(!c.network);
        TestRanking* screen = Show();
        EXPECT_EQ(screen->m_bOpen, c.open ? 1 : 0);
        Click(screen->m_Send);
        if (c.open) {
            EXPECT_EQ(screen->asked, 1);
        } else {
            ASSERT_EQ(screen->shown.size(), 1u);
            EXPECT_EQ(screen->shown[0].wLayout, 125);
            EXPECT_EQ(screen->asked, 0) << "no entry dialog while closed";
            EXPECT_FALSE(GetRankingClient().IsRunning());
        }
        // An open case has started a request that may still be alive. Without this the next case
        // would find the shared client busy.
        GetRankingClient().Shutdown(2000);
        m_root.SetTask(nullptr, 0);
    }
}

TEST_F(RankingScreenTest, SendStoresTheIdentifierAndTheNextSendCarriesIt) {
    LoopbackHttpServer server({{{{0, "RETURN=4711"}}}, {{{0, "RETURN=-2"}}}});
    ASSERT_TRUE(server.Ok());
    // Removed first, so that finding the file later proves this screen wrote it.
    platform::fs::RemoveFile("Save2\\Selv_fun.sav");
    m_data->m_System.m_nHighScore[0] = 10000;
    KRCopyField(m_data->m_System.m_szRankName, "Taro Yamada");
    TestRanking* screen = Show();
    screen->port = server.Port();

    // Cancelled: nothing sent, nothing written.
    screen->answerSend = false;
    Click(screen->m_Send);
    EXPECT_FALSE(GetRankingClient().IsRunning());
    // Agreeing in the dialog is what triggers the save; opening it leaves the disk alone.
    EXPECT_FALSE(platform::fs::FileExists("Save2\\Selv_fun.sav"));

    screen->answerSend = true;
    Click(screen->m_Send);
    EXPECT_TRUE(platform::fs::FileExists("Save2\\Selv_fun.sav")) << "written before the request";
    FramesUntilReported(screen, 1);
    ASSERT_EQ(screen->shown.size(), 1u);
    EXPECT_EQ(screen->shown[0].wLayout, 127);
    EXPECT_STREQ(m_data->m_System.m_szRankId, "4711");
    // A second object loaded from disk: the value in m_data alone would not show that the new
    // identifier was saved.
    CGameData fresh;
    fresh.Init();
    EXPECT_STREQ(fresh.m_System.m_szRankId, "4711") << "on disk at once";
    // The reported result leaves the client free, which the second send below depends on.
    EXPECT_FALSE(GetRankingClient().IsRunning());

    Click(screen->m_Send);
    FramesUntilReported(screen, 2);
    ASSERT_EQ(screen->shown.size(), 2u);
    EXPECT_EQ(screen->shown[1].wLayout, 128);
    // Layout 128 is shared with the busy notice, so the text is compared as well to be sure that
    // the server's answer was reported.
    EXPECT_STREQ(screen->shown[1].lpszText, KRRankingStatusMessage(KRRANK_DUPLICATE).lpszText);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("name=Taro%20Yamada&"), std::string::npos);
    EXPECT_NE(requests[0].find("&id=0&point="), std::string::npos);
    EXPECT_NE(requests[1].find("&id=4711&point="), std::string::npos);
}

TEST_F(RankingScreenTest, BusyWhileARequestRuns) {
    // The answer waits 800 ms, which leaves time for the three attempts below while the request is
    // alive.
    LoopbackHttpServer server({{{{800, "RETURN=9"}}}});
    TestRanking* screen = Show();
    screen->port = server.Port();
    Click(screen->m_Send);
    ASSERT_TRUE(GetRankingClient().IsRunning());
    // Emptied here so that the later check sees only events caused by the refused attempts.
    m_root.events.clear();
    Click(screen->m_Send);
    Click(screen->m_Back);
    MouseAt(300, 300, platform::ui::MsgKind::RButtonUp);
    Frame();
    // At least three, not exactly: on a slow machine the result itself may already have come as
    // the fourth message.
    ASSERT_GE(screen->shown.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(screen->shown[i].wLayout, 128);
    EXPECT_TRUE(m_root.events.empty()) << "the screen stays";
    // Three refusals and then the result make four. After that the same Back button works.
    FramesUntilReported(screen, 4);
    Click(screen->m_Back);
    ASSERT_EQ(m_root.events.size(), 1u);
    EXPECT_EQ(m_root.events[0].nParam1, 20);
    EXPECT_EQ(m_root.events[0].nParam2, 2);
}

TEST_F(RankingScreenTest, EveryStatusHasItsMessage) {
    struct Case {
        // Status 7 stands for a value without a message, marked by layout 0. Of the others, 2
        // alone has its text in code page 936.
        int32_t status;
        uint16_t layout;
        platform::CodePage cp;
    } cases[] = {
        {0, 127, platform::CodePage::CP932},  {1, 128, platform::CodePage::CP932},  {2, 128, platform::CodePage::CP936},
        {3, 128, platform::CodePage::CP932},  {4, 128, platform::CodePage::CP932},  {5, 128, platform::CodePage::CP932},
        {6, 128, platform::CodePage::CP932},  {-1, 128, platform::CodePage::CP932}, {-2, 128, platform::CodePage::CP932},
        {-3, 128, platform::CodePage::CP932}, {7, 0, platform::CodePage::CP932},
    };
    for (const Case& c : cases) {
        const KRRANKMESSAGE m = KRRankingStatusMessage(c.status);
        EXPECT_EQ(m.wLayout, c.layout) << c.status;
        if (!c.layout) continue;
        EXPECT_EQ(m.cp, c.cp) << c.status;
        // Every text fits the dialog's field in its code page.
        EXPECT_LT(platform::FromUtf8(m.lpszText, m.cp).size(), 256u) << c.status;
    }
    EXPECT_EQ(KRRankingNotice(KRRankNotice::Closed).cp, platform::CodePage::CP936);
}

TEST_F(RankingScreenTest, MenuButtonsAndTheMusicKeptIntoTheRanking) {
    struct Case {
        // Counts from 1, while m_Button is indexed from 0.
        int id;
        int32_t r, p;
        // Whether the click stops the music. Only the way into the ranking keeps it, as that
        // screen continues the same track.
        bool silences;
    } cases[] = {{1, 22, 0, true}, {2, 24, 1, true}, {3, 23, 3, false}, {4, 5, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* menu = new CMiniGameMenu;
        m_root.SetTask(menu, CMiniGameMenu::kTaskId);
        while (m_screen->IsEffectRunning()) {
            m_clock.Advance(40);
            Frame();
        }
        Frame();
        ASSERT_EQ(Bgm().track, 38);
        // Remembered to compare by address later: the same buffer after the change of screen means
        // the track was not started anew.
        const CSoundBuffer* playing = Bgm().buffer;
        m_root.events.clear();
        menu->m_Button[c.id - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
        Frame();
        ASSERT_EQ(m_root.events.size(), 1u);
        EXPECT_EQ(m_root.events[0].nParam1, c.r);
        EXPECT_EQ(m_root.events[0].nParam2, c.p);
        EXPECT_EQ(Bgm().buffer == nullptr, c.silences);
        if (c.id == 3) {
            Show();
            EXPECT_EQ(Bgm().buffer, playing) << "track 38 goes on without a break";
        }
        m_root.SetTask(nullptr, 0);
        // Silence before the next round, so that the check for track 38 sees music started by the
        // new menu and not the remainder of the last one.
        m_audio->StopAll();
    }
    // A right click goes back to the title with the music still playing.
    auto* menu = new CMiniGameMenu;
    m_root.SetTask(menu, CMiniGameMenu::kTaskId);
    while (m_screen->IsEffectRunning()) {
        m_clock.Advance(40);
        Frame();
    }
    Frame();
    m_root.events.clear();
    MouseAt(300, 200, platform::ui::MsgKind::RButtonUp);
    Frame();
    ASSERT_EQ(m_root.events.size(), 1u);
    // The same first parameter as the fourth button, but that one silences the music and this way
    // does not.
    EXPECT_EQ(m_root.events[0].nParam1, 5);
    EXPECT_NE(Bgm().buffer, nullptr);
}

}  // namespace
