/*
 * Runs a CGameApp on the headless UI backend in a temporary game folder and checks its menu:
 * texts, greyed and marked items, function keys, commands, the full-screen bar and deactivation. A
 * test calls Open to load the game data and create the window, then At to put a recording screen
 * under a task id and refresh the menu. Send hands a message straight to the application; its
 * effects are read from the message queue with Drain, from the task manager's ring with
 * LastPosted, or from m_seen. Questions, modal dialogs and the bar go through the KRGetMenuDialogs
 * hooks, which SetUp replaces with recorders.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/app/GameApp.h"
#include "engine/app/MenuCommands.h"
#include "engine/app/MenuResource.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "tests/framework/game_folder.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// A screen that records the key releases it is given and the events of its ring.
struct Seen {
    std::vector<uintptr_t> keyUps;
    std::vector<KREVENT> events;
};
// Writes into a Seen owned by the fixture, because the task manager takes the screen over and
// deletes it; the record can still be read after the screen has been replaced.
class RecordingScreen : public CKRTaskGroup {
public:
    explicit RecordingScreen(Seen& seen) : m_seen(seen) {}
    void OnKeyUp(KRWPARAM wParam, KRLPARAM lParam) override { m_seen.keyUps.push_back(wParam); }
    void OnReceiveEvent(KREVENT e) override { m_seen.events.push_back(e); }
    Seen& m_seen;
};

// One m_app serves a whole test and may be opened several times; the window has to be destroyed
// before the next Open. The game data, screen manager and dialog hooks come from global accessors
// and are not rebuilt with the fixture.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/krs-menu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::current_path(m_dir);
        krtest::WriteSilence(m_dir);
        // Twenty records make scenario numbers 3 and 12, which the tests load and mark as seen,
        // valid indices; Open checks the count again.
        std::vector<std::string> scenarios(20, "s");
        // Both scenario tables are written, as one fixture opens either game.
        krtest::WriteArchive(m_dir, "System", {{"cg.tbl", krtest::Table({"cg"})}, {"scenari2.tbl", krtest::Table(scenarios)},
                                         {"scenario.tbl", krtest::Table(scenarios)}, {"day.tbl", krtest::Table({"d"})}});
        fs::create_directories(m_dir / "Save2");
        fs::create_directories(m_dir / "Save");
        ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
        ui::headless::Reset();
        // The reference leads to the hooks the program itself calls, so assigning here replaces
        // its dialogs until TearDown clears them.
        KRMENUDIALOGS& d = KRGetMenuDialogs();
        d.confirm = [this](const std::string& q) {
            // The question arrives in CP936; it is kept as UTF-8 so that tests can compare it with
            // plain source literals.
            m_questions.push_back(platform::ToUtf8(q, platform::CodePage::CP936));
            // Read when the question is asked, not when the hook is set, so a test can change the
            // answer between two commands.
            return m_answer;
        };
        d.runModal = [this](uint32_t id) { m_modal.push_back(id); };
        // Returning true reports the bar as created although no dialog exists; only the count is
        // kept.
        d.createMenuBar = [this] {
            ++m_barCreated;
            return true;
        };
        d.destroyMenuBar = [this] {
            ++m_barDestroyed;
            return true;
        };
    }
    void TearDown() override {
        // The lambdas hold a pointer to this fixture, while the hooks outlive it, so they have to
        // be cleared here.
        KRGetMenuDialogs() = {};
        if (ui::HasMainWindow()) ui::DestroyMainWindow();
        ui::ShutdownUi();
        // The working directory is the temporary folder, so the test steps out of it before
        // deleting it.
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    // The game is chosen before Init and the tables are loaded, and the settings are written
    // between Init and Create, because creating the window already acts on them. Passing 1 for
    // fullScreen starts the test in full screen.
    void Open(krs::Game game, uint8_t fullScreen = 0) {
        krs::SetCurrentGame(game);
        CGameData* data = GetGameData();
        data->Init();
        ASSERT_EQ(data->SetArchive(0, "System"), 1);
        data->LoadTables();
        ASSERT_GT(data->m_nScenarioCount, 12);
        data->m_System.m_byStartWindowed = 0;
        data->m_System.m_byFullScreen = fullScreen;
        KRRegisterMenuResources();
        data->m_hWnd = m_app.Create(nullptr, 0, -1, -1, 640, 480, "Test", nullptr);
        ASSERT_NE(data->m_hWnd, nullptr);
        // Throws away whatever creating the window queued, so a later Drain returns only what the
        // test caused.
        Drain();
    }
    // Puts a recording screen current under the id and refreshes the menu.
    void At(int32_t id) {
        // Clears the record in place: the reference held by a screen stays valid and the counts
        // start at zero for the new one.
        m_seen = {};
        m_app.m_TaskManager.SetTask(new RecordingScreen(m_seen), id);
        // The idle pass normally refreshes the menu after a task change. No loop runs here, so the
        // refresh is called by hand.
        m_app.UpdateMenu();
    }
    // Takes messages off the queue without dispatching them. Command ids come back in the order
    // posted and other kinds are dropped, so a posted command has no effect until the test runs it
    // itself.
    std::vector<uint32_t> Drain() {
        std::vector<uint32_t> commands;
        ui::Message msg;
        while (ui::PeekMessage(msg))
            if (msg.kind == ui::MsgKind::Command) commands.push_back(ui::LoWord(msg.wParam));
        return commands;
    }
    // Bypasses the queue and calls the handler directly, so its work is done on return; commands
    // it posts wait for Drain.
    void Send(ui::MsgKind kind, uintptr_t wParam, intptr_t lParam = 0) {
        ui::Message msg;
        msg.kind = kind;
        msg.wParam = wParam;
        msg.lParam = lParam;
        m_app.OnMessage(msg);
    }
    uint32_t State(uint32_t item, ui::MenuBy by = ui::MenuBy::Command) const { return m_app.m_hMenu->GetState(item, by); }
    bool Greyed(uint32_t item, ui::MenuBy by = ui::MenuBy::Command) const { return State(item, by) & ui::kMenuGrayed; }
    // The last event the manager's own ring holds (the one a command posted).
    KREVENT LastPosted() const {
        const CKRTaskManager& m = m_app.m_TaskManager;
        // m_nWrite is the slot for the next event, so the newest one lies just before it. Adding
        // the ring size first keeps the index from going below zero: a write position of 0 gives
        // the last slot, 3 gives slot 2. With nothing pending the result is a zeroed event.
        return m.m_bPending ? m.m_Events[(m.m_nWrite + KR_EVENT_RING - 1) % KR_EVENT_RING] : KREVENT{};
    }

    // Members are built in this order and destroyed in reverse, so the fake clock and the chosen
    // game are in place before m_app is constructed and last until it is gone.
    platform::FakeClock m_clock;
    platform::ScopedClock m_scoped{m_clock};
    fs::path m_old, m_dir;
    krs::ScopedGame m_game{krs::Game::Extended};
    CGameApp m_app;
    Seen m_seen;
    // Questions are answered with no unless a test says otherwise.
    bool m_answer = false;
    std::vector<std::string> m_questions;
    std::vector<uint32_t> m_modal;
    int m_barCreated = 0, m_barDestroyed = 0;
};

}  // namespace

// The menu's texts per game, as the player reads them.
TEST_F(MenuTest, TextsPerGame) {
    struct Case {
        krs::Game game;
        uint32_t id;
        const char* text;
    } cases[] = {
        {krs::Game::Extended, IDM_LOAD, "载入(F3)"},       {krs::Game::Extended, IDM_WINDOW, "  窗口模式"},
        {krs::Game::Extended, IDM_SOUND_SETTING, "  音效设置"}, {krs::Game::Extended, IDM_FAST_TEXT, "  已读文本快速显示"},
        {krs::Game::Extended, IDM_TITLE, "  返回标题"},     {krs::Game::Extended, IDM_VERSION, "版本信息(F1)"},
        {krs::Game::Main, IDM_LOAD, "读取(F3)"},           {krs::Game::Main, IDM_WINDOW, "  窗口"},
        {krs::Game::Main, IDM_SOUND_SETTING, "  音频设置"},     {krs::Game::Main, IDM_FAST_TEXT, "  已读文章快速显示"},
        {krs::Game::Main, IDM_FAST_SCREEN, "  画面快速显示"},
    };
    for (const Case& c : cases) {
        krs::ScopedGame game(c.game);
        // Registered again for each case, since menu 112 has different texts depending on the
        // current game. No window is needed to load it.
        KRRegisterMenuResources();
        auto menu = ui::Menu::LoadResource(112);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->Count(), 7u);
        const ui::Menu::Item* item = menu->FindItem(c.id, ui::MenuBy::Command);
        ASSERT_NE(item, nullptr) << c.id;
        // Menu texts are held in CP936, so the expected UTF-8 text is converted before comparing.
        EXPECT_EQ(item->text, platform::FromUtf8(c.text, platform::CodePage::CP936)) << c.id;
        EXPECT_EQ(menu->FindItem(IDM_NAME_SETTING, ui::MenuBy::Command), nullptr) << "only menu 122 has it";
    }
}

// Enabled states by task and the marks by the settings.
TEST_F(MenuTest, StatesByTaskAndSettings) {
    struct Case {
        krs::Game game;
        int32_t task;
        // Whether scenario 12 counts as read. The first two rows differ only in this, and only the
        // skip item changes with it.
        bool readScenario;
        // The same task number means different things per game: 16 allows saving in the extended
        // game, while in the main game 13 does and 16 does not.
        bool save, load, skip, screenMode, settings;  // enabled
    } cases[] = {
        {krs::Game::Extended, 16, true, true, true, true, true, true},
        {krs::Game::Extended, 16, false, true, true, false, true, true},
        {krs::Game::Extended, 5, true, false, true, false, true, true},
        {krs::Game::Extended, 1, true, false, false, false, true, true},
        {krs::Game::Extended, 2, true, false, false, false, true, false},
        {krs::Game::Extended, 24, true, false, false, false, false, true},
        {krs::Game::Extended, 25, true, false, false, false, false, true},
        {krs::Game::Extended, 22, true, false, false, false, true, true},
        {krs::Game::Extended, 13, true, false, false, false, true, true},
        {krs::Game::Main, 13, true, true, true, true, true, true},
        {krs::Game::Main, 4, true, false, true, false, true, true},
        {krs::Game::Main, 5, true, false, false, false, true, true},
        {krs::Game::Main, 16, true, false, false, false, true, true},
        {krs::Game::Main, 24, true, false, false, false, true, true},  // no mini-game rule
        {krs::Game::Main, 2, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "game " << int(c.game) << " task " << c.task << " read " << c.readScenario);
        Open(c.game);
        CGameData* data = GetGameData();
        // Skipping is judged by the scenario loaded here, so the seen mark below has to be set for
        // the same number.
        data->m_nLoadedScenario = 12;
        data->m_System.m_byScenarioSeen[12] = 0;  // the system file of the case before kept it
        if (c.readScenario) data->GamSetScenarioSeen(12);
        At(c.task);
        EXPECT_EQ(!Greyed(IDM_SAVE), c.save);
        EXPECT_EQ(!Greyed(IDM_LOAD), c.load);
        EXPECT_EQ(!Greyed(IDM_SKIP), c.skip);
        // These two entries are looked up by their position in the menu, not by a command id.
        EXPECT_EQ(!Greyed(KR_MENU_POS_SCREEN, ui::MenuBy::Position), c.screenMode);
        EXPECT_EQ(!Greyed(KR_MENU_POS_SETTINGS, ui::MenuBy::Position), c.settings);
        // A state of 0 means neither greyed nor marked, which holds in each of these tasks.
        EXPECT_EQ(State(IDM_TITLE), 0u);
        EXPECT_EQ(State(IDM_VERSION), 0u);
        ui::DestroyMainWindow();
        // The same m_app is opened again on the next turn, so this flag is put back to 0 by hand.
        m_app.m_bCheckInstalled = 0;
    }

    Open(krs::Game::Extended);
    CGameData* data = GetGameData();
    struct Marks {
        uint8_t full, fastText, fastScreen;
    } marks[] = {{0, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 2, 2}};
    for (const Marks& m : marks) {
        data->m_System.m_byFullScreen = m.full;
        data->m_System.m_byFastText = m.fastText;
        data->m_System.m_byFastScreen = m.fastScreen;
        m_app.UpdateMenu();
        const ui::Menu::Item* window = m_app.m_hMenu->FindItem(IDM_WINDOW, ui::MenuBy::Command);
        const ui::Menu::Item* full = m_app.m_hMenu->FindItem(IDM_FULLSCREEN, ui::MenuBy::Command);
        // The two modes form a radio pair. Any value other than 1 puts the mark on the window
        // item.
        EXPECT_EQ(full->checked && full->radio, m.full == 1);
        EXPECT_EQ(window->checked && window->radio, m.full != 1);
        EXPECT_EQ((State(IDM_FAST_TEXT) & ui::kMenuChecked) != 0, m.fastText == 1);
        EXPECT_EQ((State(IDM_FAST_SCREEN) & ui::kMenuChecked) != 0, m.fastScreen == 1);
        for (uint32_t id : {IDM_WINDOW, IDM_FULLSCREEN, IDM_FAST_TEXT, IDM_FAST_SCREEN})
            EXPECT_EQ(m_app.m_hMenu->FindItem(id, ui::MenuBy::Command)->checkImage, m_app.m_hCheckBitmap) << id;
    }
}

// F2, F3 and F6 only while enabled; F1 always; F4 not during the mini-game; the
// function keys never reach the tree as releases, F5 and the others do.
TEST_F(MenuTest, FunctionKeys) {
    struct Case {
        int32_t task;
        uint8_t full;
        uint32_t key;
        // Command ids expected in the queue after the release; an empty list means the key posted
        // nothing.
        std::vector<uint32_t> posted;
        // Whether the release also reaches the current screen.
        bool toTree;
    };
    const std::vector<Case> cases = {
        {5, 0, ui::kVkF1, {IDM_VERSION}, false},
        {5, 0, ui::kVkF2, {}, false},
        {5, 0, ui::kVkF3, {IDM_LOAD}, false},
        {16, 0, ui::kVkF2, {IDM_SAVE}, false},
        {16, 0, ui::kVkF3, {IDM_LOAD}, false},
        {16, 0, ui::kVkF6, {IDM_SKIP}, false},
        {5, 0, ui::kVkF6, {}, false},
        {5, 0, ui::kVkF4, {IDM_FULLSCREEN}, false},
        {5, 1, ui::kVkF4, {IDM_WINDOW}, false},
        {24, 0, ui::kVkF4, {}, false},
        {25, 1, ui::kVkF4, {}, false},
        {16, 0, ui::kVkF5, {}, true},
        {16, 0, ui::kVkReturn, {}, true},
    };
    Open(krs::Game::Extended);
    CGameData* data = GetGameData();
    data->m_nLoadedScenario = 3;
    // Marking scenario 3 as read allows F6 in task 16; in task 5 it still posts nothing, so the
    // task matters as well.
    data->GamSetScenarioSeen(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "task " << c.task << " key " << c.key);
        data->m_System.m_byFullScreen = c.full;
        At(c.task);
        Send(ui::MsgKind::KeyUp, c.key, ui::kKeyPrevDown | ui::kKeyReleased);
        // The commands are only taken from the queue, never run, so F4 does not change the mode
        // for the following rows.
        EXPECT_EQ(Drain(), c.posted);
        EXPECT_EQ(m_seen.keyUps.size(), c.toTree ? 1u : 0u);
        // The count must stay as the release left it: 1 for F5 and Return, 0 for the keys the
        // application keeps.
        Send(ui::MsgKind::KeyDown, c.key);
        EXPECT_EQ(m_seen.keyUps.size(), c.toTree ? 1u : 0u) << "a press is no release";
    }

    // The main game has no mini-game rule for F4.
    ui::DestroyMainWindow();
    Open(krs::Game::Main);
    At(24);
    Send(ui::MsgKind::KeyUp, ui::kVkF4);
    EXPECT_EQ(Drain(), std::vector<uint32_t>{IDM_FULLSCREEN});
}

// What each command does.
TEST_F(MenuTest, Commands) {
    Open(krs::Game::Extended);
    CGameData* data = GetGameData();
    CGDIScreenManager* screen = GetScreenManager();

    At(16);
    m_answer = false;
    KRMenuCommand(m_app, IDM_TITLE);
    EXPECT_EQ(m_questions, std::vector<std::string>{"确定要返回标题画面吗？"});
    // This must come before the yes answer below, which leaves an event pending.
    EXPECT_EQ(m_app.m_TaskManager.m_bPending, 0) << "no: nothing posted";
    m_answer = true;
    KRMenuCommand(m_app, IDM_TITLE);
    KREVENT e = LastPosted();
    EXPECT_EQ(e.nSender, 16);
    EXPECT_EQ(e.nCode, KRE_TITLE);
    EXPECT_EQ(e.nParam1, 40002);
    At(5);
    KRMenuCommand(m_app, IDM_QUIT);
    EXPECT_EQ(m_questions.back(), "确定要退出游戏吗？");
    e = LastPosted();
    EXPECT_EQ(e.nSender, 5);
    EXPECT_EQ(e.nCode, KRE_QUIT);
    EXPECT_EQ(e.nParam1, 40003);

    At(16);
    KRMenuCommand(m_app, IDM_SAVE);
    e = LastPosted();
    EXPECT_EQ(e.nSender, 16);
    EXPECT_EQ(e.nCode, KRE_RESULT);
    EXPECT_EQ(e.nParam1, 15);
    // The load event is queued behind the save event, and LastPosted picks the newer one.
    KRMenuCommand(m_app, IDM_LOAD);
    EXPECT_EQ(LastPosted().nParam1, 14);

    KRMenuCommand(m_app, IDM_SKIP);
    // The command hands the screen an F6 release directly and so reaches it, while a real F6 key
    // is kept back and only posts the command. At cleared the record, so this is the only entry.
    EXPECT_EQ(m_seen.keyUps, std::vector<uintptr_t>{ui::kVkF6});

    for (uint32_t id : {IDM_SYSTEM_SETTING, IDM_NAME_SETTING, IDM_TEXT_SETTING, IDM_SOUND_SETTING, IDM_VERSION})
        KRMenuCommand(m_app, id);
    // The hook receives one id per command, in the order they were run.
    EXPECT_EQ(m_modal, (std::vector<uint32_t>{40009, 40010, 40011, 40012, 40015}));

    data->m_System.m_byFastText = 0;
    KRMenuCommand(m_app, IDM_FAST_TEXT);
    EXPECT_EQ(data->m_System.m_byFastText, 1);
    EXPECT_TRUE(State(IDM_FAST_TEXT) & ui::kMenuChecked) << "refreshed after the command";
    KRMenuCommand(m_app, IDM_FAST_TEXT);
    EXPECT_EQ(data->m_System.m_byFastText, 0);
    data->m_System.m_byFastScreen = 0;
    KRMenuCommand(m_app, IDM_FAST_SCREEN);
    EXPECT_EQ(data->m_System.m_byFastScreen, 1);
    // The wait flag is the reverse of the setting: fast screens on gives 0, off gives 1.
    EXPECT_EQ(screen->m_bEffectWait, 0);
    KRMenuCommand(m_app, IDM_FAST_SCREEN);
    EXPECT_EQ(screen->m_bEffectWait, 1);

    const int updates = m_app.m_nMenuUpdates;
    KRMenuCommand(m_app, 40001);
    EXPECT_EQ(m_app.m_nMenuUpdates, updates + 1) << "an id without an action still refreshes";
    // The id sits in the low word of wParam. The setting was 0 after the two toggles above, so 1
    // shows that the command ran once.
    Send(ui::MsgKind::Command, ui::MakeWParam(IDM_FAST_TEXT, 0));
    EXPECT_EQ(data->m_System.m_byFastText, 1) << "the command message's low word";

    // The main game posts its own save and load screens.
    ui::DestroyMainWindow();
    Open(krs::Game::Main);
    At(13);
    KRMenuCommand(m_app, IDM_SAVE);
    EXPECT_EQ(LastPosted().nParam1, 12);
    KRMenuCommand(m_app, IDM_LOAD);
    EXPECT_EQ(LastPosted().nParam1, 11);
}

// The screen mode changes only when it really changes; the mini-game is told.
TEST_F(MenuTest, ScreenModeCommands) {
    Open(krs::Game::Extended);
    CGameData* data = GetGameData();
    CGDIScreenManager* screen = GetScreenManager();
    At(5);
    // The window already is in this mode, so neither the setting nor the screen manager may
    // change.
    KRMenuCommand(m_app, IDM_WINDOW);
    EXPECT_EQ(data->m_System.m_byFullScreen, 0);
    EXPECT_EQ(screen->m_bFullScreen, 0);
    KRMenuCommand(m_app, IDM_FULLSCREEN);
    EXPECT_EQ(data->m_System.m_byFullScreen, 1);
    EXPECT_EQ(screen->m_bFullScreen, 1);
    EXPECT_TRUE(m_app.m_hMenu->FindItem(IDM_FULLSCREEN, ui::MenuBy::Command)->checked);
    EXPECT_TRUE(m_seen.events.empty());

    // Full screen is still on from the previous command, so the switch to a window below is a real
    // change. At also empties the event record.
    At(24);
    KRMenuCommand(m_app, IDM_WINDOW);
    EXPECT_EQ(data->m_System.m_byFullScreen, 0);
    m_app.m_TaskManager.Run();  // the mini-game's ring is delivered in its frame
    ASSERT_EQ(m_seen.events.size(), 1u);
    EXPECT_EQ(m_seen.events[0].nCode, KRE_SCREEN_MODE);
    EXPECT_EQ(m_seen.events[0].nSender, 24);
    KRMenuCommand(m_app, IDM_WINDOW);
    m_app.m_TaskManager.Run();
    EXPECT_EQ(m_seen.events.size(), 1u) << "no change, no event";
}

// Full screen: the bar comes with the top two rows and goes with the next move.
TEST_F(MenuTest, FullScreenMenuBar) {
    Open(krs::Game::Extended, 1);
    ASSERT_EQ(GetScreenManager()->m_bFullScreen, 1);
    struct Step {
        int32_t task;
        int x, y;
        bool shown;
        int created, destroyed;  // totals so far
    } steps[] = {
        {5, 100, 2, false, 0, 0},   {5, 100, 1, true, 1, 0},   {5, 100, 1, false, 1, 1},
        {5, 5, 0, true, 2, 1},      {5, 300, 200, false, 2, 2}, {24, 319, 0, false, 2, 2},
        {24, 320, 0, true, 3, 2},   {24, 400, 300, false, 3, 3}, {25, 10, 1, false, 3, 3},
    };
    int32_t task = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "task " << s.task << " at " << s.x << "," << s.y);
        // A new screen is installed only when the task changes; the bar state and the two counters
        // carry over from step to step.
        if (s.task != task) At(task = s.task);
        const size_t before = m_seen.keyUps.size();
        Send(ui::MsgKind::MouseMove, 0, ui::MakePointParam(s.x, s.y));
        EXPECT_EQ(m_app.m_bMenuBarShown != 0, s.shown);
        EXPECT_EQ(m_barCreated, s.created);
        EXPECT_EQ(m_barDestroyed, s.destroyed);
        EXPECT_EQ(m_app.m_TaskManager.m_lpTask->m_nLastX, s.x) << "the move still reaches the tree";
        EXPECT_EQ(m_seen.keyUps.size(), before);
    }

    // Leaving full screen from the bar takes the bar away with it.
    At(5);
    Send(ui::MsgKind::MouseMove, 0, ui::MakePointParam(50, 0));
    ASSERT_EQ(m_app.m_bMenuBarShown, 1);
    KRMenuCommand(m_app, IDM_WINDOW);
    EXPECT_EQ(m_app.m_bMenuBarShown, 0);
    // The same point that opened the bar in full screen must now do nothing.
    Send(ui::MsgKind::MouseMove, 0, ui::MakePointParam(50, 0));
    EXPECT_EQ(m_app.m_bMenuBarShown, 0) << "no bar in a window";
}

// Losing activation tells only the screens that play a scenario.
TEST_F(MenuTest, DeactivationTellsTheStory) {
    Open(krs::Game::Extended);
    for (int32_t task : {5, 16, 17, 18, 19, 22}) {
        At(task);
        // Gaining activation must add nothing: after both messages the record holds at most the
        // one event caused by the loss.
        Send(ui::MsgKind::ActivateApp, 1);
        Send(ui::MsgKind::ActivateApp, 0);
        // The event waits in the ring until the manager runs a frame, so the record is still empty
        // before this call.
        m_app.m_TaskManager.Run();
        if (task != 5 && task != 19) {
            ASSERT_EQ(m_seen.events.size(), 1u);
            EXPECT_EQ(m_seen.events[0].nCode, KRE_DEACTIVATE);
            EXPECT_EQ(m_seen.events[0].nSender, task);
        } else {
            EXPECT_TRUE(m_seen.events.empty());
        }
    }
}

// Without stand-ins the commands run the program's own dialogs and menu bar.
TEST_F(MenuTest, TheProgramsDialogsAndBar) {
    // Empty hooks make the commands fall back on the real dialogs, so the recorders from SetUp are
    // removed first.
    KRGetMenuDialogs() = {};
    Open(krs::Game::Extended, 1);
    At(16);
    std::string question;
    // The script has to be registered before the command, because the dialog is modal and the
    // command returns only once it has been closed. Button 1041 answers no and 1040 yes.
    ui::headless::ScriptDialog(125, [&](ui::DialogHandle dlg) {
        question = platform::ToUtf8(ui::GetItemText(dlg, 1039), platform::CodePage::CP936);
        ui::input::ClickButton(dlg, 1041);
    });
    KRMenuCommand(m_app, IDM_QUIT);
    EXPECT_EQ(question, "确定要退出游戏吗？");
    EXPECT_EQ(m_app.m_TaskManager.m_bPending, 0) << "no";
    ui::headless::ScriptDialog(125, [](ui::DialogHandle dlg) { ui::input::ClickButton(dlg, 1040); });
    KRMenuCommand(m_app, IDM_QUIT);
    EXPECT_EQ(LastPosted().nCode, KRE_QUIT) << "yes";

    bool versionShown = false;
    ui::headless::ScriptDialog(115, [&](ui::DialogHandle dlg) {
        versionShown = true;
        ui::input::CloseBox(dlg);
    });
    Send(ui::MsgKind::KeyUp, ui::kVkF1);
    // F1 only posts its command, and with no message loop the test has to carry it out itself.
    for (uint32_t id : Drain()) KRMenuCommand(m_app, id);
    EXPECT_TRUE(versionShown);

    Send(ui::MsgKind::MouseMove, 0, ui::MakePointParam(200, 0));
    ASSERT_EQ(m_app.m_bMenuBarShown, 1);
    ui::DialogHandle bar = m_app.m_MenuBar.m_hDlg;
    ASSERT_TRUE(ui::IsDialogAlive(bar));
    EXPECT_EQ(ui::GetDialogMenu(bar), m_app.m_hMenu.get());
    // Over the bar the pointer is the bar's: the game sees nothing and the bar stays.
    const ui::Rect rc = ui::GetDialogRect(bar);
    // Makes the row rc.bottom - 1 lie below rows 0 and 1, which open the bar. Staying open there
    // is then due to the pointer being over the bar.
    ASSERT_GT(rc.bottom, 2);
    const int lastY = m_app.m_TaskManager.m_lpTask->m_nLastY;
    Send(ui::MsgKind::MouseMove, 0, ui::MakePointParam(rc.left + 5, rc.bottom - 1));
    Send(ui::MsgKind::LButtonDown, ui::kMkLButton, ui::MakePointParam(rc.left + 5, rc.bottom - 1));
    EXPECT_EQ(m_app.m_bMenuBarShown, 1);
    EXPECT_EQ(m_app.m_TaskManager.m_lpTask->m_nLastY, lastY);
    // The bottom edge is exclusive, so this is the first row outside the bar. The move closes the
    // bar and is still passed on to the screen.
    Send(ui::MsgKind::MouseMove, 0, ui::MakePointParam(200, rc.bottom));
    EXPECT_EQ(m_app.m_bMenuBarShown, 0);
    EXPECT_EQ(m_app.m_TaskManager.m_lpTask->m_nLastY, rc.bottom);
    EXPECT_FALSE(ui::IsDialogAlive(bar));
}
