// The sample game folders read back through the engine's own readers: tables, every
// listed picture, wipe maps, music, effects and voices; and the builder's determinism.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "engine/config/title_layers.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/GameData.h"
#include "engine/data/VoiceDecoder.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GraphicLoader.h"
#include "engine/scenario/ScenarioFile.h"
#include "platform/audio/sound.h"
#include "platform/files.h"
#include "tools/sample/sample_art.h"
#include "tools/sample/sample_builder.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so a caller that
// cares checks for existence or a successful load first.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What the shared folders were built from: the lists and this very program (which
// holds the builder).
std::string BuildKey() {
    // Each step multiplies by 31 before adding, so the order of the lists counts as well as their
    // text. The sum wraps at 32 bits, which is harmless in a key that is only compared for
    // equality.
    uint32_t h = 0;
    for (const auto& [name, text] : krsample::BuiltInLists()) h = h * 31 + krsample::Hash(name + text);
    for (const auto& [name, text] : krsample::BuiltInScenarioListings()) h = h * 31 + krsample::Hash(name + text);
    struct stat st {};
    // Follows the link to the running binary. Relinking the test changes its size or time, so a
    // changed builder gives a new key even when the lists are the same.
    stat("/proc/self/exe", &st);
    return std::to_string(h) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtime);
}

// Both folders, built once and shared by every test process (CTest runs each test in
// a process of its own, several at a time): the first builds under a lock, the rest
// find the stamp. The tests only read them.
class SampleData : public ::testing::Test {
protected:
    // Runs once per suite, so a process that runs both SampleData and SampleGame comes here twice.
    // The second pass finds the stamp and only sets s_built again. Errors from creating the folder
    // go into ec and are not checked here; they show up as a failed build.
    static void SetUpTestSuite() {
        s_root = KRS_SAMPLE_TEST_DIR;
        std::error_code ec;
        fs::create_directories(s_root, ec);
        const int lock = open((s_root / ".lock").c_str(), O_CREAT | O_RDWR, 0644);
        // Blocks until another process has finished building. The stamp must be read after this
        // point, or two processes could both find it stale and build over each other.
        if (lock >= 0) flock(lock, LOCK_EX);
        const std::string key = BuildKey();
        const fs::path stamp = s_root / ".stamp";
        std::string old;
        std::getline(std::ifstream(stamp), old);
        // A missing stamp leaves old empty, which cannot equal the key because the key has spaces
        // and numbers in it.
        s_built = old == key;
        if (!s_built) {
            // The stamp goes first and comes back only after a successful build. A build that
            // stops halfway therefore leaves no stamp, and the next process builds again instead
            // of reading half a folder.
            fs::remove(stamp, ec);
            std::string error;
            s_built = krsample::BuildAll(s_root.string(), &error);
            s_error = error;
            if (s_built) std::ofstream(stamp) << key << "\n";
        }
        if (lock >= 0) close(lock);  // also lets go of the lock
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests can take both
    // folders as complete. The builder's own message is printed with it.
    void SetUp() override { ASSERT_TRUE(s_built) << s_error; }

    static fs::path Folder(bool extended) {
        return s_root / (extended ? krsample::kExtendedFolder : krsample::kMainFolder);
    }
    // A fresh folder of this test's own.
    static fs::path Scratch() {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a string literal. The return converts it to a path, which copies the text before
        // the array goes away. The caller removes the folder.
        char tmpl[] = "/tmp/krs-sample-test-XXXXXX";
        EXPECT_NE(mkdtemp(tmpl), nullptr);
        return tmpl;
    }

    // Static because gtest makes a new fixture object for each test, while the result of the one
    // build has to outlive them all.
    static fs::path s_root;
    static bool s_built;
    static std::string s_error;
};
fs::path SampleData::s_root;
bool SampleData::s_built = false;
std::string SampleData::s_error;

// One game's folder made current, with that game selected and its archives bound the
// way start-up binds them.
class GameFolder {
public:
    // A constructor cannot use the ASSERT macros, so the outcome is left in bound for the test to
    // check. The archive names are relative, which is why the current directory has to change
    // before they are bound.
    explicit GameFolder(bool extended, const fs::path& folder)
        : m_game(extended ? krs::Game::Extended : krs::Game::Main), m_previous(platform::fs::GetCurrentDirectory()) {
        platform::fs::SetCurrentDirectory(folder.string());
        bound = data.SetArchive(0, "System") && loader.Archive(0).SetArchive("Graphic");
        // The extended game adds a second archive in slot 1 of both readers and keeps the first
        // pair in slot 0. One failure anywhere leaves bound false.
        if (extended) bound = bound && data.SetArchive(1, "System2") && loader.Archive(1).SetArchive("Graphic2");
    }
    // Puts back the directory saved in the initializer list. The current directory belongs to the
    // whole process, so a later test would otherwise start inside this game's folder.
    ~GameFolder() { platform::fs::SetCurrentDirectory(m_previous); }

