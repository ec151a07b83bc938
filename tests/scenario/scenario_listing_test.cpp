// The scenario assembler and disassembler: a listing of every command round-trips
// through the writer and the engine's reader, in process and through krdata.
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "engine/scenario/ScenarioFile.h"
#include "tests/scenario/scenario_fixture.h"
#include "tools/writers/scenario_listing.h"

namespace {

using krs::Game;

// Canonical form (as the disassembler prints it), every opcode 0..75 and a raw one.
const char kEveryCommand[] = R"(    SetTitle "第一章　始まり"
    SetChainScenario a=101
    ClearNext
    SetNextScenario a=450
    SetNextEvent a=3
L5:
    IfFlag a=10 jump=L7
    IfVar a=100 b=1 c=101 jump=L5 cmp=4
L7:
    SelectText a=3 b=102 "はい" "いいえ" "たぶん"
    SelectImage a=2 b=103 "100,200,sel_a" "300,200,sel_b"
    FlagOn a=11
    FlagOff a=11
    FlagRandom a=12
    VarSet a=104 b=2 c=-7
    VarAdd a=104 c=3
    VarSub a=104 b=1 c=105
    VarMul a=104 c=2
    VarDiv a=104 c=-2
    VarRandom a=106 c=5
    Message "「こんにちは、<FN>さん。」"
    MessageContinue "続きの行。"
    SetName "<LN>"
    SetTextArea a=0x2C04 b=0x1816 c=0x50016E
    SetTextColor a=0xFFFF b=0xFF c=0x404040
    Update a=3
    CharaL a=11
    CharaC a=12
    CharaR a=13
    CharaClearL
    CharaClearC
    CharaClearR
    CharaClearAll
    CharaSlideInLeftL a=11
    CharaSlideInLeftC a=12
    CharaSlideInLeftR a=13
    CharaSlideInRightL a=11
    CharaSlideInRightC a=12
    CharaSlideInRightR a=13
    CharaSlideOutLeftL
    CharaSlideOutLeftC
    CharaSlideOutLeftR
    CharaSlideOutRightL
    CharaSlideOutRightC
    CharaSlideOutRightR
    Bg a=1
    BgClear
    Day a=2
    DayClear
    BgScrollRight a=1
    BgScrollLeft a=1
    BgScrollDown a=1
    BgScrollUp a=1
    SetScroll a=10 c=40
    Quake a=8 b=10 c=30
    QuakeHorizontal a=8 b=10 c=30
    QuakeVertical a=8 b=10 c=30
    SetMediaCD
    SetMediaWave
    PlayBGM a=1
    PlayBGMSub a=2
    PlayBGMNonLoop a=3
    PlayBGMNonLoopSub a=4
    StopBGM
    StopBGMSub
    PlayFadeInBGM a=5
    PlayFadeInBGMSub a=6
    StopFadeOutBGM
    StopFadeOutBGMSub
    PlaySE "o001"
    PlaySE2 "o157"
    PlaySELoop "o134"
    PlaySE2Loop "o154"
    StopSE
    StopSE2
    SetVoice "v_suz0001"
    SetVoice2 "v_fut0001"
    op 99 a=1 b=2 c=3 jump=200 "raw\"\\\x81" rest="\x01x"
    End
)";

// Records as the engine reads them from a file.
std::vector<krw::ScenarioRecord> ReadBack(const std::vector<uint8_t>& file) {
    // Returns an empty list when the reader refuses the file, which then fails the comparison with
    // the records that went in. A loaded file has at least one record, hence the do-while. The
    // next offsets are left out, since the writer works them out from the body sizes.
    std::vector<krw::ScenarioRecord> records;
    CScenarioFile reader;
    if (!reader.LoadEntry(file.data(), file.size())) return records;
    do {
        const ScriptRecord& r = reader.GetCurrentRecord();
        records.push_back({r.Opcode(), r.Jump(), r.A(), r.B(), r.C(), std::string(r.body)});
    } while (reader.NextRecord());
    return records;
}

bool SameRecords(const std::vector<krw::ScenarioRecord>& x, const std::vector<krw::ScenarioRecord>& y) {
    // Comes first so that y[i] stays in range below. Bodies are compared as whole byte strings,
    // zeros included.
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].opcode != y[i].opcode || x[i].jump != y[i].jump || x[i].a != y[i].a || x[i].b != y[i].b ||
            x[i].c != y[i].c || x[i].body != y[i].body)
            return false;
    return true;
}

