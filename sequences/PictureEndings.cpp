/*
 * Plays five endings as tables of rows that load, draw and cross-fade full-screen pictures at set
 * cues of a song. Each ending's constructor hands its table, the row count and the skip targets to
 * CPictureEnding, whose _FillTable passes the rows on in order. The skip targets are plain row
 * indices, so a table and its constructor have to be changed together. CEndingMid3 adds two
 * routines that its table calls: _MailSetup prepares the rectangles and the cue, and _MailScroll
 * moves them on run by run.
 */
#include "sequences/PictureEndings.h"

#include <iterator>

#include "engine/core/TaskFactory.h"
#include "engine/graphics/GDIScreenManager.h"

namespace {

using namespace step;

constexpr int kA = CEnding::kA, kB = CPictureEnding::kB, kC = CPictureEnding::kC;
constexpr STEPACTION Fade6 = Transition(6, 62);

// The tables' actions: a picture (load A, draw it, cross-fade), a fill and its
// cross-fade, a song with the part flags it turns over.
constexpr STEPROW Pic(const char* name) { return AtOnce({Load(kA, name), Draw(kA, 0, 0), Fade6}); }
// The cue holds back the whole row, the load included; rows that must follow each other quickly
// are loaded by an earlier row instead.
constexpr STEPROW Pic(int32_t cue, const char* name) { return Cue(cue, {Load(kA, name), Draw(kA, 0, 0), Fade6}); }
constexpr STEPROW White() { return AtOnce({Fill(255, 255, 255), Fade6}); }
constexpr STEPROW White(int32_t cue) { return Cue(cue, {Fill(255, 255, 255), Fade6}); }
constexpr STEPROW Black() { return AtOnce({Fill(0, 0, 0), Fade6}); }
constexpr STEPROW Black(int32_t cue) { return Cue(cue, {Fill(0, 0, 0), Fade6}); }
constexpr STEPROW FirstSong(int32_t track) { return AtOnce({Music(track), PartOn(0)}); }
// Part 0 goes off as part 1 goes on, so a skip from here on takes the second target instead of
// coming back to this song.
constexpr STEPROW SecondSong() { return AtOnce({Music(34), PartOff(0), PartOn(1)}); }
// An empty row still takes up an index, so it counts when the skip targets are worked out.
constexpr STEPROW Nothing() { return AtOnce({}); }
constexpr STEPROW FadeOut() { return AtOnce({FadeOutMusic()}); }
// The last epilogue picture again, then the items; then the display, the fade-out and
// the close.
constexpr STEPROW Items(const char* name) {
    // This row is the last skip target of its table. A skip can arrive with another picture in
    // slot A, so the row loads and draws the final picture itself before it sets up the items.
    return AtOnce({Load(kA, name), Draw(kA, 0, 0), Fade6, Call<&CEnding::_ItemSetup>()});
}
constexpr STEPROW kDisplay = AfterTick(0, {Call<&CEnding::_ItemDisplay>()});
constexpr STEPROW kClose = AtOnce({Fill(255, 255, 255), Fade6}, End);

// An untimed Pic follows its White as soon as that row is done and stays up until the next cue:
// picture 02 comes after the white of 10000 and holds until 18000. The cue values start again from
// low figures after the change of song, so the 6000 below belongs to track 34.
constexpr STEPROW kFut1[] = {
    Nothing(),
    FirstSong(7),
    Pic(3000, "ed_fut1_01.cgf"),
    White(10000),
    Pic("ed_fut1_02.cgf"), White(18000),
    Pic("ed_fut1_03.cgf"), White(26000),
    Pic("ed_fut1_04.cgf"), White(34000),
    Pic("ed_fut1_05.cgf"), White(42000),
    Pic("ed_fut1_06.cgf"), White(50000),
    Pic("ed_fut1_07.cgf"), White(58000),
    Pic("ed_fut1_08.cgf"), White(66000),
    FadeOut(),
    // 19: track 34 first, then the fade to white.
    SecondSong(),
    White(),
    Black(6000),
    Pic("ed_fut1_p01.cgf"),
    Pic(12000, "ed_fut1_p02.cgf"),
    Black(17000),
    Pic("ed_fut1_p03.cgf"),
    Pic(23000, "ed_fut1_p04.cgf"),
    Black(28000),
    Pic("ed_fut1_p05.cgf"),
    Cue(33000, {Load(kA, "ed_fut1_p06.cgf"), Flash(255, 255, 255), Draw(kA, 0, 0), Fade6}),
    Pic("ed_fut1_p07.cgf"),
    Items("ed_fut1_p07.cgf"),
    kDisplay,
    FadeOut(),
    kClose,
};

// A skip out of part one lands on the White at row 25, so the screen fades before the song
// changes.
constexpr STEPROW kYuz2[] = {
    Nothing(),
    FirstSong(32),
    Pic(4000, "ed_yuz2_01.cgf"),
    White(13000), Pic("ed_yuz2_02.cgf"),
    White(25000), Pic("ed_yuz2_03.cgf"),
    White(37000), Pic("ed_yuz2_04.cgf"),
    White(49000), Pic("ed_yuz2_05.cgf"),
    White(61000), Pic("ed_yuz2_06.cgf"),
    White(72000), Pic("ed_yuz2_07.cgf"),
    White(84000), Pic("ed_yuz2_08.cgf"),
    White(96000), Pic("ed_yuz2_09.cgf"),
    White(107000), Pic("ed_yuz2_10.cgf"),
    White(117000), Pic("ed_yuz2_11.cgf"),
    White(128000),
    FadeOut(),
    // 25: the fade to white before track 34.
    White(),
    SecondSong(),
    Pic("ed_yuz2_p01.cgf"),
    Pic(6000, "ed_yuz2_p02.cgf"),
    White(10000),
    Pic("ed_yuz2_p03.cgf"),
    Items("ed_yuz2_p03.cgf"),
    kDisplay,
    FadeOut(),
    kClose,
};

// A skip to row 29 passes over the fade at 115000 and the StopMusic at 116200, so row 29 fills
// with black itself and the next row goes straight to track 34. Without a skip the screen is
// already black there.
constexpr STEPROW kMid1[] = {
    Nothing(),
    FirstSong(41),
    // Each picture returns to the first one.
    Pic(10000, "ed_mid1_01.cgf"), Pic("ed_mid1_02.cgf"),
    Pic(16500, "ed_mid1_01.cgf"), Pic("ed_mid1_03.cgf"),
    Pic(22000, "ed_mid1_01.cgf"), Pic("ed_mid1_04.cgf"),
    Pic(29000, "ed_mid1_01.cgf"),
    Cue(31500, {Flash(255, 255, 255), Fill(0, 0, 0), Fade6}),
    Pic("ed_mid1_05.cgf"),
    Black(42500), Pic("ed_mid1_06.cgf"),
    Black(53500), Pic("ed_mid1_07.cgf"),
    Black(64500), Pic("ed_mid1_08.cgf"),
    AtOnce({Load(kA, "ed_mid1_09.cgf"), Load(kB, "ed_mid1_10.cgf")}),
    // A cut to the first, a cross-fade into the second.
    Cue(74000, {DrawDirect(kA, 0, 0), Draw(kB, 0, 0), Fade6}),
    White(),
    Pic("ed_mid1_11.cgf"),
    Black(87000), Pic("ed_mid1_12.cgf"),
    Black(97500), Pic("ed_mid1_13.cgf"),
    Black(107500), Pic("ed_mid1_14.cgf"),
    Cue(115000, {Fill(0, 0, 0), Transition(6, 64)}),
    Cue(116200, {StopMusic()}),
    // 29
    Black(),
    SecondSong(),
    Pic(7000, "ed_mid1_p01.cgf"),
    Pic(11000, "ed_mid1_p02.cgf"),
    Black(15000),
    Pic("ed_mid1_p03.cgf"),
    Pic(20000, "ed_mid1_p04.cgf"),
    Black(24000),
    Pic("ed_mid1_p05.cgf"),
    Cue(29000, {Fill(255, 255, 255), Transition(1)}),
    Cue(30000, {Load(kA, "ed_mid1_p06.cgf"), Draw(kA, 0, 0), Transition(7, 62)}),
    Items("ed_mid1_p06.cgf"),
    kDisplay,
    FadeOut(),
    kClose,
};

// The second and third song rows put out the flags of both other parts, so just one part is on.
// The empty cue at 263000 holds the end of the scroll: a mail 2000 columns wide is last drawn at
// 1800 * 135 = 243000 and then stays for the remaining 20000.
constexpr STEPROW kMid3[] = {
    Nothing(),
    AtOnce({Call<&CEndingMid3::_MailSetup>(), Draw(kA, 0, 0), Fade6}),
    AtOnce({Music(42), PartOn(0)}),
    AtOnce({Call<&CEndingMid3::_MailScroll>()}),
    Cue(263000, {}),
    // 5
    White(),
    AtOnce({Music(33), PartOff(0), PartOff(2), PartOn(1)}),
    Pic(4000, "ed_mid3_01.cgf"),
    Black(9000), Pic("ed_mid3_02.cgf"),
    Black(20000), Pic("ed_mid3_03.cgf"),
    Black(31000), Pic("ed_mid3_04.cgf"),
    Black(42000), Pic("ed_mid3_05.cgf"),
    Black(51000), Pic("ed_mid3_06.cgf"),
    Black(62000), Pic("ed_mid3_07.cgf"),
    Black(69000), Pic("ed_mid3_08.cgf"),
    Cue(74000, {Fill(0, 0, 0), Transition(6, 64)}),
    Cue(81000, {StopMusic()}),
    // 24
    Black(),
    AtOnce({Music(34), PartOff(0), PartOff(1), PartOn(2)}),
    Pic(6240, "ed_mid3_p01.cgf"),
    Pic(11000, "ed_mid3_p02.cgf"),
    Black(15000),
    Pic("ed_mid3_p03.cgf"),
    Items("ed_mid3_p03.cgf"),
    kDisplay,
    FadeOut(),
    kClose,
};

// Slots A, B and C are loaded together before 95000, because the three cross-fades are only 800
// and 700 apart and leave little time for reading files in between.
constexpr STEPROW kYuz1[] = {
    Nothing(),
    FirstSong(40),
    Pic(7000, "ed_yuz1_02.cgf"),
    Pic(14000, "ed_yuz1_01.cgf"), Pic("ed_yuz1_03.cgf"),
    Pic(20000, "ed_yuz1_01.cgf"), Pic("ed_yuz1_04.cgf"),
    White(26000), Pic("ed_yuz1_05.cgf"),
    White(39000), Pic("ed_yuz1_06.cgf"),
    White(51000), Pic("ed_yuz1_07.cgf"),
    White(63000), Pic("ed_yuz1_08.cgf"),
    White(75000), Pic("ed_yuz1_09.cgf"),
    White(87000), Pic("ed_yuz1_10.cgf"),
    AtOnce({Load(kA, "ed_yuz1_11.cgf"), Load(kB, "ed_yuz1_12.cgf"), Load(kC, "ed_yuz1_13.cgf")}),
    // Three quick cross-fades.
    Cue(95000, {Draw(kA, 0, 0), Transition(5, 70)}),
    Cue(95800, {Draw(kB, 0, 0), Transition(5, 70)}),
    Cue(96500, {Draw(kC, 0, 0), Transition(5, 70)}),
    Nothing(),
    AtOnce({Fill(255, 255, 255), Transition(7, 62)}),
    Pic(101000, "ed_yuz1_14.cgf"),
    White(113000), Pic("ed_yuz1_15.cgf"),
    White(125000), Pic("ed_yuz1_16.cgf"),
    White(137000), Pic("ed_yuz1_17.cgf"),
    White(152000), Pic("ed_yuz1_18.cgf"),
    Cue(159000, {Fill(255, 255, 255), Transition(7, 62)}),
    Cue(162000, {FadeOutMusic()}),
    // 36
    White(),
    SecondSong(),
    Pic("ed_yuz1_p01.cgf"),
    Pic(4000, "ed_yuz1_p02.cgf"),
    White(8000),
    Pic("ed_yuz1_p03.cgf"),
    White(13000),
    Pic("ed_yuz1_p04.cgf"),
    Pic(18000, "ed_yuz1_p05.cgf"),
    White(22000),
    Pic("ed_yuz1_p06.cgf"),
    Items("ed_yuz1_p06.cgf"),
    kDisplay,
    FadeOut(),
    kClose,
};

// A row added or removed shifts the skip targets, so a changed count stops the build until the
// constructor's numbers are adjusted too. The items row is the fourth from the end in each table,
// for example 35 - 4 = 31 in kFut1. Swapping two rows keeps the count and passes this check.
static_assert(std::size(kFut1) == 35 && std::size(kYuz2) == 35 && std::size(kMid1) == 44 &&
              std::size(kMid3) == 34 && std::size(kYuz1) == 51);

}  // namespace

