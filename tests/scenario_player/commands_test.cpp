// The command set: the rules each command applies to flags, variables and the scene,
// the order End takes its successors in, the choices with their counts and strings,
// and what skip mode changes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/MessageLog.h"
#include "platform/ui/events.h"
#include "tests/scenario_player/adv_fixture.h"

namespace {

using namespace advtest;
namespace ui = platform::ui;

// Also the number End reports when a scenario names no successor.
constexpr int32_t kStory = 100;

// Play stores the script before starting the player, spends one step on the start itself and then
// n more. The cases count one command per step, so n decides whether the closing End is reached.
class CommandTest : public AdvFixture {
protected:
    // Starts scenario 100 and runs n frames of the tree after the start.
    void Play(std::vector<ADVRECORD> records, int n) {
        m_book.scenarios[kStory] = std::move(records);
        Start(kStory);
        Step();
        for (int i = 0; i < n; ++i) Step();
    }
    // Lets a running transition finish first, so that the frame at the end is free to run the next
    // command.
    void Step() {
        Settle();
        m_clock.Advance(1);
        Frame();
    }
};

TEST(CommandRules, ComparisonBytes) {
    struct Case {
        int8_t cmp;
        bool lt, eq, gt;  // variable below, equal to, above the value
    };
    // The bytes 1 to 6 mean equal, not equal, at most, at least, below and above. Other values,
    // including 0, 7 and -1, make the condition false whatever the operands are.
    const Case cases[] = {{0, false, false, false}, {1, false, true, false}, {2, true, false, true},
                          {3, true, true, false},   {4, false, true, true},  {5, true, false, false},
                          {6, false, false, true},  {7, false, false, false}, {-1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cmp));
        EXPECT_EQ(CAdv::Compare(c.cmp, -3, -2), c.lt);
        EXPECT_EQ(CAdv::Compare(c.cmp, -2, -2), c.eq);
        // An unsigned comparison would fail here, since -2 would then be far above 7.
        EXPECT_EQ(CAdv::Compare(c.cmp, 7, -2), c.gt);
    }
}

TEST(CommandRules, ArithmeticWrapsAndNeverTraps) {
    struct Case {
        int op;
        int32_t v, w, result;
    };
    // The operations are set, add, subtract, multiply and divide, for 13 to 17. Results wrap at 32
    // bits, so 0x10000 times itself gives 0. Division cuts toward zero (-7 / 2 is -3), a zero
    // divisor leaves the variable alone, and INT32_MIN / -1, which overflows in plain C++, has to
    // give INT32_MIN.
    const Case cases[] = {
        {13, 5, -9, -9},
        {14, INT32_MAX, 1, INT32_MIN},
        {15, INT32_MIN, 1, INT32_MAX},
        {16, 0x10000, 0x10000, 0},
        {16, -3, 7, -21},
        {17, 7, 2, 3},
        {17, -7, 2, -3},
        {17, 42, 0, 42},
        {17, INT32_MIN, -1, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(CAdv::Arith(c.op, c.v, c.w), c.result);
    }
}

TEST(CommandRules, RandomRangeIncludesTheTop) {
    // The draw is multiplied by the limit and cut to a whole number, so the limit itself comes out
    // only for a draw of exactly 1.0; 0.999999 * 5 is still 4.
    EXPECT_EQ(CAdv::RandomBelow(1.0, 5), 5u);
    EXPECT_EQ(CAdv::RandomBelow(0.999999, 5), 4u);
    EXPECT_EQ(CAdv::RandomBelow(0.5, 5), 2u);
    EXPECT_EQ(CAdv::RandomBelow(0.0, 5), 0u);
    EXPECT_EQ(CAdv::RandomBelow(1.0, 0xFFFFFFFFu), 0xFFFFFFFFu);
    // Needs double precision: the product is 3221225471.25, which cuts to 0xBFFFFFFF, while a
    // float would round the limit up and give 0xC0000000.
    EXPECT_EQ(CAdv::RandomBelow(0.75, 0xFFFFFFFFu), 0xBFFFFFFFu);
}

// One command after a prepared state, and what it leaves.
struct CommandCase {
    const char* name;
    std::vector<ADVRECORD> records;  // the scenario; the last record is End
    // Steps after the start step. Where it is smaller than the number of commands run plus End,
    // the check sees the state before End changes it.
    int frames;
    std::function<void(CGameData&, CAdv&)> check;
};

class CommandTable : public CommandTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTable, Effect) {
    const CommandCase& c = GetParam();
    // Starting values the variable cases rely on: 120 holds 40 and 121 holds 2. VarArithmetic then
    // goes 40 + 2 = 42, * 3 = 126, - 2 = 124, stays 124 on the division by 0, and ends at 124 / 2
    // = 62.
    m_data->GamSetVariable(120, 40);
    m_data->GamSetVariable(121, 2);
    Play(c.records, c.frames);
    c.check(*m_data, *Adv());
}

