/*
 * Plays seven endings built alike: credits scroll over a background against the first song, then
 * epilogue pictures, the items and the close follow under track 34. A STAFFROLLDESC chooses the
 * moon or red opening rows, the background and the closing rows, and _FillTable joins these with
 * three shared end rows. The row count and skip targets are computed from the same descriptor, so
 * HeadOf and StepsOf must agree with what _FillTable adds. A setup routine loads the pictures and
 * sets the view and first cue, which the matching scroll routine then advances.
 */
#include "sequences/StaffRoll.h"

#include <initializer_list>
#include <iterator>

#include "engine/config/game_variant.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"

namespace {

using namespace step;

constexpr int kA = CEnding::kA, kStaff = CStaffRoll::kStaff;
constexpr STEPACTION Fade6 = Transition(6, 62);

// Part one and the start of part two, by kind. The part-one skip lands on the row
// that starts track 34 (4 and 5).
constexpr STEPROW kMoonHead[] = {
    AtOnce({}),
    // The song starts before the cross-fade runs.
    AtOnce({Call<&CStaffRoll::_SetupMoon>(), Music(33), PartOn(0), Draw(kA, 0, 0), Fade6}),
    AtOnce({Call<&CStaffRoll::_MoonScroll>()}),
    Cue(81000, {StopMusic(), Fill(0, 0, 0), Fade6}),
    AtOnce({Release(kStaff), Music(34), PartOff(0), PartOn(1)}),
    AtOnce({Fill(0, 0, 0), Fade6}),
};
// The row that starts track 34 also releases the staff picture. As the part-one skip lands on it,
// the picture is freed whether the roll ran to its end or was cut short.
constexpr STEPROW kRedHead[] = {
    AtOnce({}),
    AtOnce({Call<&CStaffRoll::_SetupRed>(), Draw(kA, 0, 0), Fade6}),
    // Here the song starts when the cross-fade has ended.
    AtOnce({Music(32), PartOn(0)}),
    AtOnce({Call<&CStaffRoll::_RedScroll>()}),
    Cue(131000, {StopMusic(), Fill(255, 255, 255), Fade6}),
    AtOnce({Release(kStaff), Music(34), PartOff(0), PartOn(1)}),
    AtOnce({Fill(255, 255, 255), Fade6}),
};
// Indices counted from 0 in the head tables, to be changed when a row is put in or taken out
// before Music(34). Red is one higher because its first song has a row to itself.
constexpr int32_t kMoonTrack34Row = 4, kRedTrack34Row = 5;

constexpr STEPROW Picture(int32_t cue, const char* name) { return Cue(cue, {Load(kA, name), Draw(kA, 0, 0), Fade6}); }
// The last picture again, then the items.
constexpr STEPROW LastPicture(const char* name) {
    // Has to be the last closing row, because the constructor computes the second skip target as
    // HeadOf + nClosing - 1. It loads the picture again since a skip may come from an earlier one.
    return AtOnce({Load(kA, name), Draw(kA, 0, 0), Fade6, Call<&CEnding::_ItemSetup>()});
}

constexpr STEPROW kHag1[] = {Picture(6240, "ed_hag1_p01.cgf"), Picture(12000, "ed_hag1_p02.cgf"),
                             LastPicture("ed_hag1_p02.cgf")};
constexpr STEPROW kHag2[] = {Picture(6240, "ed_hag2_p01.cgf"), Picture(12000, "ed_hag2_p02.cgf"),
                             LastPicture("ed_hag2_p02.cgf")};
constexpr STEPROW kMid2[] = {
    Picture(6240, "ed_mid2_p01.cgf"), Picture(12000, "ed_mid2_p02.cgf"), Cue(16000, {Fill(0, 0, 0), Fade6}),
    AtOnce({Load(kA, "ed_mid2_p03.cgf"), Draw(kA, 0, 0), Fade6}), LastPicture("ed_mid2_p03.cgf"),
};
constexpr STEPROW kMid4[] = {Picture(6240, "ed_mid4_p01.cgf"), Picture(12000, "ed_mid4_p02.cgf"),
                             LastPicture("ed_mid4_p02.cgf")};
constexpr STEPROW kSuz1[] = {Picture(6240, "ed_suz1_p01.cgf"), Picture(12600, "ed_suz1_p02.cgf"),
                             Picture(18300, "ed_suz1_p03.cgf"), LastPicture("ed_suz1_p03.cgf")};
constexpr STEPROW kYuz3[] = {Picture(6240, "ed_yuz3_p01.cgf"), Picture(12000, "ed_yuz3_p02.cgf"),
                             LastPicture("ed_yuz3_p02.cgf")};
constexpr STEPROW kYuz4[] = {Picture(6240, "ed_yuz4_p01.cgf"), Picture(12000, "ed_yuz4_p02.cgf"),
                             LastPicture("ed_yuz4_p02.cgf")};

template <size_t N>
constexpr STAFFROLLDESC Desc(bool moon, int32_t background, const STEPROW (&closing)[N]) {
    // N is deduced from the array, so the count follows the table when closing rows are added.
    // Only the array's address is kept.
    return {moon, background, closing, int32_t(N)};
}
// The number is the background for the extended edition; the main game ignores it and counts flags
// instead.
constexpr STAFFROLLDESC kDescHag1 = Desc(true, 3, kHag1);
constexpr STAFFROLLDESC kDescHag2 = Desc(true, 4, kHag2);
constexpr STAFFROLLDESC kDescMid2 = Desc(true, 1, kMid2);
constexpr STAFFROLLDESC kDescMid4 = Desc(true, 2, kMid4);
constexpr STAFFROLLDESC kDescSuz1 = Desc(false, 3, kSuz1);
constexpr STAFFROLLDESC kDescYuz3 = Desc(false, 1, kYuz3);
constexpr STAFFROLLDESC kDescYuz4 = Desc(false, 2, kYuz4);

constexpr int32_t HeadOf(const STAFFROLLDESC& d) {
    return d.bMoon ? int32_t(std::size(kMoonHead)) : int32_t(std::size(kRedHead));
}
// The 3 covers the display, fade-out and close rows that _FillTable adds. kDescHag1 gives 6 + 3 +
// 3 = 12 rows, kDescSuz1 7 + 4 + 3 = 14.
constexpr int32_t StepsOf(const STAFFROLLDESC& d) { return HeadOf(d) + d.nClosing + 3; }

// The main game's background number: one more for each of the persistent flags set.
int32_t CountFlags(CGameData* data, std::initializer_list<int> flags, int32_t most) {
    // Backgrounds are numbered from 1, which is also the result when data is null. With all four
    // moon flags set the sum is 5 and is held to 4, so the fourth flag changes nothing.
    int32_t n = 1;
    for (int f : flags) n += data && data->GamIsPersistentFlag(f) ? 1 : 0;
    return n > most ? most : n;
}

}  // namespace

