// The music room: what each sequence of clicks plays, which track buttons are lit
// and usable, and what the title strip shows; the strip pictures made opaque over
// the background; leaving stops the music.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screens/MusicRoom.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using screentest::SolidPicture;

// Top row of the title strip. The titles are 40 high, so the strip covers rows 144 to 183.
constexpr int kStripY = 144;

// State 1 is the lit look: track 3 is 0x600003 when plain and 0x601003 when lit.
uint32_t TrackColour(int n, int state) { return 0x600000u + 0x1000u * uint32_t(state) + uint32_t(n); }
uint32_t ControlColour(int id, int state) { return 0x900000u + 0x1000u * uint32_t(state) + uint32_t(id); }
// Blue is a multiple of 0x10, so no title can be taken for the background, whose blue is 7.
uint32_t TitleColour(int n) { return 0x00C000u + 0x10u * uint32_t(n); }

struct Point {
    int x, y;
};
// Tracks 1 to 6 run down a diagonal, 24 right and 28 down each time: track 6 is at 52 + 144 = 196
// and 208 + 168 = 376. Tracks 7 and 8 start a second one with the same step.
Point TrackAt(int n) {
    if (n == 7) return {344, 236};
    if (n == 8) return {368, 264};
    return {52 + 24 * n, 208 + 28 * n};
}

// A title picture: opaque at x 100..199, half transparent at x 200..299, clear elsewhere.
krw::Picture TitlePicture(int n) {
    // Alpha 0 everywhere to begin with; the loop then fills in the two visible spans.
    krw::Picture pic = SolidPicture(640, 40, TitleColour(n), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 100; x < 300; ++x) pic.alpha[size_t(y) * 640 + size_t(x)] = x < 200 ? 255 : 128;
    return pic;
}

// Integer division drops the remainder, so results are compared with a tolerance of 1.
int Blend(int src, int dst, int a) { return (src * a + dst * (255 - a)) / 255; }

class MusicRoomTest : public gallerytest::ExtraFixture {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        // Button n plays file number n + 42, so the eight buttons need tracks 43 to 50.
        for (int t = 43; t <= 50; ++t) WriteTone("Music2/track_" + std::to_string(t) + ".wav", int16_t(100 * t));
    }
    // Adds the room's pictures. Titles are numbered from 1, so the default missingTitle of 0
    // leaves none out.
    void AddRoom(bool withBackground = true, int missingTitle = 0) {
        // Rows tell where the background shows through; blue 7 marks it.
        if (withBackground) AddPicture("f_music_bg.cgf", gallerytest::RowPicture(640, 480, 7));
        for (int n = 1; n <= 8; ++n) {
            char name[40];
            if (n != missingTitle) {
                std::snprintf(name, sizeof name, "f_music_title%02d.cgf", n);
                AddPicture(name, TitlePicture(n));
            }
            for (int state = 0; state < 3; ++state) {
                std::snprintf(name, sizeof name, "f_music_track%02d@%c.cgf", n + 42, "nsp"[state]);
                AddPicture(name, SolidPicture(220, 26, TrackColour(n, state)));
            }
        }
        // The order gives the ids 9 to 13. Return comes first because 9 is what the room reports
        // when it is left.
        const char* controls[5] = {"f_music_return", "f_music_stop", "f_music_play", "f_music_up", "f_music_down"};
        for (int i = 0; i < 5; ++i)
            for (int state = 0; state < 3; ++state)
                AddPicture(std::string(controls[i]) + "@" + "nsp"[state] + ".cgf",
                           SolidPicture(44, 24, ControlColour(9 + i, state)));
        BindArchive();
    }
    CMusicRoom* ShowRoom() { return Show(new CMusicRoom, CMusicRoom::kTaskId); }
    const AUDIOCHANNEL& Bgm() const { return m_audio->GetChannel(CAudioManager::CH_BGM); }
    // Gives the file number, 43 to 50, not the button number in m_nPlaying; 0 when the channel has
    // no buffer.
    int Playing() const { return Bgm().buffer ? Bgm().track : 0; }
    // What the strip shows: 0 the background, n title n, -1 anything else.
    int Strip() const {
        // Column 150 is in the opaque span of a title, so its colour can be compared exactly. The
        // background must also have the right row, and a strip restored from another height gives
        // -1.
        const uint32_t p = BackPixel(150, kStripY + 10);
        for (int n = 1; n <= 8; ++n)
            if (p == TitleColour(n)) return n;
        return gallerytest::TagOf(p) == 7 && gallerytest::RowOf(p) == kStripY + 10 ? 0 : -1;
    }
    // Per track button: 'n' usable and plain, 'l' usable and lit, 'L' disabled and lit,
    // '?' anything else.
    std::string Buttons(CMusicRoom* room) const {
        std::string s;
        for (int n = 1; n <= 8; ++n) {
            const CButtonGraphic& b = room->m_Track[n - 1];
            const uint32_t p = BackPixel(TrackAt(n).x + 5, TrackAt(n).y + 5);
            // The light is a swapped picture, not a button state. The check of m_nState below
            // therefore expects BUTTON_NORMAL for lit buttons too, and overrides the letter found
            // before it.
            const bool lit = p == TrackColour(n, 1), plain = p == TrackColour(n, 0);
            char c = '?';
            if (b.m_bEnable && plain) c = 'n';
            if (b.m_bEnable && lit) c = 'l';
            if (!b.m_bEnable && lit) c = 'L';
            if (b.m_nState != BUTTON_NORMAL) c = '?';
            s += c;
        }
        return s;
    }
};

