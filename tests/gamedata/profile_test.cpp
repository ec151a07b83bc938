// krdata sysfile and sysinfo against the game's own reader and writer: a profile
// written by the tool reads intact with what it names, what the game writes is what
// sysinfo prints, and sysinfo's lines fed back to sysfile make the same file.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

#include "platform/codepage.h"
#include "tests/gamedata/gamedata_fixture.h"

namespace {

// Drives the command line tool as a child process and compares its output and files with what
// CGameData reads and writes in the same folder. Krdata fills m_out and m_err, and Lines and Has
// look only at m_out, so they describe the latest run and must be called before the next one.
// IsMain picks the game word and the expected values, since the two games keep different picture
// ranges.
class Profiles : public PerGame {
protected:
    // Runs krdata with the arguments (already quoted); its exit code, output kept.
    int Krdata(const std::string& args) {
        // The arguments go through the shell, so callers quote words with spaces themselves.
        // Separate files for the two streams let a test require an empty stdout while it reads the
        // message from stderr.
        const std::string cmd = std::string("'") + KRDATA_PROGRAM + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        m_out = Slurp("out.txt");
        m_err = Slurp("err.txt");
        // A crash shows as -1 or as the shell's 128 plus the signal number, so it can't pass for
        // the expected 0, 1 or 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        // An empty file inserts nothing and sets failbit on ss, but str() still gives the empty
        // string. A file that can't be opened reads as empty too.
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::stringstream in(m_out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool Has(const std::string& line) const {
        const std::vector<std::string> lines = Lines();
        // Compares whole lines, so "read=100" isn't satisfied by "read=1000".
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string Game() const { return IsMain() ? "main" : "ext"; }

    std::string m_out, m_err;
};
KR_BOTH_GAMES(Profiles);

TEST_P(Profiles, WrittenProfileReadsIntactWithWhatItNames) {
    // sysfile doesn't make folders: a path in a missing one ends in "cannot write".
    std::filesystem::create_directory(SaveFolder());
    // Extended picture numbers above 5000 go to a second table at the number less 5000: 5003 is
    // entry 3 and 7917 entry 2917. The main game keeps both 7 and 2770 in the first table.
    const std::string cg = IsMain() ? "cg=7,2770" : "cg=7,5003,7917";
    ASSERT_EQ(Krdata("sysfile " + Game() + " " + SystemPath() + " endings=1,3,12 pflags=5-6 " + cg +
                     " read=2-4 fullscreen=0 textspeed=500 x=-20 var7=-3 family='张三' font='SimSun'"),
              0)
        << m_err;
    // 1 means the file was accepted as it stands. A damaged or absent one gives 0 and the
    // defaults, and the checks below would then compare the wrong record.
    ASSERT_EQ(m_data->LoadSystemFile(), 1);
    const SYSTEMDATA& s = m_data->m_System;
    // Ending n is bit n, not bit n - 1: 1, 3 and 12 make 2 + 8 + 4096 = 4106.
    EXPECT_EQ(s.m_dwEndingBits, (1u << 1) | (1u << 3) | (1u << 12));
    // Ranges include both ends. Going through all 200 flags also catches a neighbour set by
    // mistake, such as 4 or 7.
    for (int n = 0; n < 200; ++n) EXPECT_EQ(m_data->GamIsPersistentFlag(n), n == 5 || n == 6) << n;
    EXPECT_EQ(s.m_byCgSeen[7], 1);
    EXPECT_EQ(std::count(s.m_byCgSeen, s.m_byCgSeen + 4000, 1), IsMain() ? 2 : 1);
    EXPECT_EQ(s.m_byCg2Seen[3] + s.m_byCg2Seen[2917], IsMain() ? 0 : 2);
    EXPECT_EQ(std::count(s.m_byScenarioSeen, s.m_byScenarioSeen + 1100, 1), 3);
    EXPECT_EQ(s.m_byScenarioSeen[2] + s.m_byScenarioSeen[4], 2);
    EXPECT_EQ(s.m_byFullScreen, 0);
    EXPECT_EQ(s.m_wTextSpeed, 500);
    EXPECT_EQ(s.m_nWindowX, -20);
    EXPECT_EQ(s.m_nVariable[7], -3);
    EXPECT_STREQ(s.m_szFamilyName, platform::FromUtf8("张三", platform::CodePage::CP936).c_str());
    EXPECT_STREQ(s.m_szGivenName, platform::FromUtf8("名字", platform::CodePage::CP936).c_str());  // a default
    EXPECT_STREQ(s.m_szFontName, "SimSun");
}

TEST_P(Profiles, SysinfoShowsWhatTheGameWroteAndFeedsBackToTheSameFile) {
    // No file exists yet, so this returns 0 and fills in the defaults. The fullscreen, family and
    // font lines expected below come from them.
    m_data->LoadSystemFile();
    m_data->GamSetEndingSeen(2);
    m_data->GamSetEndingSeen(5);
    m_data->m_System.m_byCgSeen[12] = 1;
    m_data->m_System.m_byCgSeen[13] = 1;
    m_data->m_System.m_byScenarioSeen[100] = 1;
    m_data->m_System.m_byPersistentFlag[9] = 1;
    m_data->m_System.m_byBgmVolume = 7;
    m_data->GamSetVariable(3, 12345);
    ASSERT_EQ(m_data->SaveSystemFile(), 1);

    ASSERT_EQ(Krdata("sysinfo " + SystemPath()), 0) << m_err;
    // Neighbouring numbers are joined into a range (12 and 13 give "12-13"), while 2 and 5 stay a
    // list.
    const std::vector<std::string> expected = {"kind=system", "game=" + Game(), "endings=2,5", "pflags=9",
                                               "cg=12-13", "read=100", "bgmvol=7", "var3=12345", "fullscreen=1",
                                               "family=姓氏", "font=ＭＳ ゴシック"};
    for (const std::string& line : expected)
        EXPECT_TRUE(Has(line)) << line << "\n" << m_out;

    // Every line is a word sysfile takes: the same record comes out.
    std::string args = "sysfile " + Game() + " again.sav";
    // The quotes keep a value with a space, such as the font name, in one argument. The kind and
    // game lines are passed too, and are accepted because they agree with the file being made.
    for (const std::string& line : Lines()) args += " '" + line + "'";
    ASSERT_EQ(Krdata(args), 0) << m_err;
    // Equal bytes prove more than the list above: a changed field that sysinfo left out would come
    // back as its default and differ here.
    EXPECT_EQ(ReadBytes("again.sav"), ReadBytes(SystemPath()));
}

TEST_P(Profiles, SysinfoReadsASlotTheGameWrote) {
    m_data->LoadSystemFile();
    m_data->GamNewPlayState();
    m_data->GamSetGameFlag(4);
    m_data->GamSetGameFlag(350);
    // Variables from 100 up are no keys of the system file (var100 is refused there), so this one
    // has to come from the slot.
    m_data->GamSetVariable(150, -8);
    m_data->m_Play.m_Scene.m_wScenarioNo = 42;
    // The game's text fields hold CP936, while the expected lines are UTF-8, so the tool has to
    // convert them.
    KRCopyField(m_data->m_Play.m_Scene.m_szTitle, platform::FromUtf8("第一章", platform::CodePage::CP936).c_str());
    SCENEBLOCK& s = m_data->m_Play.m_Scene;
    s.m_wBgId = 7000;
    s.m_wCharaId[1] = 11;
    s.m_byBgm = 3;
    // Lines are printed counting from 1: m_PageLine[0] becomes name1 and line1. The second entry
    // gets text but no name.
    s.m_byPageLines = 2;
    KRCopyField(s.m_PageLine[0].szName, platform::FromUtf8("见习", platform::CodePage::CP936).c_str());
    KRCopyField(s.m_PageLine[0].szText, platform::FromUtf8("「早」", platform::CodePage::CP936).c_str());
    KRCopyField(s.m_PageLine[1].szText, "on");
    ASSERT_EQ(m_data->SaveSaveSlot(3), 1);
    ASSERT_EQ(Krdata("sysinfo " + SlotPath(3)), 0) << m_err;
    const std::vector<std::string> expected = {
        "kind=slot", "game=" + Game(), "scenario=42", "title=第一章", "date=2003年07月04日 09:08", "flags=4,350",
        "var150=-8", "bg=7000",      "chara=0,11,0", "bgm=3",      "lines=2",  "name1=见习", "line1=「早」", "line2=on"};
    for (const std::string& line : expected)
        EXPECT_TRUE(Has(line)) << line << "\n" << m_out;
}

// Damaged or hostile input: a message naming the problem, exit 1 (usage: 2), no output
// file, never a crash or a hang.
TEST_P(Profiles, RefusalsSayWhyAndWriteNothing) {
    std::filesystem::create_directory("dir");
    // Nobody writes to this pipe, so opening it for reading would block and std::system would
    // never return. The tool must look at the file's kind first.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    WriteBytes("./garbage.sav", std::vector<uint8_t>(300, 0x41));
    // The intact file from which both damaged copies are made, so each differs from a good one in
    // a single way.
    ASSERT_EQ(Krdata("sysfile " + Game() + " good.sav endings=all"), 0) << m_err;
    std::vector<uint8_t> cut = ReadBytes("good.sav");
    cut.resize(cut.size() - 3);
    WriteBytes("./cut.sav", cut);
    std::vector<uint8_t> crc = ReadBytes("good.sav");
    // One flipped bit leaves the length right, so a size check alone can't find this damage,
    // unlike the copy cut by 3 bytes.
    crc[5] ^= 1;
    WriteBytes("./crc.sav", crc);

    // Several rows sit one step past a limit: flag 200 after 199, volume 256 after 255, a name of
    // 17 letters where 16 fit.
    const struct {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"sysinfo", 2, "usage"},
        {"sysinfo missing.sav", 1, "no such file"},
        {"sysinfo dir", 1, "not a regular file"},
        {"sysinfo pipe", 1, "not a regular file"},
        {"sysinfo garbage.sav", 1, "not a system file or save slot"},
        {"sysinfo cut.sav", 1, "damaged"},
        {"sysinfo crc.sav", 1, "damaged"},
        {"sysfile", 2, "usage"},
        {"sysfile both out.sav", 1, "not a game"},
        {"sysfile " + Game() + " out.sav colour=3", 1, "unknown key colour"},
        {"sysfile " + Game() + " out.sav endings", 1, "key=value"},
        {"sysfile " + Game() + " out.sav endings=33", 1, "outside"},
        {"sysfile " + Game() + " out.sav endings=5-2", 1, "bad number list"},
        {"sysfile " + Game() + " out.sav pflags=200", 1, "outside"},
        {"sysfile " + Game() + " out.sav pflags=all", 1, "not allowed"},
        {"sysfile " + Game() + " out.sav cg=0", 1, "outside"},
        {"sysfile " + Game() + " out.sav cg=" + (IsMain() ? "4000" : "5000"), 1, "outside"},
        {"sysfile " + Game() + " out.sav read=1-99999999999", 1, "bad number list"},
        {"sysfile " + Game() + " out.sav bgmvol=256", 1, "0..255"},
        {"sysfile " + Game() + " out.sav var100=1", 1, "unknown key var100"},
        {"sysfile " + Game() + " out.sav family=ABCDEFGHIJKLMNOPQ", 1, "longer than 16"},
        {"sysfile " + Game() + " out.sav given='あ😀'", 1, "outside CP936"},
        {"sysfile " + Game() + " out.sav game=" + (IsMain() ? "ext" : "main"), 1, "does not match"},
        {"sysfile " + Game() + " out.sav kind=slot", 1, "only a system file"},
        {"sysfile " + Game() + " nofolder/out.sav", 1, "cannot write"},
    };
    // Each row must leave no out.sav, so one left by an earlier row would fail the later ones too.
    // The run that may succeed therefore comes after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Krdata(c.args), c.code);
        EXPECT_NE(m_err.find(c.says), std::string::npos) << m_err;
        EXPECT_EQ(m_out, "");
        EXPECT_FALSE(Exists("out.sav"));
    }
    // Keys only the extended edition's file keeps.
    EXPECT_EQ(Krdata("sysfile " + Game() + " out.sav score1=5 rankname=me"), IsMain() ? 1 : 0) << m_err;
}

}  // namespace