// The base arguments are computed from desc, because m_Desc is not yet set when CEnding's
// constructor runs. For kDescHag1 the targets are row 4 and row 6 + 3 - 1 = 8.
CStaffRoll::CStaffRoll(const STAFFROLLDESC& desc)
    : CEnding(StepsOf(desc), desc.bMoon ? kMoonTrack34Row : kRedTrack34Row, HeadOf(desc) + desc.nClosing - 1),
      m_Desc(desc) {
    _BindSlot(kStaff, &m_Staff);
}

CStaffRoll::~CStaffRoll() = default;

void CStaffRoll::_ClearOwn() {
    CEnding::_ClearOwn();
    m_nScrollCue = 0;
}

void CStaffRoll::_FillTable() {
    if (m_Desc.bMoon)
        _AddSteps(kMoonHead);
    else
        _AddSteps(kRedHead);
    for (int32_t i = 0; i < m_Desc.nClosing; ++i) _AddStep(&m_Desc.lpClosing[i]);
    _AddStep(&kItemDisplay);
    _AddStep(&kFadeOut);
    _AddStep(&kClose);
}

int32_t CStaffRoll::BackgroundNumber() const {
    if (krs::IsExtendedEdition()) return m_Desc.nBackground;
    return m_Desc.bMoon ? CountFlags(m_lpData, {46, 48, 50, 51}, 4) : CountFlags(m_lpData, {43, 44, 49}, 3);
}

int CStaffRoll::_SetupMoon(const STEPACTION&) {
    // Background 3 gives "ed_moon03.cgf". The cast to long is needed to match %ld.
    _LoadFormatted(&m_A, "%s%02ld%s", "ed_moon", long(BackgroundNumber()), ".cgf");
    m_Staff.Load("ed_midhag_staff.cgf");
    m_rcView = {0, 0, m_Staff.m_nWidth - 1, m_nHeight - 1};
    m_nScrollCue = 2600;
    return 1;
}