    // Declared first so that the game is selected before data and loader are constructed, and
    // stays selected until both are destroyed. Keep it above them.
    krs::ScopedGame m_game;
    std::string m_previous;
    CGameData data;
    CGraphicLoader loader;
    bool bound = false;
};

struct Game {
    bool extended;
    const char* name;
};
const Game kGames[] = {{true, "Extended"}, {false, "Main"}};
// gtest finds this by argument lookup and prints the game's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const Game& game, std::ostream* os) { *os << game.name; }

class SampleGame : public SampleData, public ::testing::WithParamInterface<Game> {
protected:
    std::vector<krsample::Asset> Assets() {
        std::vector<krsample::Asset> assets;
        std::string error;
        // Non-fatal because the function returns a value. If the list cannot be read, the test
        // goes on with what was filled in, and the failure is already recorded.
        EXPECT_TRUE(krsample::GameAssets(GetParam().extended, &assets, &error)) << error;
        return assets;
    }
};

}  // namespace

// Builds the main game a second time into a scratch folder and walks the shared copy, looking up
// the same relative path in the new one. A clock value, an unseeded random number or uninitialised
// memory in an output file would show up as a difference here.
TEST_F(SampleData, SameBytesOnEveryBuild) {
    const fs::path again = Scratch();
    std::string error;
    ASSERT_TRUE(krsample::BuildGame(false, again.string(), nullptr, &error)) << error;
    size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Folder(false))) {
        // Anything with a path under a Save folder is left out of the comparison, along with
        // directories.
        if (!e.is_regular_file() || e.path().string().find("/Save") != std::string::npos) continue;
        const fs::path other = again / fs::relative(e.path(), Folder(false));
        ASSERT_TRUE(fs::exists(other)) << other;
        // Compared inside EXPECT_TRUE so that a mismatch prints the path and not the contents of
        // two whole files.
        EXPECT_TRUE(ReadAll(e.path()) == ReadAll(other)) << e.path();
        ++files;
    }
    // Without a lower bound the test would also pass on a walk that found nothing to compare.
    EXPECT_GT(files, 10u);
    fs::remove_all(again);
}

// Plants a stray track, a stray archive and a save in a folder before building into it. The strays
// are names the build does not produce, so they can only vanish by being cleared, while the save
// has to survive the same clearing.
TEST_F(SampleData, RebuildReplacesItsOwnFilesAndKeepsTheSaves) {
    const fs::path scratch = Scratch();
    const fs::path folder = scratch / "Selvanor";
    fs::create_directories(folder / "Music");
    fs::create_directories(folder / "Save");
    { std::ofstream(folder / "Music" / "track_99.wav") << "old"; }
    { std::ofstream(folder / "Old.arc") << "old"; }
    { std::ofstream(folder / "Save" / "save_001.sav") << "kept"; }
    std::string error;
    ASSERT_TRUE(krsample::BuildGame(false, folder.string(), nullptr, &error)) << error;
    EXPECT_FALSE(fs::exists(folder / "Music" / "track_99.wav"));
    EXPECT_FALSE(fs::exists(folder / "Old.arc"));
    EXPECT_TRUE(fs::exists(folder / "Save" / "save_001.sav"));
    // Shows that the Music folder was filled again and not merely emptied.
    EXPECT_TRUE(fs::exists(folder / "Music" / "track_19.wav"));
    fs::remove_all(scratch);
}

TEST_P(SampleGame, TablesLoadAndEveryNamedRecordIsAPicture) {
    GameFolder g(GetParam().extended, Folder(GetParam().extended));
    ASSERT_TRUE(g.bound);
    ASSERT_EQ(g.data.LoadTables(), 1);
    // The record counts bound every seen and read mark the screens test.
    if (GetParam().extended) {
        EXPECT_EQ(g.data.m_nScenarioCount, 1100);
        // Ids from 5000 up index the second table by id minus 5000. Picture 7917 is index 2917, so
        // the table needs at least 2918 records.
        EXPECT_GE(g.data.m_nCg2Count, 2918);  // gallery page 3: 7917
    } else {
        EXPECT_EQ(g.data.m_nScenarioCount, 1024);
        // Index 2770 has to exist, and counting from 0 that takes 2771 records.
        EXPECT_GE(g.data.m_nCgCount, 2771);   // the title marks 2770
        EXPECT_GE(g.data.m_nDayCount, 2);
    }
    // Collects the ids of both tables in one list, with the second table's shifted by 5000. Index
    // 0 is left out of both.
    std::vector<int> ids;
    for (int i = 1; i < g.data.m_nCgCount; ++i) ids.push_back(i);
    for (int i = 1; i < g.data.m_nCg2Count; ++i) ids.push_back(5000 + i);
    size_t named = 0;
    for (int id : ids) {
        // Reads the name straight from the table, so the lookup below is checked both ways: a
        // named record must be returned, and an unnamed one must give null.
        const bool hasName = (id < 5000 ? g.data.m_lpCgTable[id] : g.data.m_lpCg2Table[id - 5000]).szName[0] != 0;
        const char* name = g.data.GamGetCgRecord(id);
        ASSERT_EQ(name != nullptr, hasName) << id;
        if (!name) continue;
        ++named;
        CGDIGraphic pic;
        EXPECT_EQ(g.loader.GDILoad(name, &pic), 1) << name;
        // The lookup above is the only call made on data for this id, so this expects the lookup
        // itself to have set the seen mark.
        EXPECT_EQ(g.data.GamIsCgSeen(id), 1) << id;
    }
    // A floor on the number of names, since a table of empty records would pass the loop without
    // loading one picture.
    EXPECT_GT(named, 150u);
    // Day records may be blank, and these are skipped; a name that is present must load.
    for (int n = 1; n < g.data.m_nDayCount; ++n) {
        const char* name = g.data.GamGetDayRecord(n);
        if (!name || !*name) continue;
        CGDIGraphic pic;
        EXPECT_EQ(g.loader.GDILoad(name, &pic), 1) << name;
    }
}

