// Image buttons, text buttons and the frame-strip animation driven by pointer
// scripts through a parent screen, with pictures from a writer-built archive.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KRTask.h"
#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/ButtonText.h"
#include "engine/graphics/PanelAnimation.h"
#include "platform/gfx/gfx.h"
#include "platform/ui/events.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using platform::ui::MakePointParam;
using platform::ui::MsgKind;

// A screen that keeps its children and records what they post.
class RecordingScreen : public CKRTaskGroup {
public:
    void OnStart() override {}
    // Codes and senders are stored in step, but Take empties only the codes. The senders keep
    // growing through a test, so read the newest with back(), not by an index into the codes just
    // taken.
    void OnReceiveEvent(KREVENT e) override { m_codes.push_back(e.nCode), m_senders.push_back(e.nSender); }
    // Children post while the mouse is dispatched and the group is run here to have those events
    // delivered, so m_codes must not be read before this. The swap leaves m_codes empty: each call
    // returns just what arrived since the last one, and an empty result means nothing was posted.
    std::vector<int32_t> Take() {
        Run();
        std::vector<int32_t> out;
        out.swap(m_codes);
        return out;
    }
    std::vector<int32_t> m_codes, m_senders;
};

// Filled at run time because the numbers depend on the active game: enter is 7 for Extended and 6
// for Main.
struct Codes {
    int32_t enter, leave, down, click;
};
// Call it after any ScopedGame has been set up; a copy taken earlier would hold the other game's
// numbers.
Codes CurrentCodes() {
    return {KRE_BUTTON_ENTER, KRE_BUTTON_LEAVE, KRE_BUTTON_DOWN, KRE_BUTTON_CLICK};
}

// Gives each test a 640 x 480 screen with a black back buffer, a set of small pictures in distinct
// greys, and a parent group through which pointer messages reach the buttons. A pixel's grey then
// tells which look or frame was drawn.
class ButtonTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        m_sm = GetScreenManager();
        ASSERT_EQ(m_sm->Create(nullptr, nullptr, 640, 480), 1);
        // The black matters: a look with alpha is blended with what lies under the button when it
        // is attached, and the expected values are worked out from this colour.
        m_sm->m_BackBuffer.Fill(0, 0, 0);
        // "btn": three looks 40 x 20; "mbtn": a mask whose right half counts.
        AddPicture("btn@n.cgf", SolidPicture(40, 20, Grey(100)));
        AddPicture("btn@s.cgf", SolidPicture(40, 20, Grey(150)));
        // The pressed look is the one picture of the three with alpha, 128, so it alone depends on
        // the background.
        AddPicture("btn@p.cgf", SolidPicture(40, 20, Grey(200), 128));
        AddPicture("mbtn@n.cgf", SolidPicture(40, 20, Grey(100)));
        // The mask starts black and only columns 20 to 39 are set. For a button at x 100 the live
        // part is therefore x 120 to 139.
        krw::Picture mask = SolidPicture(40, 20, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x) mask.pixels[size_t(y) * 40 + x] = 0x000100;  // any non-black
        AddPicture("mbtn@m.cgf", mask);
        AddPicture("only@n.cgf", SolidPicture(40, 20, Grey(100)));
        AddPicture("text.cgf", SolidPicture(200, 40, Grey(60), 255));
        AddPicture("flat.cgf", SolidPicture(200, 40, Grey(60)));
        // Four 24 x 24 frames stacked downwards in one picture; frame k is grey 10 + 40 * k, so
        // 10, 50, 90 and 130.
        krw::Picture strip = SolidPicture(24, 96, 0, 255);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 24 * 24; ++i) strip.pixels[size_t(k) * 24 * 24 + i] = Grey(10 + 40 * k);
        AddPicture("strip.cgf", strip);
        // Ten rows are fewer than one 24-row frame, which makes this the strip without a whole
        // frame.
        AddPicture("short.cgf", SolidPicture(24, 10, Grey(77)));
        AddPicture("opaque.cgf", SolidPicture(24, 48, Grey(33)));
        BindArchive();
    }
    void TearDown() override {
        m_sm->Destroy();
        ScreenFixture::TearDown();
    }
    void Move(int x, int y) { m_screen.DispatchMouse(MsgKind::MouseMove, 0, MakePointParam(x, y)); }
    void Down(int x, int y) { m_screen.DispatchMouse(MsgKind::LButtonDown, 0, MakePointParam(x, y)); }
    void Up(int x, int y) { m_screen.DispatchMouse(MsgKind::LButtonUp, 0, MakePointParam(x, y)); }
    // The row length 640 is the width given to Create in SetUp. Byte 3 is masked off so that only
    // the colour is compared.
    uint32_t Back(int x, int y) const { return m_sm->m_BackBuffer.m_lpBits[y * 640 + x] & 0xFFFFFF; }
    // An image button added to the screen at (x, y) and enabled.
    CButtonGraphic& EnabledButton(const char* name, int index, int x, int y) {
        // Held by pointer, so the address handed to the screen and the reference returned stay
        // valid when the vector grows with further buttons.
        m_buttons.push_back(std::make_unique<CButtonGraphic>());
        CButtonGraphic& button = *m_buttons.back();
        EXPECT_EQ(button.Create(name), 1) << name;
        m_screen.AddTask(&button, index, x, y);
        // A button ignores the pointer until this is set, and it is set only after attaching, when
        // the button has its place on the screen.
        button.m_bEnable = 1;
        return button;
    }

    CGDIScreenManager* m_sm = nullptr;
    RecordingScreen m_screen;
    std::vector<std::unique_ptr<CButtonGraphic>> m_buttons;
};

