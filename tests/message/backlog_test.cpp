// The backlog screen in the frame harness: a darkened copy of the story screen with
// the log's lines on it, the scroll bounds for short, medium and long logs, the keys,
// the buttons and the wheel, and the way back to the story.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TaskFactory.h"
#include "engine/scenario/Backlog.h"
#include "engine/scenario/MessageLog.h"
#include "platform/codepage.h"
#include "platform/ui/window.h"
#include "tests/graphics/fake_glyphs.h"
#include "tests/title/title_fixture.h"
#include "tools/writers/cgf_writer.h"

namespace {

using platform::ui::MsgKind;

constexpr uint32_t kScene = 0xC08040;
constexpr uint32_t kSceneHalved = 0x604020;  // every channel halved
constexpr uint32_t kWhite = 0xFFFFFF;

struct ButtonPlace {
    const char* stem;
    int x, y;
};
constexpr ButtonPlace kPlaces[5] = {
    {"log_up_slow", 615, 190}, {"log_up_fast", 615, 140}, {"log_down_slow", 615, 250},
    {"log_down_fast", 615, 300}, {"log_exit", 575, 455},
};
uint32_t ButtonColour(int index, int state) { return 0x203000 + 0x100000 * uint32_t(index) + 0x10 * uint32_t(state); }

// Line m of the test logs is m mod 25 + 1 letters long, so its drawn width names it.
std::string LineText(int m) { return std::string(size_t(m % 25 + 1), 'x'); }
int WidthOf(int m) { return 10 * (m % 25 + 1); }

class BacklogTest : public titletest::SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        CBacklog::Register();
        for (int i = 0; i < 5; ++i)
            for (int state = 0; state < 3; ++state)
                AddPicture(std::string(kPlaces[i].stem) + "@" + "nsp"[state] + ".cgf",
                           screentest::SolidPicture(20, 20, ButtonColour(i, state)));
        BindArchive();
        m_log = GetMessageLog();
        m_log->Create(5, 10, 56, 20, 20, 22);
        m_data->m_System.m_byTextStyle = 0;
        FillScene();
    }
    void TearDown() override {
        m_log->Clear();
        GetTaskFactory().Clear();
        SequenceFixture::TearDown();
    }
    void FillScene() {
        CGDIGraphic& back = m_screen->m_BackBuffer;
        for (int i = 0; i < back.m_nWidth * back.m_nHeight; ++i) back.m_lpBits[i] = kScene;
    }
    void FillLog(int lines) {
        m_log->Clear();
        for (int m = 0; m < lines; ++m) m_log->AddText(LineText(m).c_str());
        ASSERT_EQ(m_log->m_nLineNo, lines);
    }
    // Makes the backlog current and runs it through its fade-in and its first frame.
    CBacklog* Show() {
        auto* backlog = static_cast<CBacklog*>(GetTaskFactory().Make(krs::CurrentGame(), TaskId(), 0));
        EXPECT_NE(backlog, nullptr);
        if (!backlog) return nullptr;
        m_root.SetTask(backlog, TaskId());
        EXPECT_EQ(m_screen->m_nEffect, 3) << "the backlog fades in";
        for (int i = 0; i < 100 && m_screen->IsEffectRunning(); ++i) {
            m_clock.Advance(40);
            Frame();
        }
        EXPECT_FALSE(m_screen->IsEffectRunning());
        Frame();  // OnStart
        PumpMouse();
        return backlog;
    }
    static int32_t TaskId() {
        return krs::IsExtendedEdition() ? CBacklog::kTaskIdExtended : CBacklog::kTaskIdMain;
    }
    // White pixels from the log's x on the middle of text row i of a picture.
    static int DrawnWidth(const CGDIGraphic& pic, int row) {
        const int y = 10 + 22 * row + 10;
        int x = 5;
        while (x < 614 && (pic.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFF) == kWhite) ++x;
        return x - 5;
    }
    void Key(int vk) { m_root.DispatchKey(MsgKind::KeyDown, KRWPARAM(vk), 0); }
    void Wheel(int delta) {
        m_root.DispatchMouse(MsgKind::MouseWheel, KRWPARAM(uint16_t(int16_t(delta))) << 16,
                             platform::ui::MakePointParam(300, 200));
    }
    void Click(int index) {
        const int x = kPlaces[index].x + 10, y = kPlaces[index].y + 10;
        MouseAt(x, y, MsgKind::MouseMove);
        MouseAt(x, y, MsgKind::LButtonDown);
        MouseAt(x, y, MsgKind::LButtonUp);
        Frame();
    }

    CMessageLog* m_log = nullptr;
};

