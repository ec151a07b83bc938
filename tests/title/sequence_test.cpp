// The step-sequence driver: frame rule, both cue kinds, step-tick waits, advance
// modes, routines that stay, jumps, part-flag skipping and the shared actions.
#include <gtest/gtest.h>

#include <vector>

#include "sequences/StepSequence.h"
#include "tests/title/title_fixture.h"

namespace {

using namespace step;

// A sequence over rows given by the test. Its routine `_Count` stays on its row
// until it has been run n[0] times; `_Mark` records that it ran.
class TestSeq : public CStepSequence {
public:
    // The base is initialised before m_rows, so rows.size() is read while the vector is still
    // whole; the move comes after it. An empty vector gives a step count of 0, and a null row
    // still counts as a step.
    explicit TestSeq(std::vector<const STEPROW*> rows, Advance advance = Advance::Clamped,
                     Skip skip = Skip::ByParts, SkipButton button = SkipButton::Right)
        : CStepSequence(int32_t(rows.size()), advance, skip, button), m_rows(std::move(rows)) {}

    // Returns 0, "not done", until the n[0]th call: _Count(3) gives 0, 0, 1. m_nCalls is not
    // reset, so running the same row again later would finish at once.
    int _Count(const STEPACTION& a) { return ++m_nCalls >= a.n[0] ? 1 : 0; }
    int _Mark(const STEPACTION& a) {
        m_marks.push_back(a.n[0]);
        return 1;
    }
    // Takes the row index where a skip lands for each part, in part order. PartSkipTest passes (3,
    // 5): skipping part one goes to row 3, skipping part two to row 5.
    void Targets(int32_t one, int32_t two, int32_t three = 0) {
        _SetPartTarget(0, one);
        _SetPartTarget(1, two);
        _SetPartTarget(2, three);
    }

