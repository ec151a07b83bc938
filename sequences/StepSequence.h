// The step-sequence driver shared by the logo, the opening, the endings and the
// mini-game's phases. A sequence is a table of rows run one per frame: each row
// waits for its time (at once, a sleeping cue, an elapsed cue or a step-tick wait),
// then runs its actions in order (shared screen and music operations, or one of the
// sequence's own routines) and goes on (next, stays, end, or to another index).
// Rows are constant data, so a sequence is its table plus a few routines; the same
// row may stand at several indices, and skip targets are plain indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/KRTask.h"

class CGDIGraphic;
class CStepSequence;
struct STEPACTION;

// A sequence's own step work (a member routine reached through step::Call).
// Returns 1 when the row goes on (its later actions and its "then"), 0 to stay on
// the row until the next frame.
using STEPROUTINE = int (*)(CStepSequence& seq, const STEPACTION& action);

// When a row may act.
enum class StepWhen : uint8_t {
    AtOnce,     // on the first frame the row is reached
    Cue,        // the sleeping cue at `cue` ms from the music start
    From,       // the elapsed cue: at least `cue` ms since the music start
    AfterTick,  // the tick count past the step tick + `cue` ms (strictly later)
};

// Where a row goes once its actions have run.
enum class StepThen : uint8_t { Next, Stay, End, To };

enum class StepOp : uint8_t {
    None,          // ends a row's action list
    Load,          // slot n[0] loads `name`
    Release,       // slot n[0] released
    Draw,          // slot n[0] into the back buffer at (n[1], n[2]), whole source
    DrawCentred,   // slot n[0] into the back buffer, centred on the screen
    DrawDirect,    // slot n[0] rows n[3]..n[4] (all when n[4] < n[3]) to the window at (n[1], n[2])
    Fill,          // back buffer filled with (n[0], n[1], n[2]), dirty = the whole screen
    Flash,         // back buffer filled with (n[0], n[1], n[2]) and shown at once, not marked dirty
    Transition,    // effect n[0]: interval n[1], steps n[2], map n[3], threshold n[4], fade n[5]
    Music,         // track n[0] once, sleep n[1] ms, the music clock starts
    StartClock,    // the music clock starts now (no music)
    StopMusic,     // main channel stopped
    FadeOutMusic,  // main channel faded out (blocks while it fades)
    StopAll,       // every channel but the keep-alive loop
    Sound,         // effect `name` on the first effect channel
    Sleep,         // n[0] ms
    PartOn,        // part flag n[0] (0 to 2) set
    PartOff,       // part flag n[0] cleared
    SetStepTick,   // step tick = now + n[0], kept over this row's advance (a wake time)
    Routine,       // `routine` with this action
};

struct STEPACTION {
    StepOp op = StepOp::None;
    int32_t n[6] = {};
    const char* name = nullptr;
    STEPROUTINE routine = nullptr;
};

inline constexpr int kStepActions = 8;

struct STEPROW {
    StepWhen when = StepWhen::AtOnce;
    int32_t cue = 0;
    STEPACTION act[kStepActions] = {};
    StepThen then = StepThen::Next;
    int32_t target = 0;  // for StepThen::To
};