// The story screen halved behind the text, the buttons at their places, the lines at
// the log's position and pitch with the newest at the bottom.
TEST_F(BacklogTest, DrawsTheDarkenedSceneTheButtonsAndTheNewestLines) {
    ScopedBlockGlyphs blocks;
    FillLog(30);
    CBacklog* backlog = Show();
    ASSERT_NE(backlog, nullptr);
    EXPECT_EQ(backlog->m_nScroll, 30);
    EXPECT_EQ(BackPixel(630, 100), kSceneHalved);
    EXPECT_EQ(BackPixel(400, 450), kSceneHalved);
    EXPECT_EQ(BackPixel(2, 2), kSceneHalved);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(BackPixel(kPlaces[i].x + 2, kPlaces[i].y + 2), ButtonColour(i, 0)) << kPlaces[i].stem;
    const CGDIGraphic& back = m_screen->m_BackBuffer;
    for (int row = 0; row < 20; ++row) EXPECT_EQ(DrawnWidth(back, row), WidthOf(10 + row)) << "row " << row;
    // Below the last row nothing is written.
    EXPECT_EQ(BackPixel(5, 10 + 22 * 20 + 5), kSceneHalved);
    EXPECT_EQ(m_screen->m_FrontCopy.m_lpBits[100 * 640 + 630] & 0xFFFFFF, kSceneHalved) << "presented";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(backlog->m_Button[i].m_bEnable, 1);
}

// Name tags are replaced when drawn (the log keeps them), with the names of the moment.
TEST_F(BacklogTest, LinesAreDrawnWithTheNamesReplaced) {
    ScopedBlockGlyphs blocks;
    std::strcpy(m_data->m_System.m_szGivenName, platform::FromUtf8("名", platform::CodePage::CP936).c_str());
    std::strcpy(m_data->m_System.m_szFamilyName, "abc");
    m_log->Clear();
    m_log->AddText("<FN>");
    m_log->AddText("<LN>!");
    m_log->AddText("<XX>");
    ASSERT_STREQ(m_log->GetLine(0), "<FN>");
    ASSERT_NE(Show(), nullptr);
    const CGDIGraphic& back = m_screen->m_BackBuffer;
    EXPECT_EQ(DrawnWidth(back, 0), 20) << "one two-byte character";
    EXPECT_EQ(DrawnWidth(back, 1), 40);
    EXPECT_EQ(DrawnWidth(back, 2), 40) << "not a tag";
}

