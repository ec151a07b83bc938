// The driver's screen and slot operations that the opening and the endings share:
// pictures and colours shown straight from the front copy, the negative flash,
// slot fills and copies, fills over a slot, load batches, the twelve slots, the
// load observer and registration by variant.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/TaskFactory.h"
#include "engine/graphics/GraphicLoader.h"
#include "sequences/StepSequence.h"
#include "tests/title/title_fixture.h"
#include "tools/writers/cgf_writer.h"

namespace {

using namespace step;

// A sequence over the rows the test gives, with every slot bound to a picture of
// its own.
class SlotSeq : public CStepSequence {
public:
    // The step count is read from rows before m_rows takes it over: the base is always built
    // first, so the move cannot empty the vector too early.
    explicit SlotSeq(std::vector<const STEPROW*> rows)
        : CStepSequence(int32_t(rows.size()), Advance::Clamped, Skip::None, SkipButton::Right),
          m_rows(std::move(rows)) {
        // Slot i is bound to m_Slot[i], so a test can look straight into the picture an action
        // worked on.
        for (int i = 0; i < kMaxSlots; ++i) _BindSlot(i, &m_Slot[i]);
    }
    // Reached through a Call action: n[0] is the slot, n[1] the number and name the stem. Slot 5,
    // number 3 and "ed_moon" give ed_moon03.cgf. The cast to long matches %02ld, and the load's
    // result is kept in m_nLoaded because the method itself returns 1 whatever happened.
    int _LoadNumbered(const STEPACTION& a) {
        m_nLoaded = _LoadFormatted(&m_Slot[a.n[0]], "%s%02ld%s", a.name, long(a.n[1]), ".cgf");
        return 1;
    }

    // Counts after the base class has released, so a slot that still has pixels shows up as a
    // number above 0. The count is static so that it can be read once the sequence is gone; -1
    // means no release has run.
    void OnRelease() override {
        CStepSequence::OnRelease();
        s_nHeldAtRelease = 0;
        for (const CGDIGraphic& g : m_Slot) s_nHeldAtRelease += g.m_lpBits != nullptr;
    }

