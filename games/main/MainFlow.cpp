/*
 * Describes the main game's screen order as a constant table: each row pairs a sending screen and
 * ranges for its result with effects, the next screen and optional action functions. The actions
 * cover what a fixed row cannot express, such as choosing a route for a new play, the scenario
 * after the opening, or the ending's variant. They take their state from the task manager's game
 * data and pass their choice on in the decision. KRInstallMainFlow has to run before this table
 * can serve the main game.
 */
#include "games/main/MainFlow.h"

#include <climits>
#include <cstdio>
#include <iterator>

#include "engine/data/GameData.h"

namespace {

constexpr int32_t kAnyLo = INT32_MIN, kAnyHi = INT32_MAX;
struct Cond {
    int32_t lo, hi;
};
constexpr Cond Any{kAnyLo, kAnyHi};
// A single value is a range with equal ends, so Is(13) becomes {13, 13} and both bounds have to
// count as inside.
constexpr Cond Is(int32_t v) { return {v, v}; }

constexpr KRFLOWROW Row(int32_t sender, Cond r, Cond p, uint32_t effects, int32_t next, KRFLOWACTION action = {}) {
    return {sender, r.lo, r.hi, p.lo, p.hi, effects, {KRFrom::Result, 0, 1}, {}, {}, next, KREND_NONE, action};
}
constexpr KRFLOWROW Go(int32_t sender, Cond r, Cond p, int32_t next) { return Row(sender, r, p, 0, next); }

// The prologues whose end plays the opening.
constexpr int32_t kPrologues[] = {37, 44, 47, 50, 53, 56, 59, 62, 65, 68};
constexpr int kEndings = 12;

// Callers' formats need the l length modifier, since both values arrive as long. Text beyond 255
// bytes is cut, and b is ignored when the format has one conversion.
std::string Format(const char* format, long a, long b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Title result 13: the route decides the scenario, and route 39 hears the opening first.
void NewPlay(CKRTaskManager& manager, const KREVENT&, KRFLOWDECISION& decision) {
    // Without game data there are no flags to test, so the play starts at 37, the same route
    // KRMainSelectRoute gives while flag 21 is clear.
    decision.nScenario = manager.m_lpData ? KRMainSelectRoute(*manager.m_lpData, manager._Draw()) : 37;
    decision.nNext = decision.nScenario == kMainRouteWithOpening ? KRM_OPENING : KRM_STORY;
}

void AfterOpening(CKRTaskManager& manager, const KREVENT&, KRFLOWDECISION& decision) {
    // The scenario still held in the play state tells which prologue led here: 37 continues with
    // 38, while 56 and 39 continue with 39. A number without a successor falls back to
    // kMainRouteWithOpening.
    const int32_t held = manager.m_lpData ? manager.m_lpData->m_Play.m_Scene.m_wScenarioNo : 0;
    const int32_t next = KRMainScenarioAfterOpening(held);
    decision.nScenario = next ? next : kMainRouteWithOpening;
}

void ReportUnknownOpeningScenario(CKRTaskManager& manager, const KREVENT&, const KRFLOWDECISION&) {
    // Repeats the lookup of AfterOpening, because the fallback it stores in the decision no longer
    // shows that the number was unknown. Missing game data counts as number 0 and is reported too.
    const int32_t held = manager.m_lpData ? manager.m_lpData->m_Play.m_Scene.m_wScenarioNo : 0;
    if (KRMainScenarioAfterOpening(held) == 0)
        manager._Report(Format("COp が設定されていないシナリオ番号を起動しようとしています\n"
                               "[m_lpData->GamGetScenarioNum() = %ld]",
                               held));
}

// Story result 3: the ending of that number, once the completion flags are set.
void Ending(CKRTaskManager&, const KREVENT& event, KRFLOWDECISION& decision) {
    const int32_t n = event.nParam2;
    decision.nNext = n >= 1 && n <= kEndings ? KRM_ENDING : 0;
    // Relies on the KREND_ values following each other in ending order from KREND_YUZ1: ending 3
    // gives KREND_YUZ1 + 2.
    decision.nVariant = decision.nNext ? KREND_YUZ1 + (n - 1) : KREND_NONE;
}

// Needs the decision already filled in by Ending, as nNext == 0 is how a number outside 1 to 12 is
// recognised here.
void CompletionFlags(CKRTaskManager& manager, const KREVENT& event, const KRFLOWDECISION& decision) {
    CGameData* data = manager.m_lpData;
    if (data) {
        bool all = true;
        // Flag 4 asks for endings 1 to 11; ending 12 is not required.
        for (int n = 1; n <= 11; ++n) all = all && data->GamIsEndingSeen(n);
        if (!data->GamIsPersistentFlag(4) && all) data->GamSetGameFlag(4);
        if (!data->GamIsPersistentFlag(10) && data->GamIsEndingSeen(1) && data->GamIsEndingSeen(5))
            data->GamSetGameFlag(10);
    }
    if (decision.nNext == 0)
        manager._Report(Format("CAdv が不正なエンディング番号を返しました\n[Param2 = %ld]", long(event.nParam2)));
}

void ReportBadStoryResult(CKRTaskManager& manager, const KREVENT& event, const KRFLOWDECISION&) {
    manager._Report(Format("CAdv が不正なパラメータを返しました\n[Param1 = %08lx [%ld]]", long(event.nParam1),
                           long(event.nParam1)));
}

constexpr KRFLOWACTION kNewPlay{NewPlay, nullptr};
constexpr KRFLOWACTION kAfterOpening{AfterOpening, ReportUnknownOpeningScenario};
constexpr KRFLOWACTION kEnding{Ending, CompletionFlags};
constexpr KRFLOWACTION kBadStoryResult{nullptr, ReportBadStoryResult};

constexpr uint32_t kLeaveMusic = KRF_FADE_MUSIC | KRF_STOP_AUDIO;

// Ranges of one sender overlap: story result 1 with 37 fits both a prologue row and the general
// row leading to the title. Keep the specific rows ahead of their sender's Any row, or the order
// no longer tells them apart.
constexpr KRFLOWROW kRows[] = {
    Go(KRM_LOGO, Any, Any, KRM_TITLE),
    Row(KRM_OPENING, Any, Any, KRF_CONTINUE_STORY, KRM_STORY, kAfterOpening),
    Row(KRM_ENDING, Any, Any, KRF_MERGE_FLAGS | KRF_SAVE_SYSTEM, KRM_LOGO),

    Go(KRM_TITLE, Is(5), Any, KRM_ITEM_VIEWER),
    Go(KRM_TITLE, Is(6), Any, KRM_CG_CATEGORY),
    Go(KRM_TITLE, Is(9), Any, KRM_MUSIC_ROOM),
    Go(KRM_TITLE, Is(10), Any, KRM_RECALL),
    Go(KRM_TITLE, Is(11), Any, KRM_LOAD),
    Row(KRM_TITLE, Is(13), Any, KRF_START_STORY, KRM_STORY, kNewPlay),
    Go(KRM_TITLE, Any, Any, 0),

    Go(KRM_ITEM_VIEWER, Any, Any, KRM_TITLE),
    Go(KRM_CG_CATEGORY, Is(1), Any, KRM_CG_PAGE),
    Go(KRM_CG_CATEGORY, Any, Any, KRM_TITLE),
    Go(KRM_CG_PAGE, Is(1), Any, KRM_CG_VIEWER),
    Go(KRM_CG_PAGE, Any, Any, KRM_CG_CATEGORY),
    Go(KRM_CG_VIEWER, Any, Any, KRM_CG_PAGE),
    Go(KRM_MUSIC_ROOM, Any, Any, KRM_TITLE),
    Go(KRM_RECALL, Is(0), Any, KRM_TITLE),
    Row(KRM_RECALL, Any, Any, KRF_START_STORY, KRM_RECALL_STORY),

    // A loaded slot has already replaced the play state: the story resumes it.
    Row(KRM_LOAD, Any, Is(1), KRF_CLEAR_LOG | KRF_RESUME, KRM_STORY),
    Go(KRM_LOAD, Is(KRM_TITLE), Any, KRM_TITLE),
    Row(KRM_LOAD, Is(KRM_STORY), Any, KRF_RESUME, KRM_STORY),
    Go(KRM_LOAD, Any, Any, 0),
    Row(KRM_SAVE, Is(KRM_STORY), Any, KRF_RESUME, KRM_STORY),
    Go(KRM_SAVE, Any, Any, 0),

    Go(KRM_STORY, Is(1), Is(kPrologues[0]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[1]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[2]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[3]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[4]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[5]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[6]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[7]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[8]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Is(kPrologues[9]), KRM_OPENING),
    Go(KRM_STORY, Is(1), Any, KRM_TITLE),
    Row(KRM_STORY, Is(3), Any, 0, 0, kEnding),
    Go(KRM_STORY, Is(4), Any, KRM_BACKLOG),
    Go(KRM_STORY, Is(5), Any, KRM_LOAD),
    Go(KRM_STORY, Is(11), Any, KRM_LOAD),
    Go(KRM_STORY, Is(6), Any, KRM_SAVE),
    Go(KRM_STORY, Is(12), Any, KRM_SAVE),
    Row(KRM_STORY, Any, Any, 0, 0, kBadStoryResult),

    Row(KRM_RECALL_STORY, Any, Any, kLeaveMusic, KRM_RECALL),
    Row(KRM_BACKLOG, Any, Any, KRF_RESUME, KRM_STORY),
};
// The prologue rows index the list by hand, so a longer list stops the build here until rows are
// added. A new prologue also needs a case in KRMainScenarioAfterOpening, or its opening ends in
// the fallback scenario with a report.
static_assert(std::size(kPrologues) == 10);

// An unknown sender changes nothing in this game.
constexpr KRFLOWTABLE kMainFlow{kRows, 0};

}  // namespace

// The tests run in priority order and the first that applies decides, so the draw matters only
// when none does. With flags 21 and 22 set, 25 set, 41 to 44 clear and 4 set, flag 52 picks
// between 39 and 56.
int32_t KRMainSelectRoute(CGameData& data, double draw) {
    auto flag = [&data](int n) { return data.GamIsPersistentFlag(n) != 0; };
    if (!flag(21)) return 37;
    if (!flag(22) && flag(3)) return 44;
    if (!flag(25) && flag(1)) return 53;
    if ((flag(41) || flag(42) || flag(43) || flag(44)) && !flag(7)) return 62;
    if (flag(4)) return flag(52) ? 39 : 56;
    // Truncated, not clamped: a draw of exactly 1 is its own case.
    static constexpr int32_t kByDraw[6] = {50, 59, 65, 68, 47, 68};
    const int index = static_cast<int>(draw * 5.0);
    // A draw of 0.5 gives 2.5, index 2 and scenario 65; a draw of 1 gives index 5 and 68. The
    // bounds keep a draw outside 0 to 1 within the six entries.
    return kByDraw[index < 0 ? 0 : index > 5 ? 5 : index];
}

// Returns 0 for a scenario that has no continuation after the opening; callers test for that
// value.
int32_t KRMainScenarioAfterOpening(int32_t nScenario) {
    switch (nScenario) {
    case 37: case 44: case 47: case 50: case 53: case 59: case 62: case 65: case 68:
        return 38;
    case 39: case 56:
        return 39;
    default:
        return 0;
    }
}

const KRFLOWTABLE& KRMainFlowTable() { return kMainFlow; }

// Passing the address is enough, since the table has static storage and lives as long as the
// program.
void KRInstallMainFlow() { KRSetFlowTable(krs::Game::Main, &kMainFlow); }