// Builders for constant step tables.
namespace step {

struct Then {
    StepThen kind;
    int32_t target;
};
inline constexpr Then Next{StepThen::Next, 0};
inline constexpr Then Stay{StepThen::Stay, 0};
inline constexpr Then End{StepThen::End, 0};
constexpr Then To(int32_t n) { return {StepThen::To, n}; }

constexpr STEPROW Row(StepWhen when, int32_t cue, std::initializer_list<STEPACTION> acts, Then then) {
    STEPROW row;
    row.when = when;
    row.cue = cue;
    if (acts.size() > size_t(kStepActions)) throw "a step row holds at most kStepActions actions";
    int i = 0;
    for (const STEPACTION& a : acts) row.act[i++] = a;
    row.then = then.kind;
    row.target = then.target;
    return row;
}
constexpr STEPROW AtOnce(std::initializer_list<STEPACTION> acts, Then then = Next) {
    return Row(StepWhen::AtOnce, 0, acts, then);
}
constexpr STEPROW Cue(int32_t ms, std::initializer_list<STEPACTION> acts, Then then = Next) {
    return Row(StepWhen::Cue, ms, acts, then);
}
constexpr STEPROW From(int32_t ms, std::initializer_list<STEPACTION> acts, Then then = Next) {
    return Row(StepWhen::From, ms, acts, then);
}
constexpr STEPROW AfterTick(int32_t ms, std::initializer_list<STEPACTION> acts, Then then = Next) {
    return Row(StepWhen::AfterTick, ms, acts, then);
}

constexpr STEPACTION Op(StepOp op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0,
                        int32_t f = 0) {
    STEPACTION x;
    x.op = op;
    x.n[0] = a, x.n[1] = b, x.n[2] = c, x.n[3] = d, x.n[4] = e, x.n[5] = f;
    return x;
}
constexpr STEPACTION Load(int32_t slot, const char* name) {
    STEPACTION x = Op(StepOp::Load, slot);
    x.name = name;
    return x;
}
constexpr STEPACTION Release(int32_t slot) { return Op(StepOp::Release, slot); }
constexpr STEPACTION Draw(int32_t slot, int32_t x, int32_t y) { return Op(StepOp::Draw, slot, x, y); }
constexpr STEPACTION DrawCentred(int32_t slot) { return Op(StepOp::DrawCentred, slot); }
// The whole picture, or its rows top..bottom.
constexpr STEPACTION DrawDirect(int32_t slot, int32_t x, int32_t y, int32_t top = 0, int32_t bottom = -1) {
    return Op(StepOp::DrawDirect, slot, x, y, top, bottom);
}
constexpr STEPACTION Fill(int32_t r, int32_t g, int32_t b) { return Op(StepOp::Fill, r, g, b); }
// The screen turns to the colour at once, so a following transition starts from it.
constexpr STEPACTION Flash(int32_t r, int32_t g, int32_t b) { return Op(StepOp::Flash, r, g, b); }
constexpr STEPACTION Transition(int32_t effect, int32_t interval = 0, int32_t steps = 0, int32_t map = 0,
                                int32_t threshold = 0, int32_t fade = 0) {
    return Op(StepOp::Transition, effect, interval, steps, map, threshold, fade);
}
constexpr STEPACTION Music(int32_t track, int32_t sleepMs = 1) { return Op(StepOp::Music, track, sleepMs); }
constexpr STEPACTION StartClock() { return Op(StepOp::StartClock); }
constexpr STEPACTION StopMusic() { return Op(StepOp::StopMusic); }
constexpr STEPACTION FadeOutMusic() { return Op(StepOp::FadeOutMusic); }
constexpr STEPACTION StopAll() { return Op(StepOp::StopAll); }
constexpr STEPACTION Sound(const char* name) {
    STEPACTION x = Op(StepOp::Sound);
    x.name = name;
    return x;
}
constexpr STEPACTION Sleep(int32_t ms) { return Op(StepOp::Sleep, ms); }
constexpr STEPACTION PartOn(int32_t part) { return Op(StepOp::PartOn, part); }
constexpr STEPACTION PartOff(int32_t part) { return Op(StepOp::PartOff, part); }
constexpr STEPACTION SetStepTick(int32_t ms) { return Op(StepOp::SetStepTick, ms); }

template <class>
struct RoutineOf;
template <class Seq>
struct RoutineOf<int (Seq::*)(const STEPACTION&)> {
    using Class = Seq;
};
template <auto Fn>
int Invoke(CStepSequence& seq, const STEPACTION& a) {
    using Seq = typename RoutineOf<decltype(Fn)>::Class;
    return (static_cast<Seq&>(seq).*Fn)(a);
}

// One of the sequence's own routines (Call<&CMySeq::_Routine>(...)), with up to six
// values and a name for it.
template <auto Fn>
constexpr STEPACTION Call(int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0,
                          int32_t f = 0, const char* name = nullptr) {
    STEPACTION x = Op(StepOp::Routine, a, b, c, d, e, f);
    x.name = name;
    x.routine = &Invoke<Fn>;
    return x;
}

}  // namespace step

