/*
 * Runs the krdata program as a separate process in a temporary folder and judges it by its exit
 * code, its standard output and error, and the files it leaves. Inputs are made on the spot, some
 * of them damaged, and a packed archive is also opened with the engine's own reader. A run
 * replaces the captured output of the one before, so results have to be checked before the next
 * call. The tests go from packing, listing and extraction through refusals to picture and voice
 * conversion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <zlib.h>

#include "archive_fixture.h"
#include "engine/data/FileCtrlArc.h"
#include "tools/writers/cgf_writer.h"
#include "tools/writers/wave_writer.h"

namespace {

// The capture files have relative names, so they land in the current folder; a test that changes
// folder moves them along with it.
class Krdata : public TempFolderTest {
protected:
    // Runs krdata with the arguments (already quoted); returns its exit code and
    // keeps its standard output and error.
    int Run(const std::string& args) {
        // The program's path is quoted against spaces, while args is left for the shell to split.
        const std::string cmd = std::string("'") + KRDATA_PROGRAM + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        m_out = Slurp("out.txt");
        m_err = Slurp("err.txt");
        // system() returns a wait status, not an exit code. A program ended by a signal gives -1,
        // which no exit code from 0 to 255 can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // just as an empty file does.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The 300 bytes in bg01.cgf are no real picture; packing takes contents as they come.
    void MakeInput() {
        std::filesystem::create_directories(m_dir + "/in/sub");
        WriteFile("in/Readme.TXT", Bytes("hello"));
        WriteFile("in/bg01.cgf", std::vector<uint8_t>(300, 7));
        WriteFile("in/empty", {});
        WriteFile("in/sub/ignored", Bytes("x"));  // only the folder's own files
    }
    std::string m_out, m_err;
};

TEST_F(Krdata, PackListExtractRoundTrip) {
    MakeInput();
    ASSERT_EQ(Run("pack in Graphic.arc"), 0) << m_err;
    ASSERT_EQ(Run("list Graphic.arc"), 0) << m_err;
    // Names come out lower-cased and in alphabetical order, although Readme.TXT was created first,
    // followed by the size in bytes.
    EXPECT_EQ(m_out, "bg01.cgf 300\nempty 0\nreadme.txt 5\n");
    EXPECT_EQ(m_err, "");

    // What the games will see: the engine finds the lower-cased names.
    CFileCtrlArc arc;
    ASSERT_EQ(arc.SetArchive("graphic"), 1);
    EXPECT_EQ(arc.Open("README.TXT", CFileCtrl::MODE_READ), 1);

    // The spelling asked for need not match the stored readme.txt.
    ASSERT_EQ(Run("extract Graphic.arc README.txt got.txt"), 0) << m_err;
    EXPECT_EQ(Slurp("got.txt"), "hello");
    ASSERT_EQ(Run("extract Graphic.arc empty got.bin"), 0) << m_err;
    EXPECT_EQ(Slurp("got.bin"), "");
    // A path elsewhere, and a relative output next to it.
    std::filesystem::create_directory(m_dir + "/work");
    // From here on relative paths start in work, for the program and for Slurp alike.
    ASSERT_EQ(platform::fs::SetCurrentDirectory(m_dir + "/work"), true);
    ASSERT_EQ(Run("extract ../Graphic.arc bg01.cgf bg.cgf"), 0) << m_err;
    EXPECT_EQ(Slurp("bg.cgf"), std::string(300, '\7'));
}

// Entry names go to the terminal escaped: no escape sequence reaches it and no newline
// forges a line of the listing.
TEST_F(Krdata, ListEscapesControlBytesInNames) {
    // An escaped byte is written as \x and two lower-case hex digits. The backslash itself is
    // doubled; otherwise a name containing the plain text \x1b would look the same as one
    // containing the byte.
    std::filesystem::create_directory(m_dir + "/odd");
    const struct {
        std::string file;
        std::string shown;
    } cases[] = {
        {"\x1b[2jx", "\\x1b[2jx"},
        {"a\nfake 99", "a\\x0afake 99"},
        {"tab\there", "tab\\x09here"},
        {"back\\slash", "back\\\\slash"},
        {"del\x7f", "del\\x7f"},
        {"plain.txt", "plain.txt"},
    };
    for (const auto& c : cases) WriteFile("odd/" + c.file, Bytes("x"));
    ASSERT_EQ(Run("pack odd Odd.arc"), 0) << m_err;
    ASSERT_EQ(Run("list Odd.arc"), 0) << m_err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each file holds one byte, hence the 1 after the name.
        EXPECT_NE(m_out.find(c.shown + " 1\n"), std::string::npos) << m_out;
    }
    // Six entries make six lines; a raw newline inside a name would raise the count.
    EXPECT_EQ(std::count(m_out.begin(), m_out.end(), '\n'), std::ptrdiff_t(std::size(cases)));
    EXPECT_EQ(m_out.find('\x1b'), std::string::npos);
}

TEST_F(Krdata, RefusalsGoToStandardErrorWithNonZeroExit) {
    MakeInput();
    // A good archive has to exist, so that the extract cases fail over the entry name or the
    // output path.
    ASSERT_EQ(Run("pack in Graphic.arc"), 0) << m_err;
    WriteFile("Fake.arc", Bytes("nothing here"));
    // One character more than the 23 an entry name can have.
    const std::string longName(24, 'n');
    std::filesystem::create_directory(m_dir + "/long");
    WriteFile("long/" + longName, Bytes("x"));
    std::filesystem::create_directory(m_dir + "/clash");
    // Both names become a.txt once lower-cased, so one archive cannot take them both.
    WriteFile("clash/A.txt", Bytes("1"));
    WriteFile("clash/a.TXT", Bytes("2"));
    // "Toolongname" has 11 characters where an archive's base name may have 8.
    const char* cases[] = {
        "",
        "unknown",
        "list",
        "list Missing.arc",
        "list Fake.arc",
        "list Graphic.bin",
        "list Toolongname.arc",
        "extract Graphic.arc nothing.txt out.bin",
        "extract Graphic.arc readme.txt /nonexistent-dir/out.bin",
        "pack missing-dir x.arc",
        "pack long x.arc",
        "pack clash x.arc",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        EXPECT_NE(Run(args), 0);
        EXPECT_FALSE(m_err.empty());
        EXPECT_EQ(m_out, "");
    }
    // Three of the commands name x.arc as their output, and a refused pack must not leave it
    // behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/x.arc"));
}

// A real PNG whose header is changed to claim w x h (its CRC mended).
std::vector<uint8_t> PngClaiming(uint32_t w, uint32_t h, bool alpha) {
    krw::Picture p{2, 2, {1, 2, 3, 4}, {}};
    if (alpha) p.alpha = {9, 9, 9, 9};
    std::vector<uint8_t> png = krw::EncodePng(p);
    for (int i = 0; i < 4; ++i) {
        // The IHDR data of a PNG starts at byte 16 with width, then height, as big-endian 32-bit
        // numbers. 8000 is 0x1F40 and is stored as 00 00 1F 40.
        png[16 + i] = uint8_t(w >> (24 - 8 * i));
        png[20 + i] = uint8_t(h >> (24 - 8 * i));
    }
    // The chunk's CRC covers its 4-byte type and 13 data bytes, 17 in all from byte 12, and is
    // stored at byte 29. With a stale CRC the file could be refused for its checksum before its
    // size is looked at.
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

TEST_F(Krdata, PictureAndVoiceInputsAreCheckedBeforeAnythingIsAllocated) {
    // Headers that claim far more than the file holds are refused at once (they used
    // to run for half a minute at gigabytes before failing, or to be accepted).
    krw::Picture small{2, 2, {1, 2, 3, 4}, {}};
    std::vector<std::vector<uint8_t>> planes;
    for (const auto& plane : krw::SplitPlanes(small)) planes.push_back(krw::PackPlane(plane, 1));
    WriteFile("huge.cgf", krw::BuildCgfRaw(1, 24, 65535, 65535, planes));
    // 64 million pixels are within the size limit, so the refusal has to come from planes that
    // hold just 2 x 2 pixels. At 65535 x 65535, about 4.3 billion, the limit itself applies.
    WriteFile("big.cgf", krw::BuildCgfRaw(1, 24, 8000, 8000, planes));
    WriteFile("huge.png", PngClaiming(65535, 65535, true));
    WriteFile("big.png", PngClaiming(8000, 8000, false));
    std::vector<uint8_t> cut = krw::EncodePng(small);
    // Takes away the closing 12-byte IEND chunk and 8 bytes of the chunk before it.
    cut.resize(cut.size() - 20);
    WriteFile("cut.png", cut);
    WriteFile("one.wav", krw::BuildPcmWave(1, 22050, std::vector<int16_t>{5}));
    struct {
        const char* args;
        const char* why;
    } cases[] = {
        {"cgf2png huge.cgf out.png", "picture too large"},
        {"cgf2png big.cgf out.png", "damaged plane"},
        {"png2cgf huge.png out.cgf", "picture too large"},
        {"png2cgf big.png out.cgf", "damaged PNG"},
        {"png2cgf cut.png out.cgf", "damaged PNG"},
        {"voice out.vwf one.wav", "two samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The exact code and the message together rule out a crash or a refusal for another
        // reason.
        EXPECT_EQ(Run(c.args), 1);
        EXPECT_NE(m_err.find(c.why), std::string::npos) << m_err;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/out.png"));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/out.cgf"));
    // A sound picture still converts both ways.
    WriteFile("ok.png", krw::EncodePng(small));
    ASSERT_EQ(Run("png2cgf ok.png ok.cgf 2"), 0) << m_err;
    ASSERT_EQ(Run("cgf2png ok.cgf back.png"), 0) << m_err;
}

}  // namespace