// ---- image buttons ----

class ImageButtonCodes : public ButtonTest, public ::testing::WithParamInterface<krs::Game> {};

TEST_P(ImageButtonCodes, EnterPressClickLeave) {
    // Must stand before CurrentCodes, which reads the codes of the game in force at that moment.
    krs::ScopedGame game(GetParam());
    const Codes c = CurrentCodes();
    // Checks that the switch of game really took effect; without it both runs could pass with the
    // same set of codes.
    EXPECT_EQ(c.enter, GetParam() == krs::Game::Extended ? 7 : 6);
    EnabledButton("btn.cgf", 4, 100, 100);
    Move(110, 110);
    EXPECT_EQ(m_screen.Take(), std::vector<int32_t>{c.enter});
    // The sender is the index given to AddTask, here 4, which is how a parent tells its buttons
    // apart.
    EXPECT_EQ(m_screen.m_senders.back(), 4);
    Down(110, 110);
    Up(110, 110);
    EXPECT_EQ(m_screen.Take(), (std::vector<int32_t>{c.down, c.click}));
    Move(300, 300);
    EXPECT_EQ(m_screen.Take(), std::vector<int32_t>{c.leave});
}

INSTANTIATE_TEST_SUITE_P(BothGames, ImageButtonCodes, ::testing::Values(krs::Game::Extended, krs::Game::Main));

TEST_F(ButtonTest, ImageButtonLooksFollowTheStateAndThePressedLookWasComposedAtAttach) {
    CButtonGraphic button;
    ASSERT_EQ(button.Create("btn.cgf"), 1);
    EXPECT_EQ(button.m_nWidth, 40);
    m_screen.AddTask(&button, 1, 100, 100);
    EXPECT_EQ(Back(105, 105), Grey(100));  // drawn when attached
    // The alpha plane is gone after attaching: the pressed look has been blended with the
    // background and is now a plain opaque picture.
    EXPECT_EQ(button.m_Graphic[2].m_lpAlpha, nullptr);
    m_sm->m_BackBuffer.Fill(255, 255, 255);  // another background from now on
    button.m_bEnable = 1;
    Move(105, 105);
    EXPECT_EQ(Back(105, 105), Grey(150));
    Down(105, 105);
    // 200 * 129 = 25800, shifted right by 8 gives 100. Blended now over the white it would be
    // (25800 + 255 * 127) >> 8 = 227, so the value shows which background was used.
    EXPECT_EQ(Back(105, 105), Grey((200 * 129) >> 8));  // over the black it was attached on
    Move(500, 5);
    EXPECT_EQ(Back(105, 105), Grey(100));
}

// Leaving drops the press. Coming back is a fresh enter, and the release then finds a button that
// is not pressed, so the list ends without a click.
TEST_F(ButtonTest, PressMoveOffAndBackPostsNoClick) {
    const Codes c = CurrentCodes();
    EnabledButton("btn.cgf", 2, 100, 100);
    Move(110, 110);
    Down(110, 110);
    Move(10, 10);
    Move(110, 110);
    Up(110, 110);
    EXPECT_EQ(m_screen.Take(), (std::vector<int32_t>{c.enter, c.down, c.leave, c.enter}));
}

