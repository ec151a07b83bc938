// The player as a task: start, typing, the key wait, input in each run state, skip
// mode, choices, what release does to the sound, and where a save resumes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "platform/ui/events.h"
#include "tests/scenario_player/adv_fixture.h"

namespace {

using namespace advtest;
namespace ui = platform::ui;

// Runs the player task on scripts held in memory and checks its run state, posted results, sound
// channels and saved data as frames pass and input arrives. A test fills m_book.scenarios, calls
// Start, then moves on with Step or RunUntil; key, click and wheel input mostly shows its effect
// without a frame in between. InputTest adds a table that brings the player into a state, sends
// one input and compares the outcome. Clearing the root's task releases the player and leaves its
// position in the scene data, from which a second Start with true resumes.
constexpr int32_t kStory = 100;
// Tests depend on the length of four: the typing loop counts up to 4, and the key wait cursor is
// expected four character widths along.
const std::string kShort = "ABCD";

class PlayerTest : public AdvFixture {
protected:
    // One frame of the tree (the transitions before it run out first).
    void Step() {
        Settle();
        // One millisecond is enough for text speed 0 to type on, and too little for a second
        // character at the speeds of 1000 or 10000 that some tests set. Each such frame runs at
        // most one script command, so tests count Steps as commands.
        m_clock.Advance(1);
        Frame();
    }
    // Compared with character counts only for kShort, whose characters are one byte each.
    int32_t Typed() const { return Adv()->m_MessageText.m_nOutByte; }
    // Every laid-out character handed out.
    bool PageDone() const { return Adv()->m_MessageText.m_nOutLine >= Adv()->m_MessageText.m_nLines; }
    // Has to run before the sounds are played: the music and effect tests expect their channels to
    // report playing.
    void WriteEffects() {
        WriteTone("Sound/se_one.wav", 3000);
        WriteTone("Sound/se_loop.wav", 3000);
        WriteTone("Music/track_01.wav", 2000);
        WriteTone("Music/track_02.wav", 2000);
    }
};

TEST_F(PlayerTest, StartWithoutScenarioReportsAndStopsEverything) {
    WriteEffects();
    // Music runs before the failed start, so that its silence at the end is due to the player and
    // not to a channel that never played.
    m_audio->PlayBGM(1);
    ASSERT_TRUE(m_audio->GetChannel(CAudioManager::CH_BGM).playing);
    Start(kStory);
    Frame();
    EXPECT_TRUE(PostedResult(0, 0));
    EXPECT_EQ(Adv()->m_bEnded, 1);
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_ERROR);
    // The stop is checked after the release, not after the frame that reported the error.
    m_root.SetTask(nullptr, 0);
    EXPECT_FALSE(m_audio->GetChannel(CAudioManager::CH_BGM).playing);
}

TEST_F(PlayerTest, FreshStartClearsToBlackAndFadesIn) {
    m_book.scenarios[kStory] = {Msg(kShort), Op(0)};
    // White beforehand, so that a pixel of 0 proves the start cleared the buffer; the second pixel
    // checked is the last one of 640 by 480.
    m_screen->m_BackBuffer.Fill(255, 255, 255);
    Start(kStory);
    Frame();
    EXPECT_EQ(BackPixel(10, 10), 0u);
    EXPECT_EQ(BackPixel(639, 479), 0u);
    EXPECT_EQ(m_screen->m_nEffect, 3);
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_EQ(Posted(KRE_UPDATE_MENU).size(), 1u);
    EXPECT_EQ(m_data->m_nLoadedScenario, kStory);
}

TEST_F(PlayerTest, ResumeFlagStartsWithTheRestore) {
    m_book.scenarios[kStory] = {Msg(kShort), Op(0)};
    // The second argument is the resume flag. With it the first frame ends in RS_RESTORE, where a
    // fresh start ends in RS_SCRIPT.
    Start(kStory, true);
    Frame();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_RESTORE);
}