// Each case shows a new room, sends the actions one frame apart and compares the final state. The
// playing track and the selection are separate: up and down move only the selection, play starts
// it, and the strip follows the track that plays.
TEST_F(MusicRoomTest, SequencesOfClicks) {
    AddRoom();
    // Up and down wrap through 1 to 8, and from no selection up gives 1 and down gives 8. Stop
    // keeps the selection but puts out its light: "3", "stop" ends with selection 3 and all
    // buttons plain, and "play" then starts track 3 again. Entering a track clears a selection
    // that is elsewhere, so "3", "up", "e3" drops selection 4 while track 3 plays on.
    struct Case {
        std::vector<std::string> actions;  // "3": click track 3, "e5": pointer enters track 5
        // The music is the playing track plus 42, so track 3 expects 45; both are 0 in silence.
        int playing, selection, music;
        const char* buttons;
        int strip;
    } cases[] = {
        {{}, 0, 0, 0, "nnnnnnnn", 0},
        {{"up"}, 0, 1, 0, "lnnnnnnn", 0},
        {{"down"}, 0, 8, 0, "nnnnnnnl", 0},
        {{"up", "up", "up", "up", "up", "up", "up", "up"}, 0, 8, 0, "nnnnnnnl", 0},
        {{"up", "up", "up", "up", "up", "up", "up", "up", "up"}, 0, 1, 0, "lnnnnnnn", 0},
        {{"up", "down"}, 0, 8, 0, "nnnnnnnl", 0},
        {{"play"}, 0, 0, 0, "nnnnnnnn", 0},
        {{"3"}, 3, 3, 45, "nnLnnnnn", 3},
        {{"3", "play"}, 3, 3, 45, "nnLnnnnn", 3},
        {{"3", "up"}, 3, 4, 45, "nnLlnnnn", 3},
        {{"3", "up", "down"}, 3, 3, 45, "nnLnnnnn", 3},
        {{"3", "down", "down"}, 3, 1, 45, "lnLnnnnn", 3},
        {{"3", "up", "play"}, 4, 4, 46, "nnnLnnnn", 4},
        {{"3", "5"}, 5, 5, 47, "nnnnLnnn", 5},
        {{"stop"}, 0, 0, 0, "nnnnnnnn", 0},
        {{"3", "stop"}, 0, 3, 0, "nnnnnnnn", 0},
        {{"3", "stop", "play"}, 3, 3, 45, "nnLnnnnn", 3},
        {{"8", "up"}, 8, 1, 50, "lnnnnnnL", 8},
        {{"up", "up", "e5"}, 0, 0, 0, "nnnnnnnn", 0},
        {{"up", "up", "e2"}, 0, 2, 0, "nlnnnnnn", 0},
        {{"3", "e3"}, 3, 3, 45, "nnLnnnnn", 3},
        {{"3", "up", "e3"}, 3, 0, 45, "nnLnnnnn", 3},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.actions) name += a + " ";
        SCOPED_TRACE(name);
        CMusicRoom* room = ShowRoom();
        for (const std::string& a : c.actions) {
            // Events go straight to the buttons, so no pointer travels over the tracks and changes
            // the selection on the way.
            if (a == "up") room->m_Up.SendEvent(KRE_BUTTON_CLICK, 0, 0);
            else if (a == "down") room->m_Down.SendEvent(KRE_BUTTON_CLICK, 0, 0);
            else if (a == "play") room->m_Play.SendEvent(KRE_BUTTON_CLICK, 0, 0);
            else if (a == "stop") room->m_Stop.SendEvent(KRE_BUTTON_CLICK, 0, 0);
            else if (a[0] == 'e') room->m_Track[a[1] - '1'].SendEvent(KRE_BUTTON_ENTER, 0, 0);
            else room->m_Track[a[0] - '1'].SendEvent(KRE_BUTTON_CLICK, 0, 0);
            // The clock is read around the frame: a fade that held it up would show as 100 ticks
            // or more.
            const uint32_t before = m_clock.TickCount();
            Frame();
            EXPECT_LT(m_clock.TickCount() - before, 100u) << a << ": nothing fades";
        }
        EXPECT_EQ(room->m_nPlaying, c.playing);
        EXPECT_EQ(room->m_nSelection, c.selection);
        EXPECT_EQ(Playing(), c.music);
        if (c.music) {
            EXPECT_EQ(Bgm().loop, 1);
        }
        EXPECT_EQ(Buttons(room), c.buttons);
        EXPECT_EQ(Strip(), c.strip);
        // Nothing in these sequences leaves the room, so nothing may be reported.
        EXPECT_TRUE(TakeEvents().empty());
        // The room is released and the sound stopped, so that the next case starts in silence.
        m_root.SetTask(nullptr, 0);
        m_audio->StopAll();
    }
}