// The states and events do not depend on the pictures: with no selected or pressed picture the
// button still goes through them and the normal look stays on the screen.
TEST_F(ButtonTest, OnlyANormalPictureStillPostsButKeepsItsLook) {
    const Codes c = CurrentCodes();
    EnabledButton("only.cgf", 0, 0, 0);
    Move(5, 5);
    Down(5, 5);
    Up(5, 5);
    EXPECT_EQ(m_screen.Take(), (std::vector<int32_t>{c.enter, c.down, c.click}));
    EXPECT_EQ(Back(5, 5), Grey(100));
}

TEST_F(ButtonTest, MissingPicturesLeaveAnEmptyButton) {
    // Two ways to fail: a name without an extension and a name that is not in the archive. Both
    // return 0 and leave width 0 and no pixels.
    for (const char* name : {"noext", "absent.cgf"}) {
        CButtonGraphic button;
        EXPECT_EQ(button.Create(name), 0) << name;
        EXPECT_EQ(button.m_nWidth, 0);
        EXPECT_EQ(button.m_Graphic[0].m_lpBits, nullptr);
        m_screen.AddTask(&button, 9, 0, 0);
        button.m_bEnable = 1;
        // The button's own corner, the one point that a slip at the edge of an empty rectangle
        // would take in.
        Move(0, 0);
        EXPECT_TRUE(m_screen.Take().empty());
        // The button is a local of this pass, so the screen has to let go of it before it is
        // destroyed.
        m_screen.RemoveTask(9);
    }
}

TEST_F(ButtonTest, DisabledButtonPostsNothingUntilTheCursorReset) {
    const Codes c = CurrentCodes();
    CButtonGraphic button;
    ASSERT_EQ(button.Create("btn.cgf"), 1);
    m_screen.AddTask(&button, 1, 100, 100);
    Move(110, 110);
    Down(110, 110);
    Up(110, 110);
    EXPECT_TRUE(m_screen.Take().empty());
    EXPECT_EQ(button.m_nState, 0);
    // What a screen's first frame does: enable, forget the last point, set the cursor.
    button.m_bEnable = 1;
    // The next move goes to the same point as the ones made while disabled. With -1, which is no
    // position on the screen, it counts as a new position and the enter is posted.
    button.m_nLastX = button.m_nLastY = -1;
    Move(110, 110);
    EXPECT_EQ(m_screen.Take(), std::vector<int32_t>{c.enter});
}

// Each change is followed by a second move on the same side of the mask, so the lists also prove
// that enter and leave are posted once per change and not once per move.
TEST_F(ButtonTest, MaskDecidesEnterAndLeave) {
    const Codes c = CurrentCodes();
    EnabledButton("mbtn.cgf", 1, 100, 100);
    Move(105, 105);  // inside the rectangle, black mask
    Move(110, 110);
    EXPECT_TRUE(m_screen.Take().empty());
    Move(125, 110);  // onto the mask
    Move(130, 111);
    EXPECT_EQ(m_screen.Take(), std::vector<int32_t>{c.enter});
    Move(105, 110);  // off the mask, still inside
    Move(104, 110);
    EXPECT_EQ(m_screen.Take(), std::vector<int32_t>{c.leave});
}

TEST_F(ButtonTest, MaskIsNeverReadOutsideAfterDisablingUnderThePointer) {
    const Codes c = CurrentCodes();
    CButtonGraphic& button = EnabledButton("mbtn.cgf", 1, 100, 100);
    Move(130, 110);
    button.m_bEnable = 0;
    Move(600, 470);  // the leave is ignored: the button still thinks it is inside
    button.m_bEnable = 1;
    // Relative to the button this is (-80, 360), while the mask is 40 x 20. The rectangle has to
    // be tested before the mask is indexed, even though the state says inside; the result is one
    // leave.
    Move(20, 460);   // far outside the mask
    EXPECT_EQ(m_screen.Take(), (std::vector<int32_t>{c.enter, c.leave}));
    EXPECT_EQ(button.m_nState, 0);
}