// Compares what the loader returns with what the list promised: size, and whether there is an
// alpha plane at all. The types are counted on the way, and the counts are used after the loop to
// require that all four formats occur.
TEST_P(SampleGame, EveryListedPictureLoadsAtItsSizeWithItsAlpha) {
    GameFolder g(GetParam().extended, Folder(GetParam().extended));
    ASSERT_TRUE(g.bound);
    std::map<int, int> types;
    // The expected pictures come from the same asset list the builder uses, so a new list entry is
    // covered here without touching the test.
    for (const krsample::PictureEntry& e : krsample::ListPictures(Assets(), GetParam().extended)) {
        SCOPED_TRACE(e.name);
        GRAPHICINFO info{};
        ASSERT_EQ(g.loader.GetGraphicInfo(e.name.c_str(), &info), 1);
        ++types[info.nType];
        CGDIGraphic pic;
        ASSERT_EQ(g.loader.GDILoad(e.name.c_str(), &pic), 1);
        EXPECT_EQ(pic.m_nWidth, e.width);
        EXPECT_EQ(pic.m_nHeight, e.height);
        EXPECT_EQ(pic.m_lpAlpha != nullptr, e.alpha);
        // The secondary archive holds what the list puts there: the primary has no copy.
        if (e.archive == "Graphic2") {
            // Asks the primary archive alone. A copy there would let the load above succeed even
            // if the secondary archive lacked the picture.
            EXPECT_EQ(g.loader.Archive(0).Open(e.name.c_str(), CFileCtrl::MODE_EXIST), 0);
        }
    }
    // A mix of formats: CGF, PNG, BMP and JPEG all occur.
    for (int type : {GRAPHIC_CGF, GRAPHIC_PNG, GRAPHIC_BMP, GRAPHIC_JPEG}) EXPECT_GT(types[type], 0) << type;
}

// Mask sprites are painted through their mask: wherever the mask is clear (white) the
// sheet must be black, or the paint step shows what lies there. Sheets that share
// another sheet's mask are held to that mask.
TEST_P(SampleGame, MaskedSheetsAreBlackWhereTheirMaskIsClear) {
    GameFolder g(GetParam().extended, Folder(GetParam().extended));
    ASSERT_TRUE(g.bound);
    // The pairs come from two places: the mask= options in the list, and for the extended game the
    // sheets that borrow another sheet's mask.
    std::vector<std::pair<std::string, std::string>> pairs;  // sheet, mask
    for (const krsample::Asset& a : Assets())
        if (a.kind == krsample::Kind::Sheet && !a.Option("mask").empty()) pairs.emplace_back(a.name, a.Option("mask"));
    if (GetParam().extended) {
        // What the mini-game paints with one mask: every kind of a walker set, blocks 8 and 9.
        for (int set = 1; set <= 7; ++set)
            for (int kind = 1; kind <= 7; ++kind)
                pairs.emplace_back("mg_chara" + std::to_string(set) + "_" + std::to_string(kind) + ".cgf",
                                   "mg_chara" + std::to_string(set) + "m.cgf");
        // These two have no mask of their own in the pairs built here; both are held to the mask
        // of block 08.
        pairs.emplace_back("mgBlock09.cgf", "mgBlock08m.cgf");
        pairs.emplace_back("mgBlock10.cgf", "mgBlock08m.cgf");
    }
    for (const auto& [sheet, maskName] : pairs) {
        SCOPED_TRACE(sheet + " with " + maskName);
        CGDIGraphic pic, mask;
        ASSERT_EQ(g.loader.GDILoad(sheet.c_str(), &pic), 1);
        ASSERT_EQ(g.loader.GDILoad(maskName.c_str(), &mask), 1);
        // One index walks both pictures below, so the sizes must match before any pixel is
        // compared.
        ASSERT_EQ(pic.m_nWidth, mask.m_nWidth);
        ASSERT_EQ(pic.m_nHeight, mask.m_nHeight);
        size_t clear = 0, stray = 0;
        for (long i = 0; i < long(pic.m_nWidth) * pic.m_nHeight; ++i) {
            // Only the low 24 bits count; the top byte is ignored. A mask pixel that is nearly
            // white, such as 0xFEFFFF, is not clear and is skipped.
            if ((mask.m_lpBits[i] & 0xFFFFFF) != 0xFFFFFF) continue;
            ++clear;
            if ((pic.m_lpBits[i] & 0xFFFFFF) != 0) ++stray;
        }
        // An all-opaque mask would give no stray pixels without testing anything, so at least one
        // clear pixel is required.
        EXPECT_GT(clear, 0u);
        EXPECT_EQ(stray, 0u);
    }
}

