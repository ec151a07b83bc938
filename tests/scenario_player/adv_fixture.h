// The story player on the frame harness: scenarios given as records (no file), small
// pictures in the picture archive, tables in memory, the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/scenario/Adv.h"
#include "tests/title/title_fixture.h"

namespace advtest {

// The scenarios a fake source reads, by number.
struct ScriptBook {
    std::map<int32_t, std::vector<ADVRECORD>> scenarios;
    int loads = 0;
};

// Reads the book; a jump is the index of the record to go on with.
class FakeSource : public CAdvSource {
public:
    explicit FakeSource(ScriptBook* book) : m_book(book) {}
    void SetArchive(const char*) override {}
    int Load(int32_t n) override;
    int Reload(int32_t n) override { return Load(n); }
    int NextRecord() override;
    int SeekRecord(uint32_t k) override;
    int SeekOffset(uint32_t dwJump) override;
    uint32_t Index() const override { return m_index; }
    bool Current(ADVRECORD& out) const override;

private:
    ScriptBook* m_book;
    const std::vector<ADVRECORD>* m_records = nullptr;
    uint32_t m_index = 0;
};

// Record makers.
ADVRECORD Op(uint16_t op, uint16_t a = 0, uint16_t b = 0, uint32_t c = 0, std::vector<std::string> strings = {});
ADVRECORD Msg(const std::string& text, bool bContinue = false);
ADVRECORD Jump(ADVRECORD rec, uint32_t target);

// Picture ids of the fixture's cg table.
enum : uint16_t {
    kBgRed = 11,     // 640 x 480, red
    kBgWide = 12,    // 1280 x 480, a ramp in x
    kBgTall = 13,    // 640 x 960, a ramp in y
    kBgSmall = 14,   // 320 x 240, blue
    kCharaA = 21,    // 200 x 300, green, opaque
    kCharaB = 22,    // 200 x 300, yellow, opaque
    kCharaC = 23,    // 200 x 300, cyan, opaque
    kCharaTall = 24, // 100 x 600, magenta, opaque
    kCharaAlpha = 25,// 100 x 100, white, half transparent
    kEmptyCg = 30,   // a hole in the table
};
constexpr uint32_t kRed = 0xC00000, kBlue = 0x0000C0, kGreen = 0x00C000, kYellow = 0xC0C000, kCyan = 0x00C0C0,
                   kMagenta = 0xC000C0;

class AdvFixture : public titletest::SequenceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the player current (sender 16) with the book; runs no frame.
    CAdv* Start(int32_t nScenario, bool bResume = false);
    // The player gone, a new play state, nothing posted.
    void Restart();
    // Frames through the harness; transitions take their idle passes too.
    void Frames(int n);
    // Until no transition runs (at most n passes).
    void Settle(int n = 200);
    // Runs frames until the player is in that state (at most n); true when reached.
    bool RunUntil(int32_t nState, int n = 400);
    void Key(bool bDown, uint32_t vk);
    void Click(int x, int y, bool bRight = false);
    void Wheel(int delta);
    // Events the player posted (also those the root has not taken yet).
    std::vector<KREVENT> AllPosted() const;
    void ClearPosted();
    // Those with that code.
    std::vector<KREVENT> Posted(int32_t nCode) const;
    bool PostedResult(int32_t r, int32_t p) const;
    CAdv* Adv() const { return static_cast<CAdv*>(m_root.m_lpTask); }
    uint32_t ScenePixel(int x, int y) const;
    uint32_t MessagePixel(int x, int y) const;
    SCENEBLOCK& Scene() { return m_data->m_Play.m_Scene; }

    ScriptBook m_book;
};

}  // namespace advtest