// Unlike the plain image button, this one does not remember that it has already left: two moves
// outside give two leaves, and a parent must cope with the repeats.
TEST_F(ButtonTest, ManualButtonPostsLeaveOnEveryMissAndNeverDraws) {
    const Codes c = CurrentCodes();
    CGDIGraphic source;
    source.Create(640, 480);
    source.Fill(0, 0, 255);
    CButtonGraphicManual button;
    ASSERT_EQ(button.Create("mbtn.cgf", &source), 1);
    m_screen.AddTask(&button, 1, 100, 100);
    // The edges are inclusive: 100 + 40 - 1 = 139.
    EXPECT_EQ(button.m_rcButton.right, 139);
    // Blue comes from the picture passed to Create; the back buffer would have given black. The
    // source pointer is cleared by the attach, so the copy in m_Background is all that is used
    // afterwards.
    EXPECT_EQ(button.m_Background.m_lpBits[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(button.m_lpBackSource, nullptr);
    EXPECT_EQ(m_sm->m_bDirty, 0);
    button.m_bEnable = 1;
    Move(130, 110);
    Down(130, 110);
    Up(130, 110);
    Move(300, 300);
    Move(310, 300);
    EXPECT_EQ(m_screen.Take(), (std::vector<int32_t>{c.enter, c.down, c.click, c.leave, c.leave}));
    EXPECT_EQ(m_sm->m_bDirty, 0);
}

// ---- text buttons ----

// Glyphs as solid boxes: half the em wide for a single-byte character.
class BoxGlyphs : public platform::gfx::GlyphSource {
public:
    // Boxes of known size make every caption's pixels predictable without a font on the machine.
    // The bitmap has one bit per pixel, leftmost pixel in the top bit, and rows padded to whole
    // bytes: at em 20 a letter is 10 wide and takes 2 bytes a row.
    bool Render(const std::string&, int em, bool, uint32_t cp, platform::gfx::GlyphBitmap* out) override {
        out->left = 0;
        out->top = 0;
        out->width = cp < 0x80 ? em / 2 : em;
        out->height = em;
        out->pitch = (out->width + 7) / 8;
        out->bits.assign(size_t(out->pitch) * out->height, 0);
        for (int y = 0; y < out->height; ++y)
            for (int x = 0; x < out->width; ++x) out->bits[size_t(y) * out->pitch + x / 8] |= uint8_t(0x80 >> (x % 8));
        return true;
    }
};

class TextButtonTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        platform::gfx::SetGlyphSource(std::make_shared<BoxGlyphs>());
    }
    void TearDown() override {
        // The glyph source is shared by the whole process, so it is cleared here or later tests
        // would draw boxes too.
        platform::gfx::SetGlyphSource(nullptr);
        ButtonTest::TearDown();
    }
};

TEST_F(TextButtonTest, CaptionIsCentredByItsEstimatedWidth) {
    struct Case { const char* caption; int x; };
    // At size 20 a letter counts as 10 wide: six letters give (200 - 60) / 2 = 70, seven give (200
    // - 70) / 2 = 65. The top row is (40 - 20) / 2 = 10, hence the probes one pixel left and one
    // row above.
    for (const Case& c : {Case{"ABCDEF", 70}, Case{"ABCDEFG", 65}}) {
        CButtonText button;
        button.Create("text.cgf", c.caption, 20, 0, Rgb(255, 0, 0), Rgb(0, 255, 0));
        m_screen.AddTask(&button, 1, 0, 0);
        const uint32_t* px = button.m_Graphic[0].m_lpBits;
        EXPECT_EQ(px[10 * 200 + c.x] & 0xFFFFFF, 0xFF0000u) << c.caption;
        EXPECT_EQ(px[10 * 200 + c.x - 1] & 0xFFFFFF, Grey(60)) << c.caption;
        EXPECT_EQ(px[9 * 200 + c.x] & 0xFFFFFF, Grey(60)) << c.caption;
        EXPECT_EQ(button.m_Graphic[1].m_lpBits[10 * 200 + c.x] & 0xFFFFFF, 0x00FF00u);
        m_screen.RemoveTask(1);
    }
}

