// The load and save screens of both games: what each slot shows for the files on
// disk, which slots can be clicked, a load that works and one whose file went bad after
// the list was made, the way back to the opener, a save that works and one that
// cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/GameDataMain.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/files.h"
#include "screens/SaveLoad.h"
#include "tests/gallery/gallery_fixture.h"
#include "tools/writers/save_writer.h"
#include "tools/writers/system_writer.h"

namespace {

using screentest::SolidPicture;

constexpr uint32_t kBgColour = 0x203040, kSlotColour = 0x405060, kReturnColour = 0x60A020;

std::string Cp(const char* utf8) { return platform::FromUtf8(utf8, platform::CodePage::CP936); }

class SlotScreens : public gallerytest::ExtraFixture, public ::testing::WithParamInterface<krs::Game> {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const char* bg : {"f_sl_load_bg.cgf", "f_sl_save_bg.cgf", "sl_load_bg.cgf", "sl_save_bg.cgf"})
            AddPicture(bg, SolidPicture(640, 480, kBgColour));
        AddPicture("sl_btn_bg.cgf", SolidPicture(285, 38, kSlotColour));
        for (char state : {'n', 's', 'p'}) {
            const uint32_t c = kReturnColour + uint32_t(state == 'n' ? 0 : state == 's' ? 1 : 2);
            AddPicture(std::string("f_sl_return@") + state + ".cgf", SolidPicture(64, 28, c));
            AddPicture(std::string("sl_return@") + state + ".cgf", SolidPicture(96, 32, c));
        }
        BindArchive();
        WriteTone(Main() ? "Music/track_19.wav" : "Music2/track_43.wav", 1000);
        std::filesystem::remove_all(Folder());
        m_data->GamNewPlayState();
        m_data->m_nLastSender = Main() ? 4 : 5;
        platform::SetWarningSink([this](const std::string&, const std::string& text) { m_warnings.push_back(text); });
    }
    void TearDown() override {
        platform::SetWarningSink(nullptr);
        platform::fs::InjectWriteFailureAfter(-1);
        m_data->GamNewPlayState();
        m_data->m_nLastSender = 0;
        ExtraFixture::TearDown();
    }

    bool Main() const { return GetParam() == krs::Game::Main; }
    int32_t StoryId() const { return Main() ? 13 : 16; }
    int32_t TitleId() const { return Main() ? 4 : 5; }
    std::string Folder() const { return (m_dir / (Main() ? "Save" : "Save2")).string(); }
    std::string SlotFile(int n) const { return Folder() + "/" + krw::SlotFileName(n); }

    static PLAYDATA Play(uint16_t scenario, const std::string& title) {
        PLAYDATA p = krw::NewPlayRecord(640);
        p.m_Scene.m_wScenarioNo = scenario;
        p.m_Scene.m_dwCommandIndex = 7;
        KRCopyField(p.m_Scene.m_szTitle, title.c_str());
        KRCopyField(p.m_Scene.m_szDate, Cp("2003年07月04日 09:08").c_str());
        return p;
    }
    std::vector<uint8_t> SaveBytes(const PLAYDATA& p) const {
        if (!Main()) return krw::BuildSaveFile(p);
        MAINPLAYDATA packed;
        PackMainPlay(p, packed);
        return krw::BuildMainSaveFile(packed);
    }
    void WriteSlot(int n, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(Folder());
        ASSERT_TRUE(krw::WriteBytes(SlotFile(n), bytes));
    }
    std::vector<uint8_t> ReadSlot(int n) const {
        std::vector<uint8_t> bytes;
        platform::fs::ReadNativeRegularFile(SlotFile(n), bytes, 1 << 20);
        return bytes;
    }

    template <class Screen>
    Screen* Open(int32_t extendedId, int32_t mainId) {
        return Show(new Screen, Main() ? mainId : extendedId);
    }
    CLoadScreen* OpenLoad() { return Open<CLoadScreen>(CLoadScreen::kExtendedId, CLoadScreen::kMainId); }
    CSaveScreen* OpenSave() {
        CSaveScreen* screen = Open<CSaveScreen>(CSaveScreen::kExtendedId, CSaveScreen::kMainId);
        Frame();  // the buttons come on with the frame after the start
        PumpMouse();
        return screen;
    }
    void ClickSlot(int n) { ClickAt(CSlotScreen::SlotX(n) + 140, CSlotScreen::SlotY(n) + 19); }
    void ClickReturn() { ClickAt(320, 462); }  // inside the return button of either game
    // Copies of packed fields (a reference to one may be misaligned).
    int Scenario() const { return m_data->m_Play.m_Scene.m_wScenarioNo; }
    uint32_t Command() const { return m_data->m_Play.m_Scene.m_dwCommandIndex; }
    int Playing() const {
        const AUDIOCHANNEL& bgm = m_audio->GetChannel(CAudioManager::CH_BGM);
        return bgm.buffer ? bgm.track : 0;
    }
    int PlayTitleMusic() {
        const int track = Main() ? 19 : 43;
        m_audio->PlayBGM(track);
        return track;
    }

    krs::ScopedGame m_game{GetParam()};
    std::vector<std::string> m_warnings;
};