// The title background's own label is never covered: not by a figure layer, the title
// layer or a button, in any combination the title composes.
TEST_P(SampleGame, TitleBackgroundLabelStaysClearOfEveryLayerAndButton) {
    GameFolder g(GetParam().extended, Folder(GetParam().extended));
    ASSERT_TRUE(g.bound);
    struct Rect {
        int x, y, w, h;
    };
    std::vector<std::string> backgrounds, layers;
    std::vector<Rect> buttons;
    if (GetParam().extended) {
        backgrounds = {"f_menu_bg01.cgf", "f_menu_bg02.cgf"};
        for (const auto& layer : krs::title_layers::kLayers) layers.insert(layers.end(), {layer.unseen, layer.seen});
        layers.push_back("f_menu_title.cgf");
        // Five buttons in a column, 39 apart and 36 high, which leaves 3 rows between them. These
        // rectangles are written out here, so a change to the title's layout has to be repeated in
        // this test.
        for (int y : {27, 66, 105, 144, 183}) buttons.push_back({27, y, 150, 36});
        for (Rect r : {Rect{361, 27, 126, 36}, {491, 27, 126, 36}, {361, 66, 126, 36}, {491, 66, 126, 36},
                       {361, 105, 126, 36}})
            buttons.push_back(r);
    } else {
        backgrounds = {"menu_bg.cgf"};
        layers = {"menu_title.cgf", "menu_fut01.cgf", "menu_fut02.cgf", "menu_hag01.cgf", "menu_hag02.cgf",
                  "menu_suz01.cgf", "menu_suz02.cgf", "menu_mid01.cgf", "menu_mid02.cgf", "menu_mid03.cgf",
                  "menu_yuz01.cgf", "menu_yuz02.cgf", "menu_yuz03.cgf"};
        // Both layouts: the row of three, and the columns once an item is held.
        for (int x : {190, 294, 406}) buttons.push_back({x, 428, 100, 22});
        for (int y : {340, 364, 388, 428}) buttons.push_back({148, y, 100, 22});
        for (int y : {384, 408, 432}) buttons.push_back({404, y, 120, 22});
    }
    for (const std::string& name : backgrounds) {
        SCOPED_TRACE(name);
        CGDIGraphic bg;
        ASSERT_EQ(g.loader.GDILoad(name.c_str(), &bg), 1);
        // The label is found by colour: every pure white pixel of the background is taken as part
        // of it. Background art must therefore keep off pure white, or its pixels are held to the
        // same rule.
        std::vector<long> label;  // the label's white glyph pixels
        for (long i = 0; i < long(bg.m_nWidth) * bg.m_nHeight; ++i)
            if ((bg.m_lpBits[i] & 0xFFFFFF) == 0xFFFFFF) label.push_back(i);
        // Makes sure a label was found at all, since an empty list would pass every check below.
        ASSERT_GT(label.size(), 200u);
        for (const std::string& layerName : layers) {
            CGDIGraphic layer;
            ASSERT_EQ(g.loader.GDILoad(layerName.c_str(), &layer), 1) << layerName;
            ASSERT_NE(layer.m_lpAlpha, nullptr) << layerName;
            size_t covered = 0;
            // Any alpha above 0 counts as covering, even a barely visible 1. The index comes from
            // the background, so this relies on layers laid out at the background's size.
            for (long i : label) covered += layer.m_lpAlpha[i] != 0;
            EXPECT_EQ(covered, 0u) << layerName;
        }
        for (const Rect& r : buttons) {
            size_t covered = 0;
            for (long i : label) {
                // Turns the index back into a point: with a width of 640, index 1300 is x 20, y 2.
                const int x = int(i % bg.m_nWidth), y = int(i / bg.m_nWidth);
                // The right and bottom edges are exclusive. A button at x 27 with width 150 covers
                // columns 27 to 176.
                covered += x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            }
            EXPECT_EQ(covered, 0u) << "button at " << r.x << "," << r.y;
        }
    }
}

// The profiles beside the game folders are system files the game reads intact.
TEST_P(SampleGame, CompleteProfileOpensEverything) {
    const bool extended = GetParam().extended;
    const fs::path scratch = Scratch();
    const std::string save = extended ? "Save2" : "Save";
    fs::create_directories(scratch / save);
    // Copied into a scratch folder under the name the game looks for, because the shared folders
    // are only to be read.
    fs::copy_file(krsample::ProfilePath(s_root.string(), extended, "complete"),
                  scratch / save / (std::string(extended ? "Selv_fun" : "Selvanor") + ".sav"));
    GameFolder g(extended, Folder(extended));
    ASSERT_TRUE(g.bound);
    ASSERT_EQ(g.data.LoadTables(), 1);
    // The tables were loaded from the game folder above; the system file is then looked up
    // relative to the scratch folder. The switch has to come between the two loads.
    platform::fs::SetCurrentDirectory(scratch.string());
    ASSERT_EQ(g.data.LoadSystemFile(), 1);
    for (int n = 1; n <= (extended ? 5 : 12); ++n) EXPECT_TRUE(g.data.GamIsEndingSeen(n)) << n;
    // The second condition makes this loop run for the main game only.
    for (int n = 1; n <= 10 && !extended; ++n) EXPECT_TRUE(g.data.GamIsPersistentFlag(n)) << n;
    // Fatal checks here, so a broken profile stops at its first unseen id and does not report
    // thousands.
    for (int id = 1; id < g.data.m_nCgCount; ++id) ASSERT_TRUE(g.data.GamIsCgSeen(id)) << id;
    for (int id = 1; id < g.data.m_nCg2Count; ++id) ASSERT_TRUE(g.data.GamIsCgSeen(5000 + id)) << id;
    for (int n = 1; n < g.data.m_nScenarioCount; ++n) ASSERT_TRUE(g.data.GamIsScenarioSeen(n)) << n;
    fs::remove_all(scratch);
}