TEST_F(TextButtonTest, LooksAreComposedOverTheScreenUnderTheButton) {
    m_sm->m_BackBuffer.Fill(0, 0, 90);
    CButtonText button;
    button.Create("btn@p.cgf", "", 20, 0, 0, 0);  // alpha 128 over the screen's blue
    m_screen.AddTask(&button, 1, 10, 10);
    // Red and green are (200 * 129) >> 8 = 100, or 0x64; blue is (200 * 129 + 90 * 127) >> 8 =
    // 145, or 0x91.
    EXPECT_EQ(button.m_Graphic[0].m_lpBits[0] & 0xFFFFFF, 0x646491u);
    EXPECT_EQ(button.m_Graphic[0].m_lpAlpha, nullptr);
    // An opaque picture is drawn as it is, not replaced by the screen under it.
    CButtonText flat;
    flat.Create("flat.cgf", "", 20, 0, 0, 0);
    m_screen.AddTask(&flat, 2, 300, 10);
    EXPECT_EQ(flat.m_Graphic[0].m_lpBits[0] & 0xFFFFFF, Grey(60));
    EXPECT_EQ(Back(302, 12), Grey(60));
}

TEST_F(TextButtonTest, TextButtonPostsOnlyPressAndClick) {
    const Codes c = CurrentCodes();
    CButtonText button;
    button.Create("text.cgf", "OK", 20, 0, Rgb(255, 255, 255), Rgb(255, 255, 0));
    m_screen.AddTask(&button, 3, 0, 0);
    Down(10, 10);
    Up(10, 10);
    EXPECT_TRUE(m_screen.Take().empty());  // disabled
    button.m_bEnable = 1;
    button.m_nLastX = button.m_nLastY = -1;
    Move(10, 10);
    EXPECT_TRUE(m_screen.Take().empty());
    // The pointer is tracked although nothing is posted: only the enter and leave events are
    // missing in this class, not the state behind them.
    EXPECT_EQ(button.m_nState, 1);
    Down(10, 10);
    Up(12, 12);
    Move(300, 300);
    EXPECT_EQ(m_screen.Take(), (std::vector<int32_t>{c.down, c.click}));
}

TEST_F(TextButtonTest, SlotButtonPostsEnterAndLeaveAndPlacesItsCaptions) {
    const Codes c = CurrentCodes();
    struct Case { int topLeft; int y; };
    for (const Case& k : {Case{12, 20}, Case{24, 24}}) {
        CButtonText2 button;
        button.Create("text.cgf", "01", "AB", k.topLeft, 16, Rgb(255, 0, 0), Rgb(0, 0, 255));
        m_screen.AddTask(&button, 2, 0, 0);
        // "AB" at 16 is estimated 16 wide: x = 200 - 16 - 1.
        const uint32_t* px = button.m_Graphic[0].m_lpBits;
        // The caption covers columns 183 to 198, so 190 lies inside and 181 just left of it. Its
        // top row depends on the size of the other text: 20 for size 12 and 24 for size 24, where
        // its last row, 39, is the last of the picture.
        EXPECT_EQ(px[(k.y + 2) * 200 + 190] & 0xFFFFFF, 0xFF0000u) << k.topLeft;
        EXPECT_EQ(px[(k.y - 1) * 200 + 190] & 0xFFFFFF, Grey(60)) << k.topLeft;
        EXPECT_EQ(px[(k.y + 2) * 200 + 181] & 0xFFFFFF, Grey(60)) << k.topLeft;
        button.m_bEnable = 1;
        Move(50, 20);
        Move(300, 300);
        EXPECT_EQ(m_screen.Take(), (std::vector<int32_t>{c.enter, c.leave}));
        m_screen.RemoveTask(2);
    }
}

TEST_F(TextButtonTest, CaptionsAreBounded) {
    std::string longCaption(300, 'a');
    std::string dbcs(254, 'a');
    // The cut at 255 bytes would fall between the two bytes of the pair, so the whole character is
    // dropped and 254 remain. The letter t ends the hex escape; a following a to f would be read
    // as part of it.
    dbcs += "\xB0\xA1tail";  // a two-byte character across the last place
    CButtonText2 button;
    button.Create("text.cgf", longCaption.c_str(), dbcs.c_str(), 12, 16, 0, 0);
    EXPECT_EQ(std::strlen(button.m_szTopLeft), 255u);
    EXPECT_EQ(std::strlen(button.m_szCaption), 254u);
    CButtonText single;
    single.Create("text.cgf", longCaption.c_str(), 20, 0, 0, 0);
    EXPECT_EQ(std::strlen(single.m_szCaption), 255u);
}

