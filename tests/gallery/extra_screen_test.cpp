// The pieces the extra screens share: numbered asset names, buttons drawn lit or
// plain without their state following, a button made usable again, and a panel
// presented at the next idle pass without a fade.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/ButtonGraphic.h"
#include "platform/ui/window.h"
#include "screens/ExtraScreen.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using screentest::SolidPicture;

// Numbers are padded to two digits and longer ones are kept whole, so 7 gives "07" and 123 stays
// "123". The form with two numbers joins them: 2 and 5 give "0205". A null prefix counts as an
// empty one.
TEST(NumberedName, BothFormats) {
    // Holds std::string copies because each name object is a temporary that ends with its
    // initializer.
    struct Case {
        std::string got, want;
    } cases[] = {
        {KRNumberedName("f_cg_fut_", 2).c_str(), "f_cg_fut_02.cgf"},
        {KRNumberedName("f_music_track", 43).c_str(), "f_music_track43.cgf"},
        {KRNumberedName("f_recall_scene_", 0).c_str(), "f_recall_scene_00.cgf"},
        {KRNumberedName("ed_item", 123).c_str(), "ed_item123.cgf"},
        {KRNumberedName("music_track", 7, ".wav").c_str(), "music_track07.wav"},
        {KRNumberedName("cg_mid_", 2, 5, ".cgf").c_str(), "cg_mid_0205.cgf"},
        {KRNumberedName("cg_mid_", 12, 34, ".cgf").c_str(), "cg_mid_1234.cgf"},
        {KRNumberedName(nullptr, 5).c_str(), "05.cgf"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The prefix alone overfills the name, so the result is its first kSize - 1 characters, and
    // the number and extension are lost.
    const std::string longPrefix(100, 'a');
    const std::string cut = KRNumberedName(longPrefix.c_str(), 1).c_str();
    EXPECT_EQ(cut, longPrefix.substr(0, KRNumberedName::kSize - 1)) << "cut, never overrun";
}

// Smallest screen that exercises the shared helpers: one button of 40x20 at (100, 100), enabled in
// the first frame. The using lines let the tests call the helpers from outside.
class Screen : public CExtraScreen {
public:
    int OnCreate() override {
        _AddButton(m_Button, 1, "b.cgf", 100, 100);
        return 1;
    }
    void OnStart() override { _EnableButton(m_Button); }
    using CExtraScreen::_DrawLit;
    using CExtraScreen::_DrawPlain;
    using CExtraScreen::_MakeUsableAgain;
    using CExtraScreen::_PresentPanel;
    CButtonGraphic m_Button;
};

class ExtraScreenTest : public gallerytest::ExtraFixture {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        // Creates b@n, b@s and b@p in the colours 0x101010, 0x202020 and 0x303030, so one pixel
        // tells which picture was drawn.
        for (int state = 0; state < 3; ++state)
            AddPicture(std::string("b@") + "nsp"[state] + ".cgf", SolidPicture(40, 20, 0x101010u * uint32_t(state + 1)));
        BindArchive();
    }
};

TEST_F(ExtraScreenTest, LitAndPlainLeaveTheStateNormal) {
    Screen* screen = Show(new Screen, 30);
    CButtonGraphic& b = screen->m_Button;
    // Starts from the pressed and then the hover state, so a return to normal is visible as a
    // change. The picture and the state part ways here: 0x202020 is the lit picture although the
    // state reads normal.
    for (int32_t enabled : {1, 0}) {
        b.m_bEnable = enabled;
        b.m_nState = BUTTON_PRESSED;
        Screen::_DrawLit(b);
        EXPECT_EQ(BackPixel(110, 110), 0x202020u);
        EXPECT_EQ(b.m_nState, BUTTON_NORMAL);
        EXPECT_EQ(b.m_bEnable, enabled) << "enabling is the caller's";
        b.m_nState = BUTTON_HOVER;
        Screen::_DrawPlain(b);
        EXPECT_EQ(BackPixel(110, 110), 0x101010u);
        EXPECT_EQ(b.m_nState, BUTTON_NORMAL);
    }
}

// Usable again: the pointer that rests on the button is noticed at once.
TEST_F(ExtraScreenTest, UsableAgainLetsThePointerOverItLightIt) {
    // The cursor is put over the button before the screen exists. The hover checked below
    // therefore comes from the cursor reset that Show delivers.
    platform::ui::SetCursorPos(110, 110);
    PumpMouse();
    Screen* screen = Show(new Screen, 30);
    CButtonGraphic& b = screen->m_Button;
    ASSERT_EQ(b.m_nState, BUTTON_HOVER);
    b.m_bEnable = 0;
    Screen::_DrawLit(b);
    MouseAt(111, 111, platform::ui::MsgKind::MouseMove);  // moves over it while disabled
    // Redraws the button plain and sets it to normal straight away. The hover follows once
    // PumpMouse has delivered the waiting mouse message, without the pointer being moved again.
    screen->_MakeUsableAgain(b);
    EXPECT_EQ(b.m_bEnable, 1);
    EXPECT_EQ(b.m_nState, BUTTON_NORMAL);
    EXPECT_EQ(BackPixel(110, 110), 0x101010u);
    PumpMouse();
    EXPECT_EQ(b.m_nState, BUTTON_HOVER) << "the cursor reset told it";
    EXPECT_EQ(BackPixel(110, 110), 0x202020u);
}

TEST_F(ExtraScreenTest, APanelShowsAtTheNextIdlePassOnly) {
    Screen* screen = Show(new Screen, 30);
    const uint32_t outside = WindowPixel(300, 300);
    // Fills the whole back buffer, so a window pixel outside the panel that keeps its old colour
    // shows that just the rectangle was copied. Both corners belong to it: x 249 changes and x 250
    // does not.
    m_screen->m_BackBuffer.Fill(0x40, 0x50, 0x60);
    screen->_PresentPanel(200, 150, 249, 199);
    EXPECT_EQ(m_screen->m_nEffect, CExtraScreen::kPresentEffect);
    EXPECT_NE(WindowPixel(200, 150), 0x405060u) << "not before the idle pass";
    Frame();
    EXPECT_FALSE(m_screen->IsEffectRunning());
    EXPECT_EQ(WindowPixel(200, 150), 0x405060u);
    EXPECT_EQ(WindowPixel(249, 199), 0x405060u);
    EXPECT_EQ(WindowPixel(250, 199), outside & 0xFFFFFF);
    EXPECT_EQ(WindowPixel(300, 300), outside & 0xFFFFFF);
}

}  // namespace