// 18 two-byte characters: 36 bytes.
const std::string kLongTitle = [] {
    std::string s;
    for (int i = 0; i < 18; ++i) s += "\xB0\xA1";
    return s;
}();

// The text cases check that a cut never splits a two-byte character. With one single byte in
// front, the title keeps 1 + 17 * 2 = 35 bytes; without it, a 35-byte cut would halve the last
// pair, so 34 remain. The name is cut in the same way to 1 + 7 * 2 = 15.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTable,
    ::testing::Values(
        CommandCase{"SetTitleCutOnACharacter", {Op(1, 0, 0, 0, {"x" + kLongTitle}), Op(0)}, 1,
                    [](CGameData& d, CAdv&) { EXPECT_EQ(std::strlen(d.m_Play.m_Scene.m_szTitle), 35u); }},
        CommandCase{"SetTitleEven", {Op(1, 0, 0, 0, {kLongTitle}), Op(0)}, 1,
                    [](CGameData& d, CAdv&) { EXPECT_EQ(std::strlen(d.m_Play.m_Scene.m_szTitle), 34u); }},
        CommandCase{"ChainClearsNextAndEnding", {Op(4, 7), Op(5, 9), Op(2, 3), Op(0)}, 3,
                    [](CGameData& d, CAdv&) {
                        // Commands 4 and 5 had stored 7 and 9; the chain command that follows must
                        // wipe both, leaving a single successor.
                        const SCENEBLOCK& s = d.m_Play.m_Scene;
                        EXPECT_EQ(int{s.m_wChainScenario}, 3);
                        EXPECT_EQ(int{s.m_wNextScenario}, 0);
                        EXPECT_EQ(int{s.m_wEndingNo}, 0);
                    }},
        CommandCase{"ClearNextKeepsTheEnding", {Op(2, 3), Op(5, 9), Op(3), Op(0)}, 3,
                    [](CGameData& d, CAdv&) {
                        const SCENEBLOCK& s = d.m_Play.m_Scene;
                        EXPECT_EQ(int{s.m_wChainScenario}, 0);
                        EXPECT_EQ(int{s.m_wEndingNo}, 9);
                    }},
        CommandCase{"IfFlagUnsetJumps", {Jump(Op(6, 33), 2), Op(10, 1), Op(10, 2), Op(0)}, 3,
                    [](CGameData& d, CAdv&) {
                        // Flag 33 was not set, so command 6 jumps to record 2 and the one setting
                        // flag 1 is passed over.
                        EXPECT_FALSE(d.GamIsGameFlag(1));
                        EXPECT_TRUE(d.GamIsGameFlag(2));
                    }},
        CommandCase{"IfFlagSetGoesOn", {Op(10, 33), Jump(Op(6, 33), 3), Op(10, 1), Op(0)}, 3,
                    [](CGameData& d, CAdv&) { EXPECT_TRUE(d.GamIsGameFlag(1)); }},
        CommandCase{"IfVarAgainstVariable", {Jump([] { auto r = Op(7, 120, 1, 121); r.chCompare = 6; return r; }(), 2),
                                             Op(10, 1), Op(0)},
                    2, [](CGameData& d, CAdv&) { EXPECT_TRUE(d.GamIsGameFlag(1)); }},
        CommandCase{"IfVarFalseJumps", {Jump([] { auto r = Op(7, 120, 2, 40); r.chCompare = 2; return r; }(), 2),
                                        Op(10, 1), Op(0)},
                    2, [](CGameData& d, CAdv&) { EXPECT_FALSE(d.GamIsGameFlag(1)); }},
        CommandCase{"FlagOnOff", {Op(10, 250), Op(10, 251), Op(11, 250), Op(0)}, 3,
                    [](CGameData& d, CAdv&) {
                        EXPECT_FALSE(d.GamIsGameFlag(250));
                        EXPECT_TRUE(d.GamIsGameFlag(251));
                    }},
        CommandCase{"VarSetCopiesWithB1", {Op(13, 130, 1, 120), Op(13, 131, 2, 0xFFFFFFFF), Op(0)}, 2,
                    [](CGameData& d, CAdv&) {
                        // With b at 1, c names a variable, so 130 receives the 40 held by 120.
                        // With b at 2, c is the value itself, and 0xFFFFFFFF reads back as -1.
                        EXPECT_EQ(d.GamGetVariable(130), 40);
                        EXPECT_EQ(d.GamGetVariable(131), -1);
                    }},
        CommandCase{"VarArithmetic", {Op(14, 120, 1, 121), Op(16, 120, 0, 3), Op(15, 120, 0, 2), Op(17, 120, 0, 0),
                                      Op(17, 120, 1, 121), Op(0)},
                    5, [](CGameData& d, CAdv&) { EXPECT_EQ(d.GamGetVariable(120), (42 * 3 - 2) / 2); }},
        CommandCase{"VarRandomStaysInRange", {Op(18, 120, 1, 5), Op(0)}, 1,
                    [](CGameData& d, CAdv&) {
                        // The draw differs from run to run, so only the bounds are checked, and
                        // the top value 5 is allowed.
                        EXPECT_GE(d.GamGetVariable(120), 0);
                        EXPECT_LE(d.GamGetVariable(120), 5);
                    }},
        CommandCase{"SetNameCutOnACharacter", {Op(21, 0, 0, 0, {"n" + kLongTitle}), Op(0)}, 1,
                    [](CGameData&, CAdv& a) { EXPECT_EQ(std::strlen(a.m_szName), 15u); }},
        CommandCase{"SetTextAreaUnpacks", {Op(22, (40 << 8) | 2, (24 << 8) | 28, (30u << 16) | 300), Op(0)}, 1,
                    [](CGameData&, CAdv& a) {
                        // Each argument packs two numbers: a holds columns and rows in its high
                        // and low byte, b holds size and pitch likewise, and c holds x and y in
                        // its high and low 16 bits.
                        const KRTEXTFRAME f = a.m_MessageText.GetFrame();
                        EXPECT_EQ(f.nX, 30);
                        EXPECT_EQ(f.nY, 300);
                        EXPECT_EQ(f.nColumns, 40);
                        EXPECT_EQ(f.nRows, 2);
                        EXPECT_EQ(f.nSize, 24);
                        EXPECT_EQ(f.nPitch, 28);
                        EXPECT_EQ(a.m_bFrameChanged, 1);
                    }},
        CommandCase{"SetTextColorJoinsHalves", {Op(23, 0x3456, 0x0012, 0x00ABCDEF), Op(0)}, 1,
                    [](CGameData&, CAdv& a) {
                        // The text colour comes in two halves, the low 16 bits in a and the rest
                        // in b: 0x0012 and 0x3456 join to 0x123456. The shadow colour fits in c
                        // whole.
                        EXPECT_EQ(a.m_MessageText.m_crText, 0x00123456u);
                        EXPECT_EQ(a.m_MessageText.m_crShadow, 0x00ABCDEFu);
                    }},
        CommandCase{"SetScroll", {Op(52, 7, 0, 55), Op(0)}, 1,
                    [](CGameData& d, CAdv&) {
                        EXPECT_EQ(uint32_t{d.m_Play.m_Scene.m_nScrollStep}, 7u);
                        EXPECT_EQ(uint32_t{d.m_Play.m_Scene.m_nScrollDelay}, 55u);
                    }},
        CommandCase{"MusicTracksInTheScene", {Op(58, 3), Op(61, 4), Op(59, 300), Op(62), Op(0)}, 4,
                    [](CGameData& d, CAdv&) {
                        // Cut to one byte, track 300 would turn into 44, so a wrongly stored
                        // number would not match the values expected here.
                        EXPECT_EQ(d.m_Play.m_Scene.m_byBgm, 0);
                        EXPECT_EQ(d.m_Play.m_Scene.m_bySubBgm, 4) << "a track above 255 is ignored";
                    }},
        CommandCase{"LoopNamesInTheScene",
                    {Op(70, 0, 0, 0, {"se_rain_and_a_very_long_name"}), Op(71, 0, 0, 0, {"se_b"}), Op(73), Op(0)}, 3,
                    [](CGameData& d, CAdv&) {
                        // The loop name is cut to 23 characters. Command 73 empties the second
                        // loop's name and must leave the first one standing.
                        EXPECT_STREQ(d.m_Play.m_Scene.m_szSeLoop, "se_rain_and_a_very_long");
                        EXPECT_STREQ(d.m_Play.m_Scene.m_szSe2Loop, "");
                    }},
        CommandCase{"VoicesWaitForTheMessage", {Op(74, 0, 0, 0, {"v_a"}), Op(75, 0, 0, 0, {"v_b"}), Op(0)}, 2,
                    [](CGameData&, CAdv& a) {
                        // No message follows in this script, so both names must still be waiting,
                        // each in its own slot.
                        EXPECT_STREQ(a.m_szVoice[0], "v_a");
                        EXPECT_STREQ(a.m_szVoice[1], "v_b");
                    }},
        CommandCase{"ObsoleteCommandsDoNothing", {Op(56), Op(57), Op(10, 4), Op(0)}, 3,
                    [](CGameData& d, CAdv&) { EXPECT_TRUE(d.GamIsGameFlag(4)); }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// What End reports, by what the scene holds.
struct EndCase {
    const char* name;
    std::vector<ADVRECORD> setters;
    // Result 1 comes with the scenario's own number, 2 with the next scenario and 3 with the event
    // number.
    int32_t result, param;
    uint16_t nextAfter;
    uint32_t endingBits;
};

class EndTable : public CommandTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTable, Reports) {
    const EndCase& c = GetParam();
    // AdvFixture::SetUp does not reset these bits, so they are cleared here to compare the whole
    // word afterwards.
    m_data->m_System.m_dwEndingBits = 0;
    std::vector<ADVRECORD> records = c.setters;
    records.push_back(Op(0));
    // The size already includes the End just added, so the last step is the one that runs it.
    Play(records, int(records.size()));
    EXPECT_TRUE(PostedResult(c.result, c.param));
    EXPECT_EQ(Adv()->m_bEnded, 1);
    EXPECT_EQ(int{Scene().m_wNextScenario}, c.nextAfter);
    EXPECT_EQ(m_data->m_System.m_dwEndingBits, c.endingBits);
    EXPECT_TRUE(m_data->GamIsScenarioSeen(kStory));
}

// Order matters between commands 4 and 5: an event set after a next scenario wins and keeps the
// 200, while a next scenario set later drops the event and is used up by End. Event 2 marks bit 2
// and 31 the top bit, but 900 has no bit. Scenario 555 is not in the book, so its load fails and
// End reports as if nothing were set.
INSTANTIATE_TEST_SUITE_P(
    End, EndTable,
    ::testing::Values(EndCase{"NothingSet", {}, 1, kStory, 0, 0},
                      EndCase{"NextEventAfterNextScenarioKeepsIt", {Op(4, 200), Op(5, 2)}, 3, 2, 200, 1u << 2},
                      EndCase{"NextScenarioAfterNextEventClearsIt", {Op(5, 2), Op(4, 200)}, 2, 200, 0, 0},
                      EndCase{"ReplayCodesMarkNoEnding", {Op(5, 900)}, 3, 900, 0, 0},
                      EndCase{"Ending31", {Op(5, 31)}, 3, 31, 0, 1u << 31},
                      EndCase{"MissingChainEndsTheStory", {Op(2, 555)}, 1, kStory, 0, 0}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, ChainLoadsInPlaceAndKeepsSkipOnlyIntoReadText) {
    for (bool read : {false, true}) {
        SCOPED_TRACE(read);
        Restart();
        m_book.scenarios[101] = {Op(10, 77), Op(0)};
        if (read)
            m_data->GamSetScenarioSeen(101);
        // One step only stores the chain number; End has not run yet.
        Play({Op(2, 101), Op(0)}, 1);
        // Switched on by hand between the chain command and End, so the load of 101 alone decides
        // whether skip mode survives.
        Adv()->m_bSkip = 1;
        Step();  // End: the chain
        EXPECT_EQ(int{Scene().m_wScenarioNo}, 101);
        // The chain number is used up by the load; left in place, End of scenario 101 would chain
        // again.
        EXPECT_EQ(int{Scene().m_wChainScenario}, 0);
        EXPECT_EQ(Adv()->m_bEnded, 0);
        EXPECT_EQ(Adv()->m_bSkip, read ? 1 : 0);
        // Restart cleared the events, so the two updates belong to this round.
        EXPECT_EQ(Posted(KRE_UPDATE_MENU).size(), 2u);
        Step();
        EXPECT_TRUE(m_data->GamIsGameFlag(77));
        EXPECT_EQ(uint32_t{Scene().m_dwCommandIndex}, 0u);
    }
}

TEST_F(CommandTest, TextChoiceCounts) {
    struct Case {
        uint16_t a;
        int strings;
        int buttons;
        int32_t firstY;
    };
    // The number of buttons is the smallest of the count asked for, the strings given and 4:
    // asking for 5 with 6 strings gives 4, asking for 3 with 2 strings gives 2. The first button
    // sits at 80 for one or two, and at 40 for four.
    const Case cases[] = {{0, 2, 0, 0}, {1, 3, 1, 80}, {2, 2, 2, 80}, {4, 4, 4, 40}, {5, 6, 4, 40}, {3, 2, 2, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        Restart();
        std::vector<std::string> captions;
        for (int i = 0; i < c.strings; ++i) captions.push_back("c" + std::to_string(i));
        Play({Op(8, c.a, 150, 0, captions), Op(10, 5), Op(0)}, 1);
        // A choice without buttons could not be answered, so the script must simply go on.
        if (c.buttons == 0) {
            EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
            continue;
        }
        EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SELECT_TEXT);
        EXPECT_EQ(Adv()->m_nSelectCount, c.buttons);
        EXPECT_EQ(Adv()->m_SelectText[0].m_nY, c.firstY);
        // Walks all eight child slots, so a button left over past the count would show up too.
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(Adv()->m_lpChild[i] != nullptr, i <= c.buttons) << i;
    }
}

TEST_F(CommandTest, PictureChoiceStrings) {
    struct Case {
        const char* s;
        bool made;
        int32_t x, y;
    };
    // A usable string is x, y and a picture name, and negative positions are allowed. The refused
    // ones lack parts, have an empty name, have no number for x, or carry a name that is too long.
    const Case cases[] = {
        {"10,20,sel_a", true, 10, 20},
        {"-5,7,sel_b", true, -5, 7},
        {"12", false, 0, 0},
        {"1,2,", false, 0, 0},
        {"x,2,sel_a", false, 0, 0},
        {"1,2,a_name_that_is_forty_bytes_long_abcdef", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        Restart();
        // The second string is good in each round, so the choice still opens when the first one is
        // refused.
        Play({Op(9, 2, 150, 0, {c.s, "300,300,sel_a"}), Op(0)}, 1);
        ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_SELECT_IMAGE);
        EXPECT_EQ(Adv()->m_lpChild[1] != nullptr, c.made);
        if (c.made) {
            EXPECT_EQ(Adv()->m_SelectImage[0].m_nX, c.x);
            EXPECT_EQ(Adv()->m_SelectImage[0].m_nY, c.y);
        }
        // The second picture keeps its own slot even if the first was refused, so the index
        // written for an answer does not shift.
        EXPECT_NE(Adv()->m_lpChild[2], nullptr);
    }
    // Nothing usable: no choice waits for a click that cannot come.
    Restart();
    Play({Op(9, 2, 150, 0, {"12", "1,2,"}), Op(10, 6), Op(0)}, 2);
    EXPECT_TRUE(m_data->GamIsGameFlag(6));
}

TEST_F(CommandTest, PictureChoiceWritesTheClickedIndex) {
    Play({Op(9, 9, 151, 0, {"0,0,sel_a", "200,0,sel_b", "400,0,sel_a", "0,100,sel_a", "100,100,sel_a",
                            "200,100,sel_a", "300,100,sel_a", "400,100,sel_a", "500,100,sel_a"}),
          Op(0)},
         1);
    // Nine strings were given and nine asked for, but a picture choice stops at eight.
    ASSERT_EQ(Adv()->m_nSelectCount, 8);
    Step();  // armed
    PumpMouse();
    // The second picture covers x 200 to 299 and y 0 to 49, so this point is inside it. Answers
    // count from 1, which makes the stored value 2.
    Click(250, 20);
    Frame();
    Step();
    EXPECT_EQ(m_data->GamGetVariable(151), 2);
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
}

TEST_F(CommandTest, SkipModeVariants) {
    WriteTone("Sound/se_one.wav", 3000);
    WriteTone("Sound/se_loop.wav", 3000);
    WriteTone("Music/track_03.wav", 2000);
    Play({Op(70, 0, 0, 0, {"se_loop"}), Op(68, 0, 0, 0, {"se_one"}), Op(70, 0, 0, 0, {"se_loop"}), Op(64, 3),
          Op(53, 8, 5, 30), Op(10, 8), Op(0)},
         1);
    // The loop has to be sounding before Ctrl goes down; otherwise the silence checked after the
    // next step would prove nothing.
    ASSERT_TRUE(m_audio->GetChannel(CAudioManager::CH_SE).loop);
    Key(true, ui::kVkControl);
    Step();  // PlaySE: the loop stops, the one-shot is not started
    EXPECT_FALSE(m_audio->GetChannel(CAudioManager::CH_SE).playing);
    EXPECT_STREQ(Scene().m_szSeLoop, "");
    Step();  // the loop also starts in skip mode
    EXPECT_TRUE(m_audio->GetChannel(CAudioManager::CH_SE).playing);
    EXPECT_STREQ(Scene().m_szSeLoop, "se_loop");
    Step();  // a fade-in becomes a plain start
    EXPECT_TRUE(m_audio->GetChannel(CAudioManager::CH_BGM).playing);
    Frame();  // the quake: presented plainly, the next command on the next frame
    // Effect 1 is the plain presentation; a real quake would show 10, as the next test expects.
    // The flag command behind it must not have run in the same frame.
    EXPECT_EQ(m_screen->m_nEffect, 1);
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_FALSE(m_data->GamIsGameFlag(8));
    Step();
    EXPECT_TRUE(m_data->GamIsGameFlag(8));
}

TEST_F(CommandTest, QuakeWritesItsParametersAndUpdateMapsTransitionZero) {
    Play({Op(44, kBgRed), Op(54, 6, 4, 25), Op(24, 35), Op(0)}, 1);
    Step();
    // The argument a becomes the horizontal strength, b the number of steps and c the interval;
    // for command 54 the vertical strength stays 0.
    EXPECT_EQ(m_screen->m_nEffect, 10);
    EXPECT_EQ(m_screen->m_nQuakeX, 6);
    EXPECT_EQ(m_screen->m_nQuakeY, 0);
    EXPECT_EQ(m_screen->m_nEffectSteps, 4);
    EXPECT_EQ(m_screen->m_nEffectInterval, 25);
    // Step lets the quake run out first, then its last frame runs the screen update.
    Step();
    // 35 is 0 modulo the table: shown plainly instead of not at all.
    EXPECT_EQ(m_screen->m_nEffect, 1);
    Settle();
    // The red background was loaded by the first command, but the window is checked for it only
    // once the update has finished.
    EXPECT_EQ(WindowPixel(5, 5), kRed);
}

TEST_F(CommandTest, MessagesLogTextAndSpeakerWithTagsKept) {
    GetMessageLog()->Create(5, 10, 56, 20, 20, 22);
    Play({Op(21, 0, 0, 0, {"<FN>"}), Msg("hello <LN>"), Op(0)}, 2);
    // The speaker gets a line of its own ahead of the text, between two-byte marks. Tags such as
    // <FN> go into the log unreplaced.
    EXPECT_STREQ(GetMessageLog()->GetLine(0), "\xA3\xBC<FN>\xA3\xBE");
    EXPECT_STREQ(GetMessageLog()->GetLine(1), "hello <LN>");
}

}  // namespace