TEST_P(SampleGame, PicturesTheScreensNeedAreThere) {
    GameFolder g(GetParam().extended, Folder(GetParam().extended));
    ASSERT_TRUE(g.bound);
    ASSERT_EQ(g.data.LoadTables(), 1);
    // Loads a picture and returns its size. The check inside is non-fatal because ASSERT macros
    // need a function returning void; a failed load is still recorded, so calls that drop the
    // result are checks too.
    auto size = [&](const char* name) {
        CGDIGraphic pic;
        EXPECT_EQ(g.loader.GDILoad(name, &pic), 1) << name;
        return std::pair<int, int>(pic.m_nWidth, pic.m_nHeight);
    };
    // Staff rolls scroll: taller than the screen; the mail scrolls through 200 columns.
    EXPECT_GT(size("ed_midhag_staff.cgf").second, 480);
    EXPECT_GT(size("ed_yuzsuz_staff.cgf").second, 480);
    EXPECT_GT(size("bg_scrsky1.cgf").second, 480);
    EXPECT_GE(size("ed_mid3_mail.cgf").first, 200);
    EXPECT_EQ(size("logo_kelto1.cgf").first, 260);
    if (GetParam().extended) {
        for (const auto& layer : krs::title_layers::kLayers) {
            size(layer.unseen);
            size(layer.seen);
        }
        // Hit masks where the buttons overlap.
        size("f_fashion_yuz@m.cgf");
        // The gift wallpapers' large versions.
        for (int n = 0; n < 8; ++n) {
            const char* name = g.data.GamGetCgRecord(7810 + n);
            // Ids 7810 to 7817, which are indexes 2810 to 2817 of the second table.
            ASSERT_NE(name, nullptr) << n;
            EXPECT_EQ(size(name), std::make_pair(1024, 768));
        }
    } else {
        size("cg_mid@m.cgf");
        for (int n = 1; n <= 10; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "ed_item%02d.cgf", n);
            size(name);
        }
    }
}

TEST_P(SampleGame, WipeMapsLoadAndEachIsItsOwnPattern) {
    GameFolder g(GetParam().extended, Folder(GetParam().extended));
    ASSERT_TRUE(g.bound);
    const int last = GetParam().extended ? 23 : 21;
    std::set<std::vector<uint8_t>> seen;
    // Goes one number past the last map on purpose. That extra one must be missing, so a map added
    // without raising last fails the test.
    for (int n = 1; n <= last + 1; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "map_%02d.map", n);
        // The map comes back as an array that the caller frees with delete[], on both paths below.
        uint8_t* map = g.loader.LoadReplaceMap(name, nullptr, 0);
        if (n > last) {
            EXPECT_EQ(map, nullptr) << name;
            delete[] map;
            break;
        }
        ASSERT_NE(map, nullptr) << name;
        // A map is 640 by 480 bytes, 307200 in all. Inserting into a set reports false for
        // contents already there, which catches two numbers sharing one pattern.
        EXPECT_TRUE(seen.insert(std::vector<uint8_t>(map, map + 640 * 480)).second) << name;
        delete[] map;
    }
}

