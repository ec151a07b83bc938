/*
 * Builds four timed picture shows from constant step tables, whose rows hold a cue to wait for and
 * the actions to run, with pictures named by slot number in m_S. A class passes its rows, batch
 * lists and skip targets to CExtEnding; _FillTable strings the two parts together and _LoadBatch
 * looks a batch number up in the class's own lists. So two endings can share part one and show
 * different pictures, provided their batches fill the same slots. Batch steps and skip targets
 * depend on row positions, so tables and constructors have to be changed together.
 */
#include "sequences/ExtEndings.h"

#include <iterator>

#include "engine/app/TaskManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"

namespace {

using namespace step;

constexpr STEPACTION Fade5 = Transition(5, 62);   // 8 steps
constexpr STEPACTION Fade6 = Transition(6, 62);   // 16 steps
constexpr STEPACTION Fade7 = Transition(7, 62);   // 32 steps
constexpr STEPACTION Fade32 = Transition(8, 62, 32);
constexpr STEPACTION Map22 = Transition(11, 25, 0, 22, 32, 32);
constexpr STEPACTION White = Fill(255, 255, 255);
constexpr STEPACTION Black = Fill(0, 0, 0);
constexpr STEPACTION WhiteOver(int32_t slot) { return FillOver(255, 255, 255, slot); }
constexpr STEPACTION Batch(int32_t n) { return Call<&CExtEnding::_LoadBatch>(n); }

// A poem page into the canvas slot, drawn over what the back buffer holds.
constexpr STEPROW Poem(int32_t cue, const char* name, STEPACTION fade = Fade6) {
    return From(cue, {LoadFresh(0, name), Draw(0, 0, 0), fade});
}
// The last page comes in from a white flash; sz sleeps after it.
constexpr STEPROW LastPoem(int32_t cue, const char* name, int32_t sleepMs) {
    return sleepMs ? From(cue, {LoadFresh(0, name), Flash(255, 255, 255), Sleep(sleepMs), Draw(0, 0, 0), Fade7})
                   : From(cue, {LoadFresh(0, name), Flash(255, 255, 255), Draw(0, 0, 0), Fade7});
}
// Part two's cues count from the start of this song, which is why they begin again at 5998
// although sz part one runs to 147998. The row has to stand before them, or they would count as
// reached at once.
constexpr STEPROW SecondSong(int32_t sleepMs) { return AtOnce({Music(48, sleepMs), PartOff(0), PartOn(1)}); }
// Both closing rows share the cue: the fade-out waits for the white fade before it.
constexpr STEPROW kCloseWhite = From(51998, {White, Fade6});
constexpr STEPROW kCloseMusic = From(51998, {FadeOutMusic()}, End);

// ---- ft and nj ----

constexpr STEPROW kFtNjPartOne[] = {
    AtOnce({White, Fade6}),
    AtOnce({Canvas(0), Batch(0), Call<&CEndingFtNj::_DriftSetup>(), Music(50, 2), PartOn(0)}),
    AtOnce({Call<&CEndingFtNj::_DriftFrame>()}),
    From(22098, {DrawDirect(4, 0, 0), Sleep(10)}),
    From(22168, {Draw(7, 0, 0), Fade5}),
    From(22698, {Draw(5, 0, 0), Fade6}),
    From(27998, {Draw(7, 0, 0), Fade6}),
    From(29098, {Draw(6, 0, 0), Fade6}),
    AtOnce({CopySlot(0, 7), Batch(1)}),
    From(33798, {Draw(0, 0, 0), Fade6}),
    // 10
    From(35398, {WhiteOver(5), Transition(11, 25, 0, 23, 5, 17)}),
    From(37998, {Draw(1, 0, 0), Map22}),
    From(50998, {WhiteOver(1), Map22}),
    From(51648, {Draw(2, 0, 0), Map22}),
    From(63998, {WhiteOver(1), Map22}),
    From(64648, {Draw(3, 0, 0), Map22}),
    From(69998, {WhiteOver(1), Map22}),
    From(70648, {Draw(4, 0, 0), Map22}),
    AtOnce({Batch(2)}),
    From(74498, {WhiteOver(0), Map22}),
    // 20: quick cuts
    From(75898, {DrawDirect(1, 0, 0)}),
    From(76338, {DrawDirect(2, 0, 0)}),
    From(76738, {DrawDirect(3, 0, 0)}),
    From(77198, {DrawDirect(4, 0, 0)}),
    From(77498, {WhiteOver(0), Map22}),
    From(78148, {Draw(5, 0, 0), Map22}),
    From(83498, {WhiteOver(0), Map22}),
    From(84148, {Draw(6, 0, 0), Map22}),
    AtOnce({Batch(3)}),
    From(89498, {WhiteOver(0), Map22}),
    // 30
    From(90498, {DrawDirect(1, 0, 0)}),
    From(90978, {DrawDirect(2, 0, 0)}),
    From(91498, {Draw(3, 0, 0), Fade5}),
    AtOnce({Draw(4, 0, 0), Fade6}),
    From(93998, {DrawDirect(5, 0, 0)}),
    From(94438, {DrawDirect(6, 0, 0)}),
    From(94878, {Draw(7, 0, 0), Fade5}),
    AtOnce({Draw(8, 0, 0), Fade6}),
    From(95998, {WhiteOver(0), Map22}),
    From(96648, {Draw(0, 0, 0), Map22}),
    // 40
    AtOnce({Batch(4)}),
    From(102998, {WhiteOver(0), Fade6}),
    From(106798, {Draw(1, 0, 0), Fade6}),
    From(115998, {WhiteOver(0), Fade6}),
    From(118178, {}),
    From(118578, {}),
    From(118778, {}),
    From(119378, {WhiteOver(0), Fade5}),
    From(119798, {Draw(2, 0, 0), Fade7}),
    From(126998, {WhiteOver(0), Fade6}),
};

constexpr STEPACTION DarkRed = Fill(138, 35, 62);

// Used by ft alone; nj passes an empty part two. The poem pages share slot 0, each replacing the
// one before, so part one's picture there is gone once the first page loads.
constexpr STEPROW kFtPartTwo[] = {
    // 50
    SecondSong(1),
    AtOnce({White, Fade6}),
    From(5998, {DarkRed, Fade6}),
    Poem(6998, "f_ed_ft_poem_01.cgf"),
    Poem(12998, "f_ed_ft_poem_02.cgf"),
    From(18998, {DarkRed, Fade6}),
    Poem(19998, "f_ed_ft_poem_03.cgf"),
    Poem(25998, "f_ed_ft_poem_04.cgf"),
    Poem(31998, "f_ed_ft_poem_05.cgf"),
    From(37998, {DarkRed, Fade32}),
    // 60
    Poem(39998, "f_ed_ft_poem_06.cgf"),
    LastPoem(45998, "f_ed_ft_poem_07.cgf", 0),
    kCloseWhite,
    kCloseMusic,
};

// Row numbers matter outside the tables, in the skip targets and in the notes on batch steps.
// These sizes give ft 50 + 14 = 64 rows and nj 50. A changed count stops the build here, but two
// swapped rows would pass unnoticed.
static_assert(std::size(kFtNjPartOne) == 50 && std::size(kFtPartTwo) == 14);

// Batches by number: steps 1 (S1 to S3 keep their alpha for the drift), 8, 18, 28, 40.
#define FT(own) "f_ed_ft_" own ".cgf"
#define NJ(own) "f_ed_nj_" own ".cgf"
// Slots follow the shared rows, not the picture numbers: slots 5, 6 and 7 hold i6, i7 and i5, so
// Draw(7) at step 4 shows i5, Draw(5) at step 5 shows i6 and Draw(6) at step 7 shows i7.
constexpr STEPLOAD kFtIntro[] = {
    PreloadFresh(1, FT("i1")),       PreloadFresh(2, FT("i2")),       PreloadFresh(3, FT("i3")),
    PreloadFresh(4, FT("i4"), true), PreloadFresh(5, FT("i6"), true), PreloadFresh(6, FT("i7"), true),
    PreloadFresh(7, FT("i5"), true),
};
// Drawn at steps 11, 13, 15 and 17. Slot 5 is not reloaded here, so it still holds i6 when step 10
// names it in its white fill.
constexpr STEPLOAD kFtA[] = {
    PreloadFresh(1, FT("a1"), true), PreloadFresh(2, FT("a2"), true),
    PreloadFresh(3, FT("b1"), true), PreloadFresh(4, FT("b2"), true),
};
// Loaded at step 18, between the cues at 70648 and 74498, so loading has less than 4 seconds
// before the next row runs late. Slots 1 to 4 are the quick cuts of steps 20 to 23, only 400 to
// 460 ms apart, which is why they are loaded together beforehand.
constexpr STEPLOAD kFtB[] = {
    PreloadFresh(1, FT("b3"), true), PreloadFresh(2, FT("b4"), true), PreloadFresh(3, FT("b5"), true),
    PreloadFresh(4, FT("b6"), true), PreloadFresh(5, FT("c1"), true), PreloadFresh(6, FT("c2"), true),
};
// Slots 1 to 4 serve steps 30 to 33 and slots 5 to 8 steps 34 to 37. Slot 0, created as the
// drift's canvas at step 1, takes c5 for step 39.
constexpr STEPLOAD kFtC[] = {
    PreloadFresh(1, FT("c3a"), true), PreloadFresh(2, FT("c3b"), true), PreloadFresh(3, FT("c3c"), true),
    PreloadFresh(4, FT("c3d"), true), PreloadFresh(5, FT("c4a"), true), PreloadFresh(6, FT("c4b"), true),
    PreloadFresh(7, FT("c4c"), true), PreloadFresh(8, FT("c4d"), true), PreloadFresh(0, FT("c5"), true),
};
// Replaces slots 1 and 2 only, so c5 stays in slot 0 for the white fills of steps 41, 43, 47 and
// 49.
constexpr STEPLOAD kFtE[] = {PreloadFresh(1, FT("e1"), true), PreloadFresh(2, FT("e2"), true)};

// nj shows four of ft's pictures unchanged.
constexpr STEPLOAD kNjIntro[] = {
    PreloadFresh(1, NJ("i1")),       PreloadFresh(2, NJ("i2")),       PreloadFresh(3, NJ("i3")),
    PreloadFresh(4, FT("i4"), true), PreloadFresh(5, FT("i6"), true), PreloadFresh(6, NJ("i7"), true),
    PreloadFresh(7, FT("i5"), true),
};
// An nj batch has to fill the same slots as its ft counterpart, because the rows that draw them
// are shared: step 11 draws slot 1, whichever a1 it holds.
constexpr STEPLOAD kNjA[] = {
    PreloadFresh(1, NJ("a1"), true), PreloadFresh(2, NJ("a2"), true),
    PreloadFresh(3, NJ("b1"), true), PreloadFresh(4, NJ("b2"), true),
};
constexpr STEPLOAD kNjB[] = {
    PreloadFresh(1, NJ("b3"), true), PreloadFresh(2, NJ("b4"), true), PreloadFresh(3, NJ("b5"), true),
    PreloadFresh(4, NJ("b6"), true), PreloadFresh(5, NJ("c1"), true), PreloadFresh(6, NJ("c2"), true),
};
constexpr STEPLOAD kNjC[] = {
    PreloadFresh(1, NJ("c3a"), true), PreloadFresh(2, NJ("c3b"), true), PreloadFresh(3, NJ("c3c"), true),
    PreloadFresh(4, NJ("c3d"), true), PreloadFresh(5, NJ("c4a"), true), PreloadFresh(6, NJ("c4b"), true),
    PreloadFresh(7, NJ("c4c"), true), PreloadFresh(8, NJ("c4d"), true), PreloadFresh(0, NJ("c5"), true),
};
constexpr STEPLOAD kNjE[] = {PreloadFresh(1, NJ("e1"), true), PreloadFresh(2, FT("e2"), true)};
#undef FT
#undef NJ

// The position in the list is the batch number: Batch(2) at step 18 finds kFtB at index 2. A batch
// inserted in the middle would shift the later numbers, and both this list and nj's would have to
// follow.
constexpr std::span<const STEPLOAD> kFtBatches[] = {kFtIntro, kFtA, kFtB, kFtC, kFtE};
constexpr std::span<const STEPLOAD> kNjBatches[] = {kNjIntro, kNjA, kNjB, kNjC, kNjE};

// ---- sz good and sz true ----

constexpr STEPROW kSzPartOne[] = {
    AtOnce({Black, Fade6}),
    AtOnce({Canvas(0), Batch(0), Music(49, 2), PartOn(0)}),
    From(5498, {Draw(1, 0, 0), Fade6}),
    From(8998, {Black, Fade6}),
    From(9998, {Draw(2, 0, 0), Fade6}),
    From(14498, {Black, Fade6}),
    From(15498, {Draw(3, 0, 0), Fade6}),
    AtOnce({Batch(1)}),
    From(21498, {Black, Fade6}),
    From(21998, {Draw(1, 0, 0), Fade6}),
    // 10
    AtOnce({}),
    AtOnce({}),
    From(44998, {Black, Fade6}),
    From(45998, {Draw(3, 0, 0), Fade6}),
    AtOnce({}),
    AtOnce({}),
    AtOnce({FillSlot(0, 255, 255, 255), Batch(2)}),
    From(66998, {Black, Fade6}),
    // b1 to b3 each cut to white, then cross-faded in.
    From(68998, {DrawDirect(0, 0, 0), Draw(1, 0, 0), Fade6}),
    From(70498, {DrawDirect(0, 0, 0), Draw(2, 0, 0), Fade6}),
    // 20
    From(71998, {DrawDirect(0, 0, 0), Draw(3, 0, 0), Fade6}),
    From(72998, {Draw(0, 0, 0), Fade6}),
    From(73998, {Draw(4, 0, 0), Fade5}),
    From(74498, {DrawDirect(4, 0, 0), Draw(5, 0, 0), Fade6}),
    From(76998, {Call<&CEndingSz::_FillRightOf>(140), Transition(11, 25, 0, 22, 5, 15)}),
    From(80498, {Draw(6, 0, 0), Fade6}),
    AtOnce({Batch(3), FillSlot(0, 0, 0, 0)}),
    From(90998, {Draw(0, 0, 0), Fade6}),
    From(91998, {Draw(1, 0, 0), Fade6}),
    From(101998, {Draw(0, 0, 0), Fade6}),
    // 30
    From(102998, {Draw(2, 0, 0), Fade6}),
    AtOnce({Batch(4)}),
    From(111998, {Draw(1, 0, 0), Fade5}),
    From(112498, {Draw(2, 0, 0), Fade6}),
    From(113498, {Draw(3, 0, 0), Fade5}),
    From(113998, {Draw(4, 0, 0), Fade6}),
    From(114998, {Draw(5, 0, 0), Fade5}),
    From(115498, {Draw(6, 0, 0), Fade6}),
    From(116998, {Draw(7, 0, 0), Fade6}),
    AtOnce({Batch(5)}),
    // 40
    From(123498, {Draw(0, 0, 0), Fade6}),
    From(124498, {Draw(1, 0, 0), Fade6}),
    From(132498, {Draw(0, 0, 0), Fade6}),
    AtOnce({FillSlot(0, 255, 255, 255)}),
    From(137998, {Draw(0, 0, 0), Fade6}),
    From(141498, {Draw(3, 0, 0), Fade6}),
    From(147998, {White, Fade6}),
    SecondSong(2),
    AtOnce({White, Fade6}),
};

constexpr STEPACTION DarkBrown = Fill(61, 50, 46);
// Starts at row 49, since the shared rows end with the second song at 47 and a white fade at 48.
constexpr STEPROW kSzGoodPartTwo[] = {
    From(5998, {DarkBrown, Fade6}),
    // 50
    Poem(6998, "f_ed_sz_poem_h01.cgf"),
    Poem(14998, "f_ed_sz_poem_h02.cgf"),
    Poem(23998, "f_ed_sz_poem_h03.cgf"),
    From(32998, {DarkBrown, Fade6}),
    Poem(33998, "f_ed_sz_poem_h04.cgf", Fade7),
    LastPoem(42998, "f_ed_sz_poem_h05.cgf", 10),
    kCloseWhite,
    kCloseMusic,
};

constexpr STEPACTION DarkBlue = Fill(39, 57, 115);
constexpr STEPROW kSzTruePartTwo[] = {
    From(5998, {DarkBlue, Fade6}),
    // 50
    Poem(6998, "f_ed_sz_poem_t01.cgf"),
    Poem(11998, "f_ed_sz_poem_t02.cgf"),
    Poem(16998, "f_ed_sz_poem_t03.cgf"),
    From(23998, {DarkBlue, Fade32}),
    Poem(25998, "f_ed_sz_poem_t04.cgf"),
    From(30998, {DarkBlue, Fade6}),
    Poem(31998, "f_ed_sz_poem_t05.cgf"),
    Poem(36998, "f_ed_sz_poem_t06.cgf"),
    Poem(41998, "f_ed_sz_poem_t07.cgf"),
    LastPoem(46998, "f_ed_sz_poem_t08.cgf", 10),
    // 60
    kCloseWhite,
    kCloseMusic,
};

// sz good comes to 49 + 9 = 58 rows and sz true to 49 + 13 = 62, the ends that a skip in part two
// goes to. The row of the second song is written as 47 in the constructors, so a row added before
// it must move that number too.
static_assert(std::size(kSzPartOne) == 49 && std::size(kSzGoodPartTwo) == 9 && std::size(kSzTruePartTwo) == 13);

// Batches by number: steps 1, 7, 16, 26 (the branch's own), 31, 39.
constexpr STEPLOAD kSzIntro[] = {
    PreloadFresh(1, "f_ed_sz_i1.cgf", true), PreloadFresh(2, "f_ed_sz_i2.cgf", true),
    PreloadFresh(3, "f_ed_sz_i3.cgf", true),
};
// Slot 2 keeps i2 from the first batch. Steps 9 and 13 draw slots 1 and 3, and step 16 reloads
// slot 2 before step 19 draws it.
constexpr STEPLOAD kSzA[] = {PreloadFresh(1, "f_ed_sz_a1.cgf", true), PreloadFresh(3, "f_ed_sz_a2.cgf", true)};
constexpr STEPLOAD kSzB[] = {
    PreloadFresh(1, "f_ed_sz_b1.cgf", true),   PreloadFresh(2, "f_ed_sz_b2.cgf", true),
    PreloadFresh(3, "f_ed_sz_b3.cgf", true),   PreloadFresh(4, "f_ed_sz_b4ef.cgf", true),
    PreloadFresh(5, "f_ed_sz_b4.cgf", true),   PreloadFresh(6, "f_ed_sz_b5.cgf", true),
};
// Loaded at step 26, the one batch in which the two sz endings differ. Both versions must fill
// slots 1 and 2, drawn at steps 28 and 30 with the black slot 0 between them.
constexpr STEPLOAD kSzGoodC[] = {PreloadFresh(1, "f_ed_sz_cgood1.cgf", true),
                                 PreloadFresh(2, "f_ed_sz_cgood2.cgf", true)};
constexpr STEPLOAD kSzTrueC[] = {PreloadFresh(1, "f_ed_sz_ctrue1.cgf", true),
                                 PreloadFresh(2, "f_ed_sz_ctrue2.cgf", true)};
// Slots 1, 3 and 5 each show for half a second before the next slot follows: slot 1 at 111998 and
// slot 2 at 112498, slot 3 at 113498 and slot 4 at 113998. Slot 7 comes alone at 116998.
constexpr STEPLOAD kSzRun[] = {
    PreloadFresh(1, "f_ed_sz_c3ef.cgf", true), PreloadFresh(2, "f_ed_sz_c3.cgf", true),
    PreloadFresh(3, "f_ed_sz_c4ef.cgf", true), PreloadFresh(4, "f_ed_sz_c4.cgf", true),
    PreloadFresh(5, "f_ed_sz_c5ef.cgf", true), PreloadFresh(6, "f_ed_sz_c5.cgf", true),
    PreloadFresh(7, "f_ed_sz_c6.cgf", true),
};
// Slots 1 and 3 serve steps 41 and 45. Slot 0 is left alone: it still holds the black of step 26
// for steps 40 and 42, until step 43 fills it white.
constexpr STEPLOAD kSzLast[] = {PreloadFresh(1, "f_ed_sz_c7.cgf", true), PreloadFresh(3, "f_ed_sz_ed.cgf", true)};
constexpr std::span<const STEPLOAD> kSzGoodBatches[] = {kSzIntro, kSzA, kSzB, kSzGoodC, kSzRun, kSzLast};
constexpr std::span<const STEPLOAD> kSzTrueBatches[] = {kSzIntro, kSzA, kSzB, kSzTrueC, kSzRun, kSzLast};

// With {} as the second part it gives the index of the first row after part one, 50 for ft; with
// both parts it gives the row count, 64.
constexpr int32_t Steps(std::span<const STEPROW> one, std::span<const STEPROW> two) {
    return int32_t(one.size() + two.size());
}

}  // namespace

