/*
 * Checks that CKRTaskManager writes a wallpaper's two pictures as exact 24-bit bitmap files and
 * marks them as seen. Build fills a temporary game folder with tables and a picture archive,
 * keeping each source picture in m_pictures. The tests then export by number or post story events,
 * and compare the files with what ExpectedBmp builds from the same pixels. The archives and the
 * task factory are global, so TearDown has to release them before the folder is deleted.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/core/TaskFactory.h"
#include "engine/app/TaskManager.h"
#include "engine/app/Wallpaper.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GraphicLoader.h"
#include "tests/framework/game_folder.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/cgf_writer.h"

namespace fs = std::filesystem;

namespace {

// Gives every pixel a value that depends on the seed and its index, so swapped rows or channels
// show up in a comparison. Seed 1 starts with 0x010203, followed by 0x0B0D0F.
krw::Picture Make(int w, int h, uint32_t seed) {
    krw::Picture p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i) p.pixels.push_back((seed * 0x010203u + uint32_t(i) * 0x0A0B0Cu) & 0xFFFFFFu);
    return p;
}

// Writes the low byte first, as bitmap files need: 54 in four bytes becomes 36 00 00 00 in hex,
// and a pixel 0x0B0D0F becomes 0F 0D 0B, blue first.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The file a picture must become: 24-bit, bottom-up, rows padded to four bytes.
std::vector<uint8_t> ExpectedBmp(const krw::Picture& p) {
    // Rounds up to a multiple of four: a width of 3 gives 9 bytes and a row of 12, a width of 5
    // gives 15 and a row of 16.
    const uint32_t row = (uint32_t(p.width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = {'B', 'M'};
    Put(out, 54 + uint32_t(p.height) * row, 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    Put(out, 40, 4);
    Put(out, uint32_t(p.width), 4);
    Put(out, uint32_t(p.height), 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    // Compression, image size, both resolutions and the two colour counts are all zero. The image
    // size may be zero for uncompressed data, but the export has to write it that way to match.
    for (int i = 0; i < 6; ++i) Put(out, 0, 4);
    // The last picture row comes first in the file.
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) Put(out, p.pixels[size_t(y * p.width + x)], 3);
        for (uint32_t pad = uint32_t(p.width) * 3; pad < row; ++pad) out.push_back(0);
    }
    return out;
}

// A file that cannot be opened gives an empty vector, so the comparison in the test fails instead
// of throwing.
std::vector<uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        char tmpl[] = "/tmp/krs-wall-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::current_path(m_dir);
        fs::create_directories(m_dir / "Save2");
    }
    void TearDown() override {
        // Points the global archives away from the temporary folder, so that they do not go on
        // using files that are about to be deleted.
        GetGraphicLoader().Archive(0).SetArchive("gone");
        GetGameData()->SetArchive(0, "gone");
        GetTaskFactory().Clear();
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    // Wallpapers 0..7 in the table; the pictures of `present` in the archive, and
    // wallpaper 5's 640-pixel record left empty.
    void Build(const std::vector<std::string>& present) {
        // The highest index used is 2810 + 7 = 2817, hence 2818 records.
        std::vector<std::string> cg2(2818);
        for (int n = 0; n < 8; ++n) {
            cg2[size_t(2230 + n)] = n == 5 ? "" : "wp" + std::to_string(n) + "_640";
            cg2[size_t(2810 + n)] = "wp" + std::to_string(n) + "_1024";
        }
        krtest::WriteArchive(m_dir, "System", {{"cg.tbl", krtest::Table({"cg"})}, {"cg2.tbl", krtest::Table(cg2)},
                                               {"scenari2.tbl", krtest::Table({"s"})}});
        krtest::Entries pictures;
        for (const std::string& name : present) {
            const bool big = name.find("1024") != std::string::npos;
            // The two sizes differ in both dimensions and seed, so one cannot pass for the other:
            // wp2_640 is 3 by 2 with seed 7 + 50 = 57, wp2_1024 is 5 by 3 with seed 58.
            const krw::Picture& pic = m_pictures[name] = Make(big ? 5 : 3, big ? 3 : 2, uint32_t(name.size() + name[2]));
            // The entry holds bitmap data under a .cgf name.
            pictures.push_back({name + ".cgf", krw::BuildBmp(pic)});
        }
        krtest::WriteArchive(m_dir, "Graphic", pictures);
        CGameData* data = GetGameData();
        data->Init();
        ASSERT_EQ(data->SetArchive(0, "System"), 1);
        ASSERT_EQ(data->LoadTables(), 1);
        ASSERT_EQ(GetGraphicLoader().Archive(0).SetArchive("Graphic"), 1);
    }
    fs::path File(const std::string& name) const { return m_dir / "赠送壁纸" / name; }

    fs::path m_old, m_dir;
    std::map<std::string, krw::Picture> m_pictures;
    CKRTaskManager m_manager;
};

}  // namespace

TEST(WallpaperNames, FolderAndFileNames) {
    EXPECT_EQ(KRWallpaperFolder(), "\xD4\xF9\xCB\xCD\xB1\xDA\xD6\xBD");  // 赠送壁纸 in CP936
    // Only the 640 name has an underscore before the size.
    EXPECT_EQ(KRWallpaperPath(0, false), KRWallpaperFolder() + "\\Selvanor_Amane_640.bmp");
    EXPECT_EQ(KRWallpaperPath(7, true), KRWallpaperFolder() + "\\Selvanor_Yukiha1024.bmp");
    // Numbers outside 0 to 7 give an empty path.
    EXPECT_EQ(KRWallpaperPath(-1, false), "");
    EXPECT_EQ(KRWallpaperPath(8, true), "");
}

// Both sizes as exact bitmaps; both pictures count as seen afterwards, and a
// second export rewrites the files with the same bytes.
TEST_F(WallpaperTest, ExportsBothSizesAndMarksThemSeen) {
    krs::ScopedGame game(krs::Game::Extended);
    Build({"wp2_640", "wp2_1024", "wp3_640"});
    CGameData* data = GetGameData();
    EXPECT_EQ(data->GamIsCgSeen(7232), 0);
    m_manager._ExportWallpaper(2);
    const std::vector<uint8_t> small = ExpectedBmp(m_pictures["wp2_640"]);
    const std::vector<uint8_t> big = ExpectedBmp(m_pictures["wp2_1024"]);
    // Checks the expected file itself: a 54-byte header and two rows of 12 bytes, 78 in all.
    ASSERT_EQ(small.size(), 54u + 2 * 12);
    EXPECT_EQ(Read(File("Selvanor_Nanase_640.bmp")), small);
    EXPECT_EQ(Read(File("Selvanor_Nanase1024.bmp")), big);
    // The seen number is the table index plus 5000: record 2232 is 7232 and record 2812 is 7812.
    EXPECT_EQ(data->GamIsCgSeen(7232), 1);
    EXPECT_EQ(data->GamIsCgSeen(7812), 1);
    EXPECT_EQ(data->GamIsCgSeen(7233), 0);

    // Replaces the file with three other bytes, so the match below proves that the second export
    // wrote it again.
    std::ofstream(File("Selvanor_Nanase_640.bmp"), std::ios::binary) << "old";
    m_manager._ExportWallpaper(2);
    EXPECT_EQ(Read(File("Selvanor_Nanase_640.bmp")), small);
    EXPECT_EQ(Read(File("Selvanor_Nanase1024.bmp")), big);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "赠送壁纸"), fs::directory_iterator()), 2)
        << "nothing else left in the folder";
}

// A picture that is missing or cannot be resolved is skipped without a word.
TEST_F(WallpaperTest, MissingPicturesAreSkipped) {
    krs::ScopedGame game(krs::Game::Extended);
    Build({"wp3_640", "wp5_1024"});
    m_manager._ExportWallpaper(3);
    EXPECT_TRUE(fs::exists(File("Selvanor_Tsugumi_640.bmp")));
    EXPECT_FALSE(fs::exists(File("Selvanor_Tsugumi1024.bmp"))) << "not in the archive";
    EXPECT_EQ(GetGameData()->GamIsCgSeen(7813), 1) << "resolved, so seen, though it did not load";

    m_manager._ExportWallpaper(5);
    EXPECT_FALSE(fs::exists(File("Selvanor_Sayoko_640.bmp"))) << "an empty record";
    // An empty record gives no picture to look up, so unlike the missing file above it is not
    // marked as seen.
    EXPECT_EQ(GetGameData()->GamIsCgSeen(7235), 0);
    EXPECT_TRUE(fs::exists(File("Selvanor_Sayoko1024.bmp")));

    // Removes the folder left by the earlier exports, so its absence below shows that the refused
    // numbers did not even create it.
    fs::remove_all(m_dir / "赠送壁纸");
    m_manager._ExportWallpaper(-1);
    m_manager._ExportWallpaper(8);
    EXPECT_FALSE(fs::exists(m_dir / "赠送壁纸")) << "a number outside 0 to 7 does nothing";
}

// The mini-game story's export points write the wallpapers through the flow.
TEST_F(WallpaperTest, TheFlowExportsAtTheStorysMarks) {
    krs::ScopedGame game(krs::Game::Extended);
    Build({"wp1_640", "wp7_1024"});
    // The flow creates its next screen through the factory, so plain task groups stand in for the
    // two screens it can reach here.
    for (int32_t id : {KRT_MINIGAME_STORY, KRT_MINIGAME_MENU})
        GetTaskFactory().Register(krs::Game::Extended, id, [](int32_t) { return new CKRTaskGroup; });
    m_manager.Create(640, 480, 0);
    m_manager.SetTask(new CKRTaskGroup, KRT_MINIGAME_STORY);
    // Result 3 with 12 exports wallpaper 1 and moves on to scenario 1054; the later one with 18
    // exports wallpaper 7 and leads to the menu.
    m_manager.PostEvent(KREVENT{KRT_MINIGAME_STORY, KRE_RESULT, 3, 12});
    m_manager.Run();
    EXPECT_TRUE(fs::exists(File("Selvanor_Kiriko_640.bmp")));
    EXPECT_EQ(GetGameData()->GamGetScenarioNum(), 1054);
    m_manager.PostEvent(KREVENT{KRT_MINIGAME_STORY, KRE_RESULT, 3, 18});
    m_manager.Run();
    EXPECT_TRUE(fs::exists(File("Selvanor_Yukiha1024.bmp")));
    EXPECT_EQ(m_manager.m_nIndex, KRT_MINIGAME_MENU);
    // Ends the current screen before TearDown clears the factory and the archives.
    m_manager.Exit();
}