TEST_F(PlayerTest, SpeedZeroTypesOneCharacterPerFrame) {
    m_book.scenarios[kStory] = {Msg(kShort), Op(0)};
    Start(kStory);
    Step();  // start
    Step();  // the message command and its first character
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_MESSAGE);
    EXPECT_EQ(Typed(), 1);
    // The first character came with the command itself, so three more frames complete the four.
    for (int n = 2; n <= 4; ++n) {
        Step();
        EXPECT_EQ(Typed(), n);
    }
    // The frame that types the last character still ends in RS_MESSAGE; it takes one more to enter
    // the key wait.
    Step();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_KEYWAIT);
}

TEST_F(PlayerTest, TextSpeedIsMillisecondsPerCharacterAlsoAcrossTheTickWrap) {
    // The second start lies 16 ticks before the 32-bit wrap: start + 32 becomes 16 and start + 33
    // becomes 17. Elapsed time must come from unsigned subtraction, 17 - 0xFFFFFFF0 = 33;
    // comparing the tick values directly would fail here.
    for (uint32_t start : {200000u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(start);
        Restart();
        m_book.scenarios[kStory] = {Msg(kShort), Op(0)};
        m_data->m_System.m_wTextSpeed = 33;
        // The start frame runs about a second early, so that the message command falls exactly on
        // start and the offsets 32 and 33 count from its first character.
        m_clock.SetTick(start - 1000);
        Start(kStory);
        Step();
        Settle();
        m_clock.SetTick(start);
        Frame();
        ASSERT_EQ(Typed(), 1);
        Settle();
        m_clock.SetTick(start + 32);
        Frame();
        EXPECT_EQ(Typed(), 1);
        m_clock.SetTick(start + 33);
        Frame();
        EXPECT_EQ(Typed(), 2);
    }
}

TEST_F(PlayerTest, FastTextOnReadScenarioShowsThePageAndPlaysTheVoice) {
    m_book.scenarios[kStory] = {Op(74, 0, 0, 0, {"v_hero"}), Msg(kShort), Op(0)};
    m_data->m_System.m_byFastText = 1;
    // At 1000 ms per character these short frames could type only one, so a complete page must
    // come from the fast text setting.
    m_data->m_System.m_wTextSpeed = 1000;
    // Fast text applies here because the scenario is marked as read before the start.
    m_data->GamSetScenarioSeen(kStory);
    Start(kStory);
    // Three frames: the start, the voice command, and the message, which goes straight to the key
    // wait.
    Step();
    Step();
    Step();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_KEYWAIT);
    EXPECT_TRUE(PageDone());
    EXPECT_STREQ(m_audio->GetChannel(CAudioManager::CH_VOICE).name, "v_hero");
}

TEST_F(PlayerTest, SkipShowsThePageWithoutVoiceOrKeyWait) {
    m_book.scenarios[kStory] = {Op(74, 0, 0, 0, {"v_hero"}), Msg(kShort), Op(10, 7), Op(0)};
    m_data->m_System.m_wTextSpeed = 1000;
    Start(kStory);
    Step();
    // True is key down. No key up follows, so skip mode stays on through the frames below.
    Key(true, ui::kVkControl);
    Step();
    Step();
    // The message has run but the player is already back between commands, so the next frame can
    // execute the flag command.
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_TRUE(PageDone());
    EXPECT_STREQ(m_audio->GetChannel(CAudioManager::CH_VOICE).name, "");
    // The stored name has to be empty as well as the channel, so nothing is left over from the
    // skipped line.
    EXPECT_STREQ(Adv()->m_szVoice[0], "");
    Step();
    EXPECT_TRUE(m_data->GamIsGameFlag(7));
}

// Where each run state goes on each input.
enum Input { kClick, kClickLog, kEnter, kSpace, kEsc, kRight, kWheelUp, kWheelDown, kWheelRecall };

// One row of the table: begin in state, send input, expect next. A false skipOff means that the
// skip flag is not checked, not that it must stay on.
struct InputCase {
    int32_t state;
    Input input;
    int32_t next;
    bool backlog;   // (RESULT, 4, 0) posted
    bool skipOff;   // skip mode ends
};

