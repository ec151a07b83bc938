// The step-sequence driver shared by the logo, the opening, the endings and the
// mini-game's phases. A sequence is a table of rows run one per frame: each row
// waits for its time (at once, a sleeping cue, an elapsed cue or a step-tick wait),
// then runs its actions in order (shared screen and music operations, or one of the
// sequence's own routines) and goes on (next, stays, end, or to another index).
// Rows are constant data, so a sequence is its table plus a few routines; the same
// row may stand at several indices, and skip targets are plain indices.
//
// Writing a sequence:
//   class CMySeq : public CStepSequence {
//     CMySeq() : CStepSequence(kSteps, Advance::Clamped, Skip::ByParts, SkipButton::Right) {
//       _BindSlot(0, &m_Back); _BindSlot(1, &m_Staff);   // the slots the rows name
//       _SetPartTarget(0, 4); _SetPartTarget(1, 8);      // where a skip in each part jumps
//     }
//     void _FillTable() override {
//       using namespace step;
//       static constexpr STEPROW kRows[] = {
//         AtOnce({Fill(0, 0, 0), Transition(6, 62)}),
//         AtOnce({Music(33), PartOn(0)}),
//         Cue(2600, {Call<&CMySeq::_Scroll>()}),          // a routine: 0 stays, 1 goes on
//         ...
//       };
//       _AddSteps(kRows);
//     }
//     int _Scroll(const STEPACTION&);
//   };
//   KRRegisterSequence(krs::Game::Main, 3, KREND_HAG1, &KRMakeSequence<CMySeq>);
//
// Moving cues (a scroll, an animation): the row acts at once and its routine keeps
// its own cue, returning `_WaitCue(m_nCue) ? <work, 1 when done> : 0`.
// Loads longer than a row: a constant STEPLOAD table and one LoadBatch action.
// Names built at run time: `_LoadFormatted` in a routine (bounded).
// Slots released by OnRelease are the bound ones; pictures a sequence keeps outside
// the slots are freed by its destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/config/game_variant.h"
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
    // Slots.
    LoadFresh,     // slot n[0] emptied, then loads `name` (a missing file leaves it empty)
    LoadBatch,     // the n[0] entries of `batch` loaded in order
    Opaque,        // slot n[0] drops its alpha plane, so drawing it copies it
    Canvas,        // slot n[0] created at the sequence's size (black)
    FillSlot,      // slot n[0] filled with (n[1], n[2], n[3])
    CopySlot,      // slot n[1] copied into slot n[0] at (0, 0), whole source
    // Screen.
    FillOver,      // back buffer filled with (n[0], n[1], n[2]), dirty = slot n[3]'s picture
    DrawDirectBack,  // the whole back buffer to the window and the front copy
    ShowColour,    // front copy and window turn (n[0], n[1], n[2]); the back buffer is kept
    ShowPicture,   // `name` shown at once from the front copy (clipped to the screen)
    Negative,      // front copy = white XOR slot n[0] at (0, 0), shown at once
};

// One entry of a load batch: the slot, the file, and whether the picture is made
// opaque after loading; fresh empties the slot first.
struct STEPLOAD {
    int32_t slot = 0;
    const char* name = nullptr;
    bool opaque = false;
    bool fresh = false;
};

