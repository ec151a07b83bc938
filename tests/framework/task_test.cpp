/*
 * Exercises the task classes without a window: the tests call Run, DispatchMouse, DispatchKey,
 * PostEvent and the child-table methods themselves and compare the outcome with expected text.
 * Probe wraps a task, a group or the root and turns callbacks into lines such as "a move 105,105";
 * probes that share one Log also record their order relative to each other. Events travel upwards:
 * SendEvent in a child puts them into the parent's ring, and the parent's Run delivers them. The
 * first Run of a task calls OnStart in place of OnFrame, so several tests run once before the part
 * they measure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KRTask.h"

using platform::ui::MakePointParam;
using platform::ui::MakeWParam;
using platform::ui::MsgKind;

namespace {

using Log = std::vector<std::string>;

// A task that writes every operation it receives into a shared log.
template <class Base>
class Probe : public Base {
public:
    // The log is held by reference and must outlive the probe. The tests declare it first, which
    // makes it the last local to be destroyed.
    Probe(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // Calls the base first so that a group probe keeps the default start, which empties the child
    // table.
    void OnStart() override {
        Base::OnStart();
        Put("start");
    }
    void OnFrame() override { Put("frame"); }
    void OnRelease() override { Put("release"); }
    void OnMouseMove(KRWPARAM, int x, int y) override { Put("move " + Xy(x, y)); }
    void OnLButtonUp(KRWPARAM, int x, int y) override { Put("lup " + Xy(x, y)); }
    void OnRButtonUp(KRWPARAM, int x, int y) override { Put("rup " + Xy(x, y)); }
    void OnLButtonDown(KRWPARAM, int x, int y) override { Put("ldown " + Xy(x, y)); }
    void OnRButtonDown(KRWPARAM, int x, int y) override { Put("rdown " + Xy(x, y)); }
    void OnMouseWheel(KRWPARAM w, int x, int y) override {
        Put("wheel " + std::to_string(platform::ui::WheelDelta(w)) + " " + Xy(x, y));
    }
    void OnLButtonUpOutside() override { Put("lup-outside"); }
    void OnRButtonUpOutside() override { Put("rup-outside"); }
    void OnKeyUp(KRWPARAM w, KRLPARAM) override { Put("keyup " + std::to_string(w)); }
    void OnKeyDown(KRWPARAM w, KRLPARAM) override { Put("keydown " + std::to_string(w)); }
    void OnMouseEnter() override { Put("enter"); }
    void OnMouseLeave() override { Put("leave"); }
    // Writes sender:code:param1:param2 before it calls the hook, so the event's line stands ahead
    // of lines the hook causes, such as a release logged from inside root.Exit().
    void OnReceiveEvent(KREVENT e) override {
        Put("event " + std::to_string(e.nSender) + ":" + std::to_string(e.nCode) + ":" + std::to_string(e.nParam1) +
            ":" + std::to_string(e.nParam2));
        if (m_onEvent) m_onEvent(e);
    }
    std::function<void(KREVENT)> m_onEvent;

protected:
    void Put(const std::string& what) { m_log.push_back(m_name + " " + what); }
    static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    Log& m_log;
    std::string m_name;
};

using ProbeTask = Probe<CKRTask>;
using ProbeGroup = Probe<CKRTaskGroup>;

// A screen whose destructor is logged too.
class ProbeScreen : public ProbeGroup {
public:
    using ProbeGroup::ProbeGroup;
    // Put uses m_log and m_name, which belong to the base class and so still exist while this body
    // runs.
    ~ProbeScreen() override { Put("deleted"); }
};

class ProbeRoot : public Probe<CKRTaskRoot> {
public:
    using Probe<CKRTaskRoot>::Probe;
};

// The sender is 0. SendEvent fills in the child's index instead, so a child in slot 0 logs the
// same sender as a direct post.
KREVENT Ev(int code, int p1 = 0) { return KREVENT{0, code, p1, 0}; }

}  // namespace

TEST(EventRing, HoldsFifteenDropsTheSixteenthAndRefillsAfterDelivery) {
    Log log;
    ProbeGroup group(log, "g");
    group.Create(10, 10, 0);
    for (int i = 1; i <= 16; ++i) group.PostEvent(Ev(100, i));
    // After Create the read index is 15 and the write index 0. Fifteen posts fill entries 0 to 14
    // and bring the write index to 15, where it meets the read index. That equality means full, so
    // the sixteenth post is dropped.
    EXPECT_EQ(group.m_nWrite, group.m_nRead);  // full
    EXPECT_EQ(group.m_Events[0].nParam1, 1) << "a fresh ring stores its first event in entry 0";
    group.Run();
    ASSERT_EQ(log.size(), 16u);  // start + 15 events
    EXPECT_EQ(log[1], "g event 0:100:1:0");
    EXPECT_EQ(log[15], "g event 0:100:15:0");
    EXPECT_EQ(group.m_bPending, 0);

    log.clear();
    // The second batch shows that delivery gave back fifteen places. The group has started by now,
    // so the first line is a frame and the count is again 1 + 15 = 16.
    for (int i = 1; i <= 16; ++i) group.PostEvent(Ev(200, i));
    group.Run();
    ASSERT_EQ(log.size(), 16u);  // frame + 15 events again
    EXPECT_EQ(log[0], "g frame");
    EXPECT_EQ(log[1], "g event 0:200:1:0");
    EXPECT_EQ(log[15], "g event 0:200:15:0");
}

TEST(EventRing, AnEventPostedDuringDeliveryWaitsForALaterPost) {
    Log log;
    ProbeGroup group(log, "g");
    group.Create(10, 10, 0);
    // The inner post is stored in the ring, but the pending flag does not survive the delivery it
    // was posted in. The second Run therefore delivers nothing. The post of 3 raises the flag
    // again, and 2 and 3 then come out together in posting order.
    group.m_onEvent = [&](KREVENT e) {
        if (e.nParam1 == 1) group.PostEvent(Ev(5, 2));
    };
    group.PostEvent(Ev(5, 1));
    group.Run();
    group.Run();  // nothing pending by the flag: the inner post waits
    EXPECT_EQ(log, (Log{"g start", "g event 0:5:1:0", "g frame"}));
    group.PostEvent(Ev(5, 3));
    log.clear();
    group.Run();
    EXPECT_EQ(log, (Log{"g frame", "g event 0:5:2:0", "g event 0:5:3:0"}));
}

TEST(TaskModel, SendEventPostsWithTheIndexAndDetachedDoesNothing) {
    Log log;
    ProbeGroup group(log, "g");
    group.Create(10, 10, 0);
    ProbeTask child(log, "c");
    child.Create(5, 5, 0);
    group.Run();  // its OnStart clears the child table
    child.SendEvent(KRE_RESULT, 1, 2);  // detached
    EXPECT_EQ(group.m_bPending, 0);
    group.AddTask(&child, 7, 0, 0);
    child.SendEvent(KRE_RESULT, 3, 4);
    group.Run();
    // The sender 7 is the slot given to AddTask, and the 2 after it is the value of KRE_RESULT.
    EXPECT_EQ(log.back(), "g event 7:2:3:4");
    // Removal clears the child's parent, which puts it back in the detached state where SendEvent
    // has no ring to post to.
    group.RemoveTask(7);
    EXPECT_EQ(child.m_lpParent, nullptr);
    child.SendEvent(KRE_RESULT, 5, 6);
    EXPECT_EQ(group.m_bPending, 0);
}

// The button codes are worked out from the current game at the moment they are read: entering a
// button is 7 in one game and 6 in the other. A value kept from before a change of game would be
// wrong.
TEST(TaskModel, ButtonCodesFollowTheGame) {
    struct Case {
        krs::Game game;
        int enter, leave, down, click;
    } cases[] = {{krs::Game::Extended, 7, 8, 9, 10}, {krs::Game::Main, 6, 7, 8, 9}};
    for (const auto& c : cases) {
        krs::ScopedGame game(c.game);
        EXPECT_EQ(int32_t(KRE_BUTTON_ENTER), c.enter);
        EXPECT_EQ(int32_t(KRE_BUTTON_LEAVE), c.leave);
        EXPECT_EQ(int32_t(KRE_BUTTON_DOWN), c.down);
        EXPECT_EQ(int32_t(KRE_BUTTON_CLICK), c.click);
    }
}

TEST(TaskModel, CreateResetsAndFirstRunStarts) {
    Log log;
    ProbeTask task(log, "t");
    // Dirties the ring, the last mouse point and the attachment before Create, so the checks below
    // show a reset and not just the values of a new object.
    task.PostEvent(Ev(1));
    task.m_nLastX = 3;
    task.Attach(&task, 4, 5, 6);
    task.Create(20, 30, 9);
    EXPECT_EQ(task.m_nWidth, 20);
    EXPECT_EQ(task.m_nParam, 9);
    EXPECT_EQ(task.m_lpParent, nullptr);
    EXPECT_EQ(task.m_nIndex, 0);
    // A last point of -1 stands for no earlier mouse position. It lies outside a task placed at
    // the origin, so a first move onto such a task counts as entering.
    EXPECT_EQ(task.m_nLastX, -1);
    EXPECT_EQ(task.m_bPending, 0);
    // Read 15 with write 0 is the empty ring: the next post goes into entry 0. The event posted
    // before Create is lost, which is why the log below has no event line.
    EXPECT_EQ(task.m_nRead, 15);
    EXPECT_EQ(task.m_nWrite, 0);
    task.Run();
    task.Run();
    EXPECT_EQ(log, (Log{"t start", "t frame"}));
}

// Mouse dispatch for a 10x10 task at (100, 50): the last point, then one message.
TEST(TaskModel, MouseDispatchTable) {
    // The task covers x 100 to 109 and y 50 to 59, so (109, 59) is inside and (110, 59) outside.
    // Enter and leave come from comparing the last point with the new one, and they precede the
    // move. A button released outside reports that first and then the plain release. A press
    // outside gives no extra call, and messages that are not mouse messages leave the last point
    // alone.
    struct Case {
        int lastX, lastY;
        MsgKind kind;
        int x, y;
        Log expected;
        bool storesPoint;
    } cases[] = {
        {-1, -1, MsgKind::MouseMove, 100, 50, {"t enter", "t move 100,50"}, true},
        {105, 55, MsgKind::MouseMove, 109, 59, {"t move 109,59"}, true},
        {105, 55, MsgKind::MouseMove, 110, 59, {"t leave", "t move 110,59"}, true},
        {0, 0, MsgKind::MouseMove, 1, 1, {"t move 1,1"}, true},
        {105, 55, MsgKind::LButtonUp, 200, 55, {"t lup-outside", "t lup 200,55"}, true},
        {105, 55, MsgKind::LButtonUp, 101, 51, {"t lup 101,51"}, true},
        {105, 55, MsgKind::RButtonUp, 99, 55, {"t rup-outside", "t rup 99,55"}, true},
        {105, 55, MsgKind::LButtonDown, 300, 300, {"t ldown 300,300"}, true},
        {105, 55, MsgKind::RButtonDown, 101, 51, {"t rdown 101,51"}, true},
        {105, 55, MsgKind::KeyDown, 1, 1, {}, false},
        {105, 55, MsgKind::Paint, 1, 1, {}, false},
    };
    for (const auto& c : cases) {
        Log log;
        ProbeTask task(log, "t");
        task.Create(10, 10, 0);
        // Position and last point have to be set after Create, which resets the attachment and
        // puts the last point back to -1.
        task.Attach(nullptr, 0, 100, 50);
        task.m_nLastX = c.lastX;
        task.m_nLastY = c.lastY;
        task.DispatchMouse(c.kind, 0, MakePointParam(c.x, c.y));
        EXPECT_EQ(log, c.expected) << "case " << &c - cases;
        EXPECT_EQ(task.m_nLastX, c.storesPoint ? c.x : c.lastX) << "case " << &c - cases;
        EXPECT_EQ(task.m_nLastY, c.storesPoint ? c.y : c.lastY) << "case " << &c - cases;
    }
}

TEST(TaskModel, WheelCarriesDeltaAndClientPoint) {
    Log log;
    ProbeTask task(log, "t");
    task.Create(640, 480, 0);
    // The delta travels in the high word of the parameter and must come back signed: -120 is
    // stored as 0xFF88. The wheel updates the last point, yet logs no enter although the pointer
    // was at -1 before.
    task.DispatchMouse(MsgKind::MouseWheel, MakeWParam(0, static_cast<uint32_t>(-120)), MakePointParam(320, 240));
    EXPECT_EQ(log, (Log{"t wheel -120 320,240"}));
    EXPECT_EQ(task.m_nLastX, 320);
    EXPECT_EQ(task.m_nLastY, 240);
}

TEST(TaskModel, KeysGoToTheirHandlersOnly) {
    Log log;
    ProbeTask task(log, "t");
    task.DispatchKey(MsgKind::KeyDown, 65, 0);
    task.DispatchKey(MsgKind::KeyUp, 66, 0);
    // A mouse kind passed to the key dispatcher is ignored, so 67 does not show up in the log.
    task.DispatchKey(MsgKind::MouseMove, 67, 0);
    EXPECT_EQ(log, (Log{"t keydown 65", "t keyup 66"}));
}

TEST(TaskGroup, AddAndRemoveKeepTheHighestIndex) {
    Log log;
    ProbeGroup group(log, "g");
    ProbeTask a(log, "a"), b(log, "b"), c(log, "c");
    group.AddTask(&a, 3, 10, 20);
    EXPECT_EQ(a.m_lpParent, &group);
    EXPECT_EQ(a.m_nIndex, 3);
    EXPECT_EQ(a.m_nX, 10);
    // Adding to an occupied slot changes neither side: a keeps slot 3 and b stays detached, free
    // to be added to slot 1 below.
    group.AddTask(&b, 3, 0, 0);  // occupied
    EXPECT_EQ(group.m_lpChild[3], &a);
    EXPECT_EQ(b.m_lpParent, nullptr);
    EXPECT_EQ(group.m_nHighest, 3);
    group.AddTask(&c, 9, 0, 0);
    group.AddTask(&b, 1, 0, 0);
    EXPECT_EQ(group.m_nHighest, 9);
    group.RemoveTask(3);  // below the highest
    EXPECT_EQ(group.m_nHighest, 9);
    // Slot 3 is empty by now, so the search for the new highest index has to pass over it and stop
    // at 1. With the last child gone the value is -1.
    group.RemoveTask(9);
    EXPECT_EQ(group.m_nHighest, 1);
    group.RemoveTask(5);  // empty slot
    EXPECT_EQ(group.m_nHighest, 1);
    group.RemoveTask(1);
    EXPECT_EQ(group.m_nHighest, -1);
}

TEST(TaskGroup, DefaultStartClearsTheChildTable) {
    CKRTaskGroup group;
    CKRTask child;
    // A child added before the first Run is dropped from the table when that Run calls the default
    // OnStart.
    group.AddTask(&child, 4, 0, 0);
    group.Run();
    EXPECT_EQ(group.m_lpChild[4], nullptr);
    EXPECT_EQ(group.m_nHighest, -1);
}

TEST(TaskGroup, InputGoesToTheGroupThenEachChild) {
    Log log;
    ProbeGroup group(log, "g");
    ProbeTask a(log, "a"), b(log, "b");
    group.Create(640, 480, 0);
    a.Create(10, 10, 0);
    b.Create(10, 10, 0);
    // b is added first but in the higher slot, which shows that children are served by slot and
    // not by order of adding. The point (105, 105) lies outside b at the origin, so b gets the
    // move without an enter.
    group.AddTask(&b, 5, 0, 0);
    group.AddTask(&a, 2, 100, 100);
    group.DispatchKey(MsgKind::KeyDown, 13, 0);
    group.DispatchMouse(MsgKind::MouseMove, 0, MakePointParam(105, 105));
    EXPECT_EQ(log, (Log{"g keydown 13", "a keydown 13", "b keydown 13", "g enter", "g move 105,105", "a enter",
                        "a move 105,105", "b move 105,105"}));
}

// The order of one frame: root, screen, children, the screen's ring, the root's ring.
TEST(TaskRoot, FrameOrder) {
    Log log;
    ProbeRoot root(log, "root");
    root.Create(640, 480, 0);
    auto* screen = new ProbeScreen(log, "screen");
    ProbeTask a(log, "a"), nested(log, "nested");
    ProbeGroup inner(log, "inner");  // a child that is itself a group runs as a plain task
    // Relays what the screen receives to the root. The event of a arrives as 0:60:7:0 and leaves
    // as 5:2:7:0, with the screen's own index as sender.
    screen->m_onEvent = [&](KREVENT e) { screen->SendEvent(KRE_RESULT, e.nParam1, 0); };
    root.SetTask(screen, 5);
    EXPECT_EQ(root.m_bTaskChanged, 1);
    EXPECT_EQ(screen->m_lpParent, &root);
    EXPECT_EQ(screen->m_nIndex, 5);
    // SetTask makes the root its own parent under the screen's index, so an event the root sends
    // would land in its own ring.
    EXPECT_EQ(root.m_lpParent, &root);
    EXPECT_EQ(root.m_nIndex, 5);
    EXPECT_EQ(screen->m_nWidth, 640);

    root.Run();  // the screen's OnStart clears its table; children come after
    screen->AddTask(&inner, 1, 0, 0);
    screen->AddTask(&a, 0, 0, 0);
    inner.PostEvent(Ev(50));
    a.SendEvent(60, 7, 0);
    // This goes into the root's ring before the frame, so it is delivered ahead of the relayed
    // event. The relay still arrives in the same Run because the root empties its ring after the
    // screen's.
    root.PostEvent(Ev(70));
    log.clear();
    root.Run();
    EXPECT_EQ(log, (Log{"root frame", "screen frame", "a start", "inner start", "screen event 0:60:7:0",
                        "root event 0:70:0:0", "root event 5:2:7:0"}));
    EXPECT_EQ(inner.m_bPending, 1) << "a nested group's ring is not delivered";

    // inner has had its OnStart by now, so nested stays in its table. That nested logs no key
    // comes from the dispatch stopping at inner, not from a cleared table.
    inner.AddTask(&nested, 0, 0, 0);
    log.clear();
    root.DispatchKey(MsgKind::KeyUp, 1, 0);
    EXPECT_EQ(log, (Log{"root keyup 1", "screen keyup 1", "a keyup 1", "inner keyup 1"}));
}

TEST(TaskRoot, SetTaskReplacesReleasingAndDeleting) {
    Log log;
    ProbeRoot root(log, "root");
    root.Create(640, 480, 0);
    root.SetTask(new ProbeScreen(log, "one"), 1);
    // Lowered by hand, since no Run takes place here, so that the check below sees the second
    // SetTask raise it again. SetTask(nullptr) leaves it at 0.
    root.m_bTaskChanged = 0;
    root.SetTask(new ProbeScreen(log, "two"), 2);
    EXPECT_EQ(log, (Log{"one release", "one deleted"}));
    EXPECT_EQ(root.m_bTaskChanged, 1);
    root.m_bTaskChanged = 0;
    log.clear();
    root.SetTask(nullptr, 3);
    EXPECT_EQ(log, (Log{"two release", "two deleted"}));
    EXPECT_EQ(root.m_lpTask, nullptr);
    EXPECT_EQ(root.m_bTaskChanged, 0);
}

// A quit handled while the root delivers its ring shuts the tree down: the
// events behind it are not delivered and nothing is created or run afterwards.
TEST(TaskRoot, ExitDuringDeliveryStopsTheTree) {
    Log log;
    ProbeRoot root(log, "root");
    root.Create(640, 480, 0);
    root.SetTask(new ProbeScreen(log, "screen"), 5);
    root.Run();
    // The hook would create a screen named "late" for the second event. Its absence from the log
    // shows that Exit also discards events already waiting in the ring.
    root.m_onEvent = [&](KREVENT e) {
        if (e.nCode == KRE_QUIT) root.Exit();
        if (e.nCode == KRE_RESULT) root.SetTask(new ProbeScreen(log, "late"), 6);
    };
    root.PostEvent(Ev(KRE_QUIT));
    root.PostEvent(Ev(KRE_RESULT));
    log.clear();
    root.Run();
    EXPECT_EQ(log, (Log{"root frame", "screen frame", "root event 0:1:0:0", "screen release", "screen deleted",
                        "root release"}));
    log.clear();
    // After Exit, SetTask still takes ownership of what it is given: the screen is deleted at
    // once, without a release, and does not become current. Run and DispatchKey then log nothing.
    root.SetTask(new ProbeScreen(log, "after"), 7);
    root.Run();
    root.DispatchKey(MsgKind::KeyDown, 1, 0);
    EXPECT_EQ(log, (Log{"after deleted"}));
    EXPECT_EQ(root.m_lpTask, nullptr);
}