// Goes from text to records to file and back to the same text, for both games. The listing has to
// be in the disassembler's own layout, since the last step compares it byte for byte.
TEST(ScenarioListing, EveryCommandRoundTrips) {
    std::vector<krw::ScenarioRecord> records;
    std::string error;
    ASSERT_TRUE(krw::AssembleScenario(kEveryCommand, &records, &error)) << error;
    std::set<int> opcodes;
    for (const auto& r : records) opcodes.insert(r.opcode);
    // The 76 opcodes 0 to 75 and the raw 99 make 77. A new command needs a line in the listing, or
    // this count falls short.
    EXPECT_EQ(opcodes.size(), size_t(krw::kScenarioCommandCount + 1));
    EXPECT_EQ(*opcodes.rbegin(), 99);

    // Operands, labels and strings as compiled.
    EXPECT_EQ(records[0].body, platform::FromUtf8("第一章　始まり", platform::CodePage::CP936) + '\0');
    EXPECT_EQ(records[5].opcode, 6);
    // Seven headers are 126 bytes, the title is 7 two-byte characters and a zero (15), and IfVar
    // has one comparison byte: 142.
    EXPECT_EQ(records[5].jump, 18u * 7 + records[0].body.size() + 1);  // L7: after IfVar and its byte
    // Five headers and the title: 90 + 15 = 105, the offset of IfFlag.
    EXPECT_EQ(records[6].jump, 18u * 5 + records[0].body.size());  // back to L5
    EXPECT_EQ(records[6].body, "\x04");
    // Three captions of 4, 6 and 6 bytes, each with its zero, make 19; the length is given so that
    // the inner zeros do not cut the string short.
    EXPECT_EQ(records[7].body, std::string("\xA4\xCF\xA4\xA4\0\xA4\xA4\xA4\xA4\xA4\xA8\0\xA4\xBF\xA4\xD6\xA4\xF3\0", 19));
    EXPECT_EQ(records[12].c, 0xFFFFFFF9u);  // c=-7

    for (Game game : {Game::Extended, Game::Main}) {
        krs::ScopedGame scoped(game);
        const std::vector<krw::ScenarioRecord> back = ReadBack(krw::BuildScenario(records, game));
        EXPECT_TRUE(SameRecords(back, records));
        // Records hold offsets and no label names, so the disassembler makes up L5 and L7 itself;
        // each matches the index of the record it stands before. The raw command's jump=200 falls
        // inside SelectImage (179 to 224) and stays a number.
        EXPECT_EQ(krw::DisassembleScenario(back), kEveryCommand);
    }
}

TEST(ScenarioListing, AnyRecordsPrintBackExactly) {
    // Odd bodies: unterminated tails, empty strings, bytes CP936 cannot show, lone
    // lead bytes, jumps into records and past the end.
    std::mt19937 rng(18);
    // The generator is seeded with a fixed number and used without the library's distributions, so
    // the 200 rounds are the same on each run and a failure can be repeated.
    for (int round = 0; round < 200; ++round) {
        std::vector<krw::ScenarioRecord> records(1 + rng() % 6);
        for (auto& r : records) {
            // A third of the records are forced to 7, IfVar, whose body holds the cmp= byte. The
            // others range over 0 to 119, so opcodes without a command name turn up too.
            r.opcode = static_cast<uint16_t>(rng() % 3 == 0 ? 7 : rng() % 120);
            // Up to six records with bodies of at most 11 bytes end by 174, so a target below 200
            // may hit a record start, fall inside a record or lie past the end.
            r.jump = rng() % 4 == 0 ? 0 : rng() % 200;
            r.a = static_cast<uint16_t>(rng());
            r.b = static_cast<uint16_t>(rng() % 3 == 0 ? 0 : rng());
            r.c = rng();
            const size_t size = rng() % 12;
            for (size_t i = 0; i < size; ++i) {
                const uint32_t pick = rng() % 8;
                // One byte in eight is a zero, three in eight are 0x80 to 0xFE, where CP936 has
                // its lead bytes, and the rest can be anything.
                r.body.push_back(pick == 0 ? '\0' : pick < 4 ? static_cast<char>(0x80 + rng() % 0x7F)
                                                             : static_cast<char>(rng()));
            }
        }
        const std::string text = krw::DisassembleScenario(records);
        std::vector<krw::ScenarioRecord> again;
        std::string error;
        ASSERT_TRUE(krw::AssembleScenario(text, &again, &error)) << error << "\n" << text;
        // The records are what must survive; the text is shown to make a failure readable.
        ASSERT_TRUE(SameRecords(again, records)) << text;
    }
}

