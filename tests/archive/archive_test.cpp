/*
 * Builds a small archive in memory, writes it to a temporary folder and checks how the engine's
 * reader binds it, finds entries and keeps seeks and reads inside the current one. The lookup
 * tests start from a bound seven-entry sample, while the binding tests damage copies of the same
 * bytes and expect a refusal, either of the whole file or of a single entry. The order of entries
 * in the sample matters, because the damage is aimed at the last record by its computed offset. A
 * closing test takes the plain file class through opening, seeking, reading and closing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "engine/data/FileCtrlArc.h"

namespace {

// Entry data with a distinct byte at every position, so a position can be read back.
std::vector<uint8_t> Ramp(uint8_t first, size_t n) {
    std::vector<uint8_t> v(n);
    // Values wrap at 256, so positions stay distinct for up to 256 bytes. Ramp(200, 6) gives 200
    // to 205.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(first + i);
    return v;
}

// Seven records, numbered 0 to 6 in this order. Tests rely on last.bin being record 6 and the
// final bytes of the file: the lastEntry offset, GetEntry(6) and the cases that run past the end
// stop testing what they claim if an entry is added after it.
std::vector<uint8_t> SampleArchive() {
    krw::ArchiveWriter w;
    w.Add("first.txt", Bytes("first"));
    w.Add("Upper.txt", Bytes("upper"));
    w.Add("first.txt", Bytes("second"));  // a later duplicate is never reached
    w.Add("mid.bin", Ramp(100, 10));
    w.Add("empty", std::vector<uint8_t>{});
    w.Add("12345678901234567890123", Bytes("long"));  // 23 characters, the most
    w.Add("last.bin", Ramp(200, 6));                  // ends the file
    return w.Build();
}

// Overwrites a 32-bit field of an archive image in place; at + 4 must not exceed the size of b.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

class ArchiveReader : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        WriteFile("sample.arc", SampleArchive());
        // The file on disk is sample.arc: binding takes a base name without the extension and
        // ignores case. A failure here is fatal, so no test body runs on an unbound reader.
        ASSERT_EQ(m_arc.SetArchive("Sample"), 1);
    }
    std::string CurrentName() {
        // For an archive, 0 means success. The preset text makes a call that returns 0 without
        // writing show up as a wrong name.
        char name[32] = "unchanged";
        return m_arc.GetFileName(name) == 0 ? std::string(name) : std::string();
    }
    // Position inside the current entry, and the byte found there.
    long Position() { return long(ftello(m_arc.GetStream())) - m_arc.GetEntryOffset(); }
    CFileCtrlArc m_arc;
};

// Lookup lower-cases the request but compares stored names as they are, so neither spelling
// reaches Upper.txt. The whole name has to match: "mid.bi" and "mid.bin." both miss mid.bin.
TEST_F(ArchiveReader, FindingEntries) {
    struct Case {
        const char* name;
        uint32_t mode;
        int result;
        const char* current;  // after the call; "" for none
    } cases[] = {
        {"MID.BIN", CFileCtrl::MODE_READ, 1, "mid.bin"},  // the request is lower-cased
        {"upper.txt", CFileCtrl::MODE_READ, 0, ""},       // a stored upper-case name is never found
        {"Upper.txt", CFileCtrl::MODE_EXIST, 0, ""},
        {"mid.bin", CFileCtrl::MODE_EXIST, 1, "last.bin"},  // a found test keeps the current entry
        {"nothing", CFileCtrl::MODE_EXIST, 0, ""},          // a failed one leaves none
        {"mid.bin", CFileCtrl::MODE_WRITE, 0, "last.bin"},  // refused at once, current kept
        {"mid.bin", 7, 0, ""},
        {"mid.bi", CFileCtrl::MODE_READ, 0, ""},
        {"mid.bin.", CFileCtrl::MODE_READ, 0, ""},
        {"12345678901234567890123", CFileCtrl::MODE_READ, 1, "12345678901234567890123"},
        {"empty", CFileCtrl::MODE_READ, 1, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening last.bin gives each case the same current entry, so the name read afterwards
        // tells whether the call kept it, replaced it or dropped it.
        ASSERT_EQ(m_arc.Open("last.bin", CFileCtrl::MODE_READ), 1);
        EXPECT_EQ(m_arc.Open(c.name, c.mode), c.result);
        EXPECT_EQ(CurrentName(), c.current);
        // Without a current entry the size reads as -1, and even a seek to the start is refused.
        if (!*c.current) {
            EXPECT_EQ(m_arc.GetFileSize(), -1);
            EXPECT_EQ(m_arc.Seek(0, 0), 0);
        }
    }
}

// The two entries of this name differ in length, 5 bytes against 6, so the size already tells
// which one was opened.
TEST_F(ArchiveReader, FirstMatchWinsAndReadStartsAtTheEntry) {
    ASSERT_EQ(m_arc.Open("First.TXT", CFileCtrl::MODE_READ), 1);
    ASSERT_EQ(m_arc.GetFileSize(), 5);
    char text[6] = {};
    ASSERT_EQ(m_arc.Read(text, 5), 1);
    EXPECT_STREQ(text, "first");
}

TEST_F(ArchiveReader, EntryAtTheEndOfTheFile) {
    ASSERT_EQ(m_arc.Open("last.bin", CFileCtrl::MODE_READ), 1);
    std::vector<uint8_t> data(6);
    ASSERT_EQ(m_arc.Read(data.data(), 6), 1);
    EXPECT_EQ(data, Ramp(200, 6));
    uint8_t more;
    EXPECT_EQ(m_arc.Read(&more, 1), 0);  // a short read is a failure
    // From position 3 three of the six bytes are left, so asking for 4 has to fail.
    ASSERT_EQ(m_arc.Seek(3, 0), 1);
    EXPECT_EQ(m_arc.Read(data.data(), 4), 0);
}

// Targets are clamped to 0..10, the end included, and a clamped seek still returns 1. With origin
// 2 the offset counts backwards from the end: 4 gives 10 - 4 = 6, and -3 would give 13, so it
// stops at 10. For LONG_MIN the difference 10 - LONG_MIN does not fit in a long, so the clamp
// cannot rely on computing it.
TEST_F(ArchiveReader, SeekStaysInsideTheEntry) {
    struct Case {
        long start;  // position before the seek
        long offset;
        int origin;
        int result;
        long position;  // inside mid.bin (10 bytes)
    } cases[] = {
        {0, 3, 0, 1, 3},    {0, 10, 0, 1, 10},  {0, 25, 0, 1, 10},  // from the start, at most the end
        {5, -4, 0, 1, 0},                                        // never before the first byte
        {0, 0, 2, 1, 10},   {0, 4, 2, 1, 6},    {0, 25, 2, 1, 0},   // from the end, not below the start
        {0, -3, 2, 1, 10},                                       // nor past the end
        {3, 2, 1, 1, 5},    {3, -2, 1, 1, 1},   {3, 50, 1, 1, 10},  // from the current position
        {3, -50, 1, 1, 0},
        {2, LONG_MAX, 0, 1, 10}, {2, LONG_MIN, 2, 1, 10}, {2, LONG_MIN, 1, 1, 0},  // no overflow
        {4, 1, 3, 0, 4},                                         // unknown origin: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset << " origin " << c.origin);
        ASSERT_EQ(m_arc.Open("mid.bin", CFileCtrl::MODE_READ), 1);
        ASSERT_EQ(m_arc.Seek(c.start, 0), 1);
        EXPECT_EQ(m_arc.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(Position(), c.position);
        uint8_t b = 0;
        // Position 10 is the end and has no byte to read. Elsewhere the byte names its own
        // position: after stopping at 6, the read gives 106.
        if (c.position < 10 && m_arc.Read(&b, 1)) {
            EXPECT_EQ(b, 100 + c.position);
        }
    }
}

TEST_F(ArchiveReader, NamesAreCopiedWithinTheBuffer) {
    ASSERT_EQ(m_arc.Open("12345678901234567890123", CFileCtrl::MODE_READ), 1);
    // Five bytes take four characters and the terminator. A shortened name still counts as
    // success.
    char small[5] = "xxxx";
    EXPECT_EQ(m_arc.GetFileName(small, sizeof small), 0);
    EXPECT_STREQ(small, "1234");
    // The name keeps the spelling passed to SetArchive, with the extension added, although the
    // file is sample.arc.
    EXPECT_STREQ(m_arc.GetArchiveName(), "Sample.arc");
}

class ArchiveBinding : public TempFolderTest {};

// Refusal has two levels. A wrong header or an incomplete directory fails the binding, while a
// single damaged record leaves the archive bound and is just not found.
TEST_F(ArchiveBinding, DirectoryIsCheckedAgainstTheFile) {
    const std::vector<uint8_t> good = SampleArchive();
    // Edits a fresh copy, so damage made for one case does not carry into the next.
    auto edited = [&](auto edit) {
        std::vector<uint8_t> b = good;
        edit(b);
        return b;
    };
    // An 8-byte header, with the count at byte 4, is followed by 32-byte records: offset at 0,
    // size at 4 and a 24-byte name at 8. Record 6 therefore starts at 8 + 192 = 200.
    const size_t lastEntry = 8 + 32 * 6;
    // A count of 0x08000001 times 32 is 2^32 + 32, which in 32-bit arithmetic looks like one
    // record. The cut directory keeps three of its seven records.
    struct Case {
        const char* what;
        const char* fileName;  // "" writes nothing
        std::vector<uint8_t> bytes;
        const char* bindName;
        int result;
        const char* refused = nullptr;  // bound, but this damaged last entry is never found
    } cases[] = {
        {"base name of 8 characters", "abcdefgh.arc", good, "abcdefgh", 1},
        {"base name of 9 characters", "abcdefghi.arc", good, "abcdefghi", 0},
        {"file found in any case", "GRAPHIC.ARC", good, "Graphic", 1},
        {"no such file", "", {}, "Voice", 0},
        {"a folder of that name", "", {}, "folder", 0},
        {"wrong magic", "bad.arc", edited([](auto& b) { b[3] = 0x1B; }), "bad", 0},
        {"shorter than the magic", "tiny.arc", {0x44, 0x41}, "tiny", 0},
        {"magic without a count", "nocount.arc", {0x44, 0x41, 0x46, 0x1A, 1}, "nocount", 0},
        {"empty archive", "none.arc", {0x44, 0x41, 0x46, 0x1A, 0, 0, 0, 0}, "none", 1},
        {"count larger than the file holds", "count.arc", edited([](auto& b) { Put32(b, 4, 1000); }), "count", 0},
        {"count that wraps 32 bits", "wrap.arc", edited([](auto& b) { Put32(b, 4, 0x08000001u); }), "wrap", 0},
        {"directory cut short", "cut.arc", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 32 * 3), "cut", 0},
        {"name not terminated", "name.arc", edited([&](auto& b) { std::memset(&b[lastEntry + 8], 'x', 24); }),
         "name", 1, "xxxxxxxxxxxxxxxxxxxxxxx"},
        {"entry one byte past the end", "past.arc", edited([&](auto& b) { Put32(b, lastEntry + 4, 7); }), "past", 1,
         "last.bin"},
        {"file cut by one byte", "short.arc", std::vector<uint8_t>(good.begin(), good.end() - 1), "short", 1, "last.bin"},
        {"offset + size wraps 32 bits", "ovfl.arc",
         edited([&](auto& b) {
             // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would seem to lie inside the
             // file.
             Put32(b, lastEntry, 0xFFFFFFF0u);
             Put32(b, lastEntry + 4, 0x20);
         }), "ovfl", 1, "last.bin"},
    };
    // A directory carrying an archive's file name: the name existing on disk is not enough for
    // binding.
    std::filesystem::create_directory(m_dir + "/folder.arc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.fileName) WriteFile(c.fileName, c.bytes);
        CFileCtrlArc arc;
        EXPECT_EQ(arc.SetArchive(c.bindName), c.result);
        EXPECT_EQ(arc.IsBound(), c.result == 1);
        if (c.refused) {
            // The damaged entry is neither found nor made current; the others still read.
            EXPECT_EQ(arc.Open(c.refused, CFileCtrl::MODE_EXIST), 0);
            EXPECT_EQ(arc.Open(c.refused, CFileCtrl::MODE_READ), 0);
            EXPECT_EQ(arc.GetFileSize(), -1);
            ASSERT_EQ(arc.Open("mid.bin", CFileCtrl::MODE_READ), 1);
            uint8_t got[10];
            ASSERT_EQ(arc.Read(got, sizeof got), 1);
            EXPECT_EQ(std::vector<uint8_t>(got, got + 10), Ramp(100, 10));
            // A listing still sees terminated names.
            EXPECT_LT(std::strlen(arc.GetEntry(6)->szName), sizeof(ARCFILEINFO::szName));
        }
        if (c.result == 1) continue;
        EXPECT_EQ(arc.GetStream(), nullptr);  // a refused archive is closed again
        EXPECT_STREQ(arc.GetArchiveName(), "");
        EXPECT_EQ(arc.Open("mid.bin", CFileCtrl::MODE_EXIST), 0);
    }
}

// The two failures come at different stages. The over-long name leaves mid.bin current with its 10
// bytes, while the bad file costs the reader its earlier archive and entry, until a new binding
// succeeds.
TEST_F(ArchiveBinding, FailedRebindLeavesNothingHalfBound) {
    WriteFile("good.arc", SampleArchive());
    WriteFile("bad.arc", Bytes("not an archive"));
    CFileCtrlArc arc;
    ASSERT_EQ(arc.SetArchive("good"), 1);
    ASSERT_EQ(arc.Open("mid.bin", CFileCtrl::MODE_READ), 1);
    EXPECT_EQ(arc.SetArchive("toolongname"), 0);  // refused before anything changes
    EXPECT_EQ(arc.GetFileSize(), 10);
    EXPECT_EQ(arc.SetArchive("bad"), 0);
    EXPECT_FALSE(arc.IsBound());
    EXPECT_EQ(arc.GetFileSize(), -1);
    EXPECT_EQ(arc.Open("mid.bin", CFileCtrl::MODE_READ), 0);
    ASSERT_EQ(arc.SetArchive("good"), 1);
    EXPECT_EQ(arc.Open("mid.bin", CFileCtrl::MODE_READ), 1);
}

// Here GetFileName returns the length with the terminator, 8 + 1 = 9 for data.bin and 1 once
// closed, where the archive reader returns 0.
TEST_F(TempFolderTest, PlainFileOpenCloseAndModes) {
    WriteFile("data.bin", Bytes("abcdef"));
    CFileCtrl file;
    EXPECT_EQ(file.Open("DATA.BIN", CFileCtrl::MODE_EXIST), 1);
    EXPECT_EQ(file.GetStream(), nullptr);  // an existence test opens nothing
    // A directory does not count as an existing file.
    EXPECT_EQ(file.Open(".", CFileCtrl::MODE_EXIST), 0);
    ASSERT_EQ(file.Open("Data.Bin", CFileCtrl::MODE_READ), 1);
    char path[CFileCtrl::PATH_SIZE];
    EXPECT_EQ(file.GetFileName(path), 9);
    EXPECT_STREQ(path, "data.bin");
    EXPECT_EQ(file.Open("missing.bin", CFileCtrl::MODE_READ), 0);  // the open file is kept
    // An unknown mode does not close the open file either; the seek and read below go on using
    // data.bin.
    EXPECT_EQ(file.Open("data.bin", 5), 0);
    char buf[4] = {};
    ASSERT_EQ(file.Seek(2, 0), 1);
    ASSERT_EQ(file.Read(buf, 3), 1);
    EXPECT_STREQ(buf, "cde");
    // After "cde" one byte is left, so a request for two fails.
    EXPECT_EQ(file.Read(buf, 2), 0);

    ASSERT_EQ(file.Open("out.bin", CFileCtrl::MODE_WRITE), 1);
    // A file opened for writing refuses reads and seeks.
    EXPECT_EQ(file.Read(buf, 1), 0);
    EXPECT_EQ(file.Seek(0, 0), 0);
    file.Close();
    EXPECT_EQ(file.GetStream(), nullptr);
    EXPECT_EQ(file.GetFileName(path), 1);
    EXPECT_EQ(file.Read(buf, 1), 0);
    EXPECT_EQ(CFileCtrl().SetArchive("System"), 0);
}

}  // namespace
