/*
 * Gives the gallery tests private picture tables and clean seen marks, and drives a screen through
 * frames, fades and clicks. SetUp swaps its own tables into the shared game data and TearDown puts
 * the old ones back, so the tables are on loan for one test. Pictures and records are added first
 * and the archive is bound afterwards by the test.
 */
#include "tests/gallery/gallery_fixture.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/window.h"

namespace gallerytest {

using platform::ui::MsgKind;

namespace {
constexpr int kCgRecords = 4000;   // as many as the seen marks of either table
constexpr int kCg2Base = 5000;
}  // namespace

// Row 300 gets red 44 and green 1, which RowOf turns back into 44 + 256 * 1 = 300.
krw::Picture RowPicture(int w, int h, int tag) {
    krw::Picture pic;
    pic.width = w;
    pic.height = h;
    pic.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pic.pixels[size_t(y) * size_t(w) + size_t(x)] =
                uint32_t(y % 256) << 16 | uint32_t(y / 256) << 8 | uint32_t(tag & 0xFF);
    return pic;
}

void ExtraFixture::SetUp() {
    SequenceFixture::SetUp();
    m_oldCg = m_data->m_lpCgTable;
    m_oldCg2 = m_data->m_lpCg2Table;
    m_oldCgCount = m_data->m_nCgCount;
    m_oldCg2Count = m_data->m_nCg2Count;
    m_cg.assign(kCgRecords, TABLERECORD{});
    m_cg2.assign(kCgRecords, TABLERECORD{});
    m_data->m_lpCgTable = m_cg.data();
    m_data->m_lpCg2Table = m_cg2.data();
    m_data->m_nCgCount = m_data->m_nCg2Count = kCgRecords;
    ClearSeen();
    std::memset(m_data->m_wCgViewList, 0, sizeof m_data->m_wCgViewList);
    m_data->m_nCgCategory = m_data->m_nCgPage = 0;
}

// The screen goes first, because its release may still use the game data, as the gallery does when
// it stores its page.
void ExtraFixture::TearDown() {
    m_root.SetTask(nullptr, 0);
    // The tables belong to this fixture: give the game data its own back first.
    m_data->m_lpCgTable = m_oldCg;
    m_data->m_lpCg2Table = m_oldCg2;
    m_data->m_nCgCount = m_oldCgCount;
    m_data->m_nCg2Count = m_oldCg2Count;
    ClearSeen();
    m_data->m_nCostumeHeroine = 0;
    SequenceFixture::TearDown();
}

// In the extended edition id 7011 becomes index 2011 of the second table; otherwise the id is the
// index. A longer name is cut to the field.
void ExtraFixture::SetRecord(int id, const std::string& name) {
    const bool second = krs::IsExtendedEdition() && id >= kCg2Base;
    std::vector<TABLERECORD>& table = second ? m_cg2 : m_cg;
    const int index = second ? id - kCg2Base : id;
    ASSERT_GE(index, 0);
    ASSERT_LT(index, kCgRecords);
    std::snprintf(table[size_t(index)].szName, sizeof table[size_t(index)].szName, "%s", name.c_str());
}

void ExtraFixture::AddCg(int id, int height, int tag) {
    const std::string name = "ev" + std::to_string(id) + ".cgf";
    AddPicture(name, RowPicture(640, height, tag));
    SetRecord(id, name);
}

void ExtraFixture::See(int id) { m_data->GamSetCgSeen(id); }

void ExtraFixture::ClearSeen() {
    std::memset(m_data->m_System.m_byCgSeen, 0, sizeof m_data->m_System.m_byCgSeen);
    std::memset(m_data->m_System.m_byCg2Seen, 0, sizeof m_data->m_System.m_byCg2Seen);
}

// The limit of 200 steps, 8 seconds of test clock, makes a transition that does not end fail here
// instead of hanging.
void ExtraFixture::Settle() {
    for (int i = 0; i < 200 && m_screen->IsEffectRunning(); ++i) {
        m_clock.Advance(40);
        Frame();
    }
    ASSERT_FALSE(m_screen->IsEffectRunning());
}

// Moving off the screen first makes the second move an entry, even when the pointer already rested
// on the same button.
void ExtraFixture::ClickAt(int x, int y) {
    MouseAt(-10, -10, MsgKind::MouseMove);
    MouseAt(x, y, MsgKind::MouseMove);
    MouseAt(x, y, MsgKind::LButtonDown);
    MouseAt(x, y, MsgKind::LButtonUp);
    Frame();
}

void ExtraFixture::RightClick() {
    MouseAt(320, 240, MsgKind::RButtonUp);
    Frame();
}

std::vector<KREVENT> ExtraFixture::TakeEvents() {
    std::vector<KREVENT> events;
    events.swap(m_root.events);
    return events;
}

}  // namespace gallerytest