TEST_F(TextButtonTest, AMissingPictureLeavesAButtonThePointerNeverEnters) {
    CButtonText button;
    button.Create("none.cgf", "X", 20, 0, 0, 0);
    // The width is -1 here, not 0 as for an image button, so do not test for a missing picture in
    // the same way in both classes.
    EXPECT_EQ(button.m_nWidth, -1);
    m_screen.AddTask(&button, 1, 0, 0);
    button.m_bEnable = 1;
    Move(0, 0);
    Down(0, 0);
    Up(0, 0);
    EXPECT_TRUE(m_screen.Take().empty());
}

// ---- frame strip ----

TEST_F(ButtonTest, StripShowsItsFramesAtTheInterval) {
    CPanelAnimation panel;
    ASSERT_EQ(panel.Create("strip.cgf", 24, 24), 1);
    EXPECT_EQ(panel.m_nFrameCount, 4);
    panel.SetInterval(150);
    m_screen.AddTask(&panel, 5, 300, 200);
    panel.Start();
    std::vector<uint32_t> shown;
    // One pass is one millisecond. The first frame comes at about 1 ms and the others some 150 ms
    // apart, so five fit before 750: the four greys and then the first again, which proves the
    // wrap.
    for (int ms = 0; ms <= 750; ++ms) {
        const uint32_t before = m_sm->m_bDirty;
        // Cleared so that a set flag can only come from this Run; the earlier value is merged back
        // below so that a pending redraw is not lost.
        m_sm->m_bDirty = 0;
        panel.Run();  // first call is OnStart: frames start on the second
        if (m_sm->m_bDirty) shown.push_back(Back(310, 210));
        m_sm->m_bDirty = m_sm->m_bDirty | before;
        m_clock.Advance(1);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{Grey(10), Grey(50), Grey(90), Grey(130), Grey(10)}));
}

TEST_F(ButtonTest, StripWithoutAlphaShowsItsFramesAsTheyAre) {
    m_sm->m_BackBuffer.Fill(0, 0, 200);
    CPanelAnimation panel;
    ASSERT_EQ(panel.Create("opaque.cgf", 24, 24), 1);
    m_screen.AddTask(&panel, 5, 300, 200);
    panel.Start();
    // Draws directly, without Run or the clock, so the test does not depend on the interval.
    panel.DrawFrame();
    EXPECT_EQ(Back(310, 210), Grey(33));
}

TEST_F(ButtonTest, StopRestoresTheBackgroundSavedAtAttach) {
    m_sm->m_BackBuffer.Fill(0, 0, 200);
    CPanelAnimation panel;
    ASSERT_EQ(panel.Create("strip.cgf", 24, 24), 1);
    m_screen.AddTask(&panel, 5, 300, 200);
    panel.Start();
    panel.DrawFrame();
    m_sm->m_BackBuffer.Fill(0, 255, 0);
    panel.Stop();
    // 0xC8 is the blue 200 that was there at attach time, not the later green. The strip covers x
    // 300 to 323, so the point at 330 shows that Stop restores no more than its own area.
    EXPECT_EQ(Back(310, 210), 0x0000C8u);
    EXPECT_EQ(Back(330, 210), 0x00FF00u);
}

TEST_F(ButtonTest, StripsWithoutAWholeFrameDrawNothing) {
    // Three ways to get no frame: a picture shorter than a frame, a frame height of 0, which must
    // not be used as a divisor, and no picture at all.
    for (auto [name, height] : {std::pair{"short.cgf", 24}, {"strip.cgf", 0}, {"missing.cgf", 24}}) {
        CPanelAnimation panel;
        panel.Create(name, 24, height);
        EXPECT_EQ(panel.m_nFrameCount, 0) << name;
        m_screen.AddTask(&panel, 6, 10, 10);
        panel.Start();
        m_sm->m_bDirty = 0;
        // The first Run is only the start; the two after it are the ones that could draw.
        panel.Run();
        panel.Run();
        panel.Run();
        EXPECT_EQ(m_sm->m_bDirty, 0) << name;
        m_screen.RemoveTask(6);
    }
}

}  // namespace
}  // namespace screentest
