// The system file and the save slots: round trips, the damage rules, atomic writes.
#include <sys/stat.h>

#include <functional>

#include "engine/data/GameDataMain.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/gamedata/gamedata_fixture.h"
#include "tools/writers/save_writer.h"
#include "tools/writers/system_writer.h"

namespace {

// Copies a record's raw bytes so that whole records can be compared, padding included. Both sides
// must therefore be fully initialised.
std::vector<uint8_t> Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

class RecordFiles : public PerGame {
protected:
    // A valid system file with non-default settings, built by the writer.
    std::vector<uint8_t> CustomSystemFile(SYSTEMDATA* recordOut = nullptr) {
        // The caller gets the unpacked record even for the main game, whose file holds a packed
        // form, so tests can compare fields in the same way for both games.
        SYSTEMDATA s = krw::DefaultSystemRecord();
        s.m_byTextStyle = 2;
        s.m_nVariable[7] = 77;
        s.m_byPersistentFlag[3] = 1;
        s.m_byCgSeen[12] = 1;
        if (recordOut) *recordOut = s;
        if (!IsMain()) return krw::BuildSystemFile(s);
        MAINSYSTEMDATA packed;
        PackMainSystem(s, packed);
        return krw::BuildMainSystemFile(packed);
    }
    // Builds the bytes of a slot file independently of CGameData, in the packed layout for the
    // main game.
    std::vector<uint8_t> SaveFile(const PLAYDATA& p) {
        if (!IsMain()) return krw::BuildSaveFile(p);
        MAINPLAYDATA packed;
        PackMainPlay(p, packed);
        return krw::BuildMainSaveFile(packed);
    }
    // Puts a value that is not a default in each area of the record: low and high flags,
    // variables, scene and page lines. Each call gives the same bytes, so a second call can serve
    // as the expected value.
    static PLAYDATA SomePlay() {
        PLAYDATA p = krw::NewPlayRecord(640);
        p.m_byFlag[5] = 1;
        p.m_byFlagHigh[150] = 1;
        p.m_nPlayVariable[50] = -9;
        p.m_Scene.m_wScenarioNo = 42;
        p.m_Scene.m_dwCommandIndex = 1234;
        strcpy(p.m_Scene.m_szTitle, "chapter");
        p.m_Scene.m_byPageLines = 2;
        strcpy(p.m_Scene.m_PageLine[1].szText, "line");
        p.m_Scene.m_PageLine[1].nX = 17;
        return p;
    }
    // The caption expected for the time at which the fixture's clock stands, in the code page used
    // by the files. A change to that clock has to be matched here.
    std::string DateFor2003() const {
        return platform::FromUtf8("2003年07月04日 09:08", platform::CodePage::CP936);
    }
};
KR_BOTH_GAMES(RecordFiles);

struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> mutate;
};

// Every damaged system file is replaced by the defaults, kept beside it as ".bad",
// and the rewritten file reads intact on the next start.
TEST_P(RecordFiles, DamagedSystemFileIsKeptAndReplacedByDefaults) {
    // Each entry damages a different part: the checksum, the length, the magic, the header itself
    // and the data behind it. A file of five bytes must be rejected before its header is read as a
    // whole.
    const Damage cases[] = {
        {"crc flipped", [](std::vector<uint8_t>& f) { f[4] ^= 0x01; }},
        {"truncated", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }},
        {"wrong magic", [](std::vector<uint8_t>& f) { f[3] = 0x1B; }},
        {"shorter than its header", [](std::vector<uint8_t>& f) { f.resize(5); }},
        {"block bit flipped", [](std::vector<uint8_t>& f) { f[f.size() - 3] ^= 0x40; }},
    };
    const SYSTEMDATA defaults = krw::DefaultSystemRecord();
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty folder, so a ".bad" file left by the previous case can't
        // satisfy the check.
        std::filesystem::remove_all(SaveFolder());
        std::vector<uint8_t> file = CustomSystemFile();
        c.mutate(file);
        WriteBytes(SystemPath(), file);

        CGameData data;
        EXPECT_EQ(data.LoadSystemFile(), 0);
        EXPECT_EQ(Bytes(&data.m_System, sizeof(SYSTEMDATA)), Bytes(&defaults, sizeof(defaults)));
        EXPECT_EQ(ReadBytes(SystemPath() + ".bad"), file);
        // A second object reads from disk, which proves that the failed load also wrote the
        // defaults back.
        CGameData next;
        EXPECT_EQ(next.LoadSystemFile(), 1);
    }
}