// Each log length against every action: 15 lines never move, 30 stop at the top of
// the log, 1500 stop where the ring still holds the first line shown.
TEST_F(BacklogTest, ScrollingStaysInsideTheLog) {
    ScopedBlockGlyphs blocks;
    using namespace platform::ui;
    struct Step {
        int key;
        int32_t scroll;  // after the key
    };
    struct Case {
        int lines;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {15, {{kVkPageUp, 15}, {kVkUp, 15}, {kVkPageDown, 15}, {kVkDown, 15}}},
        {30, {{kVkPageUp, 20}, {kVkPageUp, 20}, {kVkUp, 20}, {kVkDown, 21}, {kVkPageDown, 30}, {kVkDown, 30},
              {kVkUp, 29}, {kVkPageDown, 30}}},
        {1500, {{kVkPageUp, 1490}, {kVkDown, 1491}, {kVkDown, 1492}, {kVkPageDown, 1500}, {kVkPageDown, 1500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        FillLog(c.lines);
        CBacklog* backlog = Show();
        ASSERT_NE(backlog, nullptr);
        ASSERT_EQ(backlog->m_nScroll, c.lines);
        for (const Step& s : c.steps) {
            Key(s.key);
            EXPECT_EQ(backlog->m_nScroll, s.scroll) << "key " << s.key;
        }
        // What the window shows follows the position; the first row shows line
        // position - k, with k the rows in view.
        const int32_t k = std::min(backlog->m_nScroll, 20);
        EXPECT_EQ(DrawnWidth(m_screen->m_FrontCopy, 0), WidthOf(backlog->m_nScroll - k));
        if (c.lines == 15) {
            EXPECT_EQ(DrawnWidth(m_screen->m_FrontCopy, 15), 0) << "rows below stay empty";
        }
        m_root.SetTask(nullptr, 0);
    }
    // 1500 lines: the top is reached when line 476 is the first one shown.
    FillLog(1500);
    CBacklog* backlog = Show();
    ASSERT_NE(backlog, nullptr);
    for (int i = 0; i < 200; ++i) Key(kVkPageUp);
    EXPECT_EQ(backlog->m_nScroll, 496);
    EXPECT_EQ(DrawnWidth(m_screen->m_FrontCopy, 0), WidthOf(476));
    Key(kVkUp);
    EXPECT_EQ(backlog->m_nScroll, 496);
}

// Buttons 1 to 4 scroll by a line or half a page; the wheel by two lines, but not on
// the frame that opened the backlog; the exit button and a right click go back.
TEST_F(BacklogTest, ButtonsWheelAndWayBack) {
    ScopedBlockGlyphs blocks;
    FillLog(100);
    auto* backlog = static_cast<CBacklog*>(GetTaskFactory().Make(krs::Game::Extended, CBacklog::kTaskIdExtended, 0));
    ASSERT_NE(backlog, nullptr);
    m_root.SetTask(backlog, CBacklog::kTaskIdExtended);
    while (m_screen->IsEffectRunning()) {
        m_clock.Advance(40);
        Frame();
    }
    Frame();  // OnStart: no frame has run yet
    Wheel(120);
    EXPECT_EQ(backlog->m_nScroll, 100) << "the opening wheel turn is ignored";
    Frame();
    Wheel(120);
    EXPECT_EQ(backlog->m_nScroll, 98);
    Wheel(-120);
    Wheel(-240);
    EXPECT_EQ(backlog->m_nScroll, 100);
    Wheel(0);
    EXPECT_EQ(backlog->m_nScroll, 98) << "a zero delta counts as forward";
    PumpMouse();

    struct Press {
        int index;
        int32_t scroll;
    };
    for (const Press p : {Press{0, 97}, Press{1, 87}, Press{2, 88}, Press{3, 98}}) {
        Click(p.index);
        EXPECT_EQ(backlog->m_nScroll, p.scroll) << kPlaces[p.index].stem;
    }
    EXPECT_EQ(DrawnWidth(m_screen->m_FrontCopy, 19), WidthOf(97)) << "drawn straight to the window";
    ASSERT_TRUE(m_root.events.empty());

    Click(4);
    ASSERT_EQ(m_root.events.size(), 1u);
    EXPECT_EQ(m_root.events[0].nSender, CBacklog::kTaskIdExtended);
    EXPECT_EQ(m_root.events[0].nCode, KRE_RESULT);
    EXPECT_EQ(m_root.events[0].nParam1, 0);
    EXPECT_EQ(m_root.events[0].nParam2, 0);
    m_root.events.clear();
    MouseAt(300, 200, MsgKind::RButtonUp);
    Frame();
    ASSERT_EQ(m_root.events.size(), 1u);
    EXPECT_EQ(m_root.events[0].nCode, KRE_RESULT);
    EXPECT_EQ(m_root.events[0].nParam1, 0);
}

// The main game makes it under id 15 and its buttons click with their own code.
TEST_F(BacklogTest, MainGameIdAndButtonCode) {
    krs::ScopedGame game(krs::Game::Main);
    ScopedBlockGlyphs blocks;
    EXPECT_FALSE(GetTaskFactory().Has(krs::Game::Main, CBacklog::kTaskIdExtended));
    FillLog(40);
    CBacklog* backlog = Show();
    ASSERT_NE(backlog, nullptr);
    Click(1);
    EXPECT_EQ(backlog->m_nScroll, 30);
    Click(4);
    ASSERT_EQ(m_root.events.size(), 1u);
    EXPECT_EQ(m_root.events[0].nSender, CBacklog::kTaskIdMain);
    EXPECT_EQ(m_root.events[0].nCode, KRE_RESULT);
}

// A picture of the backlog with real glyphs, for looking at.
TEST_F(BacklogTest, PictureForLooking) {
    // Something of a scene to darken: bands of colour.
    CGDIGraphic& back = m_screen->m_BackBuffer;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) back.m_lpBits[y * 640 + x] = (y / 60) % 2 ? 0xE0A060 : 0x60A0E0;
    std::strcpy(m_data->m_System.m_szGivenName, platform::FromUtf8("太郎", platform::CodePage::CP936).c_str());
    std::strcpy(m_data->m_System.m_szFamilyName, platform::FromUtf8("山田", platform::CodePage::CP936).c_str());
    m_log->Clear();
    for (int i = 0; i < 12; ++i) m_log->AddText(platform::FromUtf8("行 " + std::to_string(i) + " の文です。", platform::CodePage::CP936).c_str());
    m_log->AddSpeaker(platform::FromUtf8("<LN>", platform::CodePage::CP936).c_str());
    m_log->AddText(platform::FromUtf8("「<FN>さん、この長い話はログの中で三行にわたって続きます。括弧の中の続きの行は二つの全角空白で字下げされます。」", platform::CodePage::CP936).c_str());
    m_log->AddText(platform::FromUtf8("おしまい。", platform::CodePage::CP936).c_str());
    ASSERT_NE(Show(), nullptr);
    krw::Picture pic;
    pic.width = 640;
    pic.height = 480;
    pic.pixels.assign(back.m_lpBits, back.m_lpBits + 640 * 480);
    const std::vector<uint8_t> png = krw::EncodePng(pic);
    std::ofstream(KRS_BACKLOG_PNG, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    // Some white text reached the first row.
    int white = 0;
    for (int x = 5; x < 300; ++x) white += BackPixel(x, 20) == kWhite;
    EXPECT_GT(white, 0);
}

}  // namespace