INSTANTIATE_TEST_SUITE_P(BothGames, SlotScreens, ::testing::Values(krs::Game::Extended, krs::Game::Main),
                         [](const auto& info) { return info.param == krs::Game::Main ? "Selvanor" : "Selv_fun"; });

// What a slot shows and whether it can be loaded, for each kind of file.
TEST_P(SlotScreens, CaptionsAndClickableSlotsFollowTheFiles) {
    const std::string date = Cp("2003年07月04日 09:08");
    std::vector<uint8_t> truncated = SaveBytes(Play(10, "x"));
    truncated.resize(truncated.size() / 2);
    std::vector<uint8_t> wrongCrc = SaveBytes(Play(10, "x"));
    wrongCrc[5] ^= 0x01;
    // A caption that fills the whole field keeps its last byte for the terminator.
    const std::string longTitle(40, 'T');
    struct Case {
        const char* what;
        int slot;
        std::vector<uint8_t> bytes;  // empty: no file
        std::string caption, date;
        bool loadable;
    } cases[] = {
        {"no file", 1, {}, Cp("未记录"), "  ", false},
        {"truncated", 2, truncated, Cp("未记录"), "  ", false},
        {"wrong CRC", 3, wrongCrc, Cp("未记录"), "  ", false},
        {"intact, empty title", 4, SaveBytes(Play(10, "")), "\xA1\xA1", date, true},
        {"intact", 5, SaveBytes(Play(10, Cp("第一章"))), Cp("第一章"), date, true},
        {"intact, long title", 20, SaveBytes(Play(10, longTitle)), longTitle.substr(0, 35), date, true},
    };
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save screen" : "load screen");
        std::filesystem::remove_all(Folder());
        for (const Case& c : cases)
            if (!c.bytes.empty()) WriteSlot(c.slot, c.bytes);
        CSlotScreen* screen = save ? static_cast<CSlotScreen*>(OpenSave()) : OpenLoad();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const CButtonText2& b = screen->m_Slot[c.slot - 1];
            EXPECT_EQ(b.m_szTopLeft, c.caption);
            EXPECT_EQ(b.m_szCaption, c.date);
            EXPECT_EQ(b.m_bEnable, save || c.loadable ? 1 : 0) << "every slot can be written";
            EXPECT_EQ(BackPixel(CSlotScreen::SlotX(c.slot) + 280, CSlotScreen::SlotY(c.slot) + 35), kSlotColour);
        }
        EXPECT_EQ(screen->m_Return.m_bEnable, 1);
        // The return button: at (288, 448), in the main game centred at the bottom.
        const int rx = Main() ? (640 - 96) / 2 : 288, ry = Main() ? 480 - 32 - 2 : 448;
        EXPECT_EQ(screen->m_Return.m_nX, rx);
        EXPECT_EQ(screen->m_Return.m_nY, ry);
        // The damaged files were kept beside their names.
        EXPECT_TRUE(std::filesystem::exists(SlotFile(2) + ".bad"));
        EXPECT_TRUE(std::filesystem::exists(SlotFile(3) + ".bad"));
        m_root.SetTask(nullptr, 0);
    }
}