TEST_P(SampleGame, EveryTrackAndEffectParsesAndTheTitleTrackStreams) {
    const bool extended = GetParam().extended;
    GameFolder g(extended, Folder(extended));
    // Both this switch and the default backend are process-wide, so they are set before the device
    // opens and put back at the end. Headless lets the test run on a machine without sound
    // hardware.
    CSoundBuffer::SetRefillThreads(false);
    const platform::audio::Backend previous = platform::audio::GetDefaultBackend();
    platform::audio::SetDefaultBackend(platform::audio::Backend::Headless);
    {
        // Lives in its own block so that the device is closed before the previous backend is
        // restored. The buffers are local to the loop and go before the device they point to.
        std::unique_ptr<platform::audio::Device> device = platform::audio::Device::Open();
        ASSERT_TRUE(device);
        std::set<int> tracks;
        std::set<std::vector<uint8_t>> sounds;  // every track and effect its own
        size_t effects = 0;
        for (const krsample::Asset& a : Assets()) {
            if (a.kind != krsample::Kind::Track && a.kind != krsample::Kind::Effect) continue;
            // The audio manager's own path rules pick the folder.
            char file[64];
            if (a.kind == krsample::Kind::Track)
                std::snprintf(file, sizeof file, "track_%02d.wav", a.id);
            else
                std::snprintf(file, sizeof file, "%s.wav", a.name.c_str());
            // An effect carries its folder in the list. A track gets Music2 only in the extended
            // game and from number 43 on: track 42 is in Music, track 43 in Music2.
            const std::string folder =
                a.kind == krsample::Kind::Effect ? a.where : extended && a.id >= 43 ? "Music2" : "Music";
            // The engine is given a backslash path, while the direct read below joins the same two
            // parts as a native path.
            const std::string path = folder + "\\" + file;
            SCOPED_TRACE(path);
            CSoundBuffer buffer;
            buffer.SetDevice(device.get());
            ASSERT_EQ(buffer.CreateFromFile(path.c_str(), a.kind == krsample::Kind::Track ? 0 : 1), 1);
            // Compares whole files, so two list entries that produce the same bytes are caught
            // even when their names differ.
            EXPECT_TRUE(sounds.insert(ReadAll(fs::path(folder) / file)).second) << "sounds like another";
            const WAVEDESCRIPTION& d = buffer.GetDescription();
            EXPECT_GT(d.llPcmSize, 0);
            if (a.options.count("loop")) {
                // A looped sound must restart strictly inside its data. A loop start equal to the
                // first byte would mean the loop point was not read from the file.
                EXPECT_GT(d.llLoopStart, d.llDataStart);
                EXPECT_LT(d.llLoopStart, d.llDataEnd);
            }
            const int title = extended ? 43 : 19;
            if (a.kind == krsample::Kind::Track) {
                tracks.insert(a.id);
                // Exactly one track per game is expected to stream, the title's: 43 in the
                // extended game, 19 in the main one. The others must be loaded whole.
                EXPECT_EQ(buffer.IsStreamed(), a.id == title);
            } else {
                ++effects;
            }
        }
        // Every track the screens and sequences play.
        for (int t = 1; t <= 42; ++t) EXPECT_TRUE(tracks.count(t)) << t;
        if (extended) {
            for (int t = 43; t <= 50; ++t) EXPECT_TRUE(tracks.count(t)) << t;
        }
        EXPECT_GE(effects, extended ? 7u : 2u);
        // Relative to the game folder, which is current for as long as g lives.
        EXPECT_TRUE(fs::exists("Sound/none.wav"));
        EXPECT_TRUE(fs::exists("Sound/logo.wav"));
    }
    platform::audio::SetDefaultBackend(previous);
    CSoundBuffer::SetRefillThreads(true);
}

TEST_P(SampleGame, VoicesDecode) {
    const bool extended = GetParam().extended;
    GameFolder g(extended, Folder(extended));
    size_t voices = 0;
    for (const krsample::Asset& a : Assets()) {
        if (a.kind != krsample::Kind::Voice) continue;
        SCOPED_TRACE(a.name);
        CFileCtrlArc arc;
        ASSERT_EQ(arc.SetArchive(a.where.c_str()), 1);
        const std::string entry = a.name + ".vwf";
        ASSERT_EQ(arc.Open(entry.c_str(), CFileCtrl::MODE_READ), 1);
        // Sized from the open entry before the read, which fills the buffer in one call.
        std::vector<uint8_t> file(size_t(arc.GetFileSize()));
        ASSERT_EQ(arc.Read(file.data(), file.size()), 1);
        VOICEINFO info{};
        ASSERT_EQ(CVoiceDecoder::GetInfo(file.data(), long(file.size()), &info), 1);
        std::vector<uint8_t> pcm(info.dwPcmSize);
        CVoiceDecoder decoder;
        // The header states the PCM size, and the decoder must return exactly that many bytes. A
        // voice cut short would decode to fewer.
        EXPECT_EQ(decoder.Decode(file.data(), long(file.size()), pcm.data(), long(pcm.size())), long(pcm.size()));
        ++voices;
    }
    EXPECT_GE(voices, extended ? 4u : 3u);
}