    CGDIGraphic m_Slot[kMaxSlots];
    int m_nLoaded = -1;
    static inline int s_nHeldAtRelease = -1;  // pictures still held after OnRelease

protected:
    // Only pointers to the rows are held, so the rows a test passes must live at least until the
    // table has been filled.
    void _FillTable() override {
        for (const STEPROW* r : m_rows) _AddStep(r);
    }

private:
    std::vector<const STEPROW*> m_rows;
};

// Red mixes x and y, green is the low byte of y, blue is fixed. For (100, 300): 700 + 3900 = 4600,
// low byte 0xF8; 300 gives 0x2C; the colour is 0xF82C40. The fixed blue means no pixel is black,
// so a black picture cannot pass for this one.
uint32_t Pattern(int x, int y) { return uint32_t((x * 7 + y * 13) & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40; }

krw::Picture PatternPicture(int w, int h) {
    krw::Picture pic = screentest::SolidPicture(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pic.pixels[size_t(y) * size_t(w) + size_t(x)] = Pattern(x, y);
    return pic;
}

class ToolkitTest : public titletest::SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so it has to be checked here
        // before going on.
        if (HasFatalFailure()) return;
        AddPicture("full.cgf", PatternPicture(640, 480));
        AddPicture("small.cgf", PatternPicture(320, 240));
        AddPicture("wide.cgf", PatternPicture(800, 600));
        AddPicture("alpha.cgf", screentest::SolidPicture(100, 50, 0x336699, 128));
        AddPicture("red.cgf", screentest::SolidPicture(64, 32, 0xFF0000));
        AddPicture("ed_moon03.cgf", screentest::SolidPicture(8, 8, 0x00FF00));
        // A picture whose header names a variant no game reads: the loader leaves a
        // black picture of the header's size.
        std::vector<uint8_t> damaged = krw::BuildCgf(PatternPicture(320, 240), 1);
        damaged[4] = 4;
        AddFile("damaged.cgf", std::move(damaged));
        BindArchive();
    }
    // The one frame run here does not yet carry out the first row. The tests rely on that: they
    // paint buffers or clear flags after Start, and the first Step then runs row 0.
    SlotSeq* Start(std::vector<const STEPROW*> rows) {
        auto* seq = new SlotSeq(std::move(rows));
        m_root.SetTask(seq, 3);
        Frame();
        return seq;
    }
    // Runs the current row once (and presents).
    void Step() { Frame(); }
    // The same without the presentation, which would clear the dirty rectangle.
    void StepNoPresent() { m_root.Run(); }
    // The mask drops the top byte, so that only the colour is compared. The row length of 640 is
    // the front copy's fixed width.
    uint32_t Front(int x, int y) const {
        return m_screen->m_FrontCopy.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFFu;
    }
    void PaintBack(uint32_t colour) {
        m_screen->m_BackBuffer.Fill(int32_t(colour >> 16) & 255, int32_t(colour >> 8) & 255, int32_t(colour) & 255);
    }
};

// Shown at once, whatever the file: the front copy keeps the screen's size, and the
// next cross-fade reads and writes only inside it.
TEST_F(ToolkitTest, ShowPictureCopiesIntoTheFrontCopyClipped) {
    struct Case {
        const char* name;
        int w, h;       // what lands in the front copy (0: nothing)
        bool black;     // a damaged file shows black of its size
    } cases[] = {
        {"full.cgf", 640, 480, false},
        {"small.cgf", 320, 240, false},
        {"wide.cgf", 640, 480, false},
        {"missing.cgf", 0, 0, false},
        {"damaged.cgf", 320, 240, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three act in one step, and their order matters: the picture reaches the front copy
        // first, Fill then paints the back buffer blue, and the transition fades from the one to
        // the other.
        const STEPROW rows[] = {AtOnce({ShowPicture(c.name), Fill(0, 0, 255), Transition(6, 62)})};
        SlotSeq* seq = Start({&rows[0]});
        // A marker colour: pixels the picture does not reach must still be 0x112233 afterwards.
        m_screen->m_FrontCopy.Fill(0x11, 0x22, 0x33);
        Step();
        EXPECT_EQ(m_screen->m_FrontCopy.m_nWidth, 640);
        EXPECT_EQ(m_screen->m_FrontCopy.m_nHeight, 480);
        // For the 320x240 picture these are its first and last pixel, the first column to its
        // right, the screen's last pixel, and a point within its width but below it.
        for (auto [x, y] : {std::pair{0, 0}, {319, 239}, {320, 0}, {639, 479}, {100, 300}}) {
            const bool inside = x < c.w && y < c.h;
            const uint32_t want = !inside ? 0x112233u : c.black ? 0u : Pattern(x, y);
            EXPECT_EQ(Front(x, y), want) << x << "," << y;
            EXPECT_EQ(m_screen->m_Snapshot.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFFu, want)
                << "the cross-fade starts from it";
        }
        // The effect is driven directly, without frames, so the sequence does not run during the
        // fade.
        while (m_screen->IsEffectRunning()) {
            m_clock.Advance(62);
            m_screen->RunEffect();
        }
        EXPECT_EQ(WindowPixel(639, 479), 0x0000FFu);
        EXPECT_EQ(seq->m_nStep, 1);
    }
}

TEST_F(ToolkitTest, ShowColourAndNegativeLeaveTheBackBuffer) {
    // In the second row Negative fills the front copy while DrawCentred puts the plain picture in
    // the back buffer, which gives the fade its two ends.
    const STEPROW rows[] = {
        AtOnce({ShowColour(0, 128, 255)}),
        AtOnce({Load(0, "full.cgf"), Negative(0), DrawCentred(0), Transition(7, 62)}),
    };
    Start({&rows[0], &rows[1]});
    PaintBack(0x445566);
    Step();
    EXPECT_EQ(Front(10, 10), 0x0080FFu);
    EXPECT_EQ(WindowPixel(639, 479), 0x0080FFu) << "the window is repainted from the front copy";
    EXPECT_EQ(BackPixel(10, 10), 0x445566u);
    Step();
    // The cross-fade goes from the negative to the picture.
    for (auto [x, y] : {std::pair{0, 0}, {37, 200}, {639, 479}}) {
        // The XOR inverts each channel: Pattern(0, 0) is 0x000040, so its negative is 0xFFFFBF.
        EXPECT_EQ(m_screen->m_Snapshot.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFFu, 0xFFFFFFu ^ Pattern(x, y));
        EXPECT_EQ(WindowPixel(x, y), 0xFFFFFFu ^ Pattern(x, y));
    }
    int steps = 0;
    while (m_screen->IsEffectRunning()) {
        m_clock.Advance(62);
        m_screen->RunEffect();
        ++steps;
    }
    EXPECT_GE(steps, 32);
    EXPECT_EQ(WindowPixel(37, 200), Pattern(37, 200));
}

TEST_F(ToolkitTest, SlotOperations) {
    static constexpr STEPLOAD kBatch[] = {
        PreloadOpaque(1, "alpha.cgf"),
        Preload(2, "alpha.cgf"),
        PreloadFresh(3, "missing.cgf"),
        Preload(4, "missing.cgf"),
    };
    // The rows build on each other. Slots 3 and 4 hold red.cgf before the batch asks for a missing
    // file in both, which shows the fresh and the plain load apart. Slot 4 therefore still has its
    // red picture for CopySlot in the second row, and is emptied only in the third. Index 12 lies
    // past the last slot, and the sequence must simply carry on to the next row.
    const STEPROW rows[] = {
        AtOnce({Canvas(0), Load(3, "red.cgf"), Load(4, "red.cgf"), LoadBatch(kBatch)}),
        AtOnce({FillSlot(0, 0, 0, 255), CopySlot(0, 4), Load(11, "alpha.cgf"), Opaque(11), Load(12, "red.cgf")}),
        AtOnce({LoadFresh(4, "missing.cgf"), Call<&SlotSeq::_LoadNumbered>(5, 3, 0, 0, 0, 0, "ed_moon")}),
    };
    SlotSeq* seq = Start({&rows[0], &rows[1], &rows[2]});
    Step();
    EXPECT_EQ(seq->m_Slot[0].m_nWidth, 640) << "a canvas at the sequence's size";
    EXPECT_EQ(seq->m_Slot[0].m_lpBits[0] & 0xFFFFFF, 0u) << "and black";
    EXPECT_EQ(seq->m_Slot[1].m_lpAlpha, nullptr) << "made opaque after loading";
    EXPECT_NE(seq->m_Slot[2].m_lpAlpha, nullptr);
    EXPECT_EQ(seq->m_Slot[3].m_lpBits, nullptr) << "a fresh load of a missing file empties the slot";
    EXPECT_EQ(seq->m_Slot[4].m_nWidth, 64) << "a plain load of a missing file keeps what was there";
    Step();
    EXPECT_EQ(seq->m_Slot[0].m_lpBits[0] & 0xFFFFFF, 0xFF0000u) << "the copy at (0, 0)";
    // Pixel (63, 31) is the last one of the 64x32 copy; (64, 32), checked next, is diagonally
    // outside it and keeps the blue fill.
    EXPECT_EQ(seq->m_Slot[0].m_lpBits[31 * 640 + 63] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(seq->m_Slot[0].m_lpBits[32 * 640 + 64] & 0xFFFFFF, 0x0000FFu) << "the fill outside it";
    EXPECT_NE(seq->m_Slot[11].m_lpBits, nullptr) << "the twelfth slot";
    EXPECT_EQ(seq->m_Slot[11].m_lpAlpha, nullptr);
    Step();
    EXPECT_EQ(seq->m_Slot[4].m_lpBits, nullptr);
    EXPECT_EQ(seq->m_nLoaded, 1) << "ed_moon03.cgf";
    EXPECT_EQ(seq->m_Slot[5].m_lpBits[0] & 0xFFFFFF, 0x00FF00u);
    m_root.Exit();
    EXPECT_EQ(SlotSeq::s_nHeldAtRelease, 0) << "release frees every bound slot";
}

TEST_F(ToolkitTest, FillsMarkTheGivenRectangleInsideTheScreen) {
    // The edges are inclusive: a 64x32 picture ends at 63, 31. The 800x600 one is cut to the
    // screen, and an empty slot marks the whole screen.
    struct Case {
        const char* load;  // into slot 1 (nullptr: the slot stays empty)
        int32_t right, bottom;
    } cases[] = {{"red.cgf", 63, 31}, {"wide.cgf", 639, 479}, {nullptr, 639, 479}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load ? c.load : "empty");
        const STEPROW rows[] = {AtOnce({Load(1, c.load ? c.load : "none"), FillOver(9, 8, 7, 1)})};
        Start({&rows[0]});
        // Cleared after Start, so that the mark checked below can only come from the row.
        m_screen->m_bDirty = 0;
        StepNoPresent();
        // The point lies far outside the 64x32 picture: the slot limits the marked rectangle, not
        // the fill.
        EXPECT_EQ(BackPixel(600, 400), 0x090807u) << "the whole back buffer is filled";
        EXPECT_EQ(m_screen->m_bDirty, 1);
        EXPECT_EQ(m_screen->m_rcDirty.left, 0);
        EXPECT_EQ(m_screen->m_rcDirty.right, c.right);
        EXPECT_EQ(m_screen->m_rcDirty.bottom, c.bottom);
    }
}

TEST_F(ToolkitTest, DrawDirectBackShowsTheBackBufferAtOnce) {
    const STEPROW rows[] = {AtOnce({Fill(1, 2, 3), DrawDirectBack()})};
    Start({&rows[0]});
    // Run instead of Frame, so the pixels can only have reached the window through DrawDirectBack.
    m_root.Run();
    EXPECT_EQ(WindowPixel(320, 240), 0x010203u) << "before any presentation";
    EXPECT_EQ(Front(320, 240), 0x010203u);
}

TEST_F(ToolkitTest, LoadObserverSeesEveryNameAndItsResult) {
    std::vector<std::pair<std::string, int>> seen;
    // The loader is shared by all tests and the lambda refers to the local vector, so the observer
    // has to be taken off before this test returns.
    GetGraphicLoader().SetLoadObserver([&](const char* name, int result) { seen.emplace_back(name, result); });
    const STEPROW rows[] = {AtOnce({Load(0, "red.cgf"), Load(1, "nothere.cgf"), ShowPicture("small.cgf")})};
    Start({&rows[0]});
    Step();
    GetGraphicLoader().SetLoadObserver(nullptr);
    const std::vector<std::pair<std::string, int>> want = {{"red.cgf", 1}, {"nothere.cgf", 0}, {"small.cgf", 1}};
    EXPECT_EQ(seen, want);
}

// Two sibling types without rows; dynamic_cast can tell which maker was used, since neither
// derives from the other.
struct SeqA : SlotSeq {
    SeqA() : SlotSeq({}) {}
};
struct SeqB : SlotSeq {
    SeqB() : SlotSeq({}) {}
};

TEST(SequenceRegistry, OneMakerPerIdPicksByVariant) {
    // The factory is shared by the whole program: cleared here so earlier registrations cannot
    // answer, and again at the end so these do not remain.
    GetTaskFactory().Clear();
    KRRegisterSequence(krs::Game::Main, 3, KREND_YUZ1, [] { return static_cast<CKRTaskGroup*>(new SeqA); });
    KRRegisterSequence(krs::Game::Main, 3, KREND_MID1, [] { return static_cast<CKRTaskGroup*>(new SeqB); });
    KRRegisterSequence(krs::Game::Extended, 4, KREND_YUZ1, [] { return static_cast<CKRTaskGroup*>(new SeqB); });
    // Game, id and variant must all match. Main with id 3 has two makers told apart by variant,
    // but gives nothing for KREND_FUT1, and the extended game finds its KREND_YUZ1 only under id
    // 4.
    struct Case {
        krs::Game game;
        int32_t id, variant;
        int kind;  // 0 nothing, 1 SeqA, 2 SeqB
    } cases[] = {
        {krs::Game::Main, 3, KREND_YUZ1, 1},     {krs::Game::Main, 3, KREND_MID1, 2},
        {krs::Game::Main, 3, KREND_FUT1, 0},     {krs::Game::Extended, 3, KREND_YUZ1, 0},
        {krs::Game::Extended, 4, KREND_YUZ1, 2}, {krs::Game::Main, 4, KREND_YUZ1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 100 + c.variant);
        CKRTaskGroup* made = GetTaskFactory().Make(c.game, c.id, c.variant);
        // Null is tested first; 3 would mean an object of neither type, which no case expects.
        const int kind = !made ? 0 : dynamic_cast<SeqA*>(made) ? 1 : dynamic_cast<SeqB*>(made) ? 2 : 3;
        EXPECT_EQ(kind, c.kind);
        // The made object was never attached to a root, so the test deletes it; for the cases that
        // make nothing, deleting null does nothing.
        delete made;
    }
    GetTaskFactory().Clear();
}

}  // namespace