class InputTest : public PlayerTest, public ::testing::WithParamInterface<InputCase> {
protected:
    // The ASSERT macros return only from this helper, so the caller has to test HasFatalFailure
    // before it goes on.
    void Reach(int32_t state) {
        switch (state) {
        case CAdv::RS_MESSAGE:
            m_book.scenarios[kStory] = {Msg("ABCDEFGHIJ"), Op(0)};
            // Ten characters at 10000 ms each: the message frame types the first and the page then
            // stays unfinished for the rest of the test.
            m_data->m_System.m_wTextSpeed = 10000;
            Start(kStory);
            Step();
            Step();
            break;
        case CAdv::RS_KEYWAIT:
        case CAdv::RS_HIDDEN:
            m_book.scenarios[kStory] = {Msg(kShort), Op(10, 1), Op(0)};
            Start(kStory);
            ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
            Step();
            // The hidden state is entered through the key wait, since Esc during typing would only
            // complete the page.
            if (state == CAdv::RS_HIDDEN) Key(false, ui::kVkEscape);
            break;
        case CAdv::RS_SELECT_TEXT:
            // The choice has two entries and writes its result to variable 150. Return must first
            // end the key wait of the message before the command can run.
            m_book.scenarios[kStory] = {Msg(kShort), Op(8, 2, 150, 0, {"one", "two"}), Op(0)};
            Start(kStory);
            ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
            Key(false, ui::kVkReturn);
            ASSERT_TRUE(RunUntil(CAdv::RS_SELECT_TEXT));
            Step();
            break;
        default:  // a scroll
            // Command 52 sets a step of 10 pixels and an interval of 100000 ms, long enough to
            // keep the scroll unfinished while the input is sent. Only the scroll to the right is
            // reached here; another state would fail the check below.
            m_book.scenarios[kStory] = {Msg(kShort), Op(52, 10, 0, 100000), Op(48, kBgWide), Op(0)};
            Start(kStory);
            ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
            Key(false, ui::kVkReturn);
            ASSERT_TRUE(RunUntil(CAdv::RS_SCROLL_RIGHT));
            break;
        }
        ASSERT_EQ(Adv()->m_nRunState, state);
    }
};

TEST_P(InputTest, NextState) {
    const InputCase& c = GetParam();
    Reach(c.state);
    if (HasFatalFailure()) return;
    // Skip mode would move the state on by itself in the frame the button needs.
    if (c.input != kClickLog) Adv()->m_bSkip = 1;
    // Drops what the start and Reach posted, so that a backlog result found below belongs to this
    // input.
    ClearPosted();
    switch (c.input) {
    case kClick: Click(100, 100); break;
    case kClickLog:
        // The point lies inside the log button, which answers in the following frame; the other
        // inputs are checked without one.
        Click(610, 450);
        Step();
        break;
    case kEnter: Key(false, ui::kVkReturn); break;
    case kSpace: Key(false, ui::kVkSpace); break;
    case kEsc: Key(false, ui::kVkEscape); break;
    case kRight: Click(100, 100, true); break;
    case kWheelUp: Wheel(120); break;
    case kWheelDown: Wheel(-120); break;
    case kWheelRecall:
        // With the last sender set to 10, the same upward wheel that opens the backlog must change
        // nothing: typing stays typing and no result is posted.
        m_data->m_nLastSender = 10;
        Wheel(120);
        break;
    }
    EXPECT_EQ(Adv()->m_nRunState, c.next);
    EXPECT_EQ(PostedResult(4, 0), c.backlog);
    if (c.skipOff) {
        EXPECT_EQ(Adv()->m_bSkip, 0);
    }
    // An advance does not leave the scroll state at once. It pulls the limit down to the movements
    // already made, and the scroll finishes at its next movement, which is why the S13 rows expect
    // S13 again.
    if (c.state >= CAdv::RS_SCROLL_RIGHT && c.skipOff) {
        EXPECT_EQ(Adv()->m_nScrollLimit, Adv()->m_nScrollCount);
    }
}

constexpr int32_t S2 = CAdv::RS_MESSAGE, S3 = CAdv::RS_KEYWAIT, S4 = CAdv::RS_SELECT_TEXT, S8 = CAdv::RS_HIDDEN,
                  S1 = CAdv::RS_SCRIPT, S13 = CAdv::RS_SCROLL_RIGHT;

