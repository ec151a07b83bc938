// Shared set-up of the screen tests: the fake clock, the headless window, and a
// picture archive built with the writers in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/cgf_writer.h"

namespace screentest {

// Colour bytes of a pixel: blue, green, red.
inline int Blue(uint32_t p) { return int(p & 0xFF); }
inline int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
inline int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
inline uint32_t Grey(int v) { return uint32_t(v) * 0x010101u; }

// A picture filled with one colour, or with a pattern.
krw::Picture SolidPicture(int w, int h, uint32_t colour, int alpha = -1);

// Sets the fake clock, the headless window layer with its window, and an empty
// picture archive; tests add entries with AddFile and call BindArchive.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void AddFile(const std::string& name, std::vector<uint8_t> bytes);
    void AddPicture(const std::string& name, const krw::Picture& pic);
    // Writes the archive as "Graphic.arc" and binds the loader's primary archive.
    void BindArchive();

    // A created 640 x 480 manager (extended edition unless the test switched).
    std::unique_ptr<CGDIScreenManager> MakeScreen();

    // What the window shows now.
    uint32_t WindowPixel(int x, int y) const;
    // Presentations recorded by the window layer since the last ClearCalls.
    int PresentCount() const;

    platform::FakeClock m_clock{100000};
    std::unique_ptr<platform::ScopedClock> m_scopedClock;
    std::filesystem::path m_dir;
    std::string m_oldDir;
    krw::ArchiveWriter m_archive;
};

}  // namespace screentest