CPictureEnding::CPictureEnding(const STEPROW* lpRows, int32_t nSteps, int32_t nTargetOne, int32_t nTargetTwo,
                               int32_t nTargetThree)
    : CEnding(nSteps, nTargetOne, nTargetTwo, nTargetThree), m_lpRows(lpRows) {
    // The rows name pictures by slot number, so Load(kB) and Load(kC) depend on these bindings to
    // reach m_B and m_C.
    _BindSlot(kB, &m_B);
    _BindSlot(kC, &m_C);
}

CPictureEnding::~CPictureEnding() = default;

void CPictureEnding::_FillTable() {
    // StepCapacity() is the loop's only bound, so it must equal the table's real length. The rows
    // are handed over by address, which works because the tables have static storage.
    for (int32_t i = 0; i < StepCapacity(); ++i) _AddStep(&m_lpRows[i]);
}

CEndingFut1::CEndingFut1() : CPictureEnding(kFut1, int32_t(std::size(kFut1)), 19, 31) {}
CEndingYuz2::CEndingYuz2() : CPictureEnding(kYuz2, int32_t(std::size(kYuz2)), 25, 31) {}
CEndingMid1::CEndingMid1() : CPictureEnding(kMid1, int32_t(std::size(kMid1)), 29, 40) {}
CEndingYuz1::CEndingYuz1() : CPictureEnding(kYuz1, int32_t(std::size(kYuz1)), 36, 47) {}
// Three parts need three targets: row 5 leads into the song with the pictures, row 24 into the
// epilogue, and row 30 is the items row.
CEndingMid3::CEndingMid3() : CPictureEnding(kMid3, int32_t(std::size(kMid3)), 5, 24, 30) {}