class CStepSequence : public CKRTaskGroup {
public:
    // How `_NextStep` advances: the endings and the logo stop at the count and take
    // the step tick; the opening only adds one.
    enum class Advance : uint8_t { Clamped, Plain };
    // What the skip button does, and which button it is.
    enum class Skip : uint8_t { None, ToEnd, ByParts };
    enum class SkipButton : uint8_t { Left, Right };

    static constexpr int kMaxParts = 3;
    static constexpr int kMaxSlots = 8;

    // nCapacity: the length of the step table (fixed per sequence kind).
    CStepSequence(int32_t nCapacity, Advance advance, Skip skip, SkipButton button);
    ~CStepSequence() override;

    int OnCreate() override;  // _Clear, then the sequence's table
    void OnStart() override;  // nothing: the first step runs on the second frame
    void OnFrame() override;  // the frame rule
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRelease() override;  // the bound picture slots released, all sound stopped

    // Driver fields.
    int32_t m_nStepCount = 0;
    int32_t m_nStep = 0;
    uint32_t m_dwStepTick = 0;
    int32_t m_bPartOne = 0;
    int32_t m_bPartTwo = 0;
    int32_t m_bPartThree = 0;
    uint32_t m_dwMusicStart = 0;
    std::vector<const STEPROW*> m_pfnStep;  // nullptr: an empty entry, which ends the sequence

    int32_t StepCapacity() const { return m_nStepCapacity; }

protected:
    // Appends the rows of the sequence in table order (from OnCreate, or later).
    virtual void _FillTable() = 0;
    // The sequence's own per-run values, reset by _Clear.
    virtual void _ClearOwn() {}

    void _Clear();
    // Appends one entry; 0 when the table is full.
    int _AddStep(const STEPROW* lpRow);
    template <size_t N>
    void _AddSteps(const STEPROW (&rows)[N]) {
        for (const STEPROW& r : rows) _AddStep(&r);
    }

    void _NextStep();
    bool _WaitCue(int32_t nCue);     // sleeping cue
    bool _CueReached(int32_t nCue);  // elapsed cue
    bool _StepTickPassed(int32_t nMs);
    // A wake time for the next step's tick wait: the row's advance keeps it.
    void _SetWakeTime(uint32_t dwMs);
    void _StartMusic(int32_t nTrack, uint32_t dwSleepMs = 1);
    // Skip rules: to the end, or by the first part flag set (cleared, to its target).
    void _SkipToEnd();
    void _SkipByParts();
    void _SetPartTarget(int nPart, int32_t nStep);
    int32_t* _PartFlag(int nPart);

    // Picture slots the shared actions name by number; OnRelease releases them.
    void _BindSlot(int nSlot, CGDIGraphic* lpGraphic);
    CGDIGraphic* _Slot(int nSlot) const;

    // Shared screen actions.
    void _FillScreen(int32_t r, int32_t g, int32_t b);
    void _DrawPicture(CGDIGraphic* lpGraphic, int32_t x, int32_t y);
    void _DrawCentred(CGDIGraphic* lpGraphic);
    void _StartTransition(int32_t nEffect, int32_t nInterval, int32_t nSteps, int32_t nMap, int32_t nThreshold,
                          int32_t nFade);

    // Runs one row's wait and actions; the frame rule calls it for the current row.
    void _RunRow(const STEPROW& row);
    // One action; false: the row stays (a routine that is not done).
    bool _RunAction(const STEPACTION& action);

private:
    int32_t m_nStepCapacity;
    Advance m_Advance;
    Skip m_Skip;
    SkipButton m_SkipButton;
    int32_t m_nPartTarget[kMaxParts] = {};
    bool m_bWakeSet = false;  // the current row set the step tick itself
    CGDIGraphic* m_lpSlot[kMaxSlots] = {};
};
