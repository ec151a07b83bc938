// Tables loaded from archives built by the writers, and the marks they bound.
#include "engine/data/FileCtrlArc.h"
#include "tests/gamedata/gamedata_fixture.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/table_writer.h"

namespace {

// Checks how the engine finds its name tables in the bound archives, turns a number into a file
// name and records what has been seen. Each test builds tables with the writer, packs them into
// .arc files in its own directory, binds them with SetArchive and then calls LoadTables, which
// returns 1 only when the needed tables loaded. A record's position in its table is its number,
// and the second picture table counts from 5000. Fetching a picture name also sets its seen mark,
// while scenario marks are set by a separate call.
std::vector<uint8_t> Table(const std::vector<std::string>& names) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(krw::BuildTable(names, out));
    return out;
}

// The names are all alike; only the record's position tells them apart.
std::vector<std::string> Numbered(int count, const char* name) { return std::vector<std::string>(count, name); }

class TableFixture {
protected:
    // Takes the base name without its extension, the same form SetArchive is given. An ASSERT here
    // ends only this helper, not the calling test.
    static void WriteArchive(const std::string& base, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        krw::ArchiveWriter writer;
        for (const auto& [name, data] : entries) ASSERT_TRUE(writer.Add(name, data));
        ASSERT_TRUE(writer.WriteFile(base + ".arc"));
    }
};

class ExtendedTables : public Extended, public TableFixture {
protected:
    int Bind() {
        int ok = m_data->SetArchive(0, "System");
        // The second archive is optional. The results are combined with &=, so a failure of either
        // binding gives 0.
        if (std::filesystem::exists("System2.arc")) ok &= m_data->SetArchive(1, "System2");
        return ok;
    }
};

TEST_F(ExtendedTables, FirstArchiveFirstThenTheSecond) {
    WriteArchive("System", {{"cg.tbl", Table({"zero", "bg01", "", "ev02"})},
                            {"scenari2.tbl", Table({"start", "s001", ""})}});
    // Picture 1 is in both cg.tbl files, so the lookup shows which archive won. cg2.tbl is only in
    // this one and must be found here.
    WriteArchive("System2", {{"cg.tbl", Table({"", "other"})}, {"cg2.tbl", Table({"c0", "x5001"})}});
    ASSERT_EQ(Bind(), 1);
    ASSERT_EQ(m_data->LoadTables(), 1);

    EXPECT_STREQ(m_data->GamGetCgRecord(1), "bg01.cgf");  // System wins over System2
    // Nothing set this mark explicitly: the lookup above did.
    EXPECT_EQ(m_data->GamIsCgSeen(1), 1);
    EXPECT_EQ(m_data->GamGetCgRecord(2), nullptr);  // a hole marks nothing
    EXPECT_EQ(m_data->GamIsCgSeen(2), 0);
    // The table has four records, 0 to 3, so 4 is the first number past its end.
    EXPECT_EQ(m_data->GamGetCgRecord(4), nullptr);
    // 5001 is record 1 of cg2.tbl, since 5001 - 5000 = 1.
    EXPECT_STREQ(m_data->GamGetCgRecord(5001), "x5001.cgf");
    EXPECT_EQ(m_data->GamIsCgSeen(5001), 1);
    EXPECT_EQ(m_data->GamIsCgSeen(1), 1);
    EXPECT_STREQ(m_data->GamGetCgRecord(0), "zero");  // record 0 is not extended
    EXPECT_STREQ(m_data->GamGetCgRecord(5000), "c0");
    // Both first records were fetched just above, yet record 0 of either table leaves no mark.
    EXPECT_EQ(m_data->GamIsCgSeen(0), 0);
    EXPECT_EQ(m_data->GamIsCgSeen(5000), 0);

    EXPECT_STREQ(m_data->GamGetScenarioRecord(0), "start");
    EXPECT_STREQ(m_data->GamGetScenarioRecord(1), "s001.snr");
    EXPECT_STREQ(m_data->GamGetScenarioRecord(2), "");  // an empty name is returned too
    EXPECT_EQ(m_data->GamGetScenarioRecord(3), nullptr);
    EXPECT_EQ(m_data->GamGetDayRecord(1), nullptr);  // no day table in this edition
    m_data->GamSetScenarioSeen(2);
    // The table has three records, so 2 is markable despite its empty name, while 3 is out of
    // range and ignored.
    m_data->GamSetScenarioSeen(3);
    EXPECT_EQ(m_data->GamIsScenarioSeen(2), 1);
    EXPECT_EQ(m_data->GamIsScenarioSeen(3), 0);
    EXPECT_EQ(m_data->GamIsScenarioSeen(0), 0);
}