TEST_F(MusicRoomTest, AClickOnAnotherTrackSwitchesTheMusicAtOnce) {
    AddRoom();
    CMusicRoom* room = ShowRoom();
    room->m_Track[2].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    // Compared after the click on play: an unchanged buffer shows that the music runs on.
    const CSoundBuffer* first = Bgm().buffer;
    ASSERT_NE(first, nullptr);
    room->m_Play.SendEvent(KRE_BUTTON_CLICK, 0, 0);  // the selection plays already
    Frame();
    EXPECT_EQ(Bgm().buffer, first) << "not started again";
    room->m_Track[4].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    // Index 4 is track 5, so the file is 5 + 42 = 47. One frame after the click it has already
    // taken the channel over.
    EXPECT_EQ(Bgm().track, 47) << "in the same frame";
    EXPECT_EQ(Bgm().playing, 1);
}

TEST_F(MusicRoomTest, ReturnAndRightClickStopTheMusicAndLeave) {
    AddRoom();
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right click" : "return");
        CMusicRoom* room = ShowRoom();
        WriteTone("Sound/click.wav", 5);
        room->m_Track[0].SendEvent(KRE_BUTTON_CLICK, 0, 0);
        Frame();
        // A sound effect runs beside the music, because leaving has to empty both channels.
        m_audio->PlaySE("click");
        ASSERT_EQ(Playing(), 43);
        TakeEvents();
        if (right)
            RightClick();
        else {
            room->m_Return.SendEvent(KRE_BUTTON_CLICK, 0, 0);
            Frame();
        }
        EXPECT_EQ(Bgm().buffer, nullptr);
        EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_SE).buffer, nullptr);
        const std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].nSender, CMusicRoom::kTaskId);
        EXPECT_EQ(events[0].nCode, KRE_RESULT);
        EXPECT_EQ(events[0].nParam1, 0);
        // The id of the return button; a right click reports the same.
        EXPECT_EQ(events[0].nParam2, 9);
    }
}

// The real pointer: moving onto another track clears a selection; the click lights
// the track and plays it.
TEST_F(MusicRoomTest, ThePointerOverTheTracks) {
    AddRoom();
    CMusicRoom* room = ShowRoom();
    EXPECT_EQ(m_screen->m_nEffect, 0);
    // Unlike the cases above, these clicks move the pointer, so enter events take part as well.
    ClickAt(192 + 5, 196 + 5);  // up
    ClickAt(192 + 5, 196 + 5);
    EXPECT_EQ(room->m_nSelection, 2);
    // On its way to the click the pointer enters track 6 while track 2 is selected. The selection
    // must not stay behind: track 6 ends up as the only lit button.
    ClickAt(TrackAt(6).x + 5, TrackAt(6).y + 5);
    EXPECT_EQ(room->m_nPlaying, 6);
    EXPECT_EQ(Playing(), 48);
    EXPECT_EQ(Buttons(room), "nnnnnLnn");
    EXPECT_EQ(Strip(), 6);
    ClickAt(TrackAt(6).x + 5, TrackAt(6).y + 5);
    EXPECT_EQ(Playing(), 48) << "the playing track's button takes no click";
}

