/*
 * Runs the file layer against real directories and compares the outcome on disk. Paths go in as
 * engine paths, with backslashes, free choice of case and code page bytes, while setup and checks
 * use native names, so a mapping mistake shows up as a wrong or extra entry. The relative names
 * work because the temporary directory is also the current one. The atomic write tests start from
 * one old slot in Save2, and some arm a write failure, which lives outside the fixture and is
 * switched off in its teardown.
 */
#include "platform/files.h"

#include <gmock/gmock.h>

#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/diag.h"
#include "temp_dir.h"

namespace fs = platform::fs;
using platform::CodePage;

namespace {

class PathMapping : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The exact-match cases need Data and data to be two separate folders, so the temporary
        // directory must be on a case-sensitive file system.
        for (const char* d : {"Save2", "存档", "乗物", "表示", "Data", "data"}) std::filesystem::create_directory(d);
        for (const char* f : {"Save2/Slot_A.sav", "system.arc", "存档/进度.dat", "表示/b.txt"}) WriteNative(f, "x");
    }
};

// One mapping: engine holds raw bytes in the code page cp, native is the UTF-8 path expected back.
struct MapCase {
    const char* what;
    const char* engine;
    CodePage cp;
    const char* native;
};

TEST_F(PathMapping, ResolvesEachComponentAgainstWhatExists) {
    // In "\x81\x5C\xCE\xEF\\a.txt" the first 0x5C belongs to the lead byte 0x81 and only the later
    // one separates, giving the folder 乗物 and the name a.txt. No such file exists there, so the
    // name stays as given, whereas B.TXT inside 表示 finds b.txt.
    const MapCase cases[] = {
        {"folder and file matched ignoring case", "save2\\slot_a.SAV", CodePage::CP936, "Save2/Slot_A.sav"},
        {"archive found in lower case", "System.arc", CodePage::CP936, "system.arc"},
        {"new file keeps its case in a found folder", "SAVE2\\New_File.Sav", CodePage::CP936, "Save2/New_File.Sav"},
        {"missing folders kept as given", "NoSuch\\Sub\\File.TXT", CodePage::CP936, "NoSuch/Sub/File.TXT"},
        {"CP936 folder and file", "\xB4\xE6\xB5\xB5\\\xBD\xF8\xB6\xC8.DAT", CodePage::CP936, "存档/进度.dat"},
        {"CP936 trail byte 0x5C is no separator", "\x81\x5C\xCE\xEF\\a.txt", CodePage::CP936, "乗物/a.txt"},
        {"CP932 trail byte 0x5C is no separator", "\x95\x5C\x8E\xA6\\B.TXT", CodePage::CP932, "表示/b.txt"},
        {"exact match wins over other case (lower)", "data\\x", CodePage::CP936, "data/x"},
        {"exact match wins over other case (upper)", "Data\\x", CodePage::CP936, "Data/x"},
        {"dot components pass through", ".\\save2\\..\\SYSTEM.ARC", CodePage::CP936, "./Save2/../system.arc"},
        {"doubled separators collapse", "save2\\\\slot_a.sav", CodePage::CP936, "Save2/Slot_A.sav"},
        {"trailing separator kept", "SAVE2\\", CodePage::CP936, "Save2/"},
        {"empty path", "", CodePage::CP936, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::MapPath(c.engine, c.cp), c.native) << c.what;
}

TEST_F(PathMapping, ResolvesAbsolutePathsGivenInLowerCase) {
    std::string native = (m_dir / "Save2" / "Slot_A.sav").string();
    // This path still has forward slashes and the one below has backslashes; both separators have
    // to work, also for the folders above the temporary directory.
    EXPECT_EQ(fs::MapPath(platform::ToLower(native)), native);
    std::string engine = platform::ToLower(m_dir.string());
    for (char& c : engine)
        if (c == '/') c = '\\';
    EXPECT_EQ(fs::MapPath(engine + "\\SYSTEM.ARC"), (m_dir / "system.arc").string());
}

TEST_F(PathMapping, StartDirectoryKeptAsEnginePathFindsItsWayBack) {
    std::string native = (m_dir / "乗物").string();
    std::string engine = platform::ToLower(fs::ToEnginePath(native));
    EXPECT_EQ(engine.find('/'), std::string::npos);
    // After the conversion 0x5C appears both as separator and as trail byte of 0x81, and only the
    // lead byte tells them apart. If lower-casing or mapping lost that pair, the folder could not
    // be found again.
    EXPECT_NE(engine.find("\x81\x5C\xCE\xEF"), std::string::npos);  // CP936 bytes, trail 0x5C intact
    EXPECT_EQ(fs::MapPath(engine + "\\Missing.sav"), native + "/Missing.sav");
}

TEST_F(TempDirTest, FolderCreatedOnceThenReachedInAnyCase) {
    ASSERT_TRUE(fs::CreateDirectory("Save2"));
    EXPECT_TRUE(fs::CreateDirectory("SAVE2"));  // existing folder is fine, and no twin appears
    // The new file has to land in the existing Save2; an unmapped name would make a second folder
    // necessary or fail to open.
    FILE* f = fs::OpenFile("save2\\save_001.sav", "wb");
    ASSERT_NE(f, nullptr);
    fputs("slot", f);
    fclose(f);
    EXPECT_THAT(Entries("."), ::testing::ElementsAre("Save2"));
    EXPECT_EQ(ReadNative("Save2/save_001.sav"), "slot");
    EXPECT_TRUE(fs::FileExists("SAVE2\\SAVE_001.SAV"));
}

TEST_F(TempDirTest, ExistenceDistinguishesFilesFromFolders) {
    std::filesystem::create_directory("Sound");
    WriteNative("Sound/Click.wav", "x");
    EXPECT_TRUE(fs::FileExists("sound\\click.wav"));
    EXPECT_FALSE(fs::FileExists("sound"));
    EXPECT_FALSE(fs::FileExists("sound\\missing.wav"));
    EXPECT_TRUE(fs::DirectoryExists("SOUND"));
    EXPECT_FALSE(fs::DirectoryExists("sound\\click.wav"));
    // The function outside fs answers with 1 or 0 and also takes a null pointer, which counts as
    // no file.
    EXPECT_EQ(platform::FileExists("sound\\click.wav"), 1);
    EXPECT_EQ(platform::FileExists("sound"), 0);
    EXPECT_EQ(platform::FileExists(nullptr), 0);
}

TEST_F(TempDirTest, ClearReadOnlyMakesTheFileWritable) {
    WriteNative("System.dat", "x");
    ASSERT_EQ(chmod("System.dat", 0444), 0);
    EXPECT_TRUE(fs::ClearReadOnly("system.dat"));
    struct stat st;
    ASSERT_EQ(stat("System.dat", &st), 0);
    // Looks at the owner's write bit instead of trying to write, because root can write to a
    // read-only file anyway.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_FALSE(fs::ClearReadOnly("missing.dat"));
}

TEST_F(TempDirTest, RenameAndRemoveUseMappedNames) {
    WriteNative("Old.txt", "a");
    WriteNative("target.txt", "b");
    // Both names are mapped, so the destination takes the spelling already on disk. Without that,
    // Target.TXT would appear beside target.txt.
    EXPECT_TRUE(fs::RenameFile("OLD.TXT", "Target.TXT"));  // replaces the existing "target.txt"
    EXPECT_THAT(Entries("."), ::testing::ElementsAre("target.txt"));
    EXPECT_EQ(ReadNative("target.txt"), "a");
    EXPECT_TRUE(fs::RemoveFile("TARGET.txt"));
    EXPECT_TRUE(Entries(".").empty());
    EXPECT_FALSE(fs::RemoveFile("target.txt"));
}

class AtomicReplace : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directory("Save2");
        WriteNative("Save2/save_001.sav", kOld);
        // Set explicitly so that the later permission check does not depend on the umask of the
        // test run.
        chmod("Save2/save_001.sav", 0640);
    }
    void TearDown() override {
        // A negative count disarms the failure. A test that ends early could otherwise leave it
        // armed for the next test's write.
        fs::InjectWriteFailureAfter(-1);
        TempDirTest::TearDown();
    }
    static constexpr const char* kOld = "the old slot, still wanted";
    // 5008 bytes, so the failure point at 4096 falls inside the data.
    const std::string m_new = std::string(5000, 'n') + "new slot";
};