int CStaffRoll::_SetupRed(const STEPACTION&) {
    _LoadFormatted(&m_A, "%s%02ld%s", "ed_redleaves", long(BackgroundNumber()), ".cgf");
    m_Staff.Load("ed_yuzsuz_staff.cgf");
    m_rcView = {0, 0, m_Staff.m_nWidth - 1, m_nHeight - 1};
    m_nScrollCue = 500;
    // The strip of background under the roll, in screen coordinates, so that _RedScroll can put it
    // back exactly where it was.
    m_rcWork = {kRedX, 0, kRedX + m_Staff.m_nWidth - 1, m_nHeight - 1};
    return 1;
}

// One row a run until the staff picture's last row reaches the screen's bottom.
int CStaffRoll::_MoonScroll(const STEPACTION&) {
    if (!_WaitCue(m_nScrollCue)) return 0;
    // The last view drawn has top equal to the difference in height. With a staff picture of 3600
    // rows and a height of 600, that is top 3000 at cue 2600 + 3000 * 25 = 77600; the next run, at
    // 77625, ends the row, and the table then waits for 81000.
    if (m_rcView.top > m_Staff.m_nHeight - m_nHeight) return 1;
    if (CGDIScreenManager* sm = m_lpScreenManager; sm && m_Staff.m_lpBits)
        sm->DrawDirect(kMoonX, 0, &m_Staff, m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom);
    ++m_rcView.top;
    ++m_rcView.bottom;
    m_nScrollCue += 25;
    return 0;
}

int CStaffRoll::_RedScroll(const STEPACTION&) {
    if (!_WaitCue(m_nScrollCue)) return 0;
    if (m_rcView.top > m_Staff.m_nHeight - m_nHeight) return 1;
    if (CGDIScreenManager* sm = m_lpScreenManager) {
        // The background under the roll first, then the roll over it.
        sm->Draw(kRedX, 0, &m_A, m_rcWork.left, m_rcWork.top, m_rcWork.right, m_rcWork.bottom);
        // The view moves up through the staff picture while the place on the screen stays fixed;
        // without the background drawn first, older positions would remain wherever the roll lets
        // it show through.
        sm->Draw(kRedX, 0, &m_Staff, m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom);
    }
    ++m_rcView.top;
    ++m_rcView.bottom;
    // At 43 a row from 500, the same 3600-row picture is last drawn at 500 + 3000 * 43 = 129500,
    // before the cue at 131000 that stops the music.
    m_nScrollCue += 43;
    return 0;
}

CEndingHag1::CEndingHag1() : CStaffRoll(kDescHag1) {}
CEndingHag2::CEndingHag2() : CStaffRoll(kDescHag2) {}
CEndingMid2::CEndingMid2() : CStaffRoll(kDescMid2) {}
CEndingMid4::CEndingMid4() : CStaffRoll(kDescMid4) {}
CEndingSuz1::CEndingSuz1() : CStaffRoll(kDescSuz1) {}
CEndingYuz3::CEndingYuz3() : CStaffRoll(kDescYuz3) {}
CEndingYuz4::CEndingYuz4() : CStaffRoll(kDescYuz4) {}

namespace {

}  // namespace

void CStaffRoll::Register() {
    struct Entry {
        int32_t variant;
        KRSEQUENCEMAKER maker;
    };
    static constexpr Entry kEntries[] = {
        {KREND_HAG1, &KRMakeSequence<CEndingHag1>}, {KREND_HAG2, &KRMakeSequence<CEndingHag2>}, {KREND_MID2, &KRMakeSequence<CEndingMid2>},
        {KREND_MID4, &KRMakeSequence<CEndingMid4>}, {KREND_SUZ1, &KRMakeSequence<CEndingSuz1>}, {KREND_YUZ3, &KRMakeSequence<CEndingYuz3>},
        {KREND_YUZ4, &KRMakeSequence<CEndingYuz4>},
    };
    // The main game shows them after the story, the extended edition as replays.
    for (const Entry& e : kEntries) {
        KRRegisterSequence(krs::Game::Main, kStoryEndingTask, e.variant, e.maker);
        KRRegisterSequence(krs::Game::Extended, kReplayEndingTask, e.variant, e.maker);
    }
}