// The save screen's buttons are usable only from the frame after each build.
TEST_P(SlotScreens, SaveScreenEnablesItsButtonsOnTheFrameAfterABuild) {
    CSaveScreen* screen = Show(new CSaveScreen, Main() ? CSaveScreen::kMainId : CSaveScreen::kExtendedId);
    EXPECT_EQ(screen->m_Slot[0].m_bEnable, 0) << "the first frame is the start";
    Frame();
    for (const CButtonText2& b : screen->m_Slot) EXPECT_EQ(b.m_bEnable, 1);
}

TEST_P(SlotScreens, LoadingASlotReplacesThePlayStateFadesTheMusicAndResumesTheStory) {
    WriteSlot(5, SaveBytes(Play(42, Cp("第一章"))));
    m_data->m_Play.m_Scene.m_wScenarioNo = 9;
    OpenLoad();
    const int track = PlayTitleMusic();
    ASSERT_EQ(Playing(), track);
    TakeEvents();
    ClickSlot(5);
    const std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].nCode, KRE_RESULT);
    EXPECT_EQ(events[0].nParam1, StoryId());
    EXPECT_EQ(events[0].nParam2, 1);
    EXPECT_EQ(Scenario(), 42);
    EXPECT_EQ(Command(), 7u);
    EXPECT_EQ(Playing(), 0) << "the music faded out";
}

// A slot whose file went bad after the list was made: no load, no result, the music
// plays on, the play state is the one there was, the slot shows empty and is shut;
// the other slots still load.
TEST_P(SlotScreens, ASlotDamagedAfterTheListIsNoLoadAndIsShut) {
    WriteSlot(4, SaveBytes(Play(41, "four")));
    WriteSlot(5, SaveBytes(Play(42, "five")));
    m_data->m_Play.m_Scene.m_wScenarioNo = 9;
    CLoadScreen* screen = OpenLoad();
    ASSERT_EQ(screen->m_Slot[4].m_bEnable, 1);
    const int track = PlayTitleMusic();
    std::vector<uint8_t> bytes = ReadSlot(5);
    bytes.resize(bytes.size() - 10);
    WriteSlot(5, bytes);
    TakeEvents();
    ClickSlot(5);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(Scenario(), 9);
    EXPECT_EQ(Playing(), track);
    EXPECT_EQ(m_screen->IsEffectRunning(), false);
    EXPECT_EQ(screen->m_Slot[4].m_bEnable, 0);
    EXPECT_EQ(screen->m_Slot[4].m_szTopLeft, Cp("未记录"));
    EXPECT_EQ(m_root.m_lpTask, screen);
    ClickSlot(5);
    EXPECT_TRUE(TakeEvents().empty()) << "a shut slot does nothing";
    ClickSlot(4);
    const std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].nParam1, StoryId());
    EXPECT_EQ(Scenario(), 41);
}

// Back goes to the screen that opened this one: the title, or the story resumed.
TEST_P(SlotScreens, BackPostsTheLastSender) {
    for (bool save : {false, true})
        for (int32_t opener : {TitleId(), StoryId()})
            for (bool rightClick : {false, true}) {
                SCOPED_TRACE(testing::Message() << (save ? "save" : "load") << " opener " << opener
                                                << (rightClick ? " right click" : " return button"));
                m_data->m_nLastSender = opener;
                if (save)
                    OpenSave();
                else
                    OpenLoad();
                TakeEvents();
                if (rightClick)
                    RightClick();
                else
                    ClickReturn();
                const std::vector<KREVENT> events = TakeEvents();
                ASSERT_EQ(events.size(), 1u);
                EXPECT_EQ(events[0].nCode, KRE_RESULT);
                EXPECT_EQ(events[0].nParam1, opener);
                EXPECT_EQ(events[0].nParam2, 0);
                m_root.SetTask(nullptr, 0);
            }
}