CEndingMid3::~CEndingMid3() = default;

// Has to run before the Draw(kA) of the same row, which shows the background loaded here. The
// source starts as the mail's rightmost 200 columns, w - 200 to w - 1. That matches the window's
// columns 90 to 289, since both ends are included.
int CEndingMid3::_MailSetup(const STEPACTION&) {
    m_A.Load("ed_mid3_bg.cgf");
    m_Board.Load("ed_mid3_board.cgf");
    m_Mail.Load("ed_mid3_mail.cgf");
    const int32_t w = m_Mail.m_nWidth;
    m_rcMailSource = {w - 200, m_Mail.m_rcSrc.top, w - 1, m_Mail.m_rcSrc.bottom};
    m_rcMailWindow = {kWindowLeft, kWindowTop, kWindowRight, kWindowBottom};
    m_dwScrollCue = 0;
    return 1;
}

// One column a step: the mail moves right through the board's window.
int CEndingMid3::_MailScroll(const STEPACTION&) {
    // Tested before the wait, so the row ends on the run after column 0 was drawn, without another
    // cue. A mail narrower than 200 columns starts with a negative left and is not shown at all.
    if (m_rcMailSource.left < 0) return 1;
    if (!_WaitCue(int32_t(m_dwScrollCue))) return 0;
    const auto& w = m_rcMailWindow;
    // The board doubles as the work surface. Copying the background's window area over it wipes
    // the mail of the previous step, which would otherwise show through the new one.
    m_Board.BitBlt(0, 0, &m_A, w.left, w.top, w.right, w.bottom, platform::gfx::kRopCopy);
    const auto& s = m_rcMailSource;
    m_Board.AlphaBlt(0, 0, &m_Mail, s.left, s.top, s.right, s.bottom);
    if (CGDIScreenManager* sm = m_lpScreenManager) {
        sm->Draw(w.left, w.top, &m_A, w.left, w.top, w.right, w.bottom);
        const auto& b = m_Board.m_rcSrc;
        sm->Draw(w.left, w.top, &m_Board, b.left, b.top, b.right, b.bottom);
    }
    // Moving the source left makes the text travel right on the screen. Both edges move together
    // to keep 200 columns, and they move even without a screen manager, so the row can still end.
    --m_rcMailSource.left;
    --m_rcMailSource.right;
    // Counted from the previous cue and not from the present time, so one late run does not push
    // back all the later ones.
    m_dwScrollCue += 135;
    return 0;
}

void CPictureEnding::Register() {
    struct Entry {
        int32_t variant;
        KRSEQUENCEMAKER maker;
    };
    static constexpr Entry kEntries[] = {
        {KREND_FUT1, &KRMakeSequence<CEndingFut1>}, {KREND_YUZ2, &KRMakeSequence<CEndingYuz2>}, {KREND_MID1, &KRMakeSequence<CEndingMid1>},
        {KREND_MID3, &KRMakeSequence<CEndingMid3>}, {KREND_YUZ1, &KRMakeSequence<CEndingYuz1>},
    };
    // Each maker is entered twice under the same variant, with a different task for each game.
    for (const Entry& e : kEntries) {
        KRRegisterSequence(krs::Game::Main, kStoryEndingTask, e.variant, e.maker);
        KRRegisterSequence(krs::Game::Extended, kReplayEndingTask, e.variant, e.maker);
    }
}