TEST(ScenarioListing, RefusesWhatItCannotCompile) {
    struct Case {
        const char* listing;
        const char* error;  // the start of the message
    };
    // The limits are tried one step outside: a= holds 16 bits, c= takes both signed and unsigned
    // 32-bit values (-2147483648 to 4294967295), and cmp= both readings of a byte. Of the two
    // CP936 cases, the first is a valid UTF-8 character that the code page lacks, the second is
    // not UTF-8 at all. Lines count from 1.
    const Case cases[] = {
        {"End\nJump a=1\n", "line 2: unknown command: Jump"},
        {"FlagOn a=65536\n", "line 1: a= takes 0..65535"},
        {"FlagOn a=-1\n", "line 1: a= takes 0..65535"},
        {"VarSet c=4294967296\n", "line 1: c= out of range"},
        {"VarSet c=-2147483649\n", "line 1: c= out of range"},
        {"IfVar cmp=256\n", "line 1: cmp= takes -128..255"},
        {"FlagOn a=1 a=2\n", "line 1: a= given twice"},
        {"FlagOn x=1\n", "line 1: unknown operand x="},
        {"FlagOn 5\n", "line 1: unexpected word: 5"},
        {"IfFlag a=1 jump=nowhere\nEnd\n", "line 1: no such label: nowhere"},
        {"here:\nhere:\nEnd\n", "line 2: label defined twice: here"},
        {"9lives:\n", "line 1: bad label name"},
        {"x: End\n", "line 1: a label stands on its own line"},
        {"Message \"open\n", "line 1: string without its closing quote"},
        {"Message \"\\q\"\n", "line 1: unknown escape"},
        {"Message \"\xF0\x9F\x98\x80\"\n", "line 1: text that CP936 cannot hold"},
        {"Message \"\xFF\"\n", "line 1: text that CP936 cannot hold"},
        {"Message rest=\"a\" \"b\"\n", "line 1: rest= comes after the strings"},
        {"Message a=\"1\"\n", "line 1: a= takes a number"},
        {"op\n", "line 1: op needs an opcode"},
        {"op 65536\n", "line 1: op needs an opcode"},
        {"\"text\"\n", "line 1: a line starts with a command or a label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        std::vector<krw::ScenarioRecord> records;
        std::string error;
        EXPECT_FALSE(krw::AssembleScenario(c.listing, &records, &error));
        // rfind with position 0 can match at the start alone, so this asks whether the message
        // begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

class KrdataScenario : public ScenarioFolder, public ::testing::Test {
protected:
    void SetUp() override { Enter(Game::Extended); }
    void TearDown() override { Leave(); }
    // The command goes through the shell: the program path is quoted, args is not, so it splits
    // into words. Both output files land in the test's temporary folder and are overwritten by the
    // next run.
    int Run(const std::string& args) {
        const std::string cmd = std::string("'") + KRDATA_PROGRAM + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        m_out = Slurp("out.txt");
        m_err = Slurp("err.txt");
        // system() returns a wait status, not the exit code; a run that did not exit normally
        // gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string m_out, m_err;
};

TEST_F(KrdataScenario, BuildThenListRoundTripsForEachGame) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // krdata opens it.
    std::ofstream("every.txt", std::ios::binary) << "# a comment\n" << kEveryCommand;
    ASSERT_EQ(Run("scenario build every.txt ext.snr"), 0) << m_err;
    ASSERT_EQ(Run("scenario build every.txt main.snr main"), 0) << m_err;
    ASSERT_EQ(Run("scenario list ext.snr"), 0) << m_err;
    // 77 headers of 18 bytes are 1386, and the bodies add 155. The game was not named for this
    // call, so krdata found it from the file.
    EXPECT_EQ(m_out, std::string("# Selv_fun scenario, 77 records, 1541 bytes of commands\n") + kEveryCommand);
    ASSERT_EQ(Run("scenario list main.snr"), 0) << m_err;
    EXPECT_EQ(m_out, std::string("# Selvanor scenario, 77 records, 1541 bytes of commands\n") + kEveryCommand);
    EXPECT_NE(Run("scenario list main.snr ext"), 0);  // the other game's pair does not read it
    EXPECT_NE(m_err.find("not a scenario"), std::string::npos);

    std::ofstream("bad.txt", std::ios::binary) << "End\nNope\n";
    EXPECT_EQ(Run("scenario build bad.txt bad.snr"), 1);
    EXPECT_EQ(m_err, "krdata: bad.txt: line 2: unknown command: Nope\n");
    // A listing that fails to assemble must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists("bad.snr"));
}

}  // namespace