// The spans do not own their rows, so the tables must outlive the ending; the ones passed below
// are namespace constants and do. Steps takes the parameters, not the members, because the base is
// built before the members.
CExtEnding::CExtEnding(std::span<const STEPROW> partOne, std::span<const STEPROW> partTwo,
                       std::span<const std::span<const STEPLOAD>> batches, int32_t nTargetOne, int32_t nTargetTwo)
    : CStepSequence(Steps(partOne, partTwo) + 5, Advance::Clamped, Skip::ByParts, SkipButton::Right),
      m_PartOne(partOne),
      m_PartTwo(partTwo),
      m_Batches(batches) {
    // Slot numbers equal m_S indices, which the drift relies on when it uses m_S[0] and m_S[1 + i]
    // directly.
    for (int i = 0; i < kSlots; ++i) _BindSlot(i, &m_S[i]);
    _SetPartTarget(0, nTargetOne);
    _SetPartTarget(1, nTargetTwo);
}

CExtEnding::~CExtEnding() = default;

void CExtEnding::_FillTable() {
    // Taken by reference so that _AddStep gets the address of the table's own row; the address of
    // a loop copy would be invalid after the pass.
    for (const STEPROW& row : m_PartOne) _AddStep(&row);
    for (const STEPROW& row : m_PartTwo) _AddStep(&row);
}