// A save writes the slot with today's date, shows it with the cross-fade and stays;
// the file reads back as the play state; the music is left alone.
TEST_P(SlotScreens, SavingWritesTheSlotAndShowsItWithTheCrossFade) {
    m_data->m_Play.m_Scene.m_wScenarioNo = 77;
    m_data->m_Play.m_Scene.m_dwCommandIndex = 12;
    KRCopyField(m_data->m_Play.m_Scene.m_szTitle, Cp("第二章").c_str());
    m_data->m_nLastSender = StoryId();
    CSaveScreen* screen = OpenSave();
    const int track = PlayTitleMusic();
    TakeEvents();
    ClickSlot(20);
    EXPECT_TRUE(TakeEvents().empty()) << "the screen stays open";
    EXPECT_EQ(m_screen->m_nEffect, CSaveScreen::kSavedEffect);
    EXPECT_TRUE(m_screen->IsEffectRunning());
    EXPECT_EQ(screen->m_Slot[19].m_szTopLeft, Cp("第二章"));
    EXPECT_EQ(screen->m_Slot[19].m_szCaption, std::string(m_data->m_Play.m_Scene.m_szDate));
    EXPECT_NE(screen->m_Slot[19].m_szCaption[0], ' ');
    EXPECT_EQ(screen->m_Slot[19].m_bEnable, 0) << "rebuilt: on again with the next frame";
    Settle();
    Frame();
    for (const CButtonText2& b : screen->m_Slot) EXPECT_EQ(b.m_bEnable, 1);
    EXPECT_TRUE(m_warnings.empty());
    EXPECT_EQ(Playing(), track);

    ASSERT_TRUE(std::filesystem::exists(SlotFile(20)));
    m_data->m_Play.m_Scene.m_wScenarioNo = 1;
    ASSERT_EQ(m_data->LoadSaveSlot(20), 1);
    EXPECT_EQ(Scenario(), 77);
    EXPECT_EQ(Command(), 12u);
    EXPECT_EQ(std::string(m_data->m_Play.m_Scene.m_szTitle), Cp("第二章"));
}

// A save that cannot be written: a warning naming the slot, no cross-fade, the old
// file whole and still shown.
TEST_P(SlotScreens, AFailedSaveWarnsAndKeepsTheOldFile) {
    const std::vector<uint8_t> old = SaveBytes(Play(41, "old"));
    WriteSlot(3, old);
    m_data->m_Play.m_Scene.m_wScenarioNo = 77;
    KRCopyField(m_data->m_Play.m_Scene.m_szTitle, "new");
    CSaveScreen* screen = OpenSave();
    const int effectBefore = m_screen->m_nEffect;
    for (long long after : {0LL, 40LL}) {
        SCOPED_TRACE(after);
        m_warnings.clear();
        platform::fs::InjectWriteFailureAfter(after);
        ClickSlot(3);
        platform::fs::InjectWriteFailureAfter(-1);
        ASSERT_EQ(m_warnings.size(), 1u);
        EXPECT_NE(m_warnings[0].find(Cp("无法写入第 3 号存档")), std::string::npos);
        EXPECT_FALSE(m_screen->IsEffectRunning());
        EXPECT_EQ(m_screen->m_nEffect, effectBefore);
        EXPECT_EQ(ReadSlot(3), old);
        EXPECT_EQ(std::string(screen->m_Slot[2].m_szTopLeft), "old");
        Frame();
        EXPECT_EQ(screen->m_Slot[2].m_bEnable, 1);
    }
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