TEST_F(AtomicReplace, FailedWriteLeavesTheOldFileAndNoTemporary) {
    // The last point equals the full size: all 5008 bytes fit, yet the call must still report
    // failure and leave the old slot. The failure is armed again in each pass because one write
    // uses it up.
    for (long long failAfter : {0LL, 3LL, 4096LL, static_cast<long long>(m_new.size())}) {
        fs::InjectWriteFailureAfter(failAfter);
        EXPECT_FALSE(fs::AtomicWriteFile("save2\\SAVE_001.sav", m_new.data(), m_new.size())) << failAfter;
        EXPECT_EQ(ReadNative("Save2/save_001.sav"), kOld) << failAfter;
        EXPECT_THAT(Entries("Save2"), ::testing::ElementsAre("save_001.sav")) << failAfter;
    }
}

TEST_F(AtomicReplace, SuccessfulWriteReplacesInPlaceKeepingPermissions) {
    fs::InjectWriteFailureAfter(10);
    fs::InjectWriteFailureAfter(-1);  // armed, then turned off again
    ASSERT_TRUE(fs::AtomicWriteFile("SAVE2\\Save_001.SAV", m_new.data(), m_new.size()));
    EXPECT_THAT(Entries("Save2"), ::testing::ElementsAre("save_001.sav"));
    EXPECT_EQ(ReadNative("Save2/save_001.sav"), m_new);
    struct stat st;
    ASSERT_EQ(stat("Save2/save_001.sav", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    std::vector<uint8_t> back;
    // Reading back in yet another case shows that the replaced file is still reachable through the
    // mapping.
    ASSERT_TRUE(fs::ReadWholeFile("save2\\save_001.sav", back));
    EXPECT_EQ(std::string(back.begin(), back.end()), m_new);
}

TEST_F(AtomicReplace, InjectedFailureHitsOnlyTheNextWrite) {
    fs::InjectWriteFailureAfter(1);
    EXPECT_FALSE(fs::AtomicWriteFile("Save2\\a.sav", "abc", 3));
    // Not armed again, so the same call now succeeds; it also creates a.sav, which did not exist
    // before.
    EXPECT_TRUE(fs::AtomicWriteFile("Save2\\a.sav", "abc", 3));
    EXPECT_EQ(ReadNative("Save2/a.sav"), "abc");
}

TEST_F(AtomicReplace, RefusesWhatCannotBeWritten) {
    EXPECT_FALSE(fs::AtomicWriteFile("NoFolder\\a.sav", "abc", 3));
    EXPECT_FALSE(fs::AtomicWriteFile("save2", "abc", 3));  // a folder is never replaced
    // The mapping keeps a trailing separator, so this path names a folder and leaves no file name
    // to write to.
    EXPECT_FALSE(fs::AtomicWriteFile("Save2\\", "abc", 3));
    EXPECT_THAT(Entries("."), ::testing::ElementsAre("Save2"));
    EXPECT_THAT(Entries("Save2"), ::testing::ElementsAre("save_001.sav"));
}

TEST_F(TempDirTest, ReadWholeFileRefusesFoldersAndMissingFiles) {
    std::filesystem::create_directory("Dir");
    // Starts filled so that a failed read which leaves old contents behind is noticed.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(fs::ReadWholeFile("dir", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(fs::ReadWholeFile("missing", out));
    WriteNative("Empty.bin", "");
    // An empty file is a success with an empty vector, so only the return value tells it from a
    // failure.
    EXPECT_TRUE(fs::ReadWholeFile("empty.bin", out));
    EXPECT_TRUE(out.empty());
}

TEST_F(TempDirTest, CurrentDirectoryRoundTrips) {
    std::filesystem::create_directory("Sub");
    std::string here = fs::GetCurrentDirectory();
    // The directory comes back in native form, with forward slashes, and not as an engine path.
    EXPECT_EQ(here, std::filesystem::current_path().string());
    ASSERT_TRUE(fs::SetCurrentDirectory(here + "/Sub"));
    EXPECT_EQ(fs::GetCurrentDirectory(), here + "/Sub");
    EXPECT_FALSE(fs::SetCurrentDirectory(here + "/Missing"));
}

// Only regular files are opened for use, and opening never waits: a named pipe with
// no writer, a folder, a device are refused at once, in every mode, and "w" truncates
// nothing that is not a regular file.
TEST_F(TempDirTest, OnlyRegularFilesOpenAndNothingBlocks) {
    std::filesystem::create_directory("Dir");
    // A plain open for reading would wait here for a writer, so a blocking open shows up as a
    // hanging test, not as a failed check.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_EQ(symlink("/dev/null", "device"), 0);
    ASSERT_EQ(symlink("pipe", "link-to-pipe"), 0);
    WriteNative("plain.txt", "contents");
    const struct {
        const char* path;
        fs::OpenStatus expected;
    } cases[] = {
        {"PIPE", fs::OpenStatus::NotRegular},   {"link-to-pipe", fs::OpenStatus::NotRegular},
        {"device", fs::OpenStatus::NotRegular}, {"dir", fs::OpenStatus::NotRegular},
        {"missing", fs::OpenStatus::Missing},   {"dir\\missing\\x", fs::OpenStatus::Missing},
    };
    for (const auto& c : cases) {
        for (const char* mode : {"rb", "r+b", "ab", "wb"}) {
            SCOPED_TRACE(std::string(c.path) + " " + mode);
            fs::OpenStatus status = fs::OpenStatus::Ok;
            FILE* fp = fs::OpenFile(c.path, mode, &status);
            // "w" and "a" create a missing file in an existing folder.
            const bool creates = std::string(c.path) == "missing" && mode[0] != 'r';
            EXPECT_EQ(fp != nullptr, creates);
            if (fp) fclose(fp);
            EXPECT_EQ(status, creates ? fs::OpenStatus::Ok : c.expected);
            // The next mode has to find the file missing again.
            if (creates) std::filesystem::remove("missing");
        }
        std::vector<uint8_t> out{1};
        EXPECT_EQ(fs::ReadRegularFile(c.path, out, 100), c.expected) << c.path;
        EXPECT_TRUE(out.empty());
    }
    // The regular file in each mode: read, appended to, truncated.
    FILE* fp = fs::OpenFile("PLAIN.TXT", "ab");
    ASSERT_NE(fp, nullptr);
    fputs("+more", fp);
    fclose(fp);
    EXPECT_EQ(ReadNative("plain.txt"), "contents+more");
    std::vector<uint8_t> out;
    // "contents+more" is 8 + 5 = 13 bytes. The limit is inclusive: 13 is accepted, 12 is refused
    // with EFBIG.
    EXPECT_EQ(fs::ReadRegularFile("plain.txt", out, 13), fs::OpenStatus::Ok);
    EXPECT_EQ(fs::ReadRegularFile("plain.txt", out, 12), fs::OpenStatus::Failed);  // longer than allowed
    EXPECT_EQ(errno, EFBIG);
    fp = fs::OpenFile("plain.txt", "wb");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_EQ(ReadNative("plain.txt"), "");
}

class LinkedSave : public AtomicReplace {};

// A linked file is written through its link: the target changes, the link stays, and
// the temporary lives (and goes) beside the target.
TEST_F(LinkedSave, WritesGoThroughLinksToTheirTarget) {
    std::filesystem::create_directories("real/deeper");
    WriteNative("real/deeper/system.sav", "old");
    const struct {
        const char* what;
        // Run after the old links are removed, so each case builds its own chain just before the
        // write.
        std::function<void()> arrange;
        const char* target;
    } cases[] = {
        {"relative link", [] { symlink("../real/deeper/system.sav", "Save2/sys.sav"); }, "real/deeper/system.sav"},
        {"link to a link", [] {
             // A relative link is resolved from the folder that holds it: deeper/system.sav inside
             // real means real/deeper/system.sav, whatever the current directory is.
             symlink("deeper/system.sav", "real/hop.sav");
             symlink("../real/hop.sav", "Save2/sys.sav");
         }, "real/deeper/system.sav"},
        {"absolute link to a new file", [this] {
             // The target does not exist yet, so the link dangles until the write creates
             // real/new.sav.
             symlink((m_dir / "real/new.sav").c_str(), "Save2/sys.sav");
         }, "real/new.sav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link itself and not its target; when there is nothing to remove, as in the
        // first pass, this does no harm.
        std::filesystem::remove("Save2/sys.sav");
        std::filesystem::remove("real/hop.sav");
        c.arrange();
        ASSERT_TRUE(fs::AtomicWriteFile("save2\\SYS.SAV", m_new.data(), m_new.size()));
        EXPECT_TRUE(std::filesystem::is_symlink("Save2/sys.sav"));
        EXPECT_EQ(ReadNative(c.target), m_new);
        EXPECT_EQ(Entries("Save2").size(), 2u);  // the slot and the link, no temporary
        for (const std::string& name : Entries("real/deeper")) EXPECT_EQ(name.find(".tmp"), std::string::npos);
    }
    // A loop of links is refused, not followed for ever.
    std::filesystem::remove("Save2/sys.sav");
    symlink("sys.sav", "Save2/sys.sav");
    EXPECT_FALSE(fs::AtomicWriteFile("Save2\\sys.sav", "x", 1));
}

// A writer killed half-way leaves its temporary; the next write of that target removes
// those whose writer is gone, and nothing else.
TEST_F(AtomicReplace, StaleTemporariesOfTheTargetAreRemoved) {
    const pid_t dead = fork();
    // _exit leaves without running the exit handlers or flushing the buffers inherited from the
    // test process.
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    // Until it is waited for, an ended child stays in the process table and its pid would still
    // look alive.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // The name is a dot, the target's name, ".tmp", the writer's pid, a dot and a number; for pid
    // 4321 that gives ".save_001.sav.tmp4321.7".
    const std::string stale = ".save_001.sav.tmp" + std::to_string(dead) + ".7";
    const std::string live = ".save_001.sav.tmp1.0";             // pid 1 runs
    const std::string other = ".save_002.sav.tmp" + std::to_string(dead) + ".0";  // another target's
    // "x" is no pid, so no writer can be looked up and the file has to stay.
    const std::string notOurs = ".save_001.sav.tmpx.0";
    for (const std::string& name : {stale, live, other, notOurs}) WriteNative("Save2/" + name, "half");
    std::filesystem::create_directory("Save2/.save_001.sav.tmp" + std::to_string(dead) + ".8");  // a folder: kept
    ASSERT_TRUE(fs::AtomicWriteFile("Save2\\save_001.sav", m_new.data(), m_new.size()));
    // Of the planted entries only the stale file may be gone; the write's own temporary must not
    // remain either.
    EXPECT_THAT(Entries("Save2"),
                ::testing::UnorderedElementsAre("save_001.sav", live, other, notOurs,
                                                ".save_001.sav.tmp" + std::to_string(dead) + ".8"));
}

// The new file keeps the old one's permissions, and its owner can always read it back.
TEST_F(AtomicReplace, ReplacedFileStaysReadableByItsOwner) {
    chmod("Save2/save_001.sav", 0200);
    ASSERT_TRUE(fs::AtomicWriteFile("Save2\\save_001.sav", m_new.data(), m_new.size()));
    struct stat st;
    ASSERT_EQ(stat("Save2/save_001.sav", &st), 0);
    // 0200 with the owner's read bit 0400 added gives 0600; the 0640 used elsewhere already has
    // that bit and stays unchanged.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
