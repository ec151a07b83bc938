/*
 * Drives the task manager through the extended edition's screen changes: a test posts a screen's
 * result, then checks which screen was made and what had been done by then. StartAt makes the
 * sender's screen current and puts marker values in the game data, Report posts the event and runs
 * the manager, and the fixture's observer and hooks keep the records that the assertions read. The
 * table takes single steps, each from a fresh StartAt, while the save-related tests chain reports
 * so that flags and the last sender carry over. The remaining tests cover other event codes,
 * startup in both games and the program's own message log.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/TaskManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/scenario/MessageLog.h"
#include "platform/files.h"
#include "tests/flow/flow_fixture.h"

using flowtest::FlowTest;
using flowtest::kUnchangedCg;
using flowtest::kUnchangedMode;
using flowtest::kUnchangedResume;
using flowtest::kUnchangedScenario;

// Every row of the extended edition's flow: what is made, and what was done first.
TEST_F(FlowTest, ExtendedEditionTable) {
    krs::ScopedGame game(krs::Game::Extended);
    constexpr int U = -1;  // unchanged / not made
    struct Case {
        // The posted event: the id of the reporting screen and its two result values. Which value
        // picks the next screen depends on the sender; in these rows 5 goes by r and 18 by p.
        int32_t sender, r, p;
        int32_t next, variant;  // next 0: nothing happens
        int32_t scenario;       // the scene's scenario number after (U: untouched)
        bool newPlay;           // GamNewPlayState ran
        int32_t resume, mode, cg;
        const char* audio;
        int logClears;
        int32_t wallpaper;      // U: none exported
    };
    // Some rows pin down arithmetic at both ends of a range. For sender 22 with r 3, p 11 exports
    // wallpaper 0 and sets scenario 1052, while p 16 exports 5 and sets 1062, which fits p - 11
    // and 1052 + 2 * (p - 11). With r 2, p 11 gives mode 1 and p 17 gives mode 7. For sender 25
    // with r 1, p 1 gives 1051 and p 7 gives 1063. Values just outside, such as p 10 for sender 22
    // or p 8 for sender 25, must change nothing.
    const Case cases[] = {
        {1, 0, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {2, 0, 0, 11, 0, U, false, U, U, U, "fade stop ", 0, U},
        {4, 7, 9, 11, 0, U, false, U, U, U, "fade stop ", 0, U},
        {5, 6, 0, 7, 0, U, false, U, U, 0, "", 0, U},
        {5, 9, 0, 9, 0, U, false, U, U, U, "", 0, U},
        {5, 10, 0, 10, 0, U, false, U, U, U, "", 0, U},
        {5, 11, 0, 11, 0, U, false, U, U, U, "", 0, U},
        {5, 12, 0, 12, 0, U, false, U, U, U, "", 0, U},
        {5, 14, 0, 14, 0, U, false, U, U, U, "", 0, U},
        {5, 16, 1, 16, 0, 100, true, 0, U, U, "", 1, U},
        {5, 16, 2, 16, 0, 450, true, 0, U, U, "", 1, U},
        {5, 16, 0, 16, 0, 1, true, 0, U, U, "", 1, U},
        {5, 16, 3, 16, 0, 1, true, 0, U, U, "", 1, U},
        {5, 20, 0, 20, 0, U, false, U, U, U, "", 0, U},
        {5, 7, 0, 0, 0, U, false, U, U, U, "", 0, U},
        {5, 15, 0, 0, 0, U, false, U, U, U, "", 0, U},
        {7, 1, 0, 8, 0, U, false, U, U, U, "", 0, U},
        {7, 2, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {8, 0, 0, 7, 0, U, false, U, U, U, "", 0, U},  // category and page kept
        {9, 3, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {10, 0, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {10, 812, 0, 17, 0, 812, true, 0, U, U, "", 1, U},
        {11, 1100, 0, 2, 0, U, false, U, U, U, "", 0, U},
        {11, 0, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {11, 905, 0, 18, 0, 905, true, 0, U, U, "", 1, U},
        {12, 1, 0, 13, 0, U, false, U, U, U, "", 0, U},
        {12, 0, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {13, 0, 0, 12, 0, U, false, U, U, U, "", 0, U},
        {14, 16, 1, 16, 0, U, false, 1, U, U, "", 1, U},  // a loaded slot: no new play
        {14, 5, 1, 16, 0, U, false, 1, U, U, "", 1, U},   // p = 1 wins over the result
        {14, 5, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {14, 16, 0, 16, 0, U, false, 1, U, U, "", 0, U},
        {14, 3, 0, 0, 0, U, false, U, U, U, "", 0, U},
        {15, 16, 0, 16, 0, U, false, 1, U, U, "", 0, U},
        {15, 5, 0, 0, 0, U, false, U, U, U, "", 0, U},
        {16, 1, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {16, 3, 1, 1, 0, U, false, U, U, U, "", 0, U},
        {16, 3, 2, 1, 0, U, false, U, U, U, "", 0, U},
        {16, 3, 3, 3, KREND_SZ_TRUE, U, false, U, U, U, "", 0, U},
        {16, 3, 4, 3, KREND_SZ_GOOD, U, false, U, U, U, "", 0, U},
        {16, 3, 5, 3, KREND_FT, U, false, U, U, U, "", 0, U},
        {16, 3, 6, 0, 0, U, false, U, U, U, "", 0, U},
        {16, 4, 0, 19, 0, U, false, U, U, U, "", 0, U},
        {16, 5, 0, 14, 0, U, false, U, U, U, "", 0, U},
        {16, 14, 0, 14, 0, U, false, U, U, U, "", 0, U},
        {16, 6, 0, 15, 0, U, false, U, U, U, "", 0, U},
        {16, 15, 0, 15, 0, U, false, U, U, U, "", 0, U},
        {16, 2, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {17, 0, 0, 10, 0, U, false, U, U, U, "fade stop ", 0, U},
        {18, 0, 870, 4, KREND_YUZ1, U, false, U, U, U, "", 0, U},
        {18, 0, 880, 4, KREND_YUZ2, U, false, U, U, U, "", 0, U},
        {18, 0, 890, 4, KREND_YUZ3, U, false, U, U, U, "", 0, U},
        {18, 0, 900, 4, KREND_YUZ4, U, false, U, U, U, "", 0, U},
        {18, 0, 910, 4, KREND_MID1, U, false, U, U, U, "", 0, U},
        {18, 0, 920, 4, KREND_MID2, U, false, U, U, U, "", 0, U},
        {18, 0, 930, 4, KREND_MID3, U, false, U, U, U, "", 0, U},
        {18, 0, 940, 4, KREND_MID4, U, false, U, U, U, "", 0, U},
        {18, 0, 950, 4, KREND_SUZ1, U, false, U, U, U, "", 0, U},
        {18, 0, 960, 4, KREND_HAG1, U, false, U, U, U, "", 0, U},
        {18, 0, 970, 4, KREND_HAG2, U, false, U, U, U, "", 0, U},
        {18, 0, 980, 4, KREND_FUT1, U, false, U, U, U, "", 0, U},
        {18, 0, 990, 4, KREND_SZ_TRUE, U, false, U, U, U, "", 0, U},
        {18, 0, 1000, 4, KREND_SZ_GOOD, U, false, U, U, U, "", 0, U},
        {18, 0, 1030, 4, KREND_FT, U, false, U, U, U, "", 0, U},
        {18, 0, 1010, 11, 0, U, false, U, U, U, "", 0, U},
        {18, 0, 1020, 11, 0, U, false, U, U, U, "", 0, U},
        {18, 0, 770, 11, 0, U, false, U, U, U, "", 0, U},
        {19, 0, 0, 16, 0, U, false, 1, U, U, "", 0, U},
        {20, 5, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {20, 22, 0, 22, 0, 1040, true, 0, U, U, "", 1, U},
        {20, 23, 0, 23, 0, U, false, U, U, U, "", 0, U},
        {20, 24, 0, 24, 0, U, false, U, 8, U, "", 0, U},
        {20, 1, 0, 0, 0, U, false, U, U, U, "", 0, U},
        {21, 0, 0, 22, 0, 1042, true, 0, U, U, "", 1, U},
        {22, 1, 0, 20, 0, U, false, U, U, U, "", 0, U},
        {22, 2, 11, 25, 0, U, false, U, 1, U, "", 0, U},
        {22, 2, 17, 25, 0, U, false, U, 7, U, "", 0, U},
        {22, 2, 19, 25, 0, U, false, U, U, U, "", 0, U},  // the mode is kept
        {22, 2, 20, 20, 0, U, false, U, U, U, "", 0, U},
        {22, 2, 18, 0, 0, U, false, U, U, U, "", 0, U},
        {22, 2, 10, 0, 0, U, false, U, U, U, "", 0, U},
        {22, 3, 11, 22, 0, 1052, true, 0, U, U, "", 1, 0},
        {22, 3, 16, 22, 0, 1062, true, 0, U, U, "", 1, 5},
        {22, 3, 17, 21, KREND_NJ, U, false, U, U, U, "", 0, 6},
        {22, 3, 18, 20, 0, U, false, U, U, U, "", 0, 7},
        {22, 3, 19, 0, 0, U, false, U, U, U, "", 0, U},
        {22, 3, 10, 0, 0, U, false, U, U, U, "", 0, U},
        {22, 4, 0, 20, 0, U, false, U, U, U, "", 0, U},
        {23, 0, 0, 20, 0, U, false, U, U, U, "", 0, U},
        {24, 1, 3, 20, 0, U, false, U, U, U, "", 0, U},
        {25, 1, 1, 22, 0, 1051, true, 0, U, U, "", 1, U},
        {25, 1, 7, 22, 0, 1063, true, 0, U, U, "", 1, U},
        {25, 1, 8, 0, 0, U, false, U, U, U, "", 0, U},
        {25, 1, 0, 0, 0, U, false, U, U, U, "", 0, U},
        {25, 0, 0, 22, 0, 1043, true, 0, U, U, "", 1, U},
        {25, 2, 4, 22, 0, 1043, true, 0, U, U, "", 1, U},
        {6, 1, 1, 5, 0, U, false, U, U, U, "", 0, U},
        {0, 1, 1, 5, 0, U, false, U, U, U, "", 0, U},
        {-3, 0, 0, 5, 0, U, false, U, U, U, "", 0, U},
        {26, 0, 0, 5, 0, U, false, U, U, U, "", 0, U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sender " << c.sender << " r " << c.r << " p " << c.p);
        // StartAt empties the records after it has set up the sender's screen, so the logo that
        // Create starts on is not counted as a screen made by this row.
        StartAt(c.sender);
        Report(c.sender, c.r, c.p);
        // Checked for the rows where nothing happens too: the sender is stored whether or not the
        // flow knows the result.
        EXPECT_EQ(m_data->m_nLastSender, c.sender);
        if (c.next == 0) {
            EXPECT_TRUE(m_made.empty());
            EXPECT_EQ(m_manager.m_nIndex, c.sender) << "the screen keeps running";
        } else {
            // An assertion that stops the test, because m_made[0] is read next. Requiring exactly
            // one entry also catches a flow that makes an extra screen on the way.
            ASSERT_EQ(m_made.size(), 1u);
            EXPECT_EQ(m_made[0].id, c.next);
            EXPECT_EQ(m_made[0].variant, c.variant);
            EXPECT_EQ(m_manager.m_nIndex, c.next);
            ASSERT_NE(m_manager.m_lpTask, nullptr);
            EXPECT_EQ(m_manager.m_lpTask->m_nIndex, c.next);
            // Seen by the new screen as it was made.
            EXPECT_EQ(m_made[0].scenario, c.scenario == U ? kUnchangedScenario : c.scenario);
            EXPECT_EQ(m_made[0].resume, c.resume == U ? kUnchangedResume : c.resume);
            EXPECT_EQ(m_made[0].mode, c.mode == U ? kUnchangedMode : c.mode);
            // The one cg column stands for both category and page, since StartAt gives them the
            // same marker. Only the row from 5 to 7 expects them reset; the return from 8 to 7
            // must keep them.
            EXPECT_EQ(m_made[0].category, c.cg == U ? kUnchangedCg : c.cg);
            EXPECT_EQ(m_made[0].page, c.cg == U ? kUnchangedCg : c.cg);
        }
        // Tells a new story from a resumed one: the row {14, 16, 1} clears the log just as a new
        // play does, but must leave the marked flag 42 alone.
        EXPECT_EQ(NewPlayStarted(), c.newPlay);
        EXPECT_EQ(m_audio, c.audio);
        EXPECT_EQ(m_logClears, c.logClears);
        // Wallpaper 0 is a real export, made by the row {22, 3, 11}, so "none" has to be U and not
        // 0.
        if (c.wallpaper == U) {
            EXPECT_TRUE(m_wallpapers.empty());
        } else {
            EXPECT_EQ(m_wallpapers, std::vector<int32_t>{c.wallpaper});
        }
        m_manager.Exit();
    }
}

// The ending reached in the story is the one way the play flags persist.
TEST_F(FlowTest, StoryEndingMergesSavesAndTheNextPlayStartsWithTheFlags) {
    krs::ScopedGame game(krs::Game::Extended);
    const char* systemFile = "Save2\\Selv_fun.sav";
    StartAt(KRT_TITLE);
    Report(KRT_TITLE, 16, 0);
    ASSERT_EQ(m_manager.m_nIndex, KRT_STORY);
    // Both flags are set in this first play, but only 42 is set again in the second. That makes 43
    // the witness that an abandoned play leaves nothing behind.
    m_data->GamSetGameFlag(42);
    m_data->GamSetGameFlag(43);

    // An ending numbered 1 goes to the logo at once and merges nothing.
    Report(KRT_STORY, 3, 1);
    ASSERT_EQ(m_manager.m_nIndex, KRT_LOGO);
    EXPECT_EQ(m_data->GamIsPersistentFlag(42), 0);

    // Back through the logo to the title for a second play, whose new play state is built from the
    // persistent flags and so drops what the first play had set.
    Report(KRT_LOGO, 0, 0);
    Report(KRT_TITLE, 16, 0);
    m_data->GamSetGameFlag(42);
    Report(KRT_STORY, 3, 4);
    ASSERT_EQ(m_manager.m_nIndex, KRT_STORY_ENDING);
    EXPECT_EQ(m_data->GamIsPersistentFlag(42), 0) << "not before the ending has played";
    // Removed first, so that finding the file afterwards proves this ending wrote it, and not some
    // earlier step.
    platform::fs::RemoveFile(systemFile);
    // The table has no row for the story ending as sender; its step to the logo, with the merge,
    // is covered here.
    Report(KRT_STORY_ENDING, 0, 0);
    EXPECT_EQ(m_manager.m_nIndex, KRT_LOGO);
    EXPECT_EQ(m_data->GamIsPersistentFlag(42), 1);
    EXPECT_EQ(m_data->GamIsPersistentFlag(43), 0) << "the earlier play's flag was lost with it";
    EXPECT_TRUE(platform::fs::FileExists(systemFile)) << "written right after the merge";

    Report(KRT_LOGO, 0, 0);
    Report(KRT_TITLE, 16, 0);
    EXPECT_EQ(m_data->GamIsGameFlag(42), 1) << "a new play starts with the merged flags";
}

// The load and save screens go back to whoever opened them (the sender stored last).
TEST_F(FlowTest, LoadAndSaveScreensReturnToTheirOpener) {
    krs::ScopedGame game(krs::Game::Extended);
    StartAt(KRT_TITLE);
    Report(KRT_TITLE, 14, 0);
    ASSERT_EQ(m_manager.m_nIndex, KRT_LOAD);
    // The argument is read before Report posts anything, so it still names the opener. Here that
    // is the title, which makes this the table's row {14, 5, 0}.
    Report(KRT_LOAD, m_data->m_nLastSender, 0);
    EXPECT_EQ(m_manager.m_nIndex, KRT_TITLE);

    Report(KRT_TITLE, 16, 0);
    // A marker in the running play: a new play state on the way back from the save screen would
    // lose it.
    m_data->GamSetGameFlag(300);
    // The menu's save posts with the story as sender.
    m_manager.SendEvent(KRE_RESULT, KRT_SAVE, 0);
    // SendEvent was given no sender and only queues the event; the manager handles it in this Run,
    // with the current screen, the story, as its sender.
    m_manager.Run();
    ASSERT_EQ(m_manager.m_nIndex, KRT_SAVE);
    EXPECT_EQ(m_data->m_nLastSender, KRT_STORY);
    Report(KRT_SAVE, m_data->m_nLastSender, 0);
    EXPECT_EQ(m_manager.m_nIndex, KRT_STORY);
    // The new game had set this to 0, so the 1 comes from the return out of the save screen.
    EXPECT_EQ(m_data->m_bResume, 1);
    EXPECT_EQ(m_data->GamIsGameFlag(300), 1) << "the play state was not reset";
}

// The other codes, and a screen that is not part of the build.
TEST_F(FlowTest, OtherCodesAndMissingScreens) {
    krs::ScopedGame game(krs::Game::Extended);
    StartAt(KRT_TITLE);
    m_manager.PostEvent(KREVENT{KRT_TITLE, KRE_UPDATE_MENU, 0, 0});
    // Cleared between posting and running, because Create already leaves it at 1; only the
    // handling of the event can set it again.
    m_manager.m_bTaskChanged = 0;
    m_manager.Run();
    EXPECT_EQ(m_manager.m_bTaskChanged, 1);

    StartAt(KRT_STORY);
    m_manager.PostEvent(KREVENT{KRT_STORY, KRE_TITLE, 40002, 0});
    m_manager.Run();
    EXPECT_EQ(m_manager.m_nIndex, KRT_TITLE);
    // The title code stops the audio without the fade, unlike the rows that expect "fade stop ".
    // The story's own result 2 also leads to the title, but touches no audio.
    EXPECT_EQ(m_audio, "stop ");

    StartAt(KRT_TITLE);
    m_manager.PostEvent(KREVENT{KRT_TITLE, 99, 0, 0});
    m_manager.Run();
    EXPECT_EQ(m_manager.m_nIndex, KRT_TITLE);
    EXPECT_TRUE(m_made.empty());

    // Quitting from the title: no question asked here, audio stopped, window gone.
    m_manager.PostEvent(KREVENT{KRT_TITLE, KRE_QUIT, 0, 0});
    m_manager.Run();
    // The last StartAt emptied the record and the unknown code added nothing, so this "stop "
    // belongs to the quit.
    EXPECT_EQ(m_audio, "stop ");
    // StartAt does not reset this counter, so 1 also shows that no earlier step of this test
    // closed the window.
    EXPECT_EQ(m_destroyed, 1);

    // No story player yet: the new game changes nothing, not even the play state.
    GetTaskFactory().Unregister(krs::Game::Extended, KRT_STORY);
    StartAt(KRT_TITLE);
    // With the story registered, this same report would set scenario 100, start a new play and
    // clear the log once, as the table's row {5, 16, 1} shows.
    Report(KRT_TITLE, 16, 1);
    EXPECT_EQ(m_manager.m_nIndex, KRT_TITLE);
    ASSERT_NE(m_manager.m_lpTask, nullptr);
    EXPECT_FALSE(NewPlayStarted());
    EXPECT_EQ(m_data->m_Play.m_Scene.m_wScenarioNo, kUnchangedScenario);
    EXPECT_EQ(m_logClears, 0);
    // The sender is stored even though the change of screen fails.
    EXPECT_EQ(m_data->m_nLastSender, KRT_TITLE);
}

// The manager starts on the logo, in both games; the title code reaches each game's title.
TEST_F(FlowTest, StartOnTheLogoAndTheTitleCode) {
    {
        krs::ScopedGame game(krs::Game::Extended);
        // A leftover value, so that the 0 below can only come from Create.
        m_data->m_nLastSender = 9;
        m_manager.Create(640, 480, 0);
        EXPECT_EQ(m_data->m_nLastSender, 0);
        EXPECT_EQ(m_manager.m_nIndex, KRT_LOGO);
        EXPECT_EQ(m_manager.m_bTaskChanged, 1);
        m_manager.Exit();
    }
    krs::ScopedGame game(krs::Game::Main);
    // SetUp registers screens for the extended edition alone, so the main game's fifteen are added
    // here before Create needs its logo.
    RegisterAll(krs::Game::Main, 15);
    m_manager.Create(640, 480, 0);
    EXPECT_EQ(m_manager.m_nIndex, 1);
    m_audio.clear();
    m_manager.PostEvent(KREVENT{1, KRE_TITLE, 0, 0});
    m_manager.Run();
    // The same event code leads to a different id in each game: the title is 4 here and 5 in the
    // extended edition.
    EXPECT_EQ(m_manager.m_nIndex, 4);
    EXPECT_EQ(m_audio, "stop ");
}

// Without a test hook the flow empties the program's own message log: on a story
// start, on a loaded slot and on the mini-game's story part; a plain return keeps it.
TEST_F(FlowTest, ClearsTheRealMessageLog) {
    krs::ScopedGame game(krs::Game::Extended);
    m_manager.m_Hooks.clearMessageLog = nullptr;
    CMessageLog* log = GetMessageLog();
    // This log belongs to the program and outlives the fixture, which is why each row empties it
    // again at its end.
    log->Create(5, 10, 56, 20, 20, 22);
    struct Case {
        int32_t sender, r, p;
        bool cleared;
    };
    // The two rows from sender 14 differ only in p, so it is p that decides between clearing the
    // log and keeping it.
    const Case cases[] = {{5, 16, 1, true}, {14, 16, 1, true}, {21, 0, 0, true}, {14, 16, 0, false}};
    for (const Case& c : cases) {
        StartAt(c.sender);
        // The text goes in after StartAt, so that only the reported result can account for an
        // empty log.
        log->AddText("line");
        log->AddText("\xA1\xB8open");  // leaves the bracket flag set
        Report(c.sender, c.r, c.p);
        SCOPED_TRACE(c.sender);
        // Comparing two truth values tests both directions: where cleared is false, the lines, the
        // bracket flag and the text must all still be there.
        EXPECT_EQ(log->m_nLineNo == 0, c.cleared);
        EXPECT_EQ(log->m_bBracket == 0, c.cleared);
        EXPECT_EQ(log->GetLine(0)[0] == 0, c.cleared);
        // Needed after the row that keeps its log, or its lines and bracket flag would stay in the
        // shared log for whatever runs next.
        log->Clear();
        m_manager.Exit();
    }
    EXPECT_EQ(m_manager.m_lpMessageLog, log) << "every task holds the program's log";
}