// Rows are grouped by starting state. While typing, Esc and the right button complete the page
// like a click; in the key wait they hide the window instead. From the hidden state the same
// inputs only bring the window back, without advancing. In each row that posts the backlog the
// player ends hidden, and from the hidden state neither the log button nor the wheel posts it
// again.
INSTANTIATE_TEST_SUITE_P(
    States, InputTest,
    ::testing::Values(
        InputCase{S2, kClick, S3, false, true}, InputCase{S2, kClickLog, S8, true, false},
        InputCase{S2, kEnter, S3, false, true}, InputCase{S2, kSpace, S3, false, true},
        InputCase{S2, kEsc, S3, false, true}, InputCase{S2, kRight, S3, false, true},
        InputCase{S2, kWheelUp, S8, true, false}, InputCase{S2, kWheelDown, S2, false, false},
        InputCase{S2, kWheelRecall, S2, false, false},
        InputCase{S3, kClick, S1, false, true}, InputCase{S3, kClickLog, S8, true, false},
        InputCase{S3, kEnter, S1, false, true}, InputCase{S3, kSpace, S1, false, true},
        InputCase{S3, kEsc, S8, false, true}, InputCase{S3, kRight, S8, false, true},
        InputCase{S3, kWheelUp, S8, true, false}, InputCase{S3, kWheelDown, S3, false, false},
        InputCase{S3, kWheelRecall, S3, false, false},
        InputCase{S8, kClick, S3, false, true}, InputCase{S8, kClickLog, S8, false, false},
        InputCase{S8, kEnter, S3, false, true}, InputCase{S8, kEsc, S3, false, true},
        InputCase{S8, kRight, S3, false, true}, InputCase{S8, kWheelUp, S8, false, false},
        InputCase{S4, kClick, S4, false, true}, InputCase{S4, kClickLog, S8, true, false},
        InputCase{S4, kEnter, S4, false, true}, InputCase{S4, kEsc, S4, false, true},
        InputCase{S4, kWheelUp, S8, true, false}, InputCase{S4, kWheelDown, S4, false, false},
        InputCase{S13, kClick, S13, false, true}, InputCase{S13, kEsc, S13, false, true},
        InputCase{S13, kRight, S13, false, true}, InputCase{S13, kWheelUp, S13, false, false}));

TEST_F(PlayerTest, LogButtonEdgesDoNotAdvance) {
    m_book.scenarios[kStory] = {Msg(kShort), Op(10, 1), Op(0)};
    Start(kStory);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    // Both corners belong to the button, which makes it 36 pixels wide and high (602 to 637, 442
    // to 477). Only the release is sent: over the button it must not count as an advance.
    for (auto [x, y] : {std::pair{602, 442}, std::pair{637, 477}}) {
        m_root.DispatchMouse(ui::MsgKind::LButtonUp, 0, ui::MakePointParam(x, y));
        EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_KEYWAIT);
    }
    // One pixel to the left of the button the same release advances the text.
    m_root.DispatchMouse(ui::MsgKind::LButtonUp, 0, ui::MakePointParam(601, 442));
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
}

TEST_F(PlayerTest, EscHidesTheWindowAndAnyAdvanceShowsItAgain) {
    m_book.scenarios[kStory] = {Op(44, kBgRed), Op(24, 1), Msg(kShort), Op(0)};
    Start(kStory);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Step();
    // A point inside the message box but away from the text, so its colour depends only on the
    // background and the shading.
    const uint32_t shaded = BackPixel(300, 460);
    EXPECT_NE(shaded, kRed);
    Key(false, ui::kVkEscape);
    Settle();
    EXPECT_EQ(BackPixel(300, 460), kRed);
    EXPECT_EQ(WindowPixel(300, 460), kRed);
    Click(100, 100);
    Settle();
    // Equality with the earlier value also rules out a box shaded twice, which would come out
    // darker.
    EXPECT_EQ(BackPixel(300, 460), shaded);
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_KEYWAIT);
}