int CExtEnding::_LoadBatch(const STEPACTION& a) {
    // A number without a batch counts as done: the row goes on and the slots keep what they had.
    if (a.n[0] < 0 || size_t(a.n[0]) >= m_Batches.size()) return 1;
    const std::span<const STEPLOAD> batch = m_Batches[size_t(a.n[0])];
    // The action is built here because the list depends on the class, while the shared constant
    // row can hold only a number.
    STEPACTION load = step::Op(StepOp::LoadBatch, int32_t(batch.size()));
    load.batch = batch.data();
    return _RunAction(load) ? 1 : 0;
}

// ---- the drifting cross-fade ----

void CEndingFtNj::_ClearOwn() {
    m_nAnimNext = m_nAnimStageTime = m_nAnimStage = m_nAnimX = 0;
    m_nOpacity[0] = m_nOpacity[1] = m_nOpacity[2] = 0;
}

int CEndingFtNj::_DriftSetup(const STEPACTION&) {
    // Step 1 calls this before it starts the music, so the times are in place when step 2 tests
    // them. Both begin at 1400, which makes the first frame the first stage change as well.
    m_nAnimNext = 1400;
    m_nAnimStageTime = 1400;
    m_nAnimStage = 0;
    m_nOpacity[0] = m_nOpacity[1] = m_nOpacity[2] = 0;
    m_nAnimX = 10;
    return 1;
}