    std::vector<const STEPROW*> m_rows;
    int m_nCalls = 0;
    std::vector<int32_t> m_marks;

protected:
    // Adds the rows in order, null ones included, so a row's index here is its m_nStep value.
    // m_rows holds pointers rather than copies, so the rows must still exist when this runs; the
    // tests declare them static.
    void _FillTable() override {
        for (const STEPROW* r : m_rows) _AddStep(r);
    }
};

class SequenceTest : public titletest::SequenceFixture {
protected:
    // Attaches the sequence as screen 3 and runs its first frame (OnStart).
    TestSeq* Start(TestSeq* seq) {
        // The starting frame runs no row: m_nStep is still 0 when this returns, and row 0 gets its
        // first chance on the next frame. The sequence is handed to the root, and the tests do not
        // delete it.
        m_root.SetTask(seq, 3);
        Frame();
        return seq;
    }
    // Counts the results posted since the test began, with both parameters zero and from whichever
    // sender. Other events in the list do not disturb the count.
    int Results() const {
        int n = 0;
        for (const KREVENT& e : m_root.events) n += e.nCode == KRE_RESULT && e.nParam1 == 0 && e.nParam2 == 0;
        return n;
    }
};

TEST_F(SequenceTest, EmptyTableEndsOnTheSecondFrame) {
    TestSeq* seq = new TestSeq({});
    m_root.SetTask(seq, 3);
    Frame();
    EXPECT_EQ(Results(), 0) << "the first frame only starts the sequence";
    Frame();
    ASSERT_EQ(m_root.events.size(), 1u);
    EXPECT_EQ(m_root.events[0].nSender, 3);
    EXPECT_EQ(m_root.events[0].nCode, KRE_RESULT);
}

// The null entry sits at index 1. The first frame runs row 0 and moves to 1; the second meets the
// null, sets the step to the row count, 3, and posts the result in that same frame. The row at
// index 2 is not reached, so its 3 is missing from the marks.
TEST_F(SequenceTest, AnEmptyEntryEndsTheSequence) {
    static const STEPROW first = AtOnce({Call<&TestSeq::_Mark>(1)});
    static const STEPROW never = AtOnce({Call<&TestSeq::_Mark>(3)});
    TestSeq* seq = Start(new TestSeq({&first, nullptr, &never}));
    Frame();
    EXPECT_EQ(seq->m_nStep, 1);
    Frame();
    EXPECT_EQ(seq->m_nStep, 3);
    EXPECT_EQ(Results(), 1);
    EXPECT_EQ(seq->m_marks, std::vector<int32_t>({1}));
}

// The sleeping cue, by the time left at the first reading.
TEST_F(SequenceTest, SleepingCueSleepsOnlyWithinHalfASecond) {
    // `remaining` is the cue time minus the elapsed time. At 501 the cue leaves the row for a
    // later frame; from 500 down it acts, first sleeping for all but 2 ms of what is left: 500
    // gives 498, 3 gives 1, and 2 or less gives 0.
    struct Case {
        int32_t remaining;
        bool acts;
        uint32_t slept;
    } cases[] = {
        {501, false, 0}, {500, true, 498}, {3, true, 1}, {2, true, 0}, {0, true, 0}, {-4000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        static const STEPROW row = Cue(5000, {Call<&TestSeq::_Mark>(7)});
        TestSeq* seq = Start(new TestSeq({&row}));
        // Moves the start back so that 5000 - remaining ms have elapsed: 4500 for 500 left, and
        // 9000 for -4000, a cue that is 4 s late.
        seq->m_dwMusicStart = m_clock.TickCount() - uint32_t(5000 - c.remaining);
        const uint32_t before = m_clock.TickCount();
        Frame();
        EXPECT_EQ(seq->m_nStep, c.acts ? 1 : 0);
        // Nothing advances the fake clock between the two readings, so the difference is the time
        // the cue itself slept.
        EXPECT_EQ(m_clock.TickCount() - before, c.slept);
        EXPECT_EQ(seq->m_marks.size(), c.acts ? 1u : 0u);
    }
}

// The time itself counts: 1952 ms is too early and 1953 acts. The unchanged clock after the early
// frame shows that this cue waits by keeping its row, even with 1 ms to go, where the sleeping cue
// would have acted.
TEST_F(SequenceTest, ElapsedCueActsOnTheFirstFrameAtItsTimeAndNeverSleeps) {
    static const STEPROW row = From(1953, {});
    TestSeq* seq = Start(new TestSeq({&row}));
    seq->m_dwMusicStart = m_clock.TickCount();
    m_clock.Advance(1952);
    const uint32_t before = m_clock.TickCount();
    Frame();
    EXPECT_EQ(seq->m_nStep, 0);
    EXPECT_EQ(m_clock.TickCount(), before);
    m_clock.Advance(1);
    Frame();
    EXPECT_EQ(seq->m_nStep, 1);
}

// A late frame runs one step; each later step acts on a frame of its own.
TEST_F(SequenceTest, LateStepsCatchUpOnePerFrame) {
    static const STEPROW rows[] = {From(100, {Call<&TestSeq::_Mark>(1)}), Cue(200, {Call<&TestSeq::_Mark>(2)}),
                                   From(300, {Call<&TestSeq::_Mark>(3)})};
    TestSeq* seq = Start(new TestSeq({&rows[0], &rows[1], &rows[2]}));
    seq->m_dwMusicStart = m_clock.TickCount();
    // At 5000 ms the cues at 100, 200 and 300 are all overdue, so only the rule of one step a
    // frame can hold the later ones back.
    m_clock.Advance(5000);
    for (int i = 1; i <= 3; ++i) {
        Frame();
        EXPECT_EQ(seq->m_nStep, i);
        EXPECT_EQ(seq->m_marks.size(), size_t(i));
    }
    // The step now equals the row count, and it takes this further frame to post the result.
    Frame();
    EXPECT_EQ(Results(), 1);
}

TEST_F(SequenceTest, AdvanceModesAndStepTickWaits) {
    // 1 waits 250 ms from its start; 2 sets a wake time for 3, which waits for it.
    static const STEPROW rows[] = {AtOnce({}), AfterTick(250, {}), AtOnce({SetStepTick(2000)}), AfterTick(0, {})};
    for (auto advance : {CStepSequence::Advance::Clamped, CStepSequence::Advance::Plain}) {
        TestSeq* seq = Start(new TestSeq({&rows[0], &rows[1], &rows[2], &rows[3]}, advance));
        // A stale value that shows whether the advance writes the tick: Clamped replaces it with
        // the current tick count, Plain leaves it at 7.
        seq->m_dwStepTick = 7;
        m_clock.Advance(10);
        const uint32_t reached = m_clock.TickCount();
        Frame();
        ASSERT_EQ(seq->m_nStep, 1);
        if (advance == CStepSequence::Advance::Plain) {
            EXPECT_EQ(seq->m_dwStepTick, 7u) << "the opening keeps no step tick";
            continue;
        }
        EXPECT_EQ(seq->m_dwStepTick, reached);
        // The wait needs more than its 250 ms: at exactly 250 the row stays, and at 251 it is
        // done.
        m_clock.Advance(250);
        Frame();
        EXPECT_EQ(seq->m_nStep, 1) << "not before the tick count has passed";
        m_clock.Advance(1);
        Frame();
        ASSERT_EQ(seq->m_nStep, 2);
        // Row 2 puts the wake time 2000 ms ahead. The clamped advance leaves a tick that lies
        // ahead of the clock alone, though it overwrote the old 7; otherwise row 3, which adds 0
        // ms, would wait for almost nothing.
        Frame();
        ASSERT_EQ(seq->m_nStep, 3);
        EXPECT_EQ(seq->m_dwStepTick, m_clock.TickCount() + 2000) << "the advance keeps the wake time";
        m_clock.Advance(2000);
        Frame();
        EXPECT_EQ(seq->m_nStep, 3);
        m_clock.Advance(1);
        Frame();
        EXPECT_EQ(seq->m_nStep, 4);
    }
}

// A routine that is not done keeps the row (and its later actions) for the next frame.
TEST_F(SequenceTest, RoutineStaysUntilDoneAndJumpsGoToIndices) {
    static const STEPROW rows[] = {
        AtOnce({Call<&TestSeq::_Count>(3), Call<&TestSeq::_Mark>(1)}, To(2)),
        AtOnce({Call<&TestSeq::_Mark>(99)}),
        AtOnce({Call<&TestSeq::_Mark>(2)}, End),
        AtOnce({Call<&TestSeq::_Mark>(98)}),
    };
    // The first two frames get 0 from _Count(3), so _Mark(1) is not reached. The third gets 1,
    // runs _Mark(1) and jumps over row 1 to row 2. That row marks 2, and End sets the step to 4,
    // the row count, passing over row 3.
    TestSeq* seq = Start(new TestSeq({&rows[0], &rows[1], &rows[2], &rows[3]}));
    Frame();
    Frame();
    EXPECT_EQ(seq->m_nStep, 0);
    EXPECT_TRUE(seq->m_marks.empty());
    Frame();
    EXPECT_EQ(seq->m_nStep, 2);
    Frame();
    EXPECT_EQ(seq->m_nStep, 4);
    EXPECT_EQ(seq->m_marks, std::vector<int32_t>({1, 2}));
    Frame();
    EXPECT_EQ(Results(), 1);
}

// An ending in two parts: 0 wait, 1 song one (part one on), 2 part one plays,
// 3 song two (part one off, part two on), 4 part two plays, 5 and 6 closing steps.
class PartSkipTest : public SequenceTest {
protected:
    // Row 2's cue time, far beyond anything the clock reaches here, so that only a skip leaves
    // part one.
    static constexpr int32_t kForever = 1000000;
    void SetUp() override {
        SequenceTest::SetUp();
        static const STEPROW rows[] = {
            AtOnce({}, Stay),
            AtOnce({PartOn(0)}),
            From(kForever, {}),
            AtOnce({PartOff(0), PartOn(1)}),
            AtOnce({}, Stay),
            AtOnce({}),
            AtOnce({}, Stay),
        };
        std::vector<const STEPROW*> table;
        for (const STEPROW& r : rows) table.push_back(&r);
        seq = Start(new TestSeq(table));
        seq->Targets(3, 5);
    }
    // The skip takes effect while the message is dispatched, so the tests can read m_nStep without
    // running a frame.
    void RightClick() { MouseAt(10, 10, platform::ui::MsgKind::RButtonUp); }
    TestSeq* seq = nullptr;
};

TEST_F(PartSkipTest, NoFlagNoSkipThenPartByPart) {
    RightClick();
    EXPECT_EQ(seq->m_nStep, 0) << "before the first song a skip does nothing";
    // Row 0 stays for good, so the step is moved by hand. The two frames then run row 1, which
    // turns part one on, and let row 2 begin its wait.
    seq->m_nStep = 1;
    Frame();
    Frame();
    ASSERT_EQ(seq->m_nStep, 2);
    MouseAt(10, 10, platform::ui::MsgKind::LButtonUp);
    EXPECT_EQ(seq->m_nStep, 2) << "the endings skip with the right button only";
    RightClick();
    EXPECT_EQ(seq->m_nStep, 3);
    // The skip has cleared the flag itself; row 3, with its PartOff(0), has not run yet.
    EXPECT_EQ(seq->m_bPartOne, 0);
    Frame();
    EXPECT_EQ(seq->m_bPartTwo, 1);
    RightClick();
    EXPECT_EQ(seq->m_nStep, 5);
    EXPECT_EQ(seq->m_bPartTwo, 0);
    RightClick();
    EXPECT_EQ(seq->m_nStep, 5) << "no flag left";
}

TEST_F(PartSkipTest, UnskippedLastPartJumpsBackFromTheClosingSteps) {
    // Row 3 turns part two on, and setting the step to 6 by hand leaves that flag set. The click
    // therefore still goes to part two's target, row 5, although that is backwards. It also clears
    // the flag, which is why the second click changes nothing.
    seq->m_nStep = 3;
    Frame();
    seq->m_nStep = 6;  // the closing steps, reached without a skip
    RightClick();
    EXPECT_EQ(seq->m_nStep, 5);
    Frame();
    EXPECT_EQ(seq->m_nStep, 6);
    RightClick();
    EXPECT_EQ(seq->m_nStep, 6);
}

// ToEnd needs no part flag or target: the click sets the step to the row count, 1, even though the
// row would stay for good.
TEST_F(SequenceTest, SkipToEndEndsOnTheNextFrame) {
    static const STEPROW row = AtOnce({}, Stay);
    TestSeq* seq = Start(new TestSeq({&row}, CStepSequence::Advance::Plain, CStepSequence::Skip::ToEnd));
    Frame();
    MouseAt(5, 5, platform::ui::MsgKind::RButtonUp);
    EXPECT_EQ(seq->m_nStep, 1);
    Frame();
    EXPECT_EQ(Results(), 1);
}

TEST_F(SequenceTest, SharedScreenActions) {
    // Odd sizes, so that centring has to round: 269.5 and 214.5 both go down.
    AddPicture("pic.cgf", screentest::SolidPicture(101, 51, 0x123456));
    BindArchive();
    static const STEPROW rows[] = {
        AtOnce({Fill(10, 20, 30)}),
        AtOnce({Flash(255, 255, 255), Load(2, "pic.cgf"), DrawCentred(2), Transition(12, 25, 16, 4, 10, 16)}),
    };
    CGDIGraphic pic;
    // Gives the test a way to bind slot 2, the slot that Load(2) and DrawCentred(2) use. It must
    // be bound before those actions run.
    struct Bound : TestSeq {
        using TestSeq::TestSeq;
        void Bind(CGDIGraphic* g) { _BindSlot(2, g); }
    };
    Bound* seq = new Bound({&rows[0], &rows[1]});
    seq->Bind(&pic);
    Start(seq);
    // Run is called without Present, so the back buffer and the dirty rectangle can be read before
    // they reach the window.
    m_root.Run();
    EXPECT_EQ(BackPixel(0, 0), 0x0A141Eu);
    EXPECT_EQ(m_screen->m_bDirty, 1);
    EXPECT_EQ(m_screen->m_rcDirty.right, 639);
    EXPECT_EQ(m_screen->m_rcDirty.bottom, 479);
    m_screen->Present();
    ASSERT_EQ(WindowPixel(0, 0), 0x0A141Eu);
    // One frame runs the row's four actions in order: the white flash, the load, the drawing and
    // the transition's start.
    m_root.Run();
    EXPECT_EQ(WindowPixel(0, 0), 0xFFFFFFu) << "the flash shows at once";
    EXPECT_EQ(m_screen->m_FrontCopy.m_lpBits[0] & 0xFFFFFF, 0xFFFFFFu) << "and is what the transition starts from";
    EXPECT_EQ(BackPixel(0, 0), 0xFFFFFFu);
    // (640 - 101) / 2 = 269, (480 - 51) / 2 = 214
    EXPECT_EQ(BackPixel(269, 214), 0x123456u);
    EXPECT_EQ(BackPixel(268, 214), 0xFFFFFFu);
    // The picture's last pixel: 269 + 101 - 1 = 369 and 214 + 51 - 1 = 264.
    EXPECT_EQ(BackPixel(369, 264), 0x123456u);
    EXPECT_EQ(m_screen->m_nEffect, 12);
    EXPECT_EQ(m_screen->m_nEffectInterval, 25);
    EXPECT_EQ(m_screen->m_nEffectSteps, 16);
    EXPECT_EQ(m_screen->m_nEffectMap, 4);
    EXPECT_EQ(m_screen->m_nEffectThreshold, 10);
    EXPECT_EQ(m_screen->m_nEffectFade, 16);
    EXPECT_EQ(m_screen->m_bDirty, 0) << "a transition starts with the dirty flag cleared";
    // Called here and not left to TearDown, because the sequence holds the address of pic, a local
    // that is gone by then.
    m_root.Exit();
    EXPECT_EQ(pic.m_lpBits, nullptr) << "release frees the bound slots";
}

}  // namespace
