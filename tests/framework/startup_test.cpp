/*
 * Runs KRWinMain inside the test process with the settings of either game, in a temporary folder
 * that is the current directory. The headless window layer records message boxes instead of
 * showing them, so a test learns from the return value and the last box where start-up stopped.
 * The tests together fix an order: guard, save folder, archives, tables, colour depth, window. A
 * test that starts the game more than once calls InitUi() again before the next run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/GameData.h"
#include "engine/app/GameApp.h"
#include "engine/app/Startup.h"
#include "engine/graphics/GraphicLoader.h"
#include "games/extended/StartupSettings.h"
#include "games/main/StartupSettings.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/window.h"
#include "tests/framework/game_folder.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using platform::CodePage;

namespace {

// A temporary game folder, made current for the test, and a lock name of its own.
class StartupTest : public ::testing::Test {
protected:
    // The order matters: the folder becomes current before anything is written, and the user
    // interface is up before its record is reset and counted.
    void SetUp() override {
        m_old = fs::current_path();
        char tmpl[] = "/tmp/krs-startup-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::current_path(m_dir);
        platform::InstanceLock::SetNamePrefix("krs-fwtest-" + std::to_string(getpid()) + "-");
        ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
        ui::headless::Reset();
        // Warnings() begins at this count, so boxes recorded earlier are left out.
        m_boxes = ui::headless::MessageBoxes().size();
    }
    // The version override, the current directory and the lock prefix belong to the whole process
    // and would reach the next test. The old directory is restored before the temporary one is
    // deleted.
    void TearDown() override {
        SetDirectXVersionForTest(0);
        ui::ShutdownUi();
        fs::current_path(m_old);
        fs::remove_all(m_dir);
        platform::InstanceLock::SetNamePrefix("");
    }

    void WriteArchive(const std::string& base, const krtest::Entries& entries) {
        krtest::WriteArchive(m_dir, base, entries);
    }
    // The names in without are archive base names such as "Graphic2"; those archives are left out
    // of the folder.
    void BuildExtended(const std::vector<std::string>& without = {}) { krtest::WriteExtendedFolder(m_dir, without); }
    void BuildMain() { krtest::WriteMainFolder(m_dir); }
    // The warnings shown since the test started, as UTF-8 with their caption.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        const auto& boxes = ui::headless::MessageBoxes();
        for (size_t i = m_boxes; i < boxes.size(); ++i) {
            // Checked here so that every test reading the warnings also verifies their icon.
            EXPECT_EQ(boxes[i].icon, ui::MsgBoxIcon::Warning);
            // Each box is converted with its own code page, since the games don't all use the same
            // one. The bar between caption and text is the one that ends kExt and kMainCap.
            out.push_back(platform::ToUtf8(boxes[i].caption, boxes[i].codePage) + "|" +
                          platform::ToUtf8(boxes[i].text, boxes[i].codePage));
        }
        return out;
    }
    // Needs at least one recorded box, as back() on an empty list is undefined. The text is still
    // in the box's own code page, so it is compared with FromUtf8() output.
    const ui::MsgBoxDesc& LastBox() const { return ui::headless::MessageBoxes().back(); }

    fs::path m_old, m_dir;
    size_t m_boxes = 0;
};

const std::string kExt = "Selvanor ~Ostrelin~|";
const std::string kMainCap = "Selvanor|";

}  // namespace

TEST_F(StartupTest, AnotherInstanceOfEitherGameIsRefused) {
    for (const KRSTARTUP* s : {&KRExtendedStartup(), &KRMainStartup()}) {
        platform::InstanceLock other;
        // The guard is taken by this very process, so the refusal must work within one process
        // too. The object lives for one round, and the second round can acquire the name only if
        // the first has let go of it.
        ASSERT_TRUE(other.Acquire("KRSYSTEM"));
        BuildExtended();
        const size_t before = ui::headless::MessageBoxes().size();
        EXPECT_EQ(KRWinMain(*s, nullptr, 0), 0);
        ASSERT_EQ(ui::headless::MessageBoxes().size(), before + 1);
        EXPECT_EQ(LastBox().text, platform::FromUtf8("检测到重复启动，程序结束。", CodePage::CP936));
        EXPECT_TRUE(other.Held()) << "the running game keeps its guard";
        // The refusal comes before the save folder is made, so a second start leaves no trace on
        // disk.
        EXPECT_FALSE(fs::exists(m_dir / (s == &KRMainStartup() ? "Save" : "Save2")));
        ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
    }
}

TEST_F(StartupTest, OldDirectXIsRefusedWithTheVersionInTheExtendedEdition) {
    // The high byte is the major version and the low byte the minor: 0x601 appears as 6.1 in the
    // text below. The folder is empty, so getting this warning and not one about an archive shows
    // that the version is checked first.
    SetDirectXVersionForTest(0x601);
    EXPECT_EQ(KRWinMain(KRExtendedStartup(), nullptr, 0), 0);
    EXPECT_EQ(LastBox().codePage, CodePage::CP932);
    EXPECT_EQ(LastBox().text,
              platform::FromUtf8("DirectX7 以降がインストールされていません。\nDirectX7 "
                                 "以上をインストールしてから再度実行してください。\n\n検出された DirectX バージョン = 6.1",
                                 CodePage::CP932));
    EXPECT_EQ(LastBox().caption, "Selvanor ~Ostrelin~");

    ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
    // The override is still in force for this second run. The main game's message names no
    // detected version and is in code page 936.
    EXPECT_EQ(KRWinMain(KRMainStartup(), nullptr, 0), 0);
    EXPECT_EQ(Warnings().back(), kMainCap + "未安装DirectX7或更高版本。\n请安装DirectX7以上版本后重新运行。");
    EXPECT_EQ(LastBox().text,
              platform::FromUtf8("未安装DirectX7或更高版本。\n请安装DirectX7以上版本后重新运行。", CodePage::CP936));
}

// Each missing archive of the extended edition ends start-up with its own warning.
TEST_F(StartupTest, MissingArchiveInTheExtendedEditionIsFatalAndNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"System", "找不到Selvanor的系统档案文件"},
        {"Graphic", "找不到Selvanor的图像档案文件"},
        {"Voice", "找不到Selvanor的语音档案文件"},
        {"System2", "找不到Selvanor~Ostrelin~的系统档案文件"},
        {"Graphic2", "找不到Selvanor~Ostrelin~的图像档案文件"},
        {"Voice2", "找不到Selvanor~Ostrelin~的语音档案文件"},
    };
    for (const auto& [name, warning] : cases) {
        // Only the contents are deleted, because the folder itself is the current directory. Save2
        // goes as well, so the check below sees the one made by this run.
        for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
        BuildExtended({name});
        ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
        const size_t before = ui::headless::MessageBoxes().size();
        // A missing archive returns -1, whereas the refusals for a second instance, an old DirectX
        // or a low colour depth return 0.
        EXPECT_EQ(KRWinMain(KRExtendedStartup(), nullptr, 0), -1) << name;
        ASSERT_EQ(ui::headless::MessageBoxes().size(), before + 1) << name;
        EXPECT_EQ(Warnings().back(), kExt + warning);
        EXPECT_TRUE(fs::is_directory(m_dir / "Save2")) << "the save folder comes before the archives";
        // Stopping at Graphic2 makes the order of binding visible: slot 0 of data, graphics and
        // audio is bound, then slot 1 of the data, while slot 1 of the graphics is not.
        if (std::string(name) == "Graphic2") {
            EXPECT_TRUE(GetGameData()->GetArchive(0)->IsBound());
            EXPECT_TRUE(GetGraphicLoader().Archive(0).IsBound());
            EXPECT_TRUE(GetAudioManager()->GetArchive(0)->IsBound());
            EXPECT_TRUE(GetGameData()->GetArchive(1)->IsBound());
            EXPECT_FALSE(GetGraphicLoader().Archive(1).IsBound());
        }
    }
}

TEST_F(StartupTest, UnreadableTableFails) {
    struct Case {
        const KRSTARTUP* settings;
        bool extended;
    } cases[] = {{&KRExtendedStartup(), true}, {&KRMainStartup(), false}};
    for (const auto& c : cases) {
        for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
        if (c.extended) {
            BuildExtended({"System"});
            // The archive itself is valid and binds. Its cg.tbl is four raw bytes instead of the
            // output of krtest::Table(), so start-up gets past the archives and stops at the
            // tables.
            WriteArchive("System", {{"cg.tbl", {1, 2, 3, 4}}, {"scenari2.tbl", krtest::Table({"s0001"})}});
        } else {
            WriteArchive("System", {{"cg.tbl", krtest::Table({"cg_a"})}, {"scenario.tbl", krtest::Table({"s"})}});  // no day table
        }
        ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
        EXPECT_EQ(KRWinMain(*c.settings, nullptr, 0), -1);
        EXPECT_EQ(Warnings().back(), (c.extended ? kExt : kMainCap) + "表格数据读取失败");
    }
}

// The main game binds what it finds and goes on: here only the tables stop it.
TEST_F(StartupTest, MainGameIgnoresMissingArchives) {
    ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
    // The low colour depth serves as a stopping point: reaching its warning proves that the
    // missing archives did not end the run earlier.
    ui::SetTestBitsPerPixel(8);
    BuildMain();  // no Graphic, no Voice
    EXPECT_EQ(KRWinMain(KRMainStartup(), nullptr, 0), 0);
    EXPECT_EQ(Warnings().back(), kMainCap + "请将画面颜色设置为高彩色（16位）以上\n然后再运行。");
    EXPECT_TRUE(fs::is_directory(m_dir / "Save"));
}

TEST_F(StartupTest, EightBitDesktopIsRefusedAfterTheData) {
    BuildExtended();
    ui::SetTestBitsPerPixel(8);
    EXPECT_EQ(KRWinMain(KRExtendedStartup(), nullptr, 0), 0);
    // Exactly one box: complete data gives no warning of its own before the colour check.
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings().back(), kExt + "请将画面颜色设置为高彩色（16位）以上\n然后再运行。");
    EXPECT_EQ(GetGameData()->m_nDesktopBpp, 8);
    EXPECT_GT(GetGameData()->m_nScenarioCount, 0) << "the tables were read first";
}

// A whole run: the window opens with the menu, frames run, and a close (here the
// SIGTERM the window layer turns into one) ends it with 0 and writes the settings.
TEST_F(StartupTest, FullRunEndsWithZeroOnTermination) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    BuildExtended();
    // Raised before the run, so the close is already waiting when the game starts; otherwise
    // KRWinMain would have no reason to return. SetUp() has brought up the window layer by now,
    // without which the signal would end the test process.
    std::raise(SIGTERM);  // caught by the headless window layer, delivered as a close
    EXPECT_EQ(KRWinMain(KRExtendedStartup(), nullptr, 0), 0);
    // A warning fails the test with its text, which tells more than a count would.
    for (const auto& w : Warnings()) ADD_FAILURE() << w;
    EXPECT_TRUE(ui::headless::Called("CreateWindow 640x480"));
    EXPECT_TRUE(ui::headless::Called("ShowWindow"));
    // The path has a backslash, so it is checked through platform::fs; std::filesystem would take
    // the backslash as part of a file name here.
    EXPECT_TRUE(platform::fs::FileExists("Save2\\Selv_fun.sav"));
    EXPECT_EQ(g_GameApp.m_hWnd, nullptr);
    EXPECT_EQ(g_GameApp.m_TaskManager.m_lpTask, nullptr) << "the tree was shut down";
}

TEST(WorkingDirectory, StoresLowerCaseButStaysInAnExistingDirectory) {
    const fs::path old = fs::current_path();
    // The capitals guarantee that the lower-cased path differs from the real one, so on a
    // case-sensitive file system it names nothing.
    char tmpl[] = "/tmp/krs-CaseDir-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::current_path(dir);
    std::string lowered = dir.string();
    // tolower() is undefined for negative values, hence the detour through unsigned char.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The lower-cased path is returned and stored in m_szStartDir, but the save folder is created
    // in the real directory, which stays current.
    const std::string start = KRPrepareWorkingDirectory("Save2");
    EXPECT_EQ(start, lowered);
    EXPECT_STREQ(GetGameData()->m_szStartDir, lowered.c_str());
    EXPECT_EQ(fs::current_path(), dir) << "the lower-cased name does not exist";
    EXPECT_TRUE(fs::is_directory(dir / "Save2"));
    EXPECT_EQ(KRPrepareWorkingDirectory("Save2"), lowered) << "an existing save folder is fine";
    // This test has no fixture, so it must leave the folder itself before deleting it.
    fs::current_path(old);
    fs::remove_all(dir);
}