int CEndingFtNj::_DriftFrame(const STEPACTION&) {
    // A frame is due 2 ms early, the first at 1398. Until then the 0 keeps the row waiting.
    if (!_CueReached(m_nAnimNext - 2)) return 0;
    CGDIGraphic& canvas = m_S[0];
    canvas.Fill(255, 255, 255);
    // The end goes by the clock, not by a frame count. On time, 202 frames run from 1400 to 21500
    // while x goes from 10 to 211, and this call then leaves plain white for step 3 to draw over.
    if (_CueReached(21598)) {
        _DrawDirect(&canvas, 0, 0);
        return 1;
    }
    // One stage change at most per frame. The switch sees the old stage, so case 0 enters stage 1
    // and sets the start of stage 2, 9200; stages 3 and 4 follow at 14000 and 20000.
    if (m_nAnimStage < 4 && _CueReached(m_nAnimStageTime - 2)) {
        switch (m_nAnimStage++) {
        case 0:
            m_nAnimStageTime = 9200;
            break;
        case 1:
            m_nAnimStageTime = 14000;
            // Stage 1 adds 8 in each of 78 frames, up to 624. Set back to 255, the fade-out of 17
            // a frame shows at once (238) and takes 15 frames; from 624 the picture would stay
            // opaque for another 21.
            m_nOpacity[0] = 255;
            break;
        case 2:
            m_nAnimStageTime = 20000;
            m_nOpacity[1] = 255;
            break;
        default:
            m_nOpacity[2] = 255;
            break;
        }
    }
    const auto blend = [&](int i) {
        CGDIGraphic& g = m_S[1 + i];
        const auto& rc = g.m_rcSrc;
        canvas.AlphaBltOpacity(m_nAnimX, 0, &g, rc.left, rc.top, rc.right, rc.bottom, m_nOpacity[i]);
    };
    switch (m_nAnimStage) {
    case 1:
        m_nOpacity[0] += 8;
        blend(0);
        break;
    case 2:
        m_nOpacity[0] -= 17;
        m_nOpacity[1] += 15;
        blend(0);
        blend(1);
        break;
    case 3:
        m_nOpacity[1] -= 17;
        m_nOpacity[2] += 15;
        blend(1);
        blend(2);
        break;
    case 4:
        // From 255 to 0 would take 17 frames. The 16 frames from 20000 to 21500 bring S3 down to
        // 15, and the white frame due at 21600 does the rest.
        m_nOpacity[2] -= 15;
        blend(2);
        break;
    default:
        break;
    }
    ++m_nAnimX;
    _DrawDirect(&canvas, 0, 0);
    // Counted from the due time, not from now, so after a delay the next calls draw the frames
    // that are behind until the drift has caught up.
    m_nAnimNext += 100;
    return 0;
}

