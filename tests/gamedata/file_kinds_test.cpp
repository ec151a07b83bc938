// Progress files that are not what they should be: named pipes, files the player may
// not read, repeated damage, writes that fail. Nothing hangs, nothing intact is lost,
// and a lost save is never silent.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "engine/data/GameDataMain.h"
#include "platform/diag.h"
#include "platform/files.h"
#include "tests/gamedata/gamedata_fixture.h"
#include "tools/writers/system_writer.h"

namespace {

constexpr uid_t kNobody = 65534;

class FileKinds : public PerGame {
protected:
    void SetUp() override {
        PerGame::SetUp();
        platform::SetWarningSink([this](const std::string&, const std::string& text) { m_warnings.push_back(text); });
    }
    void TearDown() override {
        platform::SetWarningSink(nullptr);
        platform::fs::InjectWriteFailureAfter(-1);
        PerGame::TearDown();
    }
    std::vector<uint8_t> SystemFile(uint8_t textStyle) {
        SYSTEMDATA s = krw::DefaultSystemRecord();
        s.m_byTextStyle = textStyle;
        if (!IsMain()) return krw::BuildSystemFile(s);
        MAINSYSTEMDATA packed;
        PackMainSystem(s, packed);
        return krw::BuildMainSystemFile(packed);
    }
    static bool IsFifo(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }
    // Runs `body` as a user who may not read a file of mode 000 (root may read anything:
    // then in a child of the user nobody, the test folder handed over to it). The
    // body's result is its exit code, 0 for success.
    int AsUnprivileged(const std::function<int()>& body) {
        if (geteuid() != 0) return body();
        if (chown(m_dir.c_str(), kNobody, kNobody) != 0) return -1;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_dir))
            if (lchown(e.path().c_str(), kNobody, kNobody) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
            _exit(body());
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    size_t WarningsContaining(const char* utf8) const {
        const std::string cp = platform::FromUtf8(utf8, platform::CodePage::CP936);
        size_t n = 0;
        for (const std::string& w : m_warnings) n += w.find(cp) != std::string::npos;
        return n;
    }

    std::vector<std::string> m_warnings;
};
KR_BOTH_GAMES(FileKinds);

// A named pipe in place of a progress file is damage: never opened for reading (which
// would wait for a writer for ever), moved aside, and replaced by a fresh file.
TEST_P(FileKinds, NamedPipeIsDamageAndNeverBlocks) {
    std::filesystem::create_directory(SaveFolder());
    ASSERT_EQ(mkfifo(SystemPath().c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(SlotPath(4).c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_data->LoadSystemFile(), 0);
    EXPECT_TRUE(IsFifo(SystemPath() + ".bad"));
    EXPECT_EQ(CGameData().LoadSystemFile(), 1);  // the defaults written in its place

    m_data->SetWindowInfo(nullptr, nullptr, 640, 480);
    char title[36] = "", date[36] = "";
    EXPECT_EQ(m_data->PeekSaveSlot(4, title, date), 0);
    EXPECT_TRUE(IsFifo(SlotPath(4) + ".bad"));
    EXPECT_EQ(m_data->LoadSaveSlot(4), 1);  // rewritten as an empty new play
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(m_warnings.empty());
}

// Each damaged start keeps its copy: ".bad" the newest, then ".bad.1" to ".bad.4"; the
// oldest drops out. A copy that cannot be moved up keeps the damaged file where it is.
TEST_P(FileKinds, DamagedCopiesAreNumberedAndNeverOverwritten) {
    std::vector<std::vector<uint8_t>> damaged;
    for (int start = 0; start < 7; ++start) {
        std::vector<uint8_t> file = SystemFile(uint8_t(start));
        file[4] ^= 0x01;  // the CRC
        damaged.push_back(file);
        WriteBytes(SystemPath(), file);
        EXPECT_EQ(CGameData().LoadSystemFile(), 0) << start;
    }
    EXPECT_EQ(ReadBytes(SystemPath() + ".bad"), damaged[6]);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(ReadBytes(SystemPath() + ".bad." + std::to_string(n)), damaged[6 - n]) << n;
    EXPECT_FALSE(Exists(SystemPath() + ".bad.5"));
    EXPECT_EQ(CGameData().LoadSystemFile(), 1);

    // The oldest place taken by a folder: nothing can move up, so nothing is replaced,
    // and the player is told the run's progress will not be kept.
    std::filesystem::remove(SystemPath() + ".bad.4");
    std::filesystem::create_directories(SystemPath() + ".bad.4/x");
    WriteBytes(SystemPath(), damaged[0]);
    CGameData data;
    data.SetWindowInfo(nullptr, nullptr, 640, 480);
    EXPECT_EQ(data.LoadSystemFile(), 0);
    EXPECT_EQ(ReadBytes(SystemPath()), damaged[0]);
    EXPECT_EQ(ReadBytes(SystemPath() + ".bad"), damaged[6]);
    EXPECT_EQ(data.SaveSystemFile(), 0);
    EXPECT_EQ(ReadBytes(SystemPath()), damaged[0]);
    EXPECT_EQ(m_warnings.size(), 1u);
}

// A file the player may not read is no damage: a warning, the defaults, and the file
// left exactly as it was, also by the writes of the rest of the run.
TEST_P(FileKinds, UnreadableFilesAreWarnedAboutAndLeftAlone) {
    const std::vector<uint8_t> system = SystemFile(2);
    WriteBytes(SystemPath(), system);
    m_data->SetWindowInfo(nullptr, nullptr, 640, 480);
    m_data->GamNewPlayState();
    ASSERT_EQ(m_data->SaveSaveSlot(1), 1);
    const std::vector<uint8_t> slot = ReadBytes(SlotPath(1));
    const std::string sys = SystemPath(), slotPath = SlotPath(1);
    const int rc = AsUnprivileged([&] {
        if (chmod(sys.c_str(), 0) != 0 || chmod(slotPath.c_str(), 0) != 0) return 1;
        std::vector<std::string> warnings;
        platform::SetWarningSink([&](const std::string&, const std::string& text) { warnings.push_back(text); });
        CGameData data;
        data.SetWindowInfo(nullptr, nullptr, 640, 480);
        if (data.LoadSystemFile() != 0 || data.m_System.m_byTextStyle != 5) return 2;  // the defaults
        if (data.SaveSystemFile() != 0) return 3;                                     // not replaced
        data.GamNewPlayState();
        char title[36], date[36];
        if (data.LoadSaveSlot(1) != 0 || data.PeekSaveSlot(1, title, date) != 0) return 4;
        if (data.LoadSaveSlot(1) != 0) return 5;
        // One warning for each file, however often it was asked for.
        if (warnings.size() != 2) return 10 + int(warnings.size());
        return 0;
    });
    ASSERT_EQ(rc, 0);
    chmod(SystemPath().c_str(), 0600);
    chmod(SlotPath(1).c_str(), 0600);
    EXPECT_EQ(ReadBytes(SystemPath()), system);
    EXPECT_EQ(ReadBytes(SlotPath(1)), slot);
    for (const auto& e : std::filesystem::directory_iterator(SaveFolder()))
        EXPECT_EQ(e.path().string().find(".bad"), std::string::npos) << e.path();
}

// A system file that cannot be written (full disk, read-only folder) is reported once a
// run, naming the file; the slots' writes report through their result.
TEST_P(FileKinds, FailedSystemWriteIsReportedOnceARun) {
    ASSERT_EQ(m_data->LoadSystemFile(), 0);  // first start: the defaults written
    EXPECT_TRUE(m_warnings.empty());
    for (int i = 0; i < 3; ++i) {
        platform::fs::InjectWriteFailureAfter(i * 7);
        EXPECT_EQ(m_data->SaveSystemFile(), 0);
    }
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_NE(m_warnings[0].find(IsMain() ? "Selvanor.sav" : "Selv_fun.sav"), std::string::npos);
    EXPECT_EQ(WarningsContaining("无法写入系统文件"), 1u);
    EXPECT_EQ(m_data->SaveSystemFile(), 1);
}

}  // namespace