TEST_F(PlayerTest, KeyWaitCursorSitsAtTheEndOfTheText) {
    m_book.scenarios[kStory] = {Msg(kShort), Op(0)};
    Start(kStory);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Step();
    // The cursor is a child of the player only while it waits; the Return below must empty its
    // slot at once.
    ASSERT_EQ(Adv()->m_lpChild[CAdv::kKeyWaitIndex], &Adv()->m_KeyWait);
    // Four single-byte characters of 13 pixels after x 22.
    EXPECT_EQ(Adv()->m_KeyWait.m_nX, 22 + 4 * 13);
    EXPECT_EQ(Adv()->m_KeyWait.m_nY, 372);
    EXPECT_EQ(Adv()->m_KeyWait.m_dwInterval, 150u);
    Key(false, ui::kVkReturn);
    EXPECT_EQ(Adv()->m_lpChild[CAdv::kKeyWaitIndex], nullptr);
}

TEST_F(PlayerTest, CtrlStopsOneShotEffectsAndVoicesButKeepsLoops) {
    WriteEffects();
    m_book.scenarios[kStory] = {Msg(kShort), Op(0)};
    Start(kStory);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    m_audio->PlaySE("se_one");
    m_audio->PlaySE2Loop("se_loop");
    // WriteEffects makes no voice file, so the voice is judged by the channel's name and not by
    // its playing flag.
    m_audio->PlayVoice("v_a");
    ASSERT_TRUE(m_audio->GetChannel(CAudioManager::CH_SE).playing);
    Key(true, ui::kVkControl);
    EXPECT_EQ(Adv()->m_bSkip, 1);
    EXPECT_FALSE(m_audio->GetChannel(CAudioManager::CH_SE).playing);
    // The loop runs on its own channel and has to survive, because skipping stops only the
    // one-shot channel and the voice.
    EXPECT_TRUE(m_audio->GetChannel(CAudioManager::CH_SE2).playing);
    EXPECT_STREQ(m_audio->GetChannel(CAudioManager::CH_VOICE).name, "");
    Key(false, ui::kVkControl);
    EXPECT_EQ(Adv()->m_bSkip, 0);
}

TEST_F(PlayerTest, F6SkipsOnlyReadScenariosAndDeactivationEndsIt) {
    m_book.scenarios[kStory] = {Msg(kShort), Op(0)};
    Start(kStory);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    // F6 acts on key up. The first press is ignored because the scenario is not yet marked as
    // read.
    Key(false, ui::kVkF6);
    EXPECT_EQ(Adv()->m_bSkip, 0);
    m_data->GamSetScenarioSeen(kStory);
    Key(false, ui::kVkF6);
    EXPECT_EQ(Adv()->m_bSkip, 1);
    // The event is only queued here; the frame that follows delivers it.
    Adv()->PostEvent(KREVENT{0, KRE_DEACTIVATE, 0, 0});
    Frame();
    EXPECT_EQ(Adv()->m_bSkip, 0);
}

TEST_F(PlayerTest, SkipStopsAtAChoiceAndTheClickedChoiceIsWritten) {
    m_book.scenarios[kStory] = {Msg("A"), Msg("B"), Op(8, 3, 150, 0, {"one", "two", "three"}), Msg("C"), Op(0)};
    Start(kStory);
    Step();
    Key(true, ui::kVkControl);
    ASSERT_TRUE(RunUntil(CAdv::RS_SELECT_TEXT, 50));
    // Ctrl is still down, yet reaching the choice has turned skip mode off, so the choice waits
    // for the user.
    EXPECT_EQ(Adv()->m_bSkip, 0);
    Step();
    for (int i = 0; i < 3; ++i) {
        const CButtonText& b = Adv()->m_SelectText[i];
        // Choice i sits in child slot i + 1. The rows start at y 50, 130 and 210.
        ASSERT_EQ(Adv()->m_lpChild[i + 1], &b);
        EXPECT_EQ(b.m_nX, 80);
        EXPECT_EQ(b.m_nY, 50 + 80 * i);
        EXPECT_EQ(b.m_bEnable, 1);
    }
    PumpMouse();
    // y 150 falls in the second row, between 130 and 210. The value written counts from 1, hence 2
    // below.
    Click(300, 150);
    Frame();
    Step();
    EXPECT_EQ(m_data->GamGetVariable(150), 2);
    // The button slots must be empty again before the script goes on to message C.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Adv()->m_lpChild[i], nullptr);
    EXPECT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
}