// Each title is made opaque over the background's strip once: blended through its
// alpha, no alpha plane left. Without a background the titles keep their alpha, and
// a missing title leaves the strip alone.
TEST_F(MusicRoomTest, TitlesAreComposedOverTheBackgroundStrip) {
    AddRoom();
    CMusicRoom* room = ShowRoom();
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const CGDIGraphic& t = room->m_Title[n - 1];
        ASSERT_NE(t.m_lpBits, nullptr);
        EXPECT_EQ(t.m_lpAlpha, nullptr);
        // Top, middle and bottom row of the strip. Within each row, x 10 is clear, 150 opaque and
        // 250 half transparent.
        for (int y : {0, 20, 39}) {
            const uint32_t clear = t.m_lpBits[size_t(y) * 640 + 10] & 0xFFFFFF;
            EXPECT_EQ(gallerytest::RowOf(clear), kStripY + y);
            EXPECT_EQ(gallerytest::TagOf(clear), 7);
            EXPECT_EQ(t.m_lpBits[size_t(y) * 640 + 150] & 0xFFFFFF, TitleColour(n));
            const uint32_t half = t.m_lpBits[size_t(y) * 640 + 250] & 0xFFFFFF;
            // Builds the background pixel of this row: the row's low byte in red, its high byte in
            // green and 7 in blue. For y 20 the row is 164, giving 0xA40007.
            const uint32_t bg = uint32_t(((kStripY + y) % 256) << 16 | ((kStripY + y) / 256) << 8 | 7);
            for (int shift : {0, 8, 16}) {
                // Each colour byte is blended by itself. For title 1 at y 20, red is 164 * 127 /
                // 255 = 81, green 192 * 128 / 255 = 96 and blue (16 * 128 + 7 * 127) / 255 = 11.
                const int want = Blend(int(TitleColour(n) >> shift & 0xFF), int(bg >> shift & 0xFF), 128);
                EXPECT_NEAR(int(half >> shift & 0xFF), want, 1) << "y " << y << " byte " << shift / 8;
            }
        }
    }
    room->m_Track[1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    // The title covers the whole strip without alpha, so the background seen at x 10 comes from
    // the title picture itself.
    EXPECT_EQ(gallerytest::RowOf(BackPixel(10, kStripY + 5)), kStripY + 5);
    EXPECT_EQ(BackPixel(150, kStripY + 5), TitleColour(2));
    room->m_Stop.SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    // Steps of 13 from 144 reach 157, 170 and 183, so the first and the last row of the strip are
    // both checked after the stop.
    for (int y = kStripY; y < kStripY + 40; y += 13) {
        EXPECT_EQ(gallerytest::TagOf(BackPixel(150, y)), 7);
        EXPECT_EQ(gallerytest::RowOf(BackPixel(150, y)), y);
    }
}

// Runs the room without a background and without title 3; every other picture is there.
TEST_F(MusicRoomTest, AMissingBackgroundOrTitleIsSurvived) {
    AddRoom(false, 3);
    // With no background to cover the buffer, it is blackened so that the pixels expected to stay
    // untouched are known to be 0.
    m_screen->m_BackBuffer.Fill(0, 0, 0);
    CMusicRoom* room = ShowRoom();
    EXPECT_EQ(room->m_Title[2].m_lpBits, nullptr);
    EXPECT_NE(room->m_Title[0].m_lpAlpha, nullptr) << "nothing to compose it over";
    room->m_Track[2].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    EXPECT_EQ(Playing(), 45) << "the track plays without its title";
    // Track 3 has no title to draw, so the strip stays black.
    EXPECT_EQ(BackPixel(150, kStripY + 5), 0u);
    room->m_Track[0].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    EXPECT_EQ(BackPixel(150, kStripY + 5), TitleColour(1)) << "blended over what is there";
    // The title kept its alpha, so its clear part leaves the black below as it was, while the
    // opaque part at x 150 has the full title colour.
    EXPECT_EQ(BackPixel(10, kStripY + 5), 0u);
    room->m_Stop.SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    EXPECT_EQ(Playing(), 0);
}

}  // namespace