int CEndingSz::_FillRightOf(const STEPACTION& a) {
    // The edges are inclusive, hence the - 1. Step 24 passes 140, so columns 0 to 139 keep the
    // picture.
    m_rcWipe = {a.n[0], 0, m_nWidth - 1, m_nHeight - 1};
    _FillScreenRect(255, 255, 255, m_rcWipe.left, m_rcWipe.top, m_rcWipe.right, m_rcWipe.bottom);
    return 1;
}

// Skip targets: ft part one to its second song, part two to the end; nj to the end;
// sz part one to its second song (step 47), part two to the end.
CEndingFt::CEndingFt()
    : CEndingFtNj(kFtNjPartOne, kFtPartTwo, kFtBatches, Steps(kFtNjPartOne, {}), Steps(kFtNjPartOne, kFtPartTwo)) {}
// Part one's target, 50, is the end of nj's table; the 0 stands for the part two it does not have.
CEndingNj::CEndingNj() : CEndingFtNj(kFtNjPartOne, {}, kNjBatches, Steps(kFtNjPartOne, {}), 0) {}
// Row 47 itself starts the second song and switches the parts, so a skip has to land on it; a
// target of 48 would miss both.
CEndingSzGood::CEndingSzGood()
    : CEndingSz(kSzPartOne, kSzGoodPartTwo, kSzGoodBatches, 47, Steps(kSzPartOne, kSzGoodPartTwo)) {}
CEndingSzTrue::CEndingSzTrue()
    : CEndingSz(kSzPartOne, kSzTruePartTwo, kSzTrueBatches, 47, Steps(kSzPartOne, kSzTruePartTwo)) {}

void CExtEnding::Register() {
    const krs::Game game = krs::Game::Extended;
    struct Entry {
        int32_t variant;
        KRSEQUENCEMAKER maker;
    };
    static constexpr Entry kEntries[] = {
        {KREND_SZ_TRUE, &KRMakeSequence<CEndingSzTrue>}, {KREND_SZ_GOOD, &KRMakeSequence<CEndingSzGood>}, {KREND_FT, &KRMakeSequence<CEndingFt>}};
    // Three endings under two tasks make six entries. nj is added after the loop because it
    // belongs to a single task of its own.
    for (const Entry& e : kEntries) {
        KRRegisterSequence(game, KRT_STORY_ENDING, e.variant, e.maker);
        KRRegisterSequence(game, KRT_REPLAY_ENDING, e.variant, e.maker);
    }
    KRRegisterSequence(game, KRT_ENDING_NJ, KREND_NJ, &KRMakeSequence<CEndingNj>);
}
