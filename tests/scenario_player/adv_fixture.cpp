/*
 * Drives the story player in tests without scenario files: records come from an in-memory book,
 * pictures are small generated images, and time comes from the fake clock. SetUp fills the
 * archive, tables and settings before Start puts a player on the root with a FakeSource that reads
 * the book. Input helpers then send messages through the root, frame helpers run passes, and query
 * helpers read the root's events or the player's pixel buffers. Restart drops the player between
 * rounds of one test, and TearDown frees the tables that SetUp allocated.
 */
#include "tests/scenario_player/adv_fixture.h"

#include <cstring>

#include "engine/data/GameData.h"
#include "platform/ui/events.h"
#include "platform/ui/window.h"

namespace advtest {

// Counts the attempt even when it fails. An unknown or empty scenario returns 0 and leaves the
// current records and position as they were. The source keeps a pointer into the book, so that
// scenario's vector must not be changed while it is being read.
int FakeSource::Load(int32_t n) {
    ++m_book->loads;
    auto it = m_book->scenarios.find(n);
    if (it == m_book->scenarios.end() || it->second.empty()) return 0;
    m_records = &it->second;
    m_index = 0;
    GetGameData()->m_nLoadedScenario = n;
    return 1;
}

// Stops on the last record: with 3 records, index 2 stays 2 and the result is 0. Both seek methods
// step through here, so they cannot run past the end either.
int FakeSource::NextRecord() {
    if (!m_records || m_index + 1 >= m_records->size()) return 0;
    ++m_index;
    return 1;
}

// Counts from the start, so it can also go back. A k beyond the end stops at the last record and
// still returns 1.
int FakeSource::SeekRecord(uint32_t k) {
    if (!m_records) return 0;
    m_index = 0;
    for (uint32_t i = 0; i < k && NextRecord(); ++i) {
    }
    return 1;
}

// Moves forward only, from the current record: a target of 2 from index 0 takes two steps, while a
// target at or before the current index moves nothing.
int FakeSource::SeekOffset(uint32_t dwJump) {
    if (!m_records) return 0;
    while (m_index < dwJump && NextRecord()) {
    }
    return 1;
}

bool FakeSource::Current(ADVRECORD& out) const {
    if (!m_records) return false;
    out = (*m_records)[m_index];
    return true;
}

ADVRECORD Op(uint16_t op, uint16_t a, uint16_t b, uint32_t c, std::vector<std::string> strings) {
    ADVRECORD r;
    r.wOpcode = op;
    r.a = a;
    r.b = b;
    r.c = c;
    r.strings = std::move(strings);
    return r;
}

ADVRECORD Msg(const std::string& text, bool bContinue) { return Op(bContinue ? 20 : 19, 0, 0, 0, {text}); }

ADVRECORD Jump(ADVRECORD rec, uint32_t target) {
    rec.dwJump = target;
    return rec;
}

namespace {

// Gives each column or row its own colour beyond 256 too, by putting the low byte of the
// coordinate in bits 8 to 15 and the rest below it. Column 700 (0x2BC) becomes 0xBC02.
krw::Picture Ramp(int w, int h, bool bAlongX) {
    krw::Picture pic = screentest::SolidPicture(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pic.pixels[size_t(y) * size_t(w) + size_t(x)] =
                bAlongX ? uint32_t(x & 0xFF) << 8 | uint32_t(x >> 8) : uint32_t(y & 0xFF) << 8 | uint32_t(y >> 8);
    return pic;
}

// Nulls the pointers and zeroes the counts after deleting, so a second call does no harm and no
// count outlives its table.
void FreeTables(CGameData& d) {
    delete[] d.m_lpCgTable;
    delete[] d.m_lpCg2Table;
    delete[] d.m_lpScenarioTable;
    delete[] d.m_lpDayTable;
    d.m_lpCgTable = d.m_lpCg2Table = d.m_lpScenarioTable = d.m_lpDayTable = nullptr;
    d.m_nCgCount = d.m_nCg2Count = d.m_nScenarioCount = d.m_nDayCount = 0;
}

void SetName(TABLERECORD& r, const char* name) { std::snprintf(r.szName, sizeof r.szName, "%s", name); }

}  // namespace

void AdvFixture::SetUp() {
    SequenceFixture::SetUp();
    if (HasFatalFailure()) return;
    AddPicture("bg_red.cgf", screentest::SolidPicture(640, 480, kRed));
    AddPicture("bg_wide.cgf", Ramp(1280, 480, true));
    AddPicture("bg_tall.cgf", Ramp(640, 960, false));
    AddPicture("bg_small.cgf", screentest::SolidPicture(320, 240, kBlue));
    AddPicture("ch_a.cgf", screentest::SolidPicture(200, 300, kGreen));
    AddPicture("ch_b.cgf", screentest::SolidPicture(200, 300, kYellow));
    AddPicture("ch_c.cgf", screentest::SolidPicture(200, 300, kCyan));
    AddPicture("ch_tall.cgf", screentest::SolidPicture(100, 600, kMagenta));
    AddPicture("ch_alpha.cgf", screentest::SolidPicture(100, 100, 0xFFFFFF, 128));
    krw::Picture strip = screentest::SolidPicture(24, 192, 0x808080, 255);
    AddPicture("adv_key_wait.cgf", strip);
    AddPicture("adv_btn_log@n.cgf", screentest::SolidPicture(36, 36, 0x404040));
    AddPicture("adv_btn_log@s.cgf", screentest::SolidPicture(36, 36, 0xE0E0E0));
    AddPicture("adv_btn_log@p.cgf", screentest::SolidPicture(36, 36, 0x202020));
    AddPicture("adv_select.cgf", screentest::SolidPicture(480, 40, 0x303060));
    for (const char* stem : {"sel_a", "sel_b"})
        for (const char* mark : {"@n", "@s", "@p"})
            AddPicture(std::string(stem) + mark + ".cgf", screentest::SolidPicture(100, 50, 0x206020));
    BindArchive();

    FreeTables(*m_data);
    m_data->m_nCgCount = 40;
    // The parentheses zero the records, so ids that get no name below, such as kEmptyCg, have an
    // empty one.
    m_data->m_lpCgTable = new TABLERECORD[40]();
    const std::pair<int, const char*> cgs[] = {
        {kBgRed, "bg_red.cgf"},     {kBgWide, "bg_wide.cgf"}, {kBgTall, "bg_tall.cgf"},
        {kBgSmall, "bg_small.cgf"}, {kCharaA, "ch_a.cgf"},    {kCharaB, "ch_b.cgf"},
        {kCharaC, "ch_c.cgf"},      {kCharaTall, "ch_tall.cgf"}, {kCharaAlpha, "ch_alpha.cgf"},
    };
    for (const auto& [id, name] : cgs) SetName(m_data->m_lpCgTable[id], name);
    m_data->m_nScenarioCount = 1100;
    m_data->m_lpScenarioTable = new TABLERECORD[1100]();
    m_data->m_nDayCount = 10;
    m_data->m_lpDayTable = new TABLERECORD[10]();
    SetName(m_data->m_lpDayTable[1], "bg_small.cgf");

    // The seen marks and settings are set for each test, so the outcome does not depend on what an
    // earlier test read or switched.
    SYSTEMDATA& s = m_data->m_System;
    std::memset(s.m_byScenarioSeen, 0, sizeof s.m_byScenarioSeen);
    std::memset(s.m_byCgSeen, 0, sizeof s.m_byCgSeen);
    s.m_wTextSpeed = 0;
    s.m_byTextStyle = 0;
    s.m_byFastText = s.m_byFastScreen = 0;
    s.m_byDimWindow = 1;
    KRCopyField(s.m_szFontName, CGDIGraphic::DefaultFace());
    s.m_byMaleVoiceOn = s.m_byFemaleVoiceOn = 1;
    m_data->m_nWidth = 640;
    m_data->m_nHeight = 480;
    m_data->GamNewPlayState();
    m_data->m_bResume = 0;
    m_data->m_nLastSender = 0;
    m_data->m_nLoadedScenario = 0;
}

void AdvFixture::TearDown() {
    SequenceFixture::TearDown();
    FreeTables(*m_data);
    m_data->GamNewPlayState();
    m_data->m_bResume = 0;
    m_data->m_nLastSender = 0;
}

// The scene's scenario number and the resume flag are written before the player exists, so it
// finds them from its first moment.
CAdv* AdvFixture::Start(int32_t nScenario, bool bResume) {
    Scene().m_wScenarioNo = uint16_t(nScenario);
    m_data->m_bResume = bResume ? 1 : 0;
    auto* adv = new CAdv(std::make_unique<FakeSource>(&m_book));
    m_root.SetTask(adv, 16);
    return adv;
}

void AdvFixture::Restart() {
    m_root.SetTask(nullptr, 0);
    m_data->GamNewPlayState();
    ClearPosted();
}

void AdvFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void AdvFixture::Settle(int n) {
    for (int i = 0; i < n && m_screen->IsEffectRunning(); ++i) {
        m_clock.Advance(20);
        Frame();
    }
}

// Looks before each pass, so a state already reached costs no frame. A running transition delays
// success, but after the last pass the state alone decides.
bool AdvFixture::RunUntil(int32_t nState, int n) {
    for (int i = 0; i < n; ++i) {
        if (Adv() && Adv()->m_nRunState == nState && !m_screen->IsEffectRunning()) return true;
        m_clock.Advance(20);
        Frame();
    }
    return Adv() && Adv()->m_nRunState == nState;
}

void AdvFixture::Key(bool bDown, uint32_t vk) {
    m_root.DispatchKey(bDown ? platform::ui::MsgKind::KeyDown : platform::ui::MsgKind::KeyUp, vk, 0);
}

void AdvFixture::Click(int x, int y, bool bRight) {
    using platform::ui::MsgKind;
    MouseAt(x, y, MsgKind::MouseMove);
    MouseAt(x, y, bRight ? MsgKind::RButtonDown : MsgKind::LButtonDown);
    MouseAt(x, y, bRight ? MsgKind::RButtonUp : MsgKind::LButtonUp);
}

void AdvFixture::Wheel(int delta) {
    // The delta travels as a signed 16-bit value in the high word. Going through uint16_t keeps a
    // negative one from filling the bits above: -120 becomes 0xFF880000.
    const uintptr_t w = uintptr_t(uint16_t(int16_t(delta))) << 16;
    m_root.DispatchMouse(platform::ui::MsgKind::MouseWheel, w, platform::ui::MakePointParam(320, 240));
}

std::vector<KREVENT> AdvFixture::AllPosted() const {
    // Delivered ones, then those still in the root's ring.
    std::vector<KREVENT> out = m_root.events;
    // m_nRead is the slot taken last, so waiting events start one after it and end before
    // m_nWrite. They are copied, not taken.
    if (m_root.m_bPending)
        for (uint8_t i = uint8_t((m_root.m_nRead + 1) % KR_EVENT_RING); i != m_root.m_nWrite;
             i = uint8_t((i + 1) % KR_EVENT_RING))
            out.push_back(m_root.m_Events[i]);
    return out;
}

void AdvFixture::ClearPosted() {
    m_root.events.clear();
    // Puts the read slot just behind the write slot, which means an empty ring. Adding the ring
    // size first keeps a write slot of 0 from going negative.
    m_root.m_nRead = uint8_t((m_root.m_nWrite + KR_EVENT_RING - 1) % KR_EVENT_RING);
    m_root.m_bPending = 0;
}

std::vector<KREVENT> AdvFixture::Posted(int32_t nCode) const {
    std::vector<KREVENT> out;
    for (const KREVENT& e : AllPosted())
        if (e.nCode == nCode) out.push_back(e);
    return out;
}

bool AdvFixture::PostedResult(int32_t r, int32_t p) const {
    for (const KREVENT& e : AllPosted())
        if (e.nCode == KRE_RESULT && e.nParam1 == r && e.nParam2 == p) return true;
    return false;
}

uint32_t AdvFixture::ScenePixel(int x, int y) const {
    return Adv()->m_Scene.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFF;
}

uint32_t AdvFixture::MessagePixel(int x, int y) const {
    return Adv()->m_Message.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFF;
}

}  // namespace advtest