struct STEPACTION {
    StepOp op = StepOp::None;
    int32_t n[6] = {};
    const char* name = nullptr;
    STEPROUTINE routine = nullptr;
    const STEPLOAD* batch = nullptr;  // LoadBatch: n[0] entries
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

constexpr STEPACTION LoadFresh(int32_t slot, const char* name) {
    STEPACTION x = Op(StepOp::LoadFresh, slot);
    x.name = name;
    return x;
}
template <size_t N>
constexpr STEPACTION LoadBatch(const STEPLOAD (&table)[N]) {
    STEPACTION x = Op(StepOp::LoadBatch, int32_t(N));
    x.batch = table;
    return x;
}
constexpr STEPLOAD Preload(int32_t slot, const char* name) { return {slot, name, false, false}; }
constexpr STEPLOAD PreloadOpaque(int32_t slot, const char* name) { return {slot, name, true, false}; }
constexpr STEPLOAD PreloadFresh(int32_t slot, const char* name, bool opaque = false) {
    return {slot, name, opaque, true};
}
constexpr STEPACTION Opaque(int32_t slot) { return Op(StepOp::Opaque, slot); }
constexpr STEPACTION Canvas(int32_t slot) { return Op(StepOp::Canvas, slot); }
constexpr STEPACTION FillSlot(int32_t slot, int32_t r, int32_t g, int32_t b) {
    return Op(StepOp::FillSlot, slot, r, g, b);
}
constexpr STEPACTION CopySlot(int32_t dst, int32_t src) { return Op(StepOp::CopySlot, dst, src); }
// An empty slot's rectangle is the whole screen; any rectangle is kept inside it.
constexpr STEPACTION FillOver(int32_t r, int32_t g, int32_t b, int32_t slot) {
    return Op(StepOp::FillOver, r, g, b, slot);
}
constexpr STEPACTION DrawDirectBack() { return Op(StepOp::DrawDirectBack); }
// The next transition starts from what these show.
constexpr STEPACTION ShowColour(int32_t r, int32_t g, int32_t b) { return Op(StepOp::ShowColour, r, g, b); }
constexpr STEPACTION ShowPicture(const char* name) {
    STEPACTION x = Op(StepOp::ShowPicture);
    x.name = name;
    return x;
}
constexpr STEPACTION Negative(int32_t slot) { return Op(StepOp::Negative, slot); }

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
    static constexpr int kMaxSlots = 12;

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

    // Told on the first frame at each step index (bResult false) and when the result
    // is first sent (nStep = the count, bResult true): for demos and tests.
    using Observer = std::function<void(const CStepSequence& seq, int32_t nStep, bool bResult)>;
    static void SetObserver(Observer observer);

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
    // Back buffer filled; the dirty rectangle is the given one kept inside the screen
    // (nothing is marked when nothing of it is on the screen).
    void _FillScreenRect(int32_t r, int32_t g, int32_t b, int32_t nLeft, int32_t nTop, int32_t nRight,
                         int32_t nBottom);
    // The whole picture straight to the window and the front copy at (x, y).
    void _DrawDirect(CGDIGraphic* lpGraphic, int32_t x, int32_t y);
    // Front copy filled and the window repainted; the back buffer is kept.
    void _ShowColour(int32_t r, int32_t g, int32_t b);
    // The picture loaded into a scratch picture and copied, clipped, into the front
    // copy at (0, 0), then the window repainted; a missing file changes nothing.
    void _ShowPicture(const char* lpszName);
    // Front copy = white XOR the picture at (0, 0), window repainted.
    void _Negative(CGDIGraphic* lpGraphic);
    // Loads a name built from a format (truncated at 127 bytes); 0 when it did not load.
    int _LoadFormatted(CGDIGraphic* lpGraphic, const char* lpszFormat, ...) __attribute__((format(printf, 3, 4)));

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
    int32_t m_nObserved = -1;  // the last index told to the observer
    bool m_bResultObserved = false;
    CGDIGraphic* m_lpSlot[kMaxSlots] = {};
    std::unique_ptr<CGDIGraphic> m_lpScratch;  // for pictures shown at once
};

// Registers a sequence under (game, task id, variant). Each id has one factory maker
// that picks the sequence by the variant (the ending number for the ending ids, 0
// otherwise); an unknown variant makes nothing. Registering again replaces.
using KRSEQUENCEMAKER = CKRTaskGroup* (*)();
void KRRegisterSequence(krs::Game game, int32_t nTaskId, int32_t nVariant, KRSEQUENCEMAKER maker);

// The maker of a sequence class that needs nothing to be built.
template <class T>
CKRTaskGroup* KRMakeSequence() {
    return new T;
}
