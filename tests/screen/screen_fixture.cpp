/*
 * Builds the surroundings each screen test runs in and takes them down again. SetUp installs the
 * fake clock, opens a headless window on a 1920 x 1080 desktop and makes a fresh temporary folder
 * the current directory. Tests then collect entries in the archive writer, and BindArchive writes
 * them out and points the shared graphic loader at the result, so entries have to be added before
 * it is called. The loader and the current directory outlive a test, which is why TearDown resets
 * both.
 */
#include "tests/screen/screen_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/files.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/window.h"

namespace screentest {

krw::Picture SolidPicture(int w, int h, uint32_t colour, int alpha) {
    krw::Picture pic;
    pic.width = w;
    pic.height = h;
    pic.pixels.assign(size_t(w) * size_t(h), colour);
    // A negative alpha leaves the alpha plane empty, so the picture has none.
    if (alpha >= 0) pic.alpha.assign(size_t(w) * size_t(h), uint8_t(alpha));
    return pic;
}

void ScreenFixture::SetUp() {
    m_scopedClock = std::make_unique<platform::ScopedClock>(m_clock);
    ASSERT_TRUE(platform::ui::InitUi(platform::ui::Backend::Headless));
    platform::ui::headless::Reset();
    platform::ui::headless::SetScreen(1920, 1080, {0, 0, 1920, 1040});
    platform::ui::WindowDesc desc;
    desc.title = "screen";
    ASSERT_TRUE(platform::ui::CreateMainWindow(desc, [](const platform::ui::Message&) { return intptr_t(0); }));
    platform::ui::headless::ClearCalls();

    // The process id separates test programs running side by side, the counter the tests within
    // one.
    static std::atomic<int> s_counter{0};
    m_dir = std::filesystem::temp_directory_path() /
            ("krs_screen_" + std::to_string(::getpid()) + "_" + std::to_string(s_counter++));
    std::filesystem::create_directories(m_dir);
    m_oldDir = platform::fs::GetCurrentDirectory();
    ASSERT_TRUE(platform::fs::SetCurrentDirectory(m_dir.string()));
}

void ScreenFixture::TearDown() {
    // Unbind the loader from this folder's archive.
    GetGraphicLoader().Archive(0).SetArchive("__none__");
    // Leave the folder before deleting it.
    platform::fs::SetCurrentDirectory(m_oldDir);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    platform::ui::headless::Reset();
    m_scopedClock.reset();
}

void ScreenFixture::AddFile(const std::string& name, std::vector<uint8_t> bytes) {
    ASSERT_TRUE(m_archive.Add(name, std::move(bytes))) << name;
}

void ScreenFixture::AddPicture(const std::string& name, const krw::Picture& pic) {
    std::vector<uint8_t> cgf = krw::BuildCgf(pic, 1);
    ASSERT_FALSE(cgf.empty()) << name;
    AddFile(name, std::move(cgf));
}

void ScreenFixture::BindArchive() {
    ASSERT_TRUE(m_archive.WriteFile((m_dir / "graphic.arc").string()));
    ASSERT_EQ(GetGraphicLoader().Archive(0).SetArchive("Graphic"), 1);
}

std::unique_ptr<CGDIScreenManager> ScreenFixture::MakeScreen() {
    auto sm = std::make_unique<CGDIScreenManager>();
    EXPECT_EQ(sm->Create(nullptr, nullptr, 640, 480), 1);
    return sm;
}

uint32_t ScreenFixture::WindowPixel(int x, int y) const {
    const uint32_t* fb = platform::ui::GetWindowFramebuffer();
    // Real pixels have their top byte masked off, so the value for a missing framebuffer can never
    // equal one.
    return fb ? fb[size_t(y) * 640 + size_t(x)] & 0x00FFFFFFu : 0xDEADBEEF;
}

int ScreenFixture::PresentCount() const {
    const auto& calls = platform::ui::headless::Calls();
    return int(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Present", 0) == 0; }));
}

}  // namespace screentest