TEST_F(PlayerTest, BacklogReleaseKeepsTheMainMusicAndTheEndStopsAll) {
    WriteEffects();
    // Both passes start main music, second music and a looping effect, and differ only in how the
    // player is left. Leaving for the backlog keeps the main music; the end of the scenario stops
    // that as well.
    for (bool viaEnd : {false, true}) {
        SCOPED_TRACE(viaEnd);
        Restart();
        m_book.scenarios[kStory] = {Op(58, 1), Op(59, 2), Op(70, 0, 0, 0, {"se_loop"}), Msg(kShort), Op(0)};
        Start(kStory);
        ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
        if (viaEnd) {
            // Return ends the key wait and the next frame runs the closing command, which posts
            // result 1 with the scenario number.
            Key(false, ui::kVkReturn);
            Step();
            ASSERT_TRUE(PostedResult(1, kStory));
        } else {
            Wheel(120);
            ASSERT_TRUE(PostedResult(4, 0));
        }
        m_root.SetTask(nullptr, 0);
        EXPECT_EQ(bool(m_audio->GetChannel(CAudioManager::CH_BGM).playing), !viaEnd);
        EXPECT_FALSE(m_audio->GetChannel(CAudioManager::CH_BGM_SUB).playing);
        EXPECT_FALSE(m_audio->GetChannel(CAudioManager::CH_SE).playing);
    }
}

TEST_F(PlayerTest, ASaveBetweenCommandsResumesAfterTheCompletedOne) {
    m_book.scenarios[kStory] = {Msg("A"), Op(14, 150, 0, 5), Msg("B"), Op(0)};
    Start(kStory);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Key(false, ui::kVkReturn);
    Step();  // VarAdd ran; the player is between commands
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    ASSERT_EQ(m_data->GamGetVariable(150), 5);
    m_root.SetTask(nullptr, 0);  // what the save screen does first
    // The add was command 1, and the release stores the one after it. Had it stored 1, the resume
    // would add again and variable 150 would be 10 instead of 5.
    EXPECT_EQ(uint32_t{Scene().m_dwCommandIndex}, 2u);
    Start(kStory, true);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    EXPECT_EQ(m_data->GamGetVariable(150), 5);
    EXPECT_STREQ(Adv()->m_MessageText.m_szLine[0], "B");
}

TEST_F(PlayerTest, ASaveDuringTypingResumesWithTheWholePageAndThenGoesOn) {
    m_book.scenarios[kStory] = {Msg("ABCDEFGH"), Op(10, 3), Op(0)};
    m_data->m_System.m_wTextSpeed = 10000;
    Start(kStory);
    Step();
    Step();
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_MESSAGE);
    m_root.SetTask(nullptr, 0);
    // The message was not finished, so its own index is kept and the resume comes back to it.
    EXPECT_EQ(uint32_t{Scene().m_dwCommandIndex}, 0u);
    Start(kStory, true);
    Step();
    Step();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_KEYWAIT);
    // The speed is still 10000 ms per character, so the whole page can only come from the restore,
    // not from typing.
    EXPECT_TRUE(PageDone());
    EXPECT_EQ(m_data->m_bResume, 0);
    // One Return moves on to the flag command: the message shown by the restore is not played a
    // second time.
    Key(false, ui::kVkReturn);
    Step();
    EXPECT_TRUE(m_data->GamIsGameFlag(3));
}

TEST_F(PlayerTest, AnOpcodeAbove75CostsOneFrame) {
    m_book.scenarios[kStory] = {Op(99, 5, 5, 5, {"x"}), Op(10, 9), Op(0)};
    Start(kStory);
    Step();
    Step();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_FALSE(m_data->GamIsGameFlag(9));
    // While the player lives, the index still names the command just handled, 0 here. The move to
    // the next command shows up in the scene only after a release, as in the save test above.
    EXPECT_EQ(uint32_t{Scene().m_dwCommandIndex}, 0u);
    Step();
    EXPECT_TRUE(m_data->GamIsGameFlag(9));
}

}  // namespace