// The read-only mode must neither make a load fail nor stop a save from replacing the file.
TEST_P(RecordFiles, ReadOnlySystemFileIsReadAndWrittenAnyway) {
    SYSTEMDATA custom;
    WriteBytes(SystemPath(), CustomSystemFile(&custom));
    chmod(SystemPath().c_str(), 0444);
    EXPECT_EQ(m_data->LoadSystemFile(), 1);
    EXPECT_EQ(+m_data->m_System.m_byTextStyle, 2);
    EXPECT_EQ(m_data->GamGetVariable(7), 77);
    EXPECT_EQ(m_data->GamIsCgSeen(12), 0);  // no table loaded: marks read as 0
    EXPECT_EQ(+m_data->m_System.m_byCgSeen[12], 1);

    // 4 differs from both the 2 in the file and the default 5, so the reload below can only see it
    // if the save reached the disk.
    m_data->m_System.m_byTextStyle = 4;
    EXPECT_EQ(m_data->SaveSystemFile(), 1);
    CGameData next;
    EXPECT_EQ(next.LoadSystemFile(), 1);
    EXPECT_EQ(+next.m_System.m_byTextStyle, 4);
    EXPECT_FALSE(Exists(SystemPath() + ".bad"));
}

// A folder where the system file belongs is neither read nor moved away.
TEST_P(RecordFiles, FolderInPlaceOfTheSystemFileIsLeftAlone) {
    std::filesystem::create_directories(SystemPath());
    EXPECT_EQ(m_data->LoadSystemFile(), 0);
    EXPECT_EQ(m_data->SaveSystemFile(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(SystemPath()));
    EXPECT_FALSE(Exists(SystemPath() + ".bad"));
    EXPECT_EQ(m_data->m_System.m_byTextStyle, 5);  // the defaults are in force
}

// A failed save returns 0 and leaves the previous file byte for byte, for the system file and the
// slots alike.
TEST_P(RecordFiles, FailedWriteReportsFailureAndKeepsTheOldFile) {
    WriteBytes(SystemPath(), CustomSystemFile());
    const std::vector<uint8_t> before = ReadBytes(SystemPath());
    ASSERT_EQ(m_data->LoadSystemFile(), 1);
    // Changes the record first; otherwise the old and new files would be equal and the comparison
    // would prove nothing.
    m_data->m_System.m_byTextStyle = 0;
    // The injected failure has to be used up by the next save, since the slot save further down is
    // expected to succeed.
    platform::fs::InjectWriteFailureAfter(16);
    EXPECT_EQ(m_data->SaveSystemFile(), 0);
    EXPECT_EQ(ReadBytes(SystemPath()), before);

    m_data->SetWindowInfo(nullptr, nullptr, 640, 480);
    m_data->GamNewPlayState();
    ASSERT_EQ(m_data->SaveSaveSlot(2), 1);
    const std::vector<uint8_t> slotBefore = ReadBytes(SlotPath(2));
    // Moving the clock changes the date caption, so a slot that had been overwritten would differ
    // from slotBefore.
    m_clock.SetLocalTime({2010, 1, 5, 1, 1, 1, 1, 0});
    platform::fs::InjectWriteFailureAfter(0);
    EXPECT_EQ(m_data->SaveSaveSlot(2), 0);
    EXPECT_EQ(ReadBytes(SlotPath(2)), slotBefore);
}

TEST_P(RecordFiles, SlotRoundTripWithTheDateCaption) {
    m_data->SetWindowInfo(nullptr, nullptr, 640, 480);
    PLAYDATA play = SomePlay();
    // Saving stamps the date into the live play state, so the local copy is kept aside and given
    // the same date before the comparisons.
    m_data->m_Play = play;
    ASSERT_EQ(m_data->SaveSaveSlot(12), 1);
    EXPECT_TRUE(Exists(SlotPath(12)));
    EXPECT_EQ(std::string(m_data->m_Play.m_Scene.m_szDate), DateFor2003());  // stays in the live state

    strcpy(play.m_Scene.m_szDate, DateFor2003().c_str());
    // Compared with bytes from the separate writer, because a load by the same class could hide a
    // mistake made equally in saving and loading.
    EXPECT_EQ(ReadBytes(SlotPath(12)), SaveFile(play));  // what the writer builds

    CGameData other;
    EXPECT_EQ(other.LoadSaveSlot(12), 1);
    EXPECT_EQ(Bytes(&other.m_Play, sizeof(PLAYDATA)), Bytes(&play, sizeof(play)));
    EXPECT_EQ(+other.m_SaveHeader.dwMagic, KR_SAVE_MAGIC);
}

// A missing slot is not treated as a damaged one: both calls return 0, leave the caller's buffers
// and the play state alone, and create no file.
TEST_P(RecordFiles, MissingSlotChangesNothing) {
    m_data->m_Play = SomePlay();
    char title[36] = "untouched", date[36] = "untouched";
    EXPECT_EQ(m_data->LoadSaveSlot(3), 0);
    EXPECT_EQ(m_data->PeekSaveSlot(3, title, date), 0);
    EXPECT_STREQ(title, "untouched");
    EXPECT_STREQ(date, "untouched");
    PLAYDATA expected = SomePlay();
    EXPECT_EQ(Bytes(&m_data->m_Play, sizeof(PLAYDATA)), Bytes(&expected, sizeof(expected)));
    EXPECT_FALSE(Exists(SlotPath(3)));
}

// A damaged slot becomes an empty new play bearing the current date; the damaged
// file is kept as ".bad" and the play state in memory is the one from before.
TEST_P(RecordFiles, DamagedSlotIsKeptAndRewrittenAsNewPlay) {
    // Peek and load must both do the repair, since either may be the first to meet the damaged
    // file.
    for (bool peek : {false, true}) {
        SCOPED_TRACE(peek ? "peek" : "load");
        std::filesystem::remove_all(SaveFolder());
        std::vector<uint8_t> file = SaveFile(SomePlay());
        file.resize(file.size() - 9);
        WriteBytes(SlotPath(5), file);

        m_data->SetWindowInfo(nullptr, nullptr, 640, 480);
        PLAYDATA current = krw::NewPlayRecord(640);
        // Marks the state in memory: 777 must survive, while the damaged file holds 42 and the
        // rewritten slot holds 1.
        current.m_Scene.m_wScenarioNo = 777;
        m_data->m_Play = current;
        char title[36] = "", date[36] = "";
        // The first call still reports 0 although it repairs the slot; the calls after it succeed.
        EXPECT_EQ(peek ? m_data->PeekSaveSlot(5, title, date) : m_data->LoadSaveSlot(5), 0);
        EXPECT_EQ(Bytes(&m_data->m_Play, sizeof(PLAYDATA)), Bytes(&current, sizeof(current)));
        EXPECT_EQ(ReadBytes(SlotPath(5) + ".bad"), file);

        // Shown as a saved slot with an empty caption afterwards.
        EXPECT_EQ(m_data->PeekSaveSlot(5, title, date), 1);
        // An empty title is written as one two-byte character and not as a string of length zero.
        EXPECT_STREQ(title, "\xA1\xA1");
        EXPECT_EQ(std::string(date), DateFor2003());
        EXPECT_EQ(m_data->LoadSaveSlot(5), 1);
        EXPECT_EQ(m_data->GamGetScenarioNum(), 1);
    }
}

TEST_P(RecordFiles, PeekReadsTitleAndDateWithoutChangingThePlay) {
    PLAYDATA stored = SomePlay();
    // Peek returns the date text exactly as stored and does not build it from the clock.
    strcpy(stored.m_Scene.m_szDate, "some date");
    WriteBytes(SlotPath(1), SaveFile(stored));
    m_data->GamNewPlayState();
    // The whole record is compared afterwards, so a peek that loaded into m_Play, even in part,
    // would be caught.
    const PLAYDATA before = m_data->m_Play;
    char title[36], date[36];
    EXPECT_EQ(m_data->PeekSaveSlot(1, title, date), 1);
    EXPECT_STREQ(title, "chapter");
    EXPECT_STREQ(date, "some date");
    EXPECT_EQ(Bytes(&m_data->m_Play, sizeof(PLAYDATA)), Bytes(&before, sizeof(before)));
}

// Strings and counts read from a file stay inside their fields.
TEST_P(RecordFiles, LoadedStringsAreTerminatedInsideTheirFields) {
    // The writer gives these files a valid checksum, so the damage rules do not catch them and the
    // loader has to bound the contents itself. Fields filled without a terminator lose their last
    // byte: 36 gives 35 and 200 gives 199.
    PLAYDATA p = SomePlay();
    memset(p.m_Scene.m_szTitle, 'T', sizeof(p.m_Scene.m_szTitle));
    memset(p.m_Scene.m_szDate, 'D', sizeof(p.m_Scene.m_szDate));
    memset(p.m_Scene.m_PageLine[0].szText, 'x', sizeof(p.m_Scene.m_PageLine[0].szText));
    // A count of 200 must be cut to KR_PAGE_LINES, or code that walks the page lines would run
    // past the array.
    p.m_Scene.m_byPageLines = 200;
    WriteBytes(SlotPath(4), SaveFile(p));
    char title[36], date[36];
    EXPECT_EQ(m_data->PeekSaveSlot(4, title, date), 1);
    EXPECT_EQ(strlen(title), 35u);
    EXPECT_EQ(strlen(date), 35u);
    ASSERT_EQ(m_data->LoadSaveSlot(4), 1);
    EXPECT_EQ(strlen(m_data->m_Play.m_Scene.m_szTitle), 35u);
    EXPECT_EQ(strlen(m_data->m_Play.m_Scene.m_PageLine[0].szText), 199u);
    EXPECT_EQ(+m_data->m_Play.m_Scene.m_byPageLines, KR_PAGE_LINES);

    SYSTEMDATA s = krw::DefaultSystemRecord();
    // The system record follows the same rule: 79 characters remain of the 80-byte font name and
    // 16 of the 17-byte family name.
    memset(s.m_szFontName, 'F', sizeof(s.m_szFontName));
    memset(s.m_szFamilyName, '\xB0', sizeof(s.m_szFamilyName));
    if (IsMain()) {
        MAINSYSTEMDATA packed;
        PackMainSystem(s, packed);
        WriteBytes(SystemPath(), krw::BuildMainSystemFile(packed));
    } else {
        WriteBytes(SystemPath(), krw::BuildSystemFile(s));
    }
    ASSERT_EQ(m_data->LoadSystemFile(), 1);
    EXPECT_EQ(strlen(m_data->m_System.m_szFontName), 79u);
    EXPECT_EQ(strlen(m_data->m_System.m_szFamilyName), 16u);
}

// The slot writer lower-cases its path; the folder made by start-up is still used.
TEST_P(RecordFiles, SlotWriterFindsTheSaveFolderWhateverItsCase) {
    std::filesystem::create_directory(SaveFolder());
    ASSERT_EQ(m_data->SaveSaveSlot(7), 1);
    EXPECT_TRUE(Exists(SlotPath(7)));
    // Exactly one entry means that the save went into the existing folder and did not create a
    // second one whose name differs only in case.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(m_data->LoadSaveSlot(7), 1);
}

TEST_P(RecordFiles, ReadOnlySlotIsWrittenAnyway) {
    ASSERT_EQ(m_data->SaveSaveSlot(9), 1);
    chmod(SlotPath(9).c_str(), 0444);
    // A new value for the second save, so that reading 99 back shows the read-only slot was
    // replaced.
    m_data->m_Play.m_Scene.m_wScenarioNo = 99;
    EXPECT_EQ(m_data->SaveSaveSlot(9), 1);
    CGameData other;
    ASSERT_EQ(other.LoadSaveSlot(9), 1);
    EXPECT_EQ(other.GamGetScenarioNum(), 99);
}

// Variable 50 and the merged flags travel in the system file, variable 150 and flag 350 in the
// slot. A new play therefore starts with only the first group, and loading the slot brings back
// the second.
TEST_P(RecordFiles, VariablesAndFlagsTravelWithTheirFiles) {
    m_data->LoadSystemFile();
    m_data->GamNewPlayState();
    m_data->GamSetVariable(50, 7);
    m_data->GamSetVariable(150, 8);
    m_data->GamSetGameFlag(350);
    m_data->GamSetGameFlag(4);
    // Has to come before the system save: flag 4 reaches the persistent flags only through the
    // merge.
    m_data->GamMergeFlags();
    ASSERT_EQ(m_data->SaveSystemFile(), 1);
    ASSERT_EQ(m_data->SaveSaveSlot(1), 1);

    CGameData next;
    ASSERT_EQ(next.LoadSystemFile(), 1);
    // Called after the load so that the new play picks up the persistent flags just read.
    next.GamNewPlayState();
    EXPECT_EQ(next.GamGetVariable(50), 7);
    EXPECT_EQ(next.GamGetVariable(150), 0);
    EXPECT_EQ(next.GamIsGameFlag(4), 1);  // merged, so every new play starts with it
    EXPECT_EQ(next.GamIsGameFlag(350), 0);
    ASSERT_EQ(next.LoadSaveSlot(1), 1);
    EXPECT_EQ(next.GamGetVariable(150), 8);
    EXPECT_EQ(next.GamIsGameFlag(350), 1);
}

}  // namespace
