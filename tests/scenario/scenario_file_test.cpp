// The scenario reader: what it accepts and refuses, record walking and seeking, the
// bounded strings; and the scenario writer against golden bytes.
#include <functional>

#include "engine/config/scenario_transform.h"
#include "engine/scenario/ScenarioFile.h"
#include "tests/scenario/scenario_fixture.h"

namespace {

using krs::Game;
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- writer

TEST(ScenarioWriter, GoldenTwoRecordFile) {
    // An IfVar whose jump names the following Message, packed.
    std::vector<krw::ScenarioRecord> records(2);
    // The body is one byte, so this record takes 18 + 1 = 19 bytes, and 19 is both its next offset
    // and the jump to the Message behind it.
    records[0] = {7, 19, 0x0102, 0x0304, 0xFFFFFFFEu, std::string(1, '\x03')};
    // The last record's next field is written as 0. StringsBody ends "ab" with a zero byte, which
    // brings the data to 19 + 18 + 3 = 40 bytes.
    records[1] = {19, 0, 0, 0, 0, krw::StringsBody({"ab"})};
    const Bytes plain = krw::PackScenarioRecords(records);
    EXPECT_EQ(plain, (Bytes{0x07, 0, 0x13, 0, 0, 0, 0x13, 0, 0, 0, 0x02, 0x01, 0x04, 0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0x03,
                            0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x61, 0x62, 0}));

    // Stored deflate (level 0) keeps the whole file independent of the zlib build.
    const krs::scenario::ByteTransform pair = {0x10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    // The sizes in the header can be checked by hand: 40 (0x28) plain bytes, and 55 (0x37) stored
    // bytes, which are a 4-byte CRC and a 51-byte zlib stream. At level 0 that stream is 2 + 5
    // bytes of headers, the 40 bytes uncompressed and a 4-byte checksum.
    EXPECT_EQ(krw::BuildScenarioFile(plain, pair, 0),
              (Bytes{0x53, 0x4E, 0x52, 0x1A, 0x37, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x24, 0x43, 0x94, 0x7B, 0x28,
                     0xF9, 0x3D, 0x39, 0x80, 0x92, 0x03, 0xD7, 0x5D, 0x16, 0x09, 0xF3, 0x2E, 0x16, 0x95, 0x53, 0xEB, 0xC0,
                     0xF6, 0xC1, 0x9C, 0x43, 0x19, 0x36, 0x35, 0xA1, 0x34, 0x87, 0x3F, 0x35, 0x9D, 0x38, 0xBD, 0x76, 0x7A,
                     0x29, 0x76, 0x30, 0xF5, 0x25, 0x97, 0x3B, 0xF4, 0x0E, 0x2E, 0x6E, 0x7D, 0x0E, 0xA0, 0xBC, 0xC9}));
}

// The fixed key bytes catch a change made to writer and engine alike; comparing the two with each
// other catches a change made to one of them.
TEST(ScenarioWriter, GameKeysGoldenAndTheEngineUndoesThem) {
    struct Row {
        Game game;
        Bytes keys;  // the running key over the first 20 bytes
    };
    const Row rows[] = {
        {Game::Extended, {0xA7, 0xE2, 0x73, 0x80, 0x45, 0xAC, 0xD5, 0xC8, 0x17, 0xC8,
                          0xDF, 0x64, 0x3F, 0xAC, 0xCF, 0xB8, 0x17, 0x52, 0xE3, 0xF0}},
        {Game::Main, {0x4C, 0x21, 0x40, 0xCB, 0x2E, 0x65, 0x46, 0x51, 0xFA, 0x77,
                      0xBC, 0x7F, 0x98, 0x2B, 0x58, 0x4F, 0xBA, 0x8F, 0xAE, 0x39}},
    };
    for (const Row& row : rows) {
        const auto& pair = krs::scenario::TransformOf(row.game);
        // Transforming zeros leaves the key bytes themselves in the buffer, so the running key can
        // be compared directly.
        Bytes zeros(20, 0);
        krw::ScenarioTransformBytes(pair, zeros.data(), zeros.size());
        EXPECT_EQ(zeros, row.keys);

        Bytes data(1000);
        // 53 is odd, so the low byte takes all 256 values before repeating (7, 60, 113, 166, 219,
        // 16, ...), and 1000 bytes run through nearly four such cycles.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 53 + 7);
        // The transforms work in place, so each side gets its own copy and data stays untouched
        // for the check after the undo.
        Bytes viaWriter = data, viaEngine = data;
        krw::ScenarioTransformBytes(pair, viaWriter.data(), viaWriter.size());
        krs::scenario::ApplyByteTransform(pair, viaEngine.data(), viaEngine.size());
        EXPECT_EQ(viaWriter, viaEngine);
        krs::scenario::UndoByteTransform(pair, viaWriter.data(), viaWriter.size());
        EXPECT_EQ(viaWriter, data);
    }
}

// ---------------------------------------------------------------- reader

// Title "t", Message "hello", End.
Bytes GoodPlain() {
    // The records start at 0, 20 and 44 and end at 62 (18 + 2, 18 + 6, and a bare 18). The damaged
    // cases below are worked out from these numbers.
    return krw::PackScenarioRecords({{1, 0, 0, 0, 0, krw::StringsBody({"t"})},
                                     {19, 0, 0, 0, 0, krw::StringsBody({"hello"})},
                                     {0, 0, 0, 0, 0, ""}});
}

Bytes Good(Game game) { return krw::BuildScenarioFile(GoodPlain(), krs::scenario::TransformOf(game)); }

// Copies in the host's byte order, which is the file's order on a little-endian machine. There is
// no bounds check: at + 4 must not pass the end of b.
void Set32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Patches a finished file, so one header field is wrong and the rest stays as the writer made it.
// The magic is at 0, the stored size at 4 (it counts from byte 12, CRC included) and the plain
// size at 8.
Bytes WithHeader(Game game, size_t at, uint32_t v) {
    Bytes b = Good(game);
    Set32(b, at, v);
    return b;
}

// Wraps command data, however broken, in a file whose sizes, CRC and transform agree, so a refusal
// has to come from the checks on the plain data.
Bytes Plain(Game game, const Bytes& plain) { return krw::BuildScenarioFile(plain, krs::scenario::TransformOf(game)); }

class ScenarioReader : public ScenarioFolder, public ::testing::TestWithParam<Game> {
protected:
    // Enter() selects the game and moves into a fresh folder; the relative archive names used by
    // Install() and SetArchive() depend on both.
    void SetUp() override { Enter(GetParam()); }
    void TearDown() override { Leave(); }
};

// gtest appends this to the test name, so it must give a different name for each parameter.
std::string GameName(const ::testing::TestParamInfo<Game>& info) {
    return info.param == Game::Main ? "Selvanor" : "Selv_fun";
}
INSTANTIATE_TEST_SUITE_P(BothGames, ScenarioReader, ::testing::Values(Game::Extended, Game::Main), GameName);

TEST_P(ScenarioReader, AcceptsIntactFilesAndRefusesDamagedOnes) {
    const Game game = GetParam();
    const Game other = game == Game::Main ? Game::Extended : Game::Main;
    struct Case {
        const char* what;
        // A function rather than the bytes, so the large cases are built when their turn comes.
        std::function<Bytes()> make;
        bool accepted;
    };
    // The numbers sit right at the limits. With 62 plain bytes, the plain size is tried at 63 and
    // 61; the stored size of "size - 11" is one more than the bytes behind the 12-byte header;
    // next = 17 is one short of a record header, and next = 61 leaves a single byte where a header
    // should start. Seventeen plain bytes are refused, eighteen are a complete record.
    const Case cases[] = {
        {"intact", [&] { return Good(game); }, true},
        {"wrong magic", [&] { return WithHeader(game, 0, 0x1A524E54); }, false},
        {"entry under 12 bytes", [&] { Bytes b = Good(game); b.resize(11); return b; }, false},
        {"header only", [&] { Bytes b = Good(game); b.resize(12); return b; }, false},
        {"stored size under 4", [&] { return WithHeader(game, 4, 3); }, false},
        {"stored size beyond the entry", [&] { return WithHeader(game, 4, uint32_t(Good(game).size() - 11)); }, false},
        {"stored size huge", [&] { return WithHeader(game, 4, 0xFFFFFFF0u); }, false},
        {"CRC byte flipped", [&] { Bytes b = Good(game); b[12] ^= 0x40; return b; }, false},
        {"plain size short by one", [&] { return WithHeader(game, 8, uint32_t(GoodPlain().size() + 1)); }, false},
        {"plain size one less", [&] { return WithHeader(game, 8, uint32_t(GoodPlain().size() - 1)); }, false},
        {"plain size 0", [&] { return WithHeader(game, 8, 0); }, false},
        {"plain size above the cap", [&] { return WithHeader(game, 8, krs::scenario::kMaxPlainSize + 1); }, false},
        {"other game's transform", [&] { return Good(other); }, false},
        {"next past the end", [&] { Bytes p = GoodPlain(); Set32(p, 2, 200); return Plain(game, p); }, false},
        {"next under 18", [&] { Bytes p = GoodPlain(); Set32(p, 2, 17); return Plain(game, p); }, false},
        {"records overlapping", [&] {
             // next = 10 lands on a "record" whose next field (b and c's low half) is 0.
             Bytes p;
             // The ten zeros make the data 28 bytes long, so a whole 18-byte header does fit at
             // offset 10. Running out of data therefore cannot be the reason for the refusal.
             PutRecord(p, 19, 10, 0, 0, 0, 0, std::string(10, '\0'));
             return Plain(game, p);
         }, false},
        {"command data above the cap", [&] {
             Bytes p;
             // next = 0 makes this a single valid record to the end of the data, leaving the size
             // as the one thing to refuse.
             PutRecord(p, 19, 0);
             p.resize(krs::scenario::kMaxPlainSize + 1);
             return Plain(game, p);
         }, false},
        {"next onto the last byte", [&] { Bytes p = GoodPlain(); Set32(p, 2, uint32_t(p.size() - 1)); return Plain(game, p); }, false},
        {"record header cut at the end", [&] { Bytes p; PutRecord(p, 19, 18); p.resize(p.size() + 10); return Plain(game, p); }, false},
        {"under one record", [&] { return Plain(game, Bytes(17, 0)); }, false},
        {"one bare record", [&] { return Plain(game, Bytes(18, 0)); }, true},
        {"larger than the usual buffer", [&] {
             Bytes p;
             // next = 200018 skips the whole body to the closing record. Opcode 99 also shows that
             // loading does not refuse an opcode it has no command for.
             PutRecord(p, 99, 18 + 200000);
             p.resize(p.size() + 200000, 'x');
             PutRecord(p, 0, 0);
             return Plain(game, p);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Number 1 is the good scenario and 2 the case under test; the tables and the archive are
        // rebuilt for each case.
        Install({"", "good", "case"}, {{"good.snr", Good(game)}, {"case.snr", c.make()}});
        CScenarioFile file;
        ASSERT_EQ(file.SetArchive(ArchiveName()), 1);
        // Loading a good scenario first gives the second load a buffer to free and a number to
        // keep.
        ASSERT_EQ(file.Load(1), 1);
        EXPECT_EQ(GetGameData()->m_nLoadedScenario, 1);
        EXPECT_EQ(file.Load(2), c.accepted ? 1 : 0);
        EXPECT_EQ(file.IsLoaded(), c.accepted);  // a refused load has already freed the old buffer
        // After a refusal the number still names the earlier scenario although its buffer is gone,
        // so IsLoaded() is what tells whether there are records to read.
        EXPECT_EQ(GetGameData()->m_nLoadedScenario, c.accepted ? 2 : 1);
        EXPECT_EQ(file.GetRecordIndex(), 0u);
        EXPECT_EQ(file.GetCursor(), 0u);
    }
}

TEST_P(ScenarioReader, NumbersWithoutANameKeepTheLoadedScenario) {
    Install({"", "good", "", "missing"}, {{"good.snr", Good(GetParam())}});
    CScenarioFile file;
    ASSERT_EQ(file.SetArchive(ArchiveName()), 1);
    ASSERT_EQ(file.Load(1), 1);
    // Moves off record 0, so that a load which wrongly reset the position would show.
    ASSERT_EQ(file.NextRecord(), 1);
    // The table has entries 0 to 3: 0 and 2 are holes, 4 is one past the end, and 5000 and -1 are
    // far outside. These are turned away before the loaded buffer or the position is touched.
    for (int n : {2, 4, 5000, -1, 0}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(file.Load(n), 0);
        EXPECT_TRUE(file.IsLoaded());
        EXPECT_EQ(file.GetRecordIndex(), 1u);
        EXPECT_EQ(GetGameData()->m_nLoadedScenario, 1);
    }
    // A name whose entry is missing frees the buffer like any failed read.
    EXPECT_EQ(file.Load(3), 0);
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(GetGameData()->m_nLoadedScenario, 1);
}

// Six records at offsets 0, 20, 38, 60, 78, 98.
Bytes SixRecords() {
    // Each offset is the previous one plus 18 and the body: "x" takes 2 bytes (0 to 20), "abc" 4
    // (38 to 60), "d" 2 (78 to 98), and the empty bodies none.
    return krw::PackScenarioRecords({{1, 0, 0, 0, 0, krw::StringsBody({"x"})},
                                     {10, 0, 5, 0, 0, ""},
                                     {19, 0, 0, 0, 0, krw::StringsBody({"abc"})},
                                     {11, 0, 5, 0, 0, ""},
                                     {19, 0, 0, 0, 0, krw::StringsBody({"d"})},
                                     {0, 0, 0, 0, 0, ""}});
}

TEST_P(ScenarioReader, WalksAndSeeks) {
    Install({"", "six"}, {{"six.snr", Plain(GetParam(), SixRecords())}});
    CScenarioFile file;
    EXPECT_EQ(file.NextRecord(), 0);  // nothing loaded
    EXPECT_EQ(file.SeekRecord(0), 0);
    EXPECT_EQ(file.SeekOffset(20), 0);
    ASSERT_EQ(file.SetArchive(ArchiveName()), 1);
    ASSERT_EQ(file.Load(1), 1);

    struct Case {
        const char* what;
        // Where the case starts; the position matters because SeekOffset searches forward from the
        // cursor.
        uint32_t fromIndex;
        std::function<int(CScenarioFile&)> op;
        int result;
        uint32_t index, offset;
    };
    // SeekOffset stops at the first record that starts at or after the target: 40 lies inside the
    // record at 38 and gives 60. It does not go back, so 20 asked from 60 stays at 60. Both seeks
    // stop on the last record and still return 1, so a result of 1 does not prove that the target
    // was reached; NextRecord on the last record returns 0.
    const Case cases[] = {
        {"SeekRecord 0", 4, [](CScenarioFile& f) { return f.SeekRecord(0); }, 1, 0, 0},
        {"SeekRecord 3", 5, [](CScenarioFile& f) { return f.SeekRecord(3); }, 1, 3, 60},
        {"SeekRecord beyond the last", 0, [](CScenarioFile& f) { return f.SeekRecord(1000000); }, 1, 5, 98},
        {"SeekOffset over three records", 0, [](CScenarioFile& f) { return f.SeekOffset(60); }, 1, 3, 60},
        {"SeekOffset inside a record", 0, [](CScenarioFile& f) { return f.SeekOffset(40); }, 1, 3, 60},
        {"SeekOffset onto the cursor", 2, [](CScenarioFile& f) { return f.SeekOffset(38); }, 1, 2, 38},
        {"SeekOffset before the cursor", 3, [](CScenarioFile& f) { return f.SeekOffset(20); }, 1, 3, 60},
        {"SeekOffset beyond the last", 1, [](CScenarioFile& f) { return f.SeekOffset(5000); }, 1, 5, 98},
        {"SeekOffset at the top", 1, [](CScenarioFile& f) { return f.SeekOffset(0xFFFFFFFFu); }, 1, 5, 98},
        {"NextRecord", 1, [](CScenarioFile& f) { return f.NextRecord(); }, 1, 2, 38},
        {"NextRecord on the last", 5, [](CScenarioFile& f) { return f.NextRecord(); }, 0, 5, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unlike SeekOffset, SeekRecord can go backwards, so a case does not depend on where the
        // one before it ended.
        ASSERT_EQ(file.SeekRecord(c.fromIndex), 1);
        ASSERT_EQ(file.GetRecordIndex(), c.fromIndex);
        EXPECT_EQ(c.op(file), c.result);
        EXPECT_EQ(file.GetRecordIndex(), c.index);
        EXPECT_EQ(file.GetCursor(), c.offset);
        EXPECT_EQ(file.GetCurrentRecord().offset, c.offset);
    }

    // The counter survives a reload: the same record is found again.
    ASSERT_EQ(file.SeekRecord(0), 1);
    ASSERT_EQ(file.SeekOffset(60), 1);
    const uint32_t saved = file.GetRecordIndex();
    // A reload starts again at record 0, so the index has to be read before it and sought after
    // it.
    ASSERT_EQ(file.Reload(1), 1);
    EXPECT_EQ(file.GetRecordIndex(), 0u);
    ASSERT_EQ(file.SeekRecord(saved), 1);
    EXPECT_EQ(file.GetCursor(), 60u);
    EXPECT_EQ(file.GetCurrentRecord().Opcode(), 11);
    EXPECT_EQ(file.GetCurrentRecord().A(), 5);

    file.Unload();
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(file.GetRecordIndex(), 0u);
    EXPECT_EQ(file.SeekRecord(1), 0);
}

TEST_P(ScenarioReader, StringsStayInsideTheirRecord) {
    Bytes p;
    // The length 9 is given because a plain C string would stop at the first zero; it counts the
    // literal's own terminator as well.
    PutRecord(p, 8, 18 + 9, 0, 3, 100, 0, std::string("yes\0no\0\0", 9));  // two captions, an empty third
    // The string must stop at next, 21 bytes into the record; reading on to a zero byte would take
    // in the opcode of the record behind it.
    PutRecord(p, 19, 18 + 3, 0, 0, 0, 0, "abc");                            // unterminated: the next record follows
    PutRecord(p, 7, 18, 40, 1, 0, 2);                                       // no comparison byte
    // The byte is read as signed: 0xFB is 251, and 251 - 256 = -5. The jump target 40 lies inside
    // the second record (27 to 47), and the file still loads.
    PutRecord(p, 7, 19, 40, 1, 0, 2, "\xFB");                               // comparison -5
    // With next = 0 the body runs to the end of the data, so that end is what bounds the string.
    PutRecord(p, 21, 0, 0, 0, 0, 0, "tail");                                 // unterminated at the end of the data
    Install({"", "s"}, {{"s.snr", Plain(GetParam(), p)}});
    CScenarioFile file;
    ASSERT_EQ(file.SetArchive(ArchiveName()), 1);
    ASSERT_EQ(file.Load(1), 1);

    // Taken once and used throughout: NextRecord() updates the record this points to, so r follows
    // the cursor.
    const ScriptRecord* r = &file.GetCurrentRecord();
    EXPECT_EQ(r->Opcode(), 8);
    EXPECT_EQ(r->A(), 3);
    EXPECT_EQ(r->B(), 100);
    EXPECT_EQ(r->String(0), "yes");
    EXPECT_EQ(r->String(1), "no");
    EXPECT_EQ(r->String(2), "");
    EXPECT_EQ(r->String(3), "");  // beyond the record
    ASSERT_EQ(file.NextRecord(), 1);
    EXPECT_EQ(r->String(0), "abc");
    EXPECT_EQ(r->String(1), "");
    ASSERT_EQ(file.NextRecord(), 1);
    EXPECT_EQ(r->Comparison(), 0);
    ASSERT_EQ(file.NextRecord(), 1);
    EXPECT_EQ(r->Comparison(), -5);
    EXPECT_EQ(r->Jump(), 40u);
    ASSERT_EQ(file.NextRecord(), 1);
    EXPECT_EQ(r->String(0), "tail");
    EXPECT_EQ(r->String(0).data()[4], '\0');  // the buffer ends in zeros
    EXPECT_EQ(file.NextRecord(), 0);
}

TEST(ScenarioEntry, DecodesWithTheCurrentGamesPair) {
    for (Game game : {Game::Extended, Game::Main}) {
        // LoadEntry() is not told the game; it takes the transform of the current one, so this has
        // to be in place before the load.
        krs::ScopedGame scoped(game);
        const Bytes bytes = Good(game);
        CScenarioFile file;
        // Works on bytes in memory, with no archive, tables or folder set up.
        ASSERT_EQ(file.LoadEntry(bytes.data(), bytes.size()), 1);
        EXPECT_EQ(file.GetPlainSize(), GoodPlain().size());
        EXPECT_EQ(file.GetCurrentRecord().String(0), "t");
        const Bytes other = Good(game == Game::Main ? Game::Extended : Game::Main);
        // The refused entry also frees the scenario loaded just before it.
        EXPECT_EQ(file.LoadEntry(other.data(), other.size()), 0);
        EXPECT_FALSE(file.IsLoaded());
    }
}

}  // namespace