TEST_F(ExtendedTables, AbsentFromTheFirstArchiveIsTakenFromTheSecond) {
    WriteArchive("System", {{"scenari2.tbl", Table({"", "s"})}});
    // The fallback works table by table: cg.tbl comes from here while scenari2.tbl comes from the
    // first archive.
    WriteArchive("System2", {{"cg.tbl", Table({"", "late"})}, {"cg2.tbl", Table({""})}});
    ASSERT_EQ(Bind(), 1);
    EXPECT_EQ(m_data->LoadTables(), 1);
    EXPECT_STREQ(m_data->GamGetCgRecord(1), "late.cgf");
}

TEST_F(ExtendedTables, WrongMagicInTheFirstArchiveDoesNotFallBack) {
    std::vector<uint8_t> bad = Table({"", "bad"});
    // Spoils only the first byte of the magic. The entry is still found, and a found entry settles
    // the matter even when it is refused.
    bad[0] = 'X';
    WriteArchive("System", {{"cg.tbl", bad}, {"scenari2.tbl", Table({"", "s"})}});
    WriteArchive("System2", {{"cg.tbl", Table({"", "good"})}, {"cg2.tbl", Table({"", "c"})}});
    ASSERT_EQ(Bind(), 1);
    // One refused table makes the whole result 0, but loading goes on with the rest.
    EXPECT_EQ(m_data->LoadTables(), 0);
    EXPECT_EQ(m_data->GamGetCgRecord(1), nullptr);
    EXPECT_STREQ(m_data->GamGetCgRecord(5001), "c.cgf");  // the others still load
    EXPECT_STREQ(m_data->GamGetScenarioRecord(1), "s.snr");
}

TEST_F(ExtendedTables, MissingScenarioTableFails) {
    // Both picture tables are present and sound, so only the absent scenari2.tbl can cause the
    // failure.
    WriteArchive("System", {{"cg.tbl", Table({""})}, {"cg2.tbl", Table({""})}});
    ASSERT_EQ(Bind(), 1);
    EXPECT_EQ(m_data->LoadTables(), 0);
}