// Every scenario the table names loads, ends in End, names only pictures, sounds,
// buttons and scenarios the sample has, and together they reach every result the
// flows act on: each ending of both games and each mini-game step.
TEST_P(SampleGame, ScenariosLoadAndReachEveryEnding) {
    const bool extended = GetParam().extended;
    GameFolder g(extended, Folder(extended));
    ASSERT_TRUE(g.bound);
    ASSERT_EQ(g.data.LoadTables(), 1);
    CScenarioFile file;
    // Load is given only a number, so the file object needs the loaded tables, which hold the
    // scenario names, before the first call.
    file.m_lpData = &g.data;
    ASSERT_EQ(file.SetArchive(extended ? "Scenari2" : "Scenario"), 1);
    CFileCtrlArc voices[2];
    ASSERT_EQ(voices[0].SetArchive("Voice"), 1);
    if (extended) {
        ASSERT_EQ(voices[1].SetArchive("Voice2"), 1);
    }

    // Gathered over all scenarios: numbers that have a name, arguments of opcode 5 and arguments
    // of opcode 4. The lists at the end are checked against these sets.
    std::set<int> named, events, nexts;
    for (int n = 1; n < g.data.m_nScenarioCount; ++n)
        if (g.data.m_lpScenarioTable[n].szName[0]) named.insert(n);
    for (int n : named) {
        SCOPED_TRACE(n);
        ASSERT_EQ(file.Load(n), 1);
        // Offsets where records begin, and jump targets. They are compared only after the whole
        // scenario is read, because a jump may point forward to a record not seen yet.
        std::set<uint32_t> starts;
        std::vector<uint32_t> jumps;
        // Declared outside the loop so that it still holds the last record when the loop ends.
        ScriptRecord r;
        do {
            r = file.GetCurrentRecord();
            starts.insert(r.offset);
            const int op = r.Opcode();
            const int a = r.A();
            if (op == 6 || op == 7) jumps.push_back(r.Jump());
            if (op == 2) {
                EXPECT_TRUE(named.count(a)) << "chain to " << a;
            }
            if (op == 4) nexts.insert(a);
            if (op == 5) events.insert(a);
            if (op == 8) {
                EXPECT_TRUE(a >= 2 && a <= 4);
                for (int i = 0; i < a; ++i) EXPECT_FALSE(r.String(i).empty());
            }
            if (op == 9) {
                EXPECT_TRUE(a >= 1 && a <= 8);
                for (int i = 0; i < a; ++i) {
                    const std::string s(r.String(i));
                    const size_t comma = s.find(',', s.find(',') + 1);
                    ASSERT_NE(comma, std::string::npos) << s;
                    const std::string button = s.substr(comma + 1) + "@n.cgf";
                    EXPECT_EQ(g.loader.Archive(0).Open(button.c_str(), CFileCtrl::MODE_EXIST), 1) << button;
                }
            }
            // The opcodes whose argument is a picture id. One added to the engine has to be added
            // here too, or its pictures go unchecked.
            if ((op >= 25 && op <= 27) || (op >= 32 && op <= 37) || op == 44 || (op >= 48 && op <= 51)) {
                EXPECT_NE(g.data.GamGetCgRecord(a), nullptr) << "picture " << a;
            }
            if (op == 46 && !extended) {
                EXPECT_NE(g.data.GamGetDayRecord(a), nullptr) << "day " << a;
            }
            if ((op >= 58 && op <= 61) || op == 64 || op == 65) {
                char track[32];
                std::snprintf(track, sizeof track, "%s/track_%02d.wav", extended && a >= 43 ? "Music2" : "Music", a);
                EXPECT_TRUE(fs::exists(track)) << track;
            }
            if (op >= 68 && op <= 71) {
                const std::string se(r.String(0));
                // The extended game may take an effect from either folder, the main game from
                // Sound only.
                EXPECT_TRUE(fs::exists("Sound/" + se + ".wav") || (extended && fs::exists("Sound2/" + se + ".wav")))
                    << se;
            }
            if (op == 74 || op == 75) {
                const std::string voice = std::string(r.String(0)) + ".vwf";
                EXPECT_TRUE(voices[0].Open(voice.c_str(), CFileCtrl::MODE_EXIST) ||
                            voices[1].Open(voice.c_str(), CFileCtrl::MODE_EXIST))
                    << voice;
            }
        } while (file.NextRecord());
        // The loop stops when there is no next record, so this shows that the script ran out at
        // opcode 0 and not in the middle.
        EXPECT_EQ(r.Opcode(), 0) << "the last record is End";
        // A jump must land on the first byte of a record; an offset inside one would be read as a
        // different instruction.
        for (uint32_t j : jumps) EXPECT_TRUE(starts.count(j)) << "jump to " << j;
    }
    EXPECT_GE(named.size(), extended ? 60u : 12u);
    if (extended) {
        // The title's three starts, the story's endings 1 to 5, the mini-game story's
        // stages, wallpapers and endings, every replay.
        for (int n : {1, 100, 450, 1040, 1042, 1043}) EXPECT_TRUE(named.count(n)) << n;
        for (int e : {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 18}) EXPECT_TRUE(events.count(e)) << "ending " << e;
        for (int p : {11, 12, 13, 14, 15, 16, 17, 19, 20}) EXPECT_TRUE(nexts.count(p)) << "step " << p;
        // The odd numbers 1051 to 1063. With the even ones 1052 to 1062 on the next line they make
        // an unbroken run from 1051 to 1063.
        for (int k = 1; k <= 7; ++k) EXPECT_TRUE(named.count(1049 + 2 * k)) << k;
        for (int k = 1; k <= 6; ++k) EXPECT_TRUE(named.count(1050 + 2 * k)) << k;
        for (int n : {700, 711, 720, 730, 740, 750, 760}) EXPECT_TRUE(named.count(n)) << n;
        // Steps of ten from 770 to 1030, 27 scenarios in all.
        for (int n = 770; n <= 1030; n += 10) EXPECT_TRUE(named.count(n)) << n;
        // The recall scenes' read marks.
        for (int n : {180, 183, 260, 267, 290, 320, 323, 500, 503, 540, 620, 623}) EXPECT_TRUE(named.count(n)) << n;
    } else {
        for (int n : {37, 38, 39, 44, 47, 50, 53, 56, 59, 62, 65, 68}) EXPECT_TRUE(named.count(n)) << n;
        for (int e = 1; e <= 12; ++e) EXPECT_TRUE(events.count(e)) << "ending " << e;
        EXPECT_TRUE(nexts.empty());  // the main story has no result 2
    }
}

// Runs each SampleGame test once per entry of kGames. The name becomes the end of the test's name,
// so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Games, SampleGame, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) { return std::string(info.param.name); });

