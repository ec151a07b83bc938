// Shared set-up of the gallery, viewer and music-room tests: the title fixture's
// services, picture tables of the sizes the games use (names set per test), and
// helpers that run a screen through its fade-in and click its buttons for real.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "screens/GalleryViewer.h"
#include "tests/title/title_fixture.h"

namespace gallerytest {

// A picture whose row y carries y in its red and green bytes (red = y % 256,
// green = y / 256) and a tag in its blue byte, so a pixel tells which picture and
// which row the screen shows.
krw::Picture RowPicture(int w, int h, int tag);
inline int RowOf(uint32_t pixel) { return screentest::Red(pixel) + 256 * screentest::Green(pixel); }
inline int TagOf(uint32_t pixel) { return screentest::Blue(pixel); }

class ExtraFixture : public titletest::SequenceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Picture id -> file name "evNNNN.cgf" in the table that holds the id (cg.tbl
    // below 5000 or in the main game, else cg2.tbl).
    void SetRecord(int id, const std::string& name);
    // A row picture for the id, named "evNNNN.cgf", with its record.
    void AddCg(int id, int height, int tag);
    // Marks a picture seen.
    void See(int id);
    void ClearSeen();

    // Runs a running transition to its end (the clock moves on between steps).
    void Settle();
    // Makes a screen current under the id and runs it through its fade-in and its
    // first frame (OnStart), with the cursor reset delivered.
    template <class Screen>
    Screen* Show(Screen* screen, int32_t id) {
        m_root.SetTask(screen, id);
        Settle();
        Frame();
        PumpMouse();
        return screen;
    }
    // A left click at a point the way the window delivers it: move there from
    // outside the screen, press, release, then one frame.
    void ClickAt(int x, int y);
    void RightClick();
    // The events the screen posted since the last call, and forgets them.
    std::vector<KREVENT> TakeEvents();

private:
    TABLERECORD* m_oldCg = nullptr;
    TABLERECORD* m_oldCg2 = nullptr;
    int32_t m_oldCgCount = 0, m_oldCg2Count = 0;
    std::vector<TABLERECORD> m_cg, m_cg2;
};

}  // namespace gallerytest