// Damaged tables are refused, never read past their records or their entry.
TEST_F(ExtendedTables, DamagedTablesAreRefused) {
    // 48 bytes are two 24-byte records. The second is filled to its last byte, so it has no
    // terminator.
    std::vector<uint8_t> unterminated(48, 0);
    memset(unterminated.data() + 24, 'a', 24);
    std::vector<uint8_t> noRoom(48, 0);
    // 20 + 4 = 24 would fill the record and leave no byte for the terminator; 19 characters are
    // the most that fit.
    memset(noRoom.data() + 24, 'a', 20);  // 20 characters leave no room for ".cgf"
    std::vector<uint8_t> good(48, 0);
    std::vector<uint8_t> storedTooLong = krw::BuildTableRaw(good, 48);
    // Bytes 4 to 7 hold the stored size, low byte first; this claims one byte more than the entry
    // holds.
    storedTooLong[4] += 1;
    std::vector<uint8_t> hugeStored = krw::BuildTableRaw(good, 48);
    // Sets the high byte, so the size is at least 0xFF000000, which is negative when read as a
    // signed 32-bit number.
    hugeStored[7] = 0xFF;
    // The second argument of BuildTableRaw is the plain size written to the header: with 48 bytes
    // of data, 72 claims a record too many and 24 one too few.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"unterminated record", krw::BuildTableRaw(unterminated, 48)},
        {"no room for the extension", krw::BuildTableRaw(noRoom, 48)},
        {"plain size not whole records", krw::BuildTableRaw(std::vector<uint8_t>(50, 0), 50)},
        {"plain size larger than the data", krw::BuildTableRaw(good, 72)},
        {"plain size smaller than the data", krw::BuildTableRaw(good, 24)},
        {"zero plain size", krw::BuildTableRaw(good, 0)},
        {"stored size beyond the entry", storedTooLong},
        {"huge stored size", hugeStored},
        {"header cut short", std::vector<uint8_t>{'T', 'B', 'L', 0x1A, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("System.arc");
        // The other two tables are sound, so a result of 0 can only come from cg.tbl.
        WriteArchive("System", {{"cg.tbl", c.file}, {"cg2.tbl", Table({""})}, {"scenari2.tbl", Table({"", "s"})}});
        // A new object per case, so the null table and zero count cannot depend on an earlier
        // case.
        CGameData data;
        ASSERT_EQ(data.SetArchive(0, "System"), 1);
        EXPECT_EQ(data.LoadTables(), 0);
        EXPECT_EQ(data.m_lpCgTable, nullptr);
        EXPECT_EQ(data.m_nCgCount, 0);
    }
}

// A table longer than its seen-mark array resolves its names but marks only what fits.
TEST_F(ExtendedTables, MarksStayInsideTheirArrays) {
    // Each table is longer than its mark array, so a number can pass the table's bound and still
    // have no mark.
    WriteArchive("System", {{"cg.tbl", Table(Numbered(4500, "p"))}, {"cg2.tbl", Table(Numbered(300, "q"))},
                            {"scenari2.tbl", Table(Numbered(1200, "s"))}});
    ASSERT_EQ(Bind(), 1);
    ASSERT_EQ(m_data->LoadTables(), 1);
    EXPECT_STREQ(m_data->GamGetCgRecord(4200), "p.cgf");
    EXPECT_EQ(m_data->GamIsCgSeen(4200), 0);
    EXPECT_EQ(m_data->GamIsCgSeen(5200), 0);
    // The lookup of 4200 must not have spilled into the second table's marks.
    for (uint8_t mark : m_data->m_System.m_byCg2Seen) ASSERT_EQ(mark, 0);
    m_data->GamSetScenarioSeen(1150);
    EXPECT_EQ(m_data->GamIsScenarioSeen(1150), 0);
    // The score field must still be 0 after the attempt to mark 1150.
    EXPECT_EQ(+m_data->m_System.m_nHighScore[0], 0);
    m_data->GamSetScenarioSeen(1099);
    EXPECT_EQ(m_data->GamIsScenarioSeen(1099), 1);
}

class MainTables : public MainGame, public TableFixture {};

TEST_F(MainTables, ThreeTablesFromTheOneArchive) {
    WriteArchive("System", {{"cg.tbl", Table({"", "bg01"})},
                            {"scenario.tbl", Table(Numbered(1100, "s"))},
                            {"day.tbl", Table({"", "day01"})}});
    ASSERT_EQ(m_data->SetArchive(0, "System"), 1);
    ASSERT_EQ(m_data->LoadTables(), 1);
    EXPECT_STREQ(m_data->GamGetCgRecord(1), "bg01.cgf");
    EXPECT_EQ(m_data->GamIsCgSeen(1), 1);
    // Without a second picture table, numbers from 5000 up are simply out of range.
    EXPECT_EQ(m_data->GamGetCgRecord(5001), nullptr);  // one picture table only
    EXPECT_STREQ(m_data->GamGetDayRecord(1), "day01.cgf");
    EXPECT_EQ(m_data->GamGetDayRecord(2), nullptr);
    EXPECT_STREQ(m_data->GamGetScenarioRecord(1099), "s.snr");
    // The read marks hold numbers up to 1023 only.
    m_data->GamSetScenarioSeen(1023);
    // 1050 lies within the 1100 records but past the marks, so the call is ignored.
    m_data->GamSetScenarioSeen(1050);
    EXPECT_EQ(m_data->GamIsScenarioSeen(1023), 1);
    EXPECT_EQ(m_data->GamIsScenarioSeen(1050), 0);

    // The defaults replace the whole system record, so the marks to be saved are set after this
    // call.
    m_data->_SetDefaultSystem();
    m_data->GamSetCgSeen(1);
    m_data->GamSetScenarioSeen(1023);
    ASSERT_EQ(m_data->SaveSystemFile(), 1);
    // A second object sees the marks only through the file, which shows that they survive packing
    // into bits and back.
    CGameData next;
    ASSERT_EQ(next.SetArchive(0, "System"), 1);
    ASSERT_EQ(next.LoadTables(), 1);
    ASSERT_EQ(next.LoadSystemFile(), 1);
    EXPECT_EQ(next.GamIsCgSeen(1), 1);
    EXPECT_EQ(next.GamIsScenarioSeen(1023), 1);
}

TEST_F(MainTables, EveryTableIsNeeded) {
    // day.tbl is left out; the other two tables are present.
    WriteArchive("System", {{"cg.tbl", Table({""})}, {"scenario.tbl", Table({""})}});
    ASSERT_EQ(m_data->SetArchive(0, "System"), 1);
    EXPECT_EQ(m_data->LoadTables(), 0);
    EXPECT_EQ(m_data->GamGetDayRecord(0), nullptr);
}

}  // namespace