// The list format: ranges, options and refusals.
TEST(SampleList, RangesExpandAndOptionsFollowThem) {
    std::vector<krsample::Asset> out;
    std::string error;
    ASSERT_TRUE(krsample::ParseList("sheet G a{08..10}.cgf 48x48 cell=48x48 mask=a{}m.cgf\n"
                                    "btn G b_{x,y}.cgf 10x10 # comment\n"
                                    "cg G cg2.tbl 5001-5002,5010 64x64 alpha=1\n",
                                    "t.txt", &out, &error))
        << error;
    // Three sheets, two buttons and three pictures: a08 to a10 are entries 0 to 2, b_x and b_y are
    // 3 and 4, and ids 5001, 5002 and 5010 are 5 to 7.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0].name, "a08.cgf");
    EXPECT_EQ(out[2].name, "a10.cgf");
    // Empty braces in an option take the value of the name's own range, with its leading zero
    // kept: a08.cgf gets a08m.cgf.
    EXPECT_EQ(out[2].Option("mask"), "a10m.cgf");
    EXPECT_EQ(out[4].name, "b_y.cgf");
    EXPECT_EQ(out[7].id, 5010);
    EXPECT_EQ(out[7].Option("alpha"), "1");

    // In order: no size, an unfinished range, an unknown kind, a range running backwards, a table
    // without a count, an option without a value, and a scenario entry without its listing.
    const char* bad[] = {"pic G a.cgf\n", "pic G a{1..}.cgf 4x4\n", "zap G a 4x4\n", "cg G t 9-3 4x4\n",
                         "table S t.tbl\n", "pic G a.cgf 4x4 nokey\n", "snr S s.tbl 1\n"};
    for (const char* text : bad) {
        out.clear();
        EXPECT_FALSE(krsample::ParseList(text, "t.txt", &out, &error)) << text;
        EXPECT_EQ(error.rfind("t.txt:1:", 0), 0u) << error;
    }
}

// Lists a maintainer could get wrong are refused with the line that is wrong, before
// anything is written.
TEST(SampleList, TheBuilderRefusesWhatTheGamesCouldNotRead) {
    // The length cases sit on either side of a detail. The picture name is 25 bytes and too long
    // as it stands. The button name is exactly 23 and would fit, but its "@n" form is 25.
    const struct {
        bool extended;
        const char* list;
        const char* reason;
    } cases[] = {
        {false, "pic Graphic2 a.cgf 4x4\n", "not an archive of this game"},
        {true, "track Music 43\n", "Music2"},
        {true, "track Music2 42\n", "Music2"},
        {false, "se Sound2 a\n", "not a folder of this game"},
        {false, "pic Graphic a.cgf 4x4 fmt=cgf3\n", "not readable by this game"},
        {true, "pic Graphic a.cgf 4x4 fmt=gif\n", "not readable"},
        {true, "pic Graphic abcdefghijklmnopqrstu.cgf 4x4\n", "longer than 23 bytes"},
        {true, "btn Graphic abcdefghijklmnopqrs.cgf 4x4\n", "longer than 23 bytes"},  // with "@n"
        {true, "pic Graphic a.cgf 4x4\npic Graphic A.cgf 4x4\n", "already in Graphic"},
        {true, "cg Graphic cg.tbl 1 4x4\n", "not declared"},
        {true, "table System cg.tbl count=5\ncg Graphic cg.tbl 5000 4x4\n", "does not belong"},
        {true, "table System cg.tbl count=5\ncg Graphic cg.tbl 3,3 4x4\n", "named twice"},
        {true, "table System t.tbl count=2\ntable System t.tbl count=2\n", "declared twice"},
        {false, "table System scenario.tbl count=9\nsnr Graphic scenario.tbl 1 ext_replay.txt\n", "go into Scenario"},
        {true, "table System2 scenari2.tbl count=9\nsnr Scenari2 cg2.tbl 1 ext_replay.txt\n", "through scenari2.tbl"},
        {true, "table System2 scenari2.tbl count=9\nsnr Scenari2 scenari2.tbl 1 nothing.txt\n", "no scenario listing"},
        {true, "table System2 scenari2.tbl count=9\nsnr Scenari2 scenari2.tbl 1,1 ext_replay.txt\n", "named twice"},
        {true, "sheet Graphic a.cgf 48x48 cell=48x48 shared=m.cgf\n", "must be the mask="},
        {true, "sheet Graphic a.cgf 48x48 cell=48x48 mask=m.cgf\nsheet Graphic b.cgf 96x48 cell=48x48 shared=m.cgf\n",
         "must be the mask="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<krsample::Asset> assets;
        std::string error;
        // The text itself must parse, so the refusal tested below comes from the builder and not
        // from the list reader.
        ASSERT_TRUE(krsample::ParseList(c.list, "t.txt", &assets, &error)) << error;
        char tmpl[] = "/tmp/krs-sample-bad-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // A path inside the scratch folder that does not exist yet. If it is still missing after
        // the refusal, the builder stopped before creating anything.
        const fs::path folder = fs::path(tmpl) / "game";
        EXPECT_FALSE(krsample::BuildGameFrom(c.extended, assets, folder.string(), nullptr, &error));
        // The reason is matched as part of the message, so a list refused for some other cause
        // fails the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.rfind("t.txt:", 0), 0u) << error;
        EXPECT_FALSE(fs::exists(folder));
        fs::remove_all(tmpl);
    }
}
